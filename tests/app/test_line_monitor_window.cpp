// Tools > Line Monitor: the window relays a host of the test's own to pelmora-unit, shows the records
// live, filters them by command, outcome and text, copies and saves what it shows, and remembers the
// port and link. The transaction log's rows are saved as pcapng too.
#include "codec.h"
#include "console_fixture.h"
#include "frm_pelmora.h"
#include "line_monitor.h"
#include "line_monitor_window.h"
#include "log_pcapng.h"
#include "scripted_dialogs.h"
#include "transaction_log.h"
#include "unit_process.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Runs monitor and log windows against real bytes and reads back what they show and save. In the
// main test bytes travel from a descriptor opened on the window's link, through the window, to a
// started unit process and back, and each step leaves a row in the window's record model. The
// tests read rows through the filter proxy, so they see what an operator would. The saving and
// bounds tests need no unit: they append made-up records directly. Settings are cleared once,
// before the first test, and are shared by the tests after that.
QByteArray packet(const char* commandHex)
{
    return HexToBytes(FramePacket(QLatin1String(commandHex), {}));
}

// The rows the window shows, as "direction kind command" words.
QStringList shownKinds(LineMonitorWindow& window)
{
    // Each entry is the kind name and the command in hex, such as "ack 58". A negative command
    // means that the bytes belong to no command, and it is written as "-".
    QStringList out;
    for (int r = 0; r < window.filter().rowCount(); ++r) {
        // The loop counts proxy rows while record() takes source rows, so the index has to be
        // mapped first. With a filter on, using r directly would read records that are hidden.
        const LineRecord& rec =
            window.model().record(window.filter().mapToSource(window.filter().index(r, 0)).row());
        out << QStringLiteral("%1 %2").arg(QLatin1String(LineRecordKindName(rec.kind)),
                                           rec.command < 0 ? QStringLiteral("-")
                                                           : HexByte(unsigned(rec.command)));
    }
    return out;
}

QStringList tsharkFields(const QString& file, const QStringList& fields)
{
    // The project's Lua dissector supplies the pelmora.* fields, so it is loaded from the source
    // tree. Fields of one packet come out on one line joined by "|", and a field the packet lacks
    // leaves nothing between the bars.
    QStringList args{
        QStringLiteral("-X"),
        QStringLiteral("lua_script:%1/data/wireshark/pelmora.lua").arg(QLatin1String(PELMORA_SOURCE_DIR)),
        QStringLiteral("-r"),
        file,
        QStringLiteral("-T"),
        QStringLiteral("fields"),
        QStringLiteral("-E"),
        QStringLiteral("separator=|")};
    for (const QString& f : fields)
        args << QStringLiteral("-e") << f;
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("tshark")), args);
    p.waitForFinished(30000);
    // Lines without any text are dropped, so a packet whose only requested field is empty gives no
    // entry. If tshark does not run, the list comes back empty and the caller's comparison fails.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestLineMonitorWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void toolsMenuOpensIt();
    void relaysShowsFiltersAndSaves();
    void logRowsSaveAsPcapng();
    void tableKeepsItsNewestRowsWithinBounds();
    void savingAsksForTheFileAndWarnsThroughTheDialogs();
    void keyboardLeavesTheTableAndEveryFilterHasItsLabel();
};

void TestLineMonitorWindow::initTestCase()
{
    // When a check in initTestCase fails, Qt Test runs none of the test functions, so a unit
    // program that was not built is reported once, here.
    QVERIFY(QFileInfo::exists(QStringLiteral(PELMORA_UNIT_PATH)));
    QStandardPaths::setTestModeEnabled(true);
    // The organization name decides which store QSettings opens. It must be set before clear(), so
    // that the test's own settings are wiped and no others.
    QCoreApplication::setOrganizationName(QStringLiteral("pelmora-test-line-monitor"));
    QSettings().clear();
}

void TestLineMonitorWindow::toolsMenuOpensIt()
{
    ConsoleFixture console;
    auto* action = console.window->findChild<QAction*>(QStringLiteral("Mnu_LineMonitor"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("&Line Monitor..."));
    action->trigger();
    auto* window = console.window->findChild<LineMonitorWindow*>();
    QVERIFY(window && window->isVisible());
    action->trigger(); // the same window again
    // A second window would be a second child of the main window, so counting the children shows
    // that the action reused the first.
    QCOMPARE(console.window->findChildren<LineMonitorWindow*>().size(), 1);
}

void TestLineMonitorWindow::relaysShowsFiltersAndSaves()
{
    UnitProcess unit;
    // With every third request rejected, the third one sent below is the one that fails. This is
    // where the single reject row comes from.
    QVERIFY(unit.start({QStringLiteral("--reject-every"), QStringLiteral("3")}));
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("host"));
    {
        // The enclosing block destroys this window before the second one is built, so that one can
        // get the port and link only from the stored settings.
        LineMonitorWindow window;
        window.show();
        window.findChild<QLineEdit*>(QStringLiteral("TxtMonitorPort"))->setText(unit.devicePath());
        window.findChild<QLineEdit*>(QStringLiteral("TxtMonitorLink"))->setText(link);
        QVERIFY(window.start());

        // WHEN a host sends 58h, 59h, 58h (rejected) and a stray byte
        const int host = ::open(link.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(host >= 0);
        termios t{};
        tcgetattr(host, &t);
        // Raw mode switches off echo, line buffering and signal characters. Without it the
        // terminal would take ETX, 03h, as its interrupt character instead of passing it on as
        // data.
        cfmakeraw(&t);
        tcsetattr(host, TCSANOW, &t);
        QByteArray got;
        for (const char* code : {"58", "59", "58"}) {
            const QByteArray request = packet(code);
            QCOMPARE(::write(host, request.constData(), size_t(request.size())), ssize_t(request.size()));
            const int before = window.model().rowCount();
            // A rejected request adds two rows and an answered one three, so waiting for two more
            // suits both. The full count is checked after the loop.
            QTRY_VERIFY(window.model().rowCount() >= before + 2);
        }
        QCOMPARE(::write(host, "\x07", 1), ssize_t(1));
        // Two answered requests give three rows each, the rejected one gives two and the stray
        // byte one: 3 + 3 + 2 + 1 = 9.
        QTRY_COMPARE(window.model().rowCount(), 9);
        char buf[256];
        // Takes the replies off the line before closing. The descriptor was opened with
        // O_NONBLOCK, so read() returns -1 once nothing is left and the loop ends instead of
        // hanging.
        while (::read(host, buf, sizeof buf) > 0) {
        }
        ::close(host);
        QCOMPARE(shownKinds(window), QStringList({"request 58", "ack 58", "answer 58", "request 59", "ack 59",
                                                  "answer 59", "request 58", "reject 58", "garbage -"}));

        // THEN the filters narrow the table: by command, by outcome, by text
        auto* command = window.findChild<QComboBox*>(QStringLiteral("ComboMonitorCommand"));
        // The entry is looked up by the command number stored with it, so the wording of the list
        // can change without breaking the test.
        command->setCurrentIndex(command->findData(0x59));
        QCOMPARE(shownKinds(window), QStringList({"request 59", "ack 59", "answer 59"}));
        // Entry 0 lets every command through. Going back to it before the next filter is set means
        // that each filter is tested alone.
        command->setCurrentIndex(0);
        auto* outcome = window.findChild<QComboBox*>(QStringLiteral("ComboMonitorOutcome"));
        outcome->setCurrentIndex(outcome->findData(QStringLiteral("reject")));
        QCOMPARE(shownKinds(window), QStringList({"reject 58"}));
        outcome->setCurrentIndex(0);
        // "RWSIM" is part of the decoded meaning of the 58h answer, as the copied text below
        // shows, so this filter searches the meaning as well.
        window.findChild<QLineEdit*>(QStringLiteral("TxtMonitorFilter"))->setText(QStringLiteral("RWSIM"));
        QCOMPARE(shownKinds(window), QStringList({"answer 58"}));

        // AND Copy and Save give what is shown
        window.copySelection();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY2(copied.contains(QStringLiteral("ROM Version: RWSIM Ver 1.00")), qPrintable(copied));
        QCOMPARE(copied.count(QLatin1Char('\n')), 2);
        QString error;
        const QString csv = dir.filePath(QStringLiteral("line.csv"));
        QVERIFY(window.saveCsv(csv, &error));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        // The file is opened without text mode, so the CR LF that ends the heading line is
        // compared as it was written.
        QVERIFY(csvFile.readAll().startsWith(
            "Time (s),Direction,Kind,Command,Bytes,BCC,Meaning,After request (ms)\r\n"));
        // The capture should hold all nine records, so the filter has to go before saving.
        window.findChild<QLineEdit*>(QStringLiteral("TxtMonitorFilter"))->clear();
        const QString pcap = dir.filePath(QStringLiteral("line.pcapng"));
        QVERIFY(window.savePcapng(pcap, &error));
        // Only the decoding is left out when tshark is missing; the save itself has already been
        // checked.
        if (!QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
            QCOMPARE(tsharkFields(pcap, {QStringLiteral("pelmora.kind")}),
                     QStringList({"request", "ack", "answer", "request", "ack", "answer", "request", "reject",
                                  "garbage"}));
        window.stop();
        // isSymLink() looks at the link itself. exists() would follow it and report a link to a
        // vanished terminal as missing, although its name was still in the folder.
        QVERIFY(!QFileInfo(link).isSymLink());
    }
    // AND the port and link are offered again next time
    LineMonitorWindow again;
    QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("TxtMonitorPort"))->text(), unit.devicePath());
    QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("TxtMonitorLink"))->text(), link);
}

void TestLineMonitorWindow::logRowsSaveAsPcapng()
{
    if (QStandardPaths::findExecutable(QStringLiteral("tshark")).isEmpty())
        QSKIP("tshark is not installed");
    TransactionLogModel model;
    TransactionOutcome rom;
    rom.end = TransactionEnd::Complete;
    // STX, command 58h, ETX and the BCC, which is the XOR of the bytes after STX: 58h ^ 03h = 5Bh.
    rom.request = QStringLiteral("0258035B");
    rom.requestBytes = HexToBytes(rom.request);
    // ACK, 06h, followed by the answer frame: status 20h, the text "V1" and the BCC, 58h ^ 20h ^
    // 56h ^ 31h ^ 03h = 1Ch.
    rom.received = HexToBytes(QStringLiteral("060258205631031C"));
    rom.startedMsSinceEpoch = 1'790'000'000'000;
    rom.durationMs = 3;
    model.append(MakeTransactionRecord(rom));
    TransactionOutcome reject = rom;
    reject.end = TransactionEnd::Rejected;
    reject.request = QStringLiteral("0259035A");
    reject.requestBytes = HexToBytes(reject.request);
    reject.received = QByteArray(1, '\x10');
    // The first transaction starts at 0 ms and lasts 3, so a start at 10 ms puts the second wholly
    // after it.
    reject.startedMsSinceEpoch += 10;
    model.append(MakeTransactionRecord(reject));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.pcapng"));
    QString error;
    QVERIFY2(SaveLogAsPcapng(model, path, &error), qPrintable(error));
    // Two log rows become five packets. The last field is the number of the packet holding the
    // request: 1 for the ACK and the answer, 4 for the reject, and empty for the requests
    // themselves.
    QCOMPARE(tsharkFields(path, {QStringLiteral("pelmora.kind"), QStringLiteral("pelmora.command"),
                                 QStringLiteral("pelmora.decoded"), QStringLiteral("pelmora.request_in")}),
             QStringList({"request|0x58||", "ack|0x58||1", "answer|0x58|ROM Version: V1|1", "request|0x59||",
                          "reject|0x59||4"}));
}

void TestLineMonitorWindow::tableKeepsItsNewestRowsWithinBounds()
{
    LineRecordModel model;
    std::vector<LineRecord> small(LineRecordModel::kMaxRows + 500);
    for (size_t i = 0; i < small.size(); ++i)
        small[i].monotonicUs = qint64(i);
    model.append(small);
    QCOMPARE(model.rowCount(), LineRecordModel::kMaxRows);
    QCOMPARE(model.record(0).monotonicUs, qint64(500));
    // Frames of 1 MiB each: the bytes bound drops rows long before the row bound.
    std::vector<LineRecord> large(3);
    for (LineRecord& r : large)
        r.bytes = QByteArray(1024 * 1024, 'x');
    // Forty batches of three offer 120 MiB in all. The lower limit checked below makes sure that
    // trimming stops near the bound and does not empty the table.
    for (int i = 0; i < 40; ++i)
        model.append(large);
    qsizetype held = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        held += model.record(r).bytes.size();
    QVERIFY(held <= LineRecordModel::kMaxBytes);
    QVERIFY(held > LineRecordModel::kMaxBytes - 4 * 1024 * 1024);
}

void TestLineMonitorWindow::savingAsksForTheFileAndWarnsThroughTheDialogs()
{
    QTemporaryDir dir;
    // Declared before both windows, which hold a pointer to it, so it is destroyed after them.
    ScriptedDialogs dialogs;
    // The log window's button writes the file the operator names.
    TransactionLogWindow log(nullptr, &dialogs);
    TransactionOutcome rom;
    rom.end = TransactionEnd::Complete;
    rom.request = QStringLiteral("0258035B");
    rom.requestBytes = HexToBytes(rom.request);
    log.append(MakeTransactionRecord(rom));
    const QString path = dir.filePath(QStringLiteral("log.pcapng"));
    // The click asks for the file name before it returns, so the reply has to be queued first.
    dialogs.answerSaveFile(path);
    log.findChild<QPushButton*>(QStringLiteral("SavePcapng"))->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // These four bytes are the block type of the section header that every pcapng file starts
    // with.
    QCOMPARE(file.read(4), QByteArray("\x0A\x0D\x0D\x0A", 4));
    // The monitor window warns when the file cannot be written.
    LineMonitorWindow window(nullptr, &dialogs);
    dialogs.answerSaveFile(dir.filePath(QStringLiteral("no/such/folder/line.pcapng")));
    dialogs.answerMsgBox(0);
    const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
    const auto pcap = std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) {
        return b->text() == QLatin1String("Save as pcapng...");
    });
    QVERIFY(pcap != buttons.end());
    (*pcap)->click();
    // Two file questions and one warning. The first save therefore showed no message of its own.
    QCOMPARE(dialogs.asked.size(), 3);
    QVERIFY(dialogs.asked.last().text.startsWith(QStringLiteral("Could not write")));
}

// A keyboard user reaches the buttons under the table, and a screen reader names each filter: a combo box's
// own accessible name is its current item, so the name comes from a label that has it as its buddy.
void TestLineMonitorWindow::keyboardLeavesTheTableAndEveryFilterHasItsLabel()
{
    LineMonitorWindow window;
    // Three records give Tab other cells to go to. A table view by default moves the current cell
    // on Tab, which would keep the focus inside the table.
    window.model().append(std::vector<LineRecord>(3));
    window.show();
    QApplication::setActiveWindow(&window);
    auto* table = window.findChild<QTableView*>(QStringLiteral("LineMonitorTable"));
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 1));
    QTRY_VERIFY(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(!table->hasFocus());
    // The current cell is unchanged, so Tab moved the focus and did not step through the cells.
    QCOMPARE(table->currentIndex(), table->model()->index(0, 1));
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    for (const char* name : {"ComboMonitorCommand", "ComboMonitorOutcome", "TxtMonitorFilter"}) {
        auto* box = window.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(std::any_of(labels.begin(), labels.end(), [box](QLabel* l) { return l->buddy() == box; }),
                 name);
    }
}

// The windows need the QApplication this creates. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestLineMonitorWindow)
#include "test_line_monitor_window.moc"
