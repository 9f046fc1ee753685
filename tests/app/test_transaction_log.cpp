// The transaction log: rows keep bytes, bounded by count and by size, cells show a packet's start and
// length with all of it one step away; saving refuses a target that is not a regular file, names the
// system's reason on failure, and leaves what was there before intact on every failure.
#include "codec.h"
#include "console_fixture.h"
#include "transaction.h"
#include "transaction_log.h"
#include "transaction_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace pelmora;

namespace {

const QByteArray kOldContent = "what was saved before\n";

TransactionRecord sampleRecord(int i)
{
    TransactionRecord r;
    r.command = QStringLiteral("58");
    r.request = QByteArray::fromHex("0258035B");
    r.requestBytes = r.request.size();
    r.end = TransactionEnd::Complete;
    r.received = QByteArray::fromHex("06025820525703") + char(0x58 ^ 0x20 ^ 0x52 ^ 0x57 ^ 0x03);
    r.receivedBytes = r.received.size();
    r.decoded = QStringLiteral("ROM Version: RW, \"quoted\"");
    r.durationMs = i;
    return r;
}

void fill(TransactionLogWindow& log, int rows)
{
    for (int i = 0; i < rows; ++i)
        log.append(sampleRecord(i));
}

QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

mode_t fileType(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// A file system that is full after a few KiB: a small tmpfs where it may be mounted (as root), else a
// limit on the size of any file this process writes, which fails writes the same way.
class FullFileSystem {
public:
    FullFileSystem()
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                            "size=16k,mode=0700") == 0;
        if (!m_mounted) {
            ::getrlimit(RLIMIT_FSIZE, &m_limit);
            rlimit small = m_limit;
            small.rlim_cur = 16 * 1024;
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
    }
    ~FullFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        else
            ::setrlimit(RLIMIT_FSIZE, &m_limit);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] QString reason() const { return systemReason(m_mounted ? ENOSPC : EFBIG); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    rlimit m_limit{};
};

// Two pictures of a window are the same to the eye: equal but for the last bit or two of the blend
// at the corners of a rounded focus frame drawn over moved pixels rather than a fresh background.
bool sameLook(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    constexpr int kSlack = 2;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > kSlack ||
                std::abs(qGreen(p[col]) - qGreen(q[col])) > kSlack ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > kSlack)
                return false;
    }
    return true;
}

// Answers the next file dialog with a name and a filter, as the operator would.
void answerFileDialog(const QString& path, const QString& filter)
{
    QTimer::singleShot(0, qApp, [path, filter] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return answerFileDialog(path, filter);
        dialog->selectNameFilter(filter);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class TestTransactionLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A flood of 3 MiB: the row keeps its bytes (not text), at most the kept start, and the whole length.
    void recordKeepsBytesAndBoundedStart()
    {
        TransactionOutcome outcome;
        outcome.end = TransactionEnd::Unexpected;
        outcome.request = QStringLiteral("0258035B");
        outcome.received = QByteArray(3 * 1024 * 1024, 'Z');
        outcome.exitText = QLatin1String(kUnknownControlText) + BytesToHex(outcome.received);
        const TransactionRecord r = MakeTransactionRecord(outcome);
        QCOMPARE(r.request, QByteArray("\x02\x58\x03\x5B", 4));
        QCOMPARE(r.requestBytes, 4);
        QCOMPARE(r.received.size(), TransactionRecord::kKeptBytes);
        QCOMPARE(r.receivedBytes, outcome.received.size());
        QVERIFY(r.exitText.isEmpty());
        QVERIFY(r.heldBytes() < TransactionRecord::kKeptBytes + 4096);
        QVERIFY(r.responseText().startsWith(QLatin1String(kUnknownControlText) + QStringLiteral("5A5A")));

        TransactionLogWindow log;
        log.append(r);
        const QString shown = log.model().shownCell(0, TransactionLogModel::Answer);
        QVERIFY2(shown.size() < 200, qPrintable(shown));
        QVERIFY(shown.endsWith(QStringLiteral(" ... (3145728 bytes)")));
        // Copy and save have all that the row keeps, and say how much there was.
        const QString whole = log.model().cell(0, TransactionLogModel::Answer);
        const QString cut = QStringLiteral(" ... (3145728 bytes)");
        QCOMPARE(whole, QLatin1String(kUnknownControlText) + BytesToHex(r.received) + cut);
    }

    // 64 KiB print commands: the log holds at most its size bound, dropping the oldest rows first.
    void logBoundedBySizeAndRows_data()
    {
        QTest::addColumn<int>("requestBytes");
        QTest::addColumn<int>("rows");
        QTest::newRow("64 KiB requests") << 64 * 1024 << 2000;
        QTest::newRow("short requests") << 4 << TransactionLogModel::kMaxRows + 50;
    }
    void logBoundedBySizeAndRows()
    {
        QFETCH(int, requestBytes);
        QFETCH(int, rows);
        TransactionLogWindow log;
        TransactionRecord r = sampleRecord(0);
        for (int i = 0; i < rows; ++i) {
            r.request = QByteArray(requestBytes, char(i));
            r.requestBytes = requestBytes;
            r.durationMs = i;
            log.append(r);
        }
        const TransactionLogModel& m = log.model();
        QVERIFY(m.heldBytes() <= TransactionLogModel::kMaxHeldBytes);
        QVERIFY(m.rowCount() <= TransactionLogModel::kMaxRows);
        QVERIFY(m.rowCount() >=
                std::min<qsizetype>(TransactionLogModel::kMaxRows,
                                    TransactionLogModel::kMaxHeldBytes / (requestBytes + 4096)));
        QCOMPARE(m.record(m.rowCount() - 1).durationMs, rows - 1);
        QCOMPARE(m.record(0).durationMs, rows - m.rowCount());
        // Clear gives it all back.
        log.findChild<QPushButton*>(QStringLiteral("CmdClearLog"))->click();
        QCOMPARE(log.model().rowCount(), 0);
        QCOMPARE(log.model().heldBytes(), 0);
    }

    // A long packet's cell shows its start and length, its tool tip more, and copy the whole of it.
    void longPacketShortInCellWholeOnCopy()
    {
        TransactionLogWindow log;
        TransactionRecord r = sampleRecord(0);
        r.request = QByteArray(64 * 1024, '\x41');
        r.requestBytes = r.request.size();
        log.append(r);
        const TransactionLogModel& m = log.model();
        const QString shown = m.data(m.index(0, TransactionLogModel::Request)).toString();
        QVERIFY2(shown.size() < 3 * TransactionLogModel::kCellBytes + 30, qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("41 41 41")));
        QVERIFY(shown.endsWith(QStringLiteral("(65536 bytes)")));
        const QString tip = m.data(m.index(0, TransactionLogModel::Request), Qt::ToolTipRole).toString();
        QVERIFY(tip.size() > shown.size() && tip.size() < 4 * TransactionLogModel::kToolTipBytes);
        QVERIFY(tip.contains(QStringLiteral("Copy or Save As")));
        log.copySelection();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.contains(SpacedHex(BytesToHex(r.request)).trimmed() + QLatin1Char('\t')));
    }

    // A valid answer of nearly 1 MiB: the boxes show its start and how much came, the log all of it.
    void hugeAnswerShownInPartWholeInLog()
    {
        test::ConsoleFixture f;
        const QByteArray data(1024 * 1024 - 16, 'A');
        f.answerEveryRequest(0x20, data);
        f.window->commandButton(0x58)->click();
        const QString response = f.response();
        QVERIFY(response.startsWith(QStringLiteral("02 58 20 41 41 ")));
        QVERIFY2(response.size() < kShownResponseChars + 200, qPrintable(response.right(200)));
        const QString received = QString::number(data.size() + 6);
        QVERIFY2(response.contains(received + QStringLiteral(" bytes received in all")),
                 qPrintable(response.right(200)));
        const QString hintLine = f.hints().section(QStringLiteral("\r\n"), -1);
        QVERIFY(hintLine.startsWith(QStringLiteral("ROM Version: AAAA")));
        QVERIFY(hintLine.size() < kShownHintChars + 200);
        QVERIFY(hintLine.contains(received + QStringLiteral(" bytes received in all")));
        auto* log = f.window->findChild<TransactionLogWindow*>();
        QVERIFY(log);
        QCOMPARE(log->model().cell(0, TransactionLogModel::Answer).size(), 3 * (data.size() + 5) - 1);
    }

    // A burst of rows reaches the table in one insertion, shown or hidden; what waits is in model() and
    // in the table as soon as the window is shown.
    void appendsBatchedWhileShown()
    {
        TransactionLogWindow log;
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        auto* model = log.findChild<QTableView*>()->model();
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 500; ++i)
            log.append(sampleRecord(i));
        QCOMPARE(inserted.count(), 0);
        QTRY_COMPARE(model->rowCount(), 500);
        QCOMPARE(inserted.count(), 1);
        // Hidden, rows wait too: once the log is full, each removal of the oldest rows costs the table
        // time in proportion to its rows.
        log.hide();
        for (int i = 500; i < 700; ++i)
            log.append(sampleRecord(i));
        QCOMPARE(model->rowCount(), 500);
        QTRY_COMPARE(model->rowCount(), 700);
        QCOMPARE(inserted.count(), 2);
        log.append(sampleRecord(700));
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QCOMPARE(model->rowCount(), 701);
        log.hide();
        log.append(sampleRecord(701));
        QCOMPARE(log.model().record(701).durationMs, 701);
    }

    // A burst of large packets while the window is shown waits only briefly: it goes into the model
    // before the waiting rows hold more than a small part of the log's memory.
    void largeBurstWhileShownBounded()
    {
        TransactionLogWindow log;
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        const QAbstractItemModel* model = log.findChild<QTableView*>()->model();
        TransactionRecord r = sampleRecord(0);
        r.request = QByteArray(64 * 1024, '\x41');
        r.requestBytes = r.request.size();
        constexpr int kBurst = 40;
        for (int i = 0; i < kBurst; ++i)
            log.append(r);
        const qsizetype waiting = (kBurst - model->rowCount()) * r.heldBytes();
        QVERIFY2(waiting <= TransactionLogModel::kWindowBytes,
                 qPrintable(QString::number(model->rowCount())));
        QCOMPARE(log.model().rowCount(), kBurst);
    }

    // Rows added to a shown table are painted by moving what is on screen and drawing only the rows
    // that come into view: what the window then shows equals a repaint of the whole of it, whether
    // the table follows the newest row or is scrolled back, before and after the oldest rows go, and
    // with the current row among those dropped.
    void shownRowsMatchWholeRepaint_data()
    {
        QTest::addColumn<int>("before");  // rows in the log when the window is scrolled
        QTest::addColumn<bool>("follow"); // scrolled to the newest row, else to the middle
        QTest::addColumn<int>("added");   // rows that arrive in one flush
        QTest::addColumn<bool>("select"); // a row on screen selected first
        QTest::newRow("few rows, more come") << 3 << true << 4 << false;
        QTest::newRow("following, below the cap") << 600 << true << 3 << false;
        QTest::newRow("scrolled back, below the cap") << 600 << false << 3 << false;
        QTest::newRow("following, at the cap") << TransactionLogModel::kMaxRows << true << 3 << false;
        QTest::newRow("following, at the cap, selected")
            << TransactionLogModel::kMaxRows << true << 3 << true;
        QTest::newRow("scrolled back, at the cap") << TransactionLogModel::kMaxRows << false << 5 << false;
        QTest::newRow("at the cap, more than a screen")
            << TransactionLogModel::kMaxRows << true << 40 << false;
    }
    void shownRowsMatchWholeRepaint()
    {
        QFETCH(int, before);
        QFETCH(bool, follow);
        QFETCH(int, added);
        QFETCH(bool, select);
        // GIVEN a shown log whose oldest row is the current one, scrolled to the end or the middle
        TransactionLogWindow log;
        fill(log, before);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        auto* view = log.findChild<QTableView*>();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        if (follow)
            view->scrollToBottom();
        else
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        const int scrolledTo = view->verticalScrollBar()->value();
        if (select)
            view->selectRow(view->rowAt(view->viewport()->height() / 2));
        QTest::qWait(50);
        const auto shown = [&log] {
            QCoreApplication::processEvents();
            return log.screen()->grabWindow(log.winId()).toImage();
        };
        // WHEN rows arrive and are flushed and painted
        for (int i = 0; i < added; ++i) {
            TransactionRecord r = sampleRecord(before + i);
            r.command = QStringLiteral("%1").arg(before + i, 2, 16, QLatin1Char('0')).right(2).toUpper();
            log.append(r);
        }
        const QAbstractItemModel* model = view->model();
        const auto newest = [model] {
            return model->index(model->rowCount() - 1, TransactionLogModel::Duration).data().toInt();
        };
        QTRY_COMPARE(newest(), before + added - 1);
        QCOMPARE(model->rowCount(), std::min(before + added, TransactionLogModel::kMaxRows));
        const QImage moved = shown();
        // THEN the screen is what a whole repaint draws, and the table stayed where it was scrolled
        log.update();
        view->viewport()->update();
        view->verticalHeader()->viewport()->update();
        const QImage whole = shown();
        QVERIFY(!whole.isNull());
        QVERIFY(sameLook(moved, whole));
        if (follow)
            QCOMPARE(view->rowAt(view->viewport()->height() - 2) < 0
                         ? model->rowCount() - 1
                         : view->rowAt(view->viewport()->height() - 2),
                     model->rowCount() - 1);
        else
            QCOMPARE(view->verticalScrollBar()->value(), scrolledTo);
    }

    void saveRefusesOrReportsAndKeepsTarget_data()
    {
        QTest::addColumn<QString>("target"); // kind of file in the way
        QTest::newRow("character device") << "device";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("directory") << "directory";
        QTest::newRow("read-only file") << "read-only";
        QTest::newRow("full file system") << "full";
        QTest::newRow("missing directory") << "missing";
    }
    void saveRefusesOrReportsAndKeepsTarget()
    {
        QFETCH(QString, target);
        // GIVEN a log larger than the full file system, and something already at the chosen path
        TransactionLogWindow log;
        fill(log, 400);
        QTemporaryDir dir;
        std::unique_ptr<FullFileSystem> full;
        QString path = dir.filePath(QStringLiteral("log.csv"));
        QString reason;
        mode_t type = S_IFREG;
        if (target == QLatin1String("device")) {
            // A node of its own like /dev/null, so a faulty save could only replace this one.
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no permission to make a device node");
            reason = QStringLiteral("Not a regular file (a device, pipe or socket)");
            type = S_IFCHR;
        } else if (target == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0666), 0);
            reason = QStringLiteral("Not a regular file (a device, pipe or socket)");
            type = S_IFIFO;
        } else if (target == QLatin1String("directory")) {
            QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("log.csv/inside")));
            reason = systemReason(EISDIR);
            type = S_IFDIR;
        } else if (target == QLatin1String("missing")) {
            path = dir.filePath(QStringLiteral("missing/log.csv"));
            reason = systemReason(ENOENT);
            type = 0;
        } else {
            if (target == QLatin1String("full")) {
                full = std::make_unique<FullFileSystem>();
                path = full->path() + QStringLiteral("/log.csv");
                reason = full->reason();
            } else {
                reason = systemReason(EACCES);
            }
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(kOldContent);
            old.close();
            if (target == QLatin1String("read-only"))
                QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System);

        // WHEN the log is saved there
        QString error;
        const bool saved = log.saveTo(path, LogFormat::Csv, &error);

        // THEN it is refused with the system's reason, and what was there is untouched
        QVERIFY(!saved);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(fileType(path), type);
        if (type == S_IFREG)
            QCOMPARE(contentOf(path), kOldContent);
        if (type == S_IFDIR)
            QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
        if (type != 0)
            QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::System), before);
    }

    void saveReplacesRegularFileWhole()
    {
        TransactionLogWindow log;
        fill(log, 3);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
        old.close();
        QString error;
        QVERIFY2(log.saveTo(path, LogFormat::Csv, &error), qPrintable(error));
        const QByteArray saved = contentOf(path);
        QVERIFY(saved.startsWith("Time,Command,"));
        QVERIFY(!saved.contains('x' + QByteArray(10, 'x')));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.csv")});
    }

    // Each line of a CSV file ends in CR LF once; a text file's lines end in the platform's line end.
    void savedLineEndsWrittenOnce_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::newRow("CSV") << int(LogFormat::Csv) << QByteArray("\r\n");
#ifdef Q_OS_WIN
        QTest::newRow("text") << int(LogFormat::Text) << QByteArray("\r\n");
#else
        QTest::newRow("text") << int(LogFormat::Text) << QByteArray("\n");
#endif
    }
    void savedLineEndsWrittenOnce()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, lineEnd);
        TransactionLogWindow log;
        fill(log, 5);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log"));
        QVERIFY(log.saveTo(path, LogFormat(format)));
        const QByteArray saved = contentOf(path);
        QCOMPARE(saved.count(lineEnd), 6);
        QCOMPARE(saved.count('\n'), 6);
        QCOMPARE(saved.count('\r'), lineEnd.count('\r') * 6);
        QVERIFY(saved.endsWith(lineEnd));
    }

    // The format follows the name's ending; a bare name takes the filter chosen in the dialog.
    void saveAsWritesChosenFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("csv");
        QTest::newRow("CSV filter, bare name") << "mylog"
                                               << "CSV (*.csv)" << true;
        QTest::newRow("text filter, bare name") << "mylog"
                                                << "Text (*.txt)" << false;
        QTest::newRow("text filter, .csv name") << "mylog.csv"
                                                << "Text (*.txt)" << true;
        QTest::newRow("CSV filter, .txt name") << "mylog.txt"
                                               << "CSV (*.csv)" << false;
    }
    void saveAsWritesChosenFormat()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(bool, csv);
        TransactionLogWindow log;
        fill(log, 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        answerFileDialog(path, filter);
        log.saveAs();
        const QByteArray saved = contentOf(path);
        QVERIFY2(saved.startsWith(csv ? "Time,Command," : "Time\tCommand\t"), saved.left(40).constData());
    }

    // Enter on the table, where the keyboard works the rows, presses none of the window's buttons: it
    // neither opens a file dialog nor clears or closes the log.
    void enterOnTheTablePressesNoButton()
    {
        test::ScriptedDialogs dialogs;
        TransactionLogWindow log(nullptr, &dialogs);
        fill(log, 3);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        auto* view = log.findChild<QTableView*>(QStringLiteral("TransactionLogView"));
        QApplication::setActiveWindow(&log);
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Enter);
        QVERIFY(dialogs.asked.isEmpty());
        QVERIFY(log.isVisible());
        QCOMPARE(log.model().rowCount(), 3);
        // and no button takes Enter for itself when the focus passes over it.
        for (QPushButton* b : log.findChildren<QPushButton*>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->text()));
    }

    // The window's log asks through the window's dialogs: the file name, then why it could not be written.
    void saveAsAsksThroughTheDialogService()
    {
        test::ScriptedDialogs dialogs;
        TransactionLogWindow log(nullptr, &dialogs);
        fill(log, 1);
        QTemporaryDir dir;
        dialogs.answerSaveFile(dir.path(), QStringLiteral("CSV (*.csv)")); // a folder is no file
        log.saveAs();
        QCOMPARE(dialogs.asked.size(), 2);
        QCOMPARE(dialogs.asked[0].kind, test::AskedDialog::SaveFile);
        QCOMPARE(dialogs.asked[0].text, QStringLiteral("transactions.csv"));
        QCOMPARE(dialogs.asked[1].kind, test::AskedDialog::MsgBox);
        QVERIFY(dialogs.asked[1].text.startsWith(QStringLiteral("Could not write ") + dir.path()));
        QCOMPARE(dialogs.asked[1].buttons, MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation);
        QVERIFY(QFileInfo(dir.path()).isDir());
    }
    // GIVEN something at the chosen name WHEN the log is saved there through Save As THEN what cannot be
    // written is refused before any question; a link is followed, the question and the message name the
    // file really written, and the link stays a link.
    void saveAsRefusesFirstAndFollowsLinks_data()
    {
        QTest::addColumn<QString>("there");    // what the chosen name holds
        QTest::addColumn<bool>("replace");     // the answer to the question, if one comes
        QTest::addColumn<QStringList>("said"); // the boxes in order; %1 the name chosen, %2 the file behind
        QTest::addColumn<bool>("written");
        const QString refused =
            QStringLiteral("warning: Could not write %1 (a link to %2): Not a regular file");
        const QString followed =
            QStringLiteral("information: The log was saved to %2, where the link %1 leads.");
        QTest::newRow("a fifo") << "fifo" << true
                                << QStringList{QStringLiteral(
                                       "warning: Could not write %1: Not a regular file")}
                                << false;
        QTest::newRow("a link to a device node") << "link to device" << true << QStringList{refused} << false;
        QTest::newRow("a link to a fifo") << "link to fifo" << true << QStringList{refused} << false;
        QTest::newRow("a dangling link") << "dangling link" << true << QStringList{followed} << true;
        QTest::newRow("a link to a file, replaced")
            << "link to file" << true
            << QStringList{QStringLiteral("question: %1 (a link to %2) already exists."), followed} << true;
        QTest::newRow("a file, kept")
            << "file" << false << QStringList{QStringLiteral("question: %1 already exists.")} << false;
        QTest::newRow("a file, replaced")
            << "file" << true << QStringList{QStringLiteral("question: %1 already exists.")} << true;
    }
    void saveAsRefusesFirstAndFollowsLinks()
    {
        QFETCH(QString, there);
        QFETCH(bool, replace);
        QFETCH(QStringList, said);
        QFETCH(bool, written);
        test::ScriptedDialogs dialogs;
        TransactionLogWindow log(nullptr, &dialogs);
        fill(log, 2);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.csv"));
        const bool linked = there.contains(QLatin1String("link"));
        const QString behind = linked ? dir.filePath(QStringLiteral("behind.csv")) : path;
        const QByteArray local = QFile::encodeName(behind);
        if (there.endsWith(QLatin1String("device"))) {
            if (::mknod(local.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("no permission to make a device node");
        } else if (there.endsWith(QLatin1String("fifo"))) {
            QCOMPARE(::mkfifo(local.constData(), 0666), 0);
        } else if (there.endsWith(QLatin1String("file"))) {
            QFile old(behind);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write(kOldContent) > 0);
        }
        if (linked)
            QVERIFY(QFile::link(behind, path));
        const mode_t typeBefore = fileType(behind);

        dialogs.answerSaveFile(path, QStringLiteral("CSV (*.csv)"));
        dialogs.answerMsgBox(replace ? MsgBoxResult::Yes : MsgBoxResult::No); // taken by the question only
        log.saveAs();

        QStringList boxes;
        for (const test::AskedDialog& a : dialogs.asked) {
            if (a.kind != test::AskedDialog::MsgBox)
                continue;
            const QString kind = a.buttons == MsgBoxStyle::YesNo          ? QStringLiteral("question")
                                 : (a.buttons & MsgBoxStyle::Exclamation) ? QStringLiteral("warning")
                                                                          : QStringLiteral("information");
            boxes << kind + QStringLiteral(": ") + a.text;
        }
        QCOMPARE(boxes.size(), said.size());
        for (int i = 0; i < said.size(); ++i)
            QVERIFY2(boxes.at(i).startsWith(said.at(i).arg(path, behind)), qPrintable(boxes.at(i)));
        QCOMPARE(QFileInfo(path).isSymLink(), linked);
        if (written)
            QVERIFY(contentOf(behind).startsWith("Time,Command,"));
        else if (typeBefore == S_IFREG)
            QCOMPARE(contentOf(behind), kOldContent);
        else
            QCOMPARE(fileType(behind), typeBefore);
    }
};

QTEST_MAIN(TestTransactionLog)
#include "test_transaction_log.moc"
