// Saving the transaction log: a target that is not a regular file is refused, a failure names the
// system's reason, and what was there before stays intact on every failure.
#include "transaction_log.h"

#include <QApplication>
#include <QFileDialog>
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
    r.request = QStringLiteral("02 58 03 5B ");
    r.response = QStringLiteral("02 58 20 52 57 03 7E ");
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
};

QTEST_MAIN(TestTransactionLog)
#include "test_transaction_log.moc"
