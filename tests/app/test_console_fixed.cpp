// The command console's window and its parameterless commands: the catalogue against itself, the
// button grid built from it, and every fixed command clicked in the real window on a fake line.
#include "codec.h"
#include "console_fixture.h"

#include <QAccessible>
#include <QtTest>

#include <set>
#include <utility>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Prefix of the first hint line. fixedCommand expects this, the Send line, a CR LF and the
// Response line, so a change in the number of blanks breaks the comparison in each of its rows.
const QString kNineBlanks = QStringLiteral("         ");
// Second panel text that both data tables share. A row that uses it expects the exact wording,
// while a row with an empty QString there expects the second panel to stay blank during the wait.
const QString kWait54 = QStringLiteral("Press '54h' to cancel this command/card waiting status...");

// The button grid row by row, as the console lays it out; "-" is an empty cell.
const char* const kGrid[kGridRows][kGridColumns] = {
    {"Cmd21", "Cmd25", "Cmd29", "Cmd35", "Cmd38", "Cmd3B"},
    {"Cmd22", "Cmd26", "Cmd2A", "Cmd36", "Cmd39", "Cmd3C"},
    {"Cmd23", "Cmd27", "Cmd2B", "Cmd37", "Cmd3A", "Cmd3D"},
    {"Cmd31", "Cmd32", "-", "-", "-", "-"},
    {"Cmd40", "Cmd41", "Cmd42", "Cmd43", "Cmd45", "Cmd46"},
    {"Cmd49", "Cmd4E", "-", "Cmd4D", "Cmd44", "Cmd47"},
    {"-", "-", "-", "-", "-", "Cmd48"},
    {"Cmd50", "Cmd51", "Cmd53", "-", "Cmd54", "Cmd55"},
    {"Cmd5A", "Cmd5B", "cmd52", "-", "-", "Cmd5F"},
    {"Cmd58", "Cmd59", "Cmd95", "Cmd96", "Cmd91", "CmdExit"},
};
// Columns repeat every 112 pixels: a button 105 wide and a gap of 7.
constexpr int kLeftPx[kGridColumns] = {8, 120, 232, 344, 456, 568};
// Rows repeat every 48 pixels inside a block (41 high and a gap of 7) and step 56 where a new
// block starts, as from 152 to 208. Index n here belongs to row n of kGrid, so the two have to
// change together.
constexpr int kTopPx[kGridRows] = {8, 56, 104, 152, 208, 256, 304, 360, 416, 472};

// Finds a button by its exact, case-sensitive object name and gives null when there is none. The
// grid test checks for null before using the result; the lookups of CmdExit use it directly.
QPushButton* buttonNamed(const FrmPelmora& w, const char* name)
{
    return w.findChild<QPushButton*>(QLatin1String(name));
}

} // namespace

// Two kinds of test share this class: some read the catalogue alone, the others build a
// ConsoleFixture of their own and click in its window. The class has no fields, so nothing carries
// over from one test or data row to the next. A slot whose name ends in _data fills the table for
// the slot of the same name without that ending.
class TestConsoleFixed : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Walks the catalogue once and checks rules that tie its fields to one another, without
    // opening a window. The sets catch duplicates across entries; the other checks look at one
    // entry at a time.
    void catalogueAgreesWithItself()
    {
        const auto& table = CommandTable();
        // Exit is not part of this table, which is why the window test counts 47 buttons and this
        // one 46 commands.
        QCOMPARE(int(table.size()), 46);
        std::set<int> codes;
        // Starts with the cell of Exit already taken, so a command placed on top of Exit fails
        // just like two commands sharing a cell.
        std::set<std::pair<int, int>> cells{{ExitButtonInfo{}.row, ExitButtonInfo{}.column}};
        for (const CommandInfo& c : table) {
            const QString code = HexByte(c.code);
            // insert() reports false in second when the value was already there, so this one call
            // both records the code and rejects a repeated one. The cell check below works the
            // same way.
            QVERIFY2(codes.insert(c.code).second, qPrintable(code));
            QVERIFY2(cells.insert({c.row, c.column}).second, qPrintable(code));
            QVERIFY(c.row >= 0 && c.row < kGridRows && c.column >= 0 && c.column < kGridColumns);
            const QByteArray tag(c.tag);
            // "1" marks a button that is disabled while a command waits; "10" and "20" mark those
            // that stay enabled then.
            QVERIFY2(tag == "1" || tag == "10" || tag == "20", qPrintable(code));
            // Button names are derived from the code: 21h gives Cmd21. 52h is the one exception,
            // cmd52 with a small c, and since lookup by name is case-sensitive the same spelling
            // has to appear in kGrid.
            QCOMPARE(QString::fromLatin1(c.button),
                     (c.code == 0x52 ? QStringLiteral("cmd") : QStringLiteral("Cmd")) + code);
            QVERIFY2(QString::fromLatin1(c.caption).endsWith(QLatin1Char(' ') + code), qPrintable(code));
            QVERIFY(c.timeoutMs == 5000 || c.timeoutMs == 20000 || c.timeoutMs == 30000 ||
                    c.timeoutMs == 60000);
            const QString packet = QString::fromLatin1(c.fixedPacket);
            // A command that asks for parameters has no packet known in advance, so the field must
            // be empty. The packet and Send line checks below then do not apply to it.
            if (c.kind != ParamKind::Fixed) {
                QVERIFY2(packet.isEmpty(), qPrintable(code));
                continue;
            }
            // Builds the frame as hex text without its block check. For 21h this is "022103", and
            // the full packet is "02210322": the last byte is 21h XOR 03h, so the leading 02 does
            // not count in it.
            const QString text = QStringLiteral("02") + code + QStringLiteral("03");
            QCOMPARE(packet, text + CalcBcc(text));
            // A fixed Send line ends in "BCC" or names the packet's block check itself.
            const QString send = QString::fromLatin1(c.sendLine);
            // Both forms occur: the line for 21h ends in "ETX BCC", while the one for 40h ends in
            // "43h", the last two digits of its packet 02400343 followed by an h.
            QVERIFY2(send.endsWith(QStringLiteral("ETX BCC")) ||
                         send.endsWith(packet.right(2) + QLatin1Char('h')),
                     qPrintable(send));
        }
        // The buttons that must stay usable during a wait.
        QCOMPARE(QByteArray(FindCommand(0x54)->tag), QByteArray("10"));
        QCOMPARE(QByteArray(FindCommand(0x55)->tag), QByteArray("10"));
        // The test of the buttons during a wait tells "1" from any other tag but not "10" from
        // "20", so the exact values are pinned here.
        QCOMPARE(QByteArray(FindCommand(0x5F)->tag), QByteArray("20"));
        QCOMPARE(QByteArray(ExitButtonInfo{}.tag), QByteArray("20"));
    }

    // The rows of the commands whose handlers ask for parameters, text by text as the operator reads them.
    void parameterCommandRows_data()
    {
        // Values are streamed into a row in the order of these columns, and QFETCH finds them by
        // the same name and type. A new column therefore needs a value at the same position in
        // each row below and a QFETCH in the test.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sendLine");
        QTest::addColumn<QString>("responseLine");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<int>("timeoutMs");
        // These texts are compared character for character with the catalogue, so their spelling
        // here has to be the catalogue's own.
        const QString preset =
            QStringLiteral("Please preset the data by 35h - 3Dh before excuting this command");
        const QString write = QStringLiteral("Send 31h or 32h to write the data");
        const QString reverse =
            QStringLiteral("Set JIS(7-bit) format data (01h,04h - 7Eh) in reverse direction, Max 69 Bytes");
        const QString jis = QStringLiteral("Set JIS(7-bit) format data (01h,04h - 7Eh), Max 69 Bytes");
        const QString cleaning =
            QStringLiteral("The cleaning button will take effect after receiving this coammnd");
        // Gives the Response line these rows have in common; "31" becomes "Response: STX 31h
        // Status ETX BCC".
        const auto status = [](const char* code) {
            return QStringLiteral("Response: STX %1h Status ETX BCC").arg(QLatin1String(code));
        };
        // Fits 35h to 3Ah. The lines for 3Bh to 3Dh differ in capitals or quotes, so those rows
        // spell them out.
        const auto dataSet = [](const char* code) {
            return QStringLiteral("Send: STX %1h 'Write Data String' ETX BCC").arg(QLatin1String(code));
        };
        // Fits 46h to 48h. 50h puts the same words in quotes and therefore has its own literal.
        const auto discharge = [](const char* code) {
            return QStringLiteral("Send: STX %1h Discharge method specification ETX BCC")
                .arg(QLatin1String(code));
        };
        // The plain literals end up as QString, because QTestData converts const char* when
        // streamed, and so match the column types. Of the commands with parameters, 41h to 45h,
        // 4Dh and 4Eh have no row in this table.
        QTest::newRow("31h") << 0x31 << "Magnetic Stripe Write - Idle Command 31"
                             << "Send: STX 31h Write track specification ETX BCC" << status("31") << preset
                             << kWait54 << 20000;
        // Differs from 31h in the second panel, which stays empty, although both have the same
        // time-out of 20 seconds.
        QTest::newRow("32h") << 0x32 << "Magnetic Stripe Write - Idle (status with no card) 32"
                             << "Send: STX 32h Write track specification ETX BCC" << status("32") << preset
                             << QString() << 20000;
        QTest::newRow("35h") << 0x35 << "First Track Data Set (Reverse 7-bit) 35" << dataSet("35")
                             << status("35") << reverse << write << 5000;
        QTest::newRow("36h") << 0x36 << "Second Track Data Set (Reverse 7-bit) 36" << dataSet("36")
                             << status("36") << reverse << write << 5000;
        QTest::newRow("37h") << 0x37 << "Third Track Data Set (Reverse 7-bit) 37" << dataSet("37")
                             << status("37") << reverse << write << 5000;
        QTest::newRow("38h") << 0x38 << "First Track Data Set (7-bit) 38" << dataSet("38") << status("38")
                             << jis << write << 5000;
        QTest::newRow("39h") << 0x39 << "Second Track Data Set (7-bit) 39" << dataSet("39") << status("39")
                             << jis << write << 5000;
        QTest::newRow("3Ah") << 0x3A << "Third Track Data Set (7-bit) 3A" << dataSet("3A") << status("3A")
                             << jis << write << 5000;
        QTest::newRow("3Bh") << 0x3B << "First Track Data Set 3B"
                             << "Send: STX 3Bh 'Write data string' ETX BCC" << status("3B")
                             << "Set data(20h - 5Eh) for Track 1: Max 76 Bytes" << write << 5000;
        QTest::newRow("3Ch") << 0x3C << "Second Track Data Set 3C"
                             << "Send: STX 3Ch 'Write data string' ETX BCC" << status("3C")
                             << "Set data(30h - 3Eh) for Track 2: Max 37 Bytes" << write << 5000;
        QTest::newRow("3Dh") << 0x3D << "Third Track Data Set 3D"
                             << "Send: STX 3Dh Write data string ETX BCC" << status("3D")
                             << "Set data(30h - 3Eh) for Track 3: Max 104 Bytes" << write << 5000;
        QTest::newRow("46h") << 0x46 << "Erase + Print -> Discharge 46" << discharge("46") << status("46")
                             << "Erase + Print -> Card Discharge" << kWait54 << 30000;
        QTest::newRow("47h") << 0x47 << "Print -> Discharge 47" << discharge("47") << status("47")
                             << "Print -> Card Discharge" << kWait54 << 30000;
        QTest::newRow("48h") << 0x48 << "Erase -> Discharge 48" << discharge("48") << status("48")
                             << "Erase -> discharge command" << kWait54 << 30000;
        QTest::newRow("50h") << 0x50 << "Card Discharge 50"
                             << "Send: STX 50h 'Discharge method specification' ETX BCC" << status("50")
                             << QString() << QString() << 5000;
        QTest::newRow("5Ah") << 0x5A << "LED, Buzzer Control 5A"
                             << "Send: STX 5Ah Control data string ETX BCC" << status("5A") << QString()
                             << QString() << 5000;
        // The hint is one sentence split over both panels. 91h further down shows the first half
        // alone and leaves the second panel empty.
        QTest::newRow("5Bh") << 0x5B << "Cleaning button Enable/Disable 5B"
                             << "Send: STX 5Bh Enable/Disable parameter ETX BCC" << status("5B") << cleaning
                             << "and switch off & on the power button" << 5000;
        QTest::newRow("91h") << 0x91 << "Various Setting 91"
                             << "Send: STX 91h Setting type Setting parameter ETX BCC" << status("91")
                             << cleaning << QString() << 5000;
    }
    // Compares the catalogue entry itself with the table; no window or port takes part, so a
    // failure here points at the catalogue and not at how the console shows it.
    void parameterCommandRows()
    {
        QFETCH(int, code);
        QFETCH(QString, caption);
        QFETCH(QString, sendLine);
        QFETCH(QString, responseLine);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        QFETCH(int, timeoutMs);
        // The pointer is dereferenced at once, so a code in the table above has to exist in the
        // catalogue.
        const CommandInfo& c = *FindCommand(static_cast<std::uint8_t>(code));
        QCOMPARE(QLatin1String(c.caption), caption);
        QCOMPARE(QLatin1String(c.tag), QLatin1String("1"));
        QCOMPARE(QLatin1String(c.sendLine), sendLine);
        QCOMPARE(QLatin1String(c.responseLine), responseLine);
        QCOMPARE(QLatin1String(c.panel1), panel1);
        QCOMPARE(QLatin1String(c.panel2), panel2);
        QCOMPARE(c.timeoutMs, timeoutMs);
        // Ties in with catalogueAgreesWithItself, which requires an empty fixedPacket for entries
        // that are not Fixed.
        QVERIFY(c.kind != ParamKind::Fixed);
    }

    // Checks in two directions: first from kGrid to the window, by name and position, then from
    // the catalogue to the window, by code and text. A button that is missing or misplaced shows
    // up in the first pass, a wrong caption or tag in the second.
    void windowLaysOutTheGridFromTheCatalogue()
    {
        ConsoleFixture f;
        FrmPelmora& w = *f.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Trelko Rewrite Card Command"));
        int buttons = 0;
        for (int row = 0; row < kGridRows; ++row)
            for (int col = 0; col < kGridColumns; ++col) {
                // Wrapped in QByteArray to compare the text; == on two const char* would compare
                // addresses.
                if (QByteArray(kGrid[row][col]) == "-")
                    continue;
                QPushButton* b = buttonNamed(w, kGrid[row][col]);
                QVERIFY2(b, kGrid[row][col]);
                // Cmd2B, for example, stands in row 2 and column 2, so it must be at x 232 and y
                // 104.
                QCOMPARE(b->geometry(), QRect(kLeftPx[col], kTopPx[row], 105, 41));
                ++buttons;
            }
        // The 46 commands and Exit. Without this count, a "-" written over a button in kGrid would
        // go unnoticed by the loop.
        QCOMPARE(buttons, 47);
        for (const CommandInfo& c : CommandTable()) {
            QPushButton* b = w.commandButton(c.code);
            // Compares pointers: looking up by code and by object name must lead to the same
            // button.
            QCOMPARE(b, buttonNamed(w, c.button));
            QCOMPARE(b->text(), QString::fromLatin1(c.caption));
            QCOMPARE(b->accessibleName(), QString::fromLatin1(c.caption));
            QCOMPARE(b->property("tag").toString(), QString::fromLatin1(c.tag));
        }
        // Exit has no catalogue entry, so the loop above does not reach it.
        QPushButton* exit = buttonNamed(w, "CmdExit");
        QCOMPARE(exit->text(), QStringLiteral("Exit"));
        QCOMPARE(exit->property("tag").toString(), QStringLiteral("20"));
        for (const char* name : {"TxtCommand", "TxtSyntax", "TxtResponse"}) {
            auto* box = w.findChild<QWidget*>(QLatin1String(name));
            // The accessible name is the object name without its first three letters: TxtCommand
            // is read out as Command.
            QCOMPARE(box->accessibleName(), QLatin1String(name).mid(3));
        }
    }

    void fixedCommand_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("sendLine");
        QTest::addColumn<QString>("responseLine");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("decoded"); // what an answer with status 20h and no data adds

        const QString insert = QStringLiteral("Please insert your card...");
        const QString inside = QStringLiteral("Read the magnetic stripe of the card inside the printer...");
        const QString buffer = QStringLiteral("Waiting for the card or reading the buffer...");
        const QString normal = QStringLiteral("20h: Normal Status");
        const auto readLine = [](const char* code) {
            return QStringLiteral("Response: STX %1h Status 'Read Data String' ETX BCC")
                .arg(QLatin1String(code));
        };
        const auto statusLine = [](const char* code) {
            return QStringLiteral("Response: STX %1h Status ETX BCC").arg(QLatin1String(code));
        };
        // Fills the first two columns, so a call goes on with sendLine. The return type is written
        // out because deduction would drop the reference, and the values that follow must go into
        // the row that newRow created. The packet is given as hex digits and stored as raw bytes.
        const auto row = [](const char* name, int code, const char* packet) -> QTestData& {
            return QTest::newRow(name) << code << QByteArray::fromHex(packet);
        };
        row("21h", 0x21, "02210322") << QStringLiteral("Send: STX 21h ETX BCC") << readLine("21") << insert
                                     << kWait54 << 20000 << QStringLiteral("First Track: ");
        row("22h", 0x22, "02220321") << QStringLiteral("Send: STX 22h ETX BCC") << readLine("22") << insert
                                     << kWait54 << 20000 << QStringLiteral("Second Track: ");
        // The Response line of 23h begins with a blank, unlike those of 21h and 22h, and the
        // comparison includes it.
        row("23h", 0x23, "02230320") << QStringLiteral("Send: STX 23h ETX BCC")
                                     << QLatin1Char(' ') + readLine("23") << insert << kWait54 << 20000
                                     << QStringLiteral("Third Track: ");
        row("25h", 0x25, "02250326") << QStringLiteral("Send: STX 25h ETX BCC") << readLine("25") << inside
                                     << QString() << 5000 << QStringLiteral("First Track: ");
        row("26h", 0x26, "02260325") << QStringLiteral("Send: STX 26h ETX BCC") << readLine("26") << inside
                                     << QString() << 5000 << QStringLiteral("Second Track: ");
        row("27h", 0x27, "02270324") << QStringLiteral("Send: STX 27h ETX BCC") << readLine("27") << inside
                                     << QString() << 5000 << QStringLiteral("Third Track: ");
        row("29h", 0x29, "0229032A") << QStringLiteral("Send: STX 29h ETX BCC") << readLine("29") << buffer
                                     << QString() << 20000 << QStringLiteral("First Track Buffer: ");
        row("2Ah", 0x2A, "022A0329") << QStringLiteral("Send: STX 2Ah ETX BCC") << readLine("2A") << buffer
                                     << QString() << 20000 << QStringLiteral("Second Track Buffer: ");
        row("2Bh", 0x2B, "022B0328") << QStringLiteral("Send: STX 2Bh ETX BCC") << readLine("2B") << buffer
                                     << QString() << 20000 << QStringLiteral("Third Track Buffer: ");
        row("40h", 0x40, "02400343") << QStringLiteral("Send: STX 40h ETX 43h") << statusLine("40")
                                     << QStringLiteral("Clear print expansion buffer set by 41h, 42h & 4Eh")
                                     << QString() << 5000 << normal;
        row("49h", 0x49, "0249034A") << QStringLiteral("Send: STX 49h ETX 4Ah") << statusLine("49")
                                     << QStringLiteral(
                                            "Clear image register buffer and print expansion buffer")
                                     << QStringLiteral("Command 40h + clear image data set by 43h & 4Dh")
                                     << 5000 << normal;
        row("51h", 0x51, "02510352") << QStringLiteral("Send: STX 51h ETX 52h") << statusLine("51")
                                     << QString() << kWait54 << 5000 << normal;
        row("52h", 0x52, "02520351") << QStringLiteral("Send: STX 52h ETX 51h") << statusLine("52")
                                     << QStringLiteral(
                                            "Please add the cleaning fluid on the cleaning card...")
                                     << QStringLiteral("and then insert it into the printer") << 60000
                                     << normal;
        row("53h", 0x53, "02530350") << QStringLiteral("Send: STX 53h ETX 50h") << statusLine("53")
                                     << QString() << kWait54 << 5000 << normal;
        row("54h", 0x54, "02540357") << QStringLiteral("Send: STX 54h ETX 57h") << statusLine("54")
                                     << QString() << QString() << 5000 << normal;
        row("55h", 0x55, "02550356") << QStringLiteral("Send: STX 55h ETX 56h") << statusLine("55")
                                     << QString() << QString() << 5000 << normal;
        row("58h", 0x58, "0258035B") << QStringLiteral("Send: STX 58h ETX 5Bh")
                                     << QStringLiteral("Response: STX 58h Status ROM information ETX BCC")
                                     << QString() << QString() << 5000 << QStringLiteral("ROM Version: ");
        row("59h", 0x59, "0259035A") << QStringLiteral("Send: STX 59h ETX 5Ah")
                                     << QStringLiteral(
                                            "Response: STX 59h Status Sensor status data string ETX BCC")
                                     << QString() << QString() << 5000 << QStringLiteral("Status Request: ");
        row("5Fh", 0x5F, "025F035C") << QStringLiteral("Send: STX 5Fh ETX 5Ch") << statusLine("5F")
                                     << QStringLiteral("Reset the printer now...") << QString() << 5000
                                     << normal;
        row("95h", 0x95, "02950396") << QStringLiteral("Send: STX 95h ETX BCC")
                                     << QStringLiteral(
                                            "Response: STX 95h Status Transport count data ETX BCC")
                                     << QString() << QString() << 5000 << QStringLiteral("Transport Count: ");
        row("96h", 0x96, "02960395") << QStringLiteral("Send: STX 96h ETX BCC")
                                     << QStringLiteral("Response: STX 96h Status Print Count data ETX BCC")
                                     << QString() << QString() << 5000 << QStringLiteral("Print Count: ");
    }
    // Clicks the command and looks at the window twice: inside the write hook, while the command
    // waits, and after click() has returned. Nothing is waited for in between, so click() has to
    // last until the answer has been handled.
    void fixedCommand()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, packet);
        QFETCH(QString, sendLine);
        QFETCH(QString, responseLine);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        QFETCH(int, timeoutMs);
        QFETCH(QString, decoded);

        ConsoleFixture f;
        QString hintWhileWaiting, panel1WhileWaiting, panel2WhileWaiting;
        int timeOutInterval = -1;
        // Runs when the console writes its packet. This is the moment to copy the texts, since the
        // panels are empty again by the time click() returns.
        f.port.onWrite = [&](const QByteArray& bytes) {
            hintWhileWaiting = f.hints();
            panel1WhileWaiting = f.panel(1);
            panel2WhileWaiting = f.panel(2);
            // An inactive timer leaves -1, so a command sent without a running time-out fails the
            // comparison below.
            timeOutInterval = f.timeOut()->isActive() ? f.timeOut()->interval() : -1;
            const auto command = static_cast<std::uint8_t>(bytes.at(1));
            // The answer is delivered from the event loop, after the write has returned, and not
            // from inside it. The command byte is captured by value because the local variable is
            // gone when the timer fires.
            QTimer::singleShot(0, &f.port, [&f, command] { f.port.deliver(AnswerFrame(command, 0x20)); });
        };
        f.window->commandButton(static_cast<std::uint8_t>(code))->click();

        // Comparing the whole list also proves that there was exactly one write.
        QCOMPARE(f.port.writes, QList<QByteArray>{packet});
        const QString hint = kNineBlanks + sendLine + QStringLiteral("\r\n") + responseLine;
        QCOMPARE(hintWhileWaiting, hint);
        QCOMPARE(panel1WhileWaiting, panel1);
        QCOMPARE(panel2WhileWaiting, panel2);
        // A catalogue value of 20000 thus runs as 200 ms, and 5000 as 50 ms.
        QCOMPARE(timeOutInterval, timeoutMs / 100); // the fixture divides time-outs by 100
        // The answer adds a line and keeps the two hint lines. For 21h the added line is "First
        // Track: " with nothing behind it, as the answer holds no data.
        QCOMPARE(f.hints(), hint + QStringLiteral("\r\n") + decoded);
        QCOMPARE(f.panel(1), QString());
        QCOMPARE(f.panel(2), QString());
    }

    // GIVEN a 21h read waiting for a card
    // WHEN the operator tries the other buttons
    // THEN the buttons marked "1" do nothing, 5Fh runs its own transaction inside the wait, Exit still ends.
    void onlyCancelResetAndExitAnswerDuringAWait()
    {
        // The 21h request is left unanswered on purpose, which keeps the wait open while the other
        // buttons are tried from a timer.
        ConsoleFixture f;
        // A failing QVERIFY or QCOMPARE inside a lambda leaves just that lambda, not the test.
        // This flag is set on the last line of the checks, so it also reveals that they did not
        // run to the end or did not run at all.
        bool checked = false;
        f.port.onWrite = [&](const QByteArray& bytes) {
            // Reached through the nested click on 5Fh further down, while the 21h hook's timer
            // function is still running. 5Fh needs its answer so that its own transaction can
            // finish there.
            if (bytes.at(1) == '\x5F') {
                QTimer::singleShot(0, &f.port, [&f] { f.port.deliver(AnswerFrame(0x5F, 0x20)); });
                return;
            }
            if (bytes.at(1) != '\x21')
                return;
            // Postponed to the event loop, so that the write of 21h has returned and the console
            // is waiting when the checks start.
            QTimer::singleShot(0, &f.port, [&] {
                for (const CommandInfo& c : CommandTable())
                    QCOMPARE(f.window->commandButton(c.code)->isEnabled(), QByteArray(c.tag) != "1");
                QVERIFY(buttonNamed(*f.window, "CmdExit")->isEnabled());
                // One fixed command and one that asks for parameters: the first must not write a
                // packet, the second must not open a dialog either.
                f.window->commandButton(0x58)->click();
                f.window->commandButton(0x31)->click();
                QCOMPARE(f.port.writes.size(), 1);
                QVERIFY(f.dialogs.asked.isEmpty());
                f.window->commandButton(0x5F)->click();
                // The second write is the 5Fh packet, sent while 21h is still without an answer.
                QCOMPARE(f.port.writes.size(), 2);
                QCOMPARE(f.port.writes.last(), QByteArray::fromHex("025F035C"));
                buttonNamed(*f.window, "CmdExit")->click();
                QVERIFY(f.exited);
                checked = true;
            });
        };
        f.window->commandButton(0x21)->click();
        QVERIFY(checked);
        // Once the wait is over, the buttons tagged "1" must be usable again as well.
        for (const CommandInfo& c : CommandTable())
            QVERIFY(f.window->commandButton(c.code)->isEnabled());
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// .moc include after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestConsoleFixed)
#include "test_console_fixed.moc"
