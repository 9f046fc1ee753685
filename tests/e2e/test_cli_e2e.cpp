// pelmora-cli end to end: the program as a child process against pelmora-unit, through a tap on the line
// that records what the unit received. One table of parameters drives both pelmora-cli and the window's
// buttons and composers, and both must send the same bytes. The exit statuses are reached through the
// unit's fault options and a missing device; bad input ends with status 2 and sends nothing.
#include "codec.h"
#include "command_button.h"
#include "composer_controls.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "line_tap.h"
#include "port_console.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "serial_server.h"
#include "unit_process.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Handed to the window when it opens its port. pelmora-cli is not given it and is bounded by
// kCliWaitMs instead.
constexpr int kTimeDivisor = 5;
// Wall-clock limit for one run of pelmora-cli in runCli; past it the child is killed and the run
// reports exit code -1.
constexpr int kCliWaitMs = 15000;
// After the program ends, the tap is given this long to pass on anything still in flight.
constexpr int kSettleMs = 60;

// Builds the expected frame for a command code and its data text as unspaced hex. With no data,
// 58h would give 0258035B: 02, the code, 03, then the XOR of code, data and 03.
QString packetHex(std::uint8_t code, const QString& dataText)
{
    return FramePacket(HexByte(code), AsciiToHex(dataText));
}

// The -1 stays in place when the program is killed or crashes. A process exit status lies in 0 to
// 255, so -1 can't match a status that a row expects.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray toUnit;
};

// The port goes first because program options have to stand before the command; a row may begin
// with further ones such as --timeout.
QStringList cliArgs(const QString& device, const QStringList& args)
{
    return QStringList{QStringLiteral("--port"), device} + args;
}

// Runs pelmora-cli to its end while the event loop (and so the tap) runs.
CliRun runCli(LineTap* tap, const QStringList& args, const QByteArray& input = {}, const QString& device = {})
{
    // A null `tap` is allowed only together with a `device`, since an empty `device` takes the
    // tap's own. A caller that passes no device therefore talks to the tap directly, even when a
    // proxy is set.
    CliRun run;
    QProcess process;
    process.setProgram(QStringLiteral(PELMORA_CLI_PATH));
    process.setArguments(cliArgs(device.isEmpty() ? tap->consoleDevice() : device, args));
    if (tap)
        tap->clear();
    // The tap is cleared just before this, so `toUnit` holds the bytes of this run alone and one
    // Line can serve several runs.
    process.start();
    // A null `input` leaves the child's stdin open, while an empty but non-null one closes it at
    // once. The close is what gives `run -` its end of file.
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    QDeadlineTimer deadline(kCliWaitMs);
    // Polling with qWait rather than blocking in waitForFinished: the tap forwards bytes from this
    // process's event loop, so a blocking wait would cut the child off from the unit.
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(5);
    if (process.state() != QProcess::NotRunning) {
        // waitForFinished reaps the killed child before `process` is destroyed. The early return
        // leaves `toUnit` empty and puts a readable reason in `err` for the failing check to
        // print.
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("(pelmora-cli did not end)");
        return run;
    }
    QTest::qWait(kSettleMs);
    // exitCode() means nothing after a crash, so a crash is mapped to -1 and can't pass for a real
    // status.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    if (tap)
        run.toUnit = tap->toUnit;
    return run;
}

// The unit and the tap in front of it; with PELMORA_E2E_PROXY=tcp or rfc2217 also ser2net in front of the
// tap, and the device both programs open is the server's.
struct Line {
    // Each stage opens the device of the one before it, so the order is unit, tap, server. The
    // first failure ends the start and returns false.
    bool start(const QStringList& unitOptions = {})
    {
        if (!unit.start(unitOptions) || !tap.open(unit.devicePath()))
            return false;
        const QString kind = qEnvironmentVariable("PELMORA_E2E_PROXY");
        return kind.isEmpty() || proxy.start(SerialServer::modeNamed(kind), tap.consoleDevice());
    }
    [[nodiscard]] QString device() const
    {
        // Reads the same variable as start(), so the address belongs to the stage that was
        // actually started. Use it only after start() has returned true.
        return qEnvironmentVariableIsEmpty("PELMORA_E2E_PROXY") ? tap.consoleDevice() : proxy.url();
    }
    // Members are destroyed in reverse order: the server goes first, then the tap, then the unit,
    // so no stage loses the device below it while it is still up.
    UnitProcess unit;
    LineTap tap;
    SerialServer proxy;
};

// The window on the tap, its dialogs answered from a script.
struct Window : PortConsole {
    // Returns whether the port really opened, so a row fails here instead of at a click that sends
    // nothing.
    bool start(const QString& device)
    {
        open(device, kTimeDivisor);
        window->show();
        return port.isOpen();
    }
};

// What the operator does in the window for a row: queues the answers of its dialogs and composers.
using Operator = std::function<void(ScriptedDialogs&)>;

// Queues one modal dialog to be driven by `drive`, then the message boxes that follow it. Both are
// captured by value, because the row runs them long after the data function has returned.
Operator inComposer(std::function<void(QDialog*)> drive, QList<int> boxesAfter = {})
{
    return [drive, boxesAfter](ScriptedDialogs& dialogs) {
        dialogs.driveModal(drive);
        for (const int button : boxesAfter)
            dialogs.answerMsgBox(button);
    };
}

// A picture of width x height with the listed (column, row) dots black, saved in `dir`.
QString picture(const QTemporaryDir& dir, const QString& name, int width, int height,
                const std::vector<std::pair<int, int>>& dots)
{
    // In Format_Mono a pixel is an index into a table of two colours: 0 is black here and 1 is
    // white. fill(1) and setPixel(c, r, 0) therefore take indices, not colours.
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1); // white
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    for (const auto& [c, r] : dots)
        image.setPixel(c, r, 0);
    const QString path = dir.filePath(name);
    // The format follows from the suffix of `name`, so the .pbm and .png rows go through different
    // readers.
    image.save(path);
    return path;
}

// One vertical run of dots as (column, row) pairs: columnDots(0, 0, 24) gives rows 0 to 23 of
// column 0.
std::vector<std::pair<int, int>> columnDots(int column, int firstRow, int rowCount)
{
    std::vector<std::pair<int, int>> dots;
    for (int r = firstRow; r < firstRow + rowCount; ++r)
        dots.emplace_back(column, r);
    return dots;
}

// Turns dots into the cell numbers of a composer's grid, counted down each column. With 40 rows a
// column, dot (9, 15) is 9 * 40 + 15 = 375; with 24 rows, dot (7, 15) is 183.
std::vector<int> cells(int rowsPerColumn, const std::vector<std::pair<int, int>>& dots)
{
    std::vector<int> indices;
    for (const auto& [c, r] : dots)
        indices.push_back(c * rowsPerColumn + r);
    return indices;
}

// One directory for the whole program, made on first use and removed at exit. It must outlive the
// data functions: they write the files, but the child reads them later, when the row runs. File
// names are shared across tables, so keep them distinct.
QTemporaryDir& pictures()
{
    static QTemporaryDir dir;
    return dir;
}

// Spaced hex so that a failed QCOMPARE prints readable bytes. Each byte is followed by a space,
// the last one too, so literals compared with it end in a space; no bytes give an empty string.
QString spaced(const QByteArray& bytes)
{
    return SpacedHex(BytesToHex(bytes));
}

} // namespace

// QTest stores column values in a QVariant, so addColumn and QFETCH need Operator registered as a
// metatype. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Operator)

class TestCliE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A QSKIP in initTestCase skips every test function of the class, so a missing program shows
    // up as skipped and not as a table of failures.
    void initTestCase()
    {
#if !defined(PELMORA_UNIT_PATH) || !defined(PELMORA_CLI_PATH)
        QSKIP("pelmora-unit or pelmora-cli is not built here.");
#endif
        if (!qEnvironmentVariableIsEmpty("PELMORA_E2E_PROXY") && SerialServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/setup.sh installs it).");
        QVERIFY(pictures().isValid());
    }

    // GIVEN a unit with a card inside
    // WHEN a row's parameters are given to pelmora-cli, and the same answers to the window's dialogs
    // THEN the unit receives the same request from both, the expected one, and the cli ends as expected.
    void sameBytesFromCliAndWindow_data()
    {
        QTest::addColumn<QStringList>("cli");
        QTest::addColumn<int>("code");
        QTest::addColumn<Operator>("inWindow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("exitStatus");

        // For commands whose button opens no dialog. An empty script still checks something, since
        // the window run fails if a dialog asks for an answer that was not queued.
        const Operator nothing = [](ScriptedDialogs&) {};
        // Builds an Operator for rows answered by message boxes and input boxes alone. The lists
        // are copied into the lambda, as the parameters are gone by the time it runs.
        const auto answers = [](QList<int> boxes, QStringList inputs) {
            return Operator([boxes, inputs](ScriptedDialogs& d) {
                for (const int b : boxes)
                    d.answerMsgBox(b);
                for (const QString& i : inputs)
                    d.answerInput(i);
            });
        };
        const QTemporaryDir& dir = pictures();

        // Short frames are written out in full, so these rows check the framing without relying on
        // FramePacket: 58h XOR 03h = 5Bh. Longer ones use packetHex.
        QTest::newRow("fixed 58") << QStringList{"58"} << 0x58 << nothing << QStringLiteral("0258035B") << 0;
        QTest::newRow("fixed 59") << QStringList{"59"} << 0x59 << nothing << QStringLiteral("0259035A") << 0;
        QTest::newRow("fixed 40") << QStringList{"40"} << 0x40 << nothing << QStringLiteral("02400343") << 0;
        // The number travels as its ASCII digit: 3 becomes 33h, and 31h XOR 33h XOR 03h = 01h is
        // the last byte.
        QTest::newRow("write track 31")
            << QStringList{"31", "--track", "3"} << 0x31 << answers({}, {QStringLiteral("3")})
            << QStringLiteral("0231330301") << 0;
        QTest::newRow("track data 3C") << QStringList{"3C", "--text", "12:34"} << 0x3C
                                       << answers({MsgBoxResult::Yes}, {QStringLiteral("12:34")})
                                       << packetHex(0x3C, QStringLiteral("12:34")) << 0;
        // Answering No in the window and leaving out --text must both fall back to the same
        // default, 104 times the digit 2.
        QTest::newRow("track data 3D default") << QStringList{"3D"} << 0x3D << answers({MsgBoxResult::No}, {})
                                               << packetHex(0x3D, QString(104, QLatin1Char('2'))) << 0;
        QTest::newRow("discharge method 47")
            << QStringList{"47", "--method", "0"} << 0x47 << answers({}, {QStringLiteral("0")})
            << QStringLiteral("0247300374") << 0;
        QTest::newRow("discharge choice 50")
            << QStringList{"50", "--discharge", "complete"} << 0x50 << answers({MsgBoxResult::Yes}, {})
            << QStringLiteral("0250310362") << 0;
        QTest::newRow("LED and buzzer 5A")
            << QStringList{"5A", "--buzzer", "1 cycle", "--color", "Red", "--led", "Flashing"} << 0x5A
            << inComposer([](QDialog* c) {
                   press(c, "OptBuzzer4");
                   press(c, "OptLEDColor2");
                   press(c, "OptLED3");
                   press(c, "CmdNext");
               })
            << QStringLiteral("025A333232036A") << 0;
        // The window asks twice, Yes and then No, where the program takes --disable and --yes. The
        // data byte is 30h here; memoryWritesNeedYes covers 31h for --enable.
        QTest::newRow("cleaning button 5B")
            << QStringList{"5B", "--disable", "--yes"} << 0x5B
            << answers({MsgBoxResult::Yes, MsgBoxResult::No}, {}) << QStringLiteral("025B300368") << 0;
        QTest::newRow("setting 91") << QStringList{"91", "--setting", "A1", "--yes"} << 0x91
                                    << answers({MsgBoxResult::Yes}, {QStringLiteral("A1")})
                                    << packetHex(0x91, QStringLiteral("A1")) << 0;
        // --direction 1 is needed for this x: without it the program refuses 400 as outside 0 -
        // 319, as a row of the bad inputs shows. The composer is left through close(), and the
        // request is still expected.
        QTest::newRow("print data 41")
            << QStringList{"41", "--direction", "1", "--x", "400", "--y", "10", "--text", "Hello"} << 0x41
            << inComposer([](QDialog* c) {
                   press(c, "Opt_direction1");
                   typeInto(c, "TxtXCoordinate", QStringLiteral("400"));
                   typeInto(c, "TxtYCoordinate", QStringLiteral("10"));
                   typeInto(c, "TxtPrint", QStringLiteral("Hello"));
                   c->close();
               })
            << packetHex(0x41, QStringLiteral("1,400,10,Hello")) << 0;
        // The leading 2 in the data is given by neither side, so the row also compares the
        // defaults of the program and the composer.
        QTest::newRow("internal image 42") << QStringList{"42", "--x", "5", "--y", "6", "--image", "3"}
                                           << 0x42 << inComposer([](QDialog* c) {
                                                  typeInto(c, "TxtXCoordinate", QStringLiteral("5"));
                                                  typeInto(c, "TxtYCoordinate", QStringLiteral("6"));
                                                  typeInto(c, "TxtImageNo", QStringLiteral("3"));
                                                  press(c, "CmdNext");
                                              })
                                           << packetHex(0x42, QStringLiteral("2,5,6,3")) << 0;

        // Two opposite corners of a 10 x 16 block. A swap of rows and columns, a reversed bit
        // order or a lost column would each change the bytes.
        const std::vector<std::pair<int, int>> corners = {{0, 0}, {9, 15}};
        // Ten columns from x 470 end at 479, the last one allowed, since 480 is refused. A column
        // is two bytes with the top dot in the lowest bit: row 0 gives 0100, eight empty columns
        // follow, and row 15 gives 0080.
        QTest::newRow("external image 4D, cut at the card's edge")
            << QStringList{"4D", "--x", "470", "--y", "38", picture(dir, "block.png", 10, 16, corners)}
            << 0x4D << inComposer([corners](QDialog* c) {
                   typeInto(c, "TxtXCoordinate", QStringLiteral("470"));
                   typeInto(c, "TxtYCoordinate", QStringLiteral("38"));
                   press(c, "CmdSet");
                   drawCells(c, cells(40, corners));
                   press(c, "CmdNext");
               })
            << packetHex(0x4D, QStringLiteral("470,38,2,0100") + QStringLiteral("0000").repeated(8) +
                                   QStringLiteral("0080"))
            << 0;
        const auto line24 = columnDots(0, 0, 24);
        // 24 black dots in a single column make three full bytes, FFFFFF. The x of 0 is the
        // default on both sides.
        QTest::newRow("external image 43")
            << QStringList{"43", "--y", "37", picture(dir, "line.pbm", 1, 24, line24)} << 0x43
            << inComposer([line24](QDialog* c) {
                   typeInto(c, "TxtYCoordinate", QStringLiteral("37"));
                   press(c, "CmdSet");
                   drawCells(c, cells(40, line24));
                   press(c, "CmdNext");
               })
            << packetHex(0x43, QStringLiteral("0,37,FFFFFF")) << 0;
        const std::vector<std::pair<int, int>> glyph = {{0, 0}, {7, 15}};
        // Eight columns of two bytes: 0100 for row 0, six empty ones, then 0080 for row 15. The
        // composer's grid keeps 24 rows a column even with 16 dot chosen, hence cells(24, ...).
        QTest::newRow("external font 45, 16 dot")
            << QStringList{"45", "--size", "16 dot", "--number", "A", picture(dir, "glyph.png", 8, 16, glyph)}
            << 0x45
            << inComposer(
                   [glyph](QDialog* c) {
                       press(c, "Opt16dot");
                       pick(c, "ComboImageNo", QStringLiteral("A"));
                       drawCells(c, cells(24, glyph));
                       press(c, "CmdNext");
                   },
                   {MsgBoxResult::Ok})
            << packetHex(0x45, QStringLiteral("1,A,0100") + QStringLiteral("0000").repeated(6) +
                                   QStringLiteral("0080"))
            << 0;
        const auto top8 = columnDots(0, 0, 8);
        // The picture is only 3 x 8, but the data is filled up to a full glyph: FF for the eight
        // top dots of column 0, then 71 zero bytes, 72 in all.
        QTest::newRow("external font 44, 24 dot")
            << QStringList{"44", "--number", "3", picture(dir, "top.png", 3, 8, top8)} << 0x44
            << inComposer(
                   [top8](QDialog* c) {
                       pick(c, "ComboImageNo", QStringLiteral("3"));
                       drawCells(c, cells(24, top8));
                       press(c, "CmdNext");
                   },
                   {MsgBoxResult::Ok})
            << packetHex(0x44, QStringLiteral("0,3,FF") + QStringLiteral("00").repeated(71)) << 0;
        // Code 128 data goes out as symbol values in hex. In Set B a value is the ASCII code less
        // 32: A is 65 - 32 = 33 = 21h and 1 is 49 - 32 = 17 = 11h, which are also the numbers of
        // the keys pressed.
        QTest::newRow("barcode Code 128 Set B")
            << QStringList{"4E", "--type", "CODE128", "--set", "B", "--data", "A1"} << 0x4E
            << inComposer([](QDialog* c) {
                   press(c, "OptCodeSet1");
                   press(c, "CmdKey33");
                   press(c, "CmdKey17");
                   press(c, "CmdNext");
               })
            << packetHex(0x4E, QStringLiteral("0,47,0,B,2111")) << 0;
        // Here the characters travel as they are, with the start and stop letters joined as AD in
        // front of them. The type name is given in lower case, unlike CODE128 above.
        QTest::newRow("barcode CODABAR with Subscript")
            << QStringList{"4E", "--type", "codabar", "--subscript", "--start",
                           "A",  "--end",  "D",       "--data",      "123"}
            << 0x4E << inComposer([](QDialog* c) {
                   press(c, "OptBarcodeType7");
                   pick(c, "ComboStart", QStringLiteral("A"));
                   pick(c, "ComboEnd", QStringLiteral("D"));
                   press(c, {"CmdKey1", "CmdKey2", "CmdKey3", "CmdNext"});
               })
            << packetHex(0x4E, QStringLiteral("0,47,7,AD,123")) << 0;
    }
    void sameBytesFromCliAndWindow()
    {
        QFETCH(QStringList, cli);
        QFETCH(int, code);
        QFETCH(Operator, inWindow);
        QFETCH(QString, expected);
        QFETCH(int, exitStatus);
        // The program and the window each get a fresh unit with these same options, so what the
        // first request does to the card can't change the second one's result.
        const QStringList unitOptions{QStringLiteral("--card"), QStringLiteral("--auto-insert"),
                                      QStringLiteral("20")};

        Line forCli;
        QVERIFY(forCli.start(unitOptions));
        const CliRun run = runCli(&forCli.tap, cli, {}, forCli.device());
        // The program is checked against the literal first and the window against the program
        // afterwards, so a failure tells which side went wrong.
        QCOMPARE(spaced(run.toUnit), SpacedHex(expected));
        QVERIFY2(run.exitCode == exitStatus,
                 qPrintable(QStringLiteral("exit %1, stdout \"%2\", stderr \"%3\"")
                                .arg(run.exitCode)
                                .arg(run.out, run.err)));
        // One transaction prints exactly one line, whatever its data holds.
        QCOMPARE(run.out.count(QLatin1Char('\n')), 1);

        Line forWindow;
        QVERIFY(forWindow.start(unitOptions));
        // Declared after `forWindow`, so the window is destroyed, and its port with it, before the
        // tap and unit it is connected to.
        Window w;
        QVERIFY(w.start(forWindow.device()));
        // The list is shared between rows; without this, a fault from an earlier row would fail
        // this one.
        composerFaults().clear();
        // The answers must be queued before the click, because click() calls the button's slots
        // directly and a modal dialog opened there would wait inside that call.
        inWindow(w.dialogs);
        // Cleared after the window has opened the port, so that only bytes from the click onwards
        // are compared.
        forWindow.tap.clear();
        w.window->commandButton(static_cast<std::uint8_t>(code))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.window->transactionRunning(), 5000);
        QVERIFY2(composerFaults().isEmpty(), qPrintable(composerFaults().join(QLatin1Char('\n'))));
        // Checks both directions: `exhausted` catches a dialog the row did not foresee, and a
        // non-zero pending() an answer that was never asked for.
        QVERIFY2(!w.dialogs.exhausted && w.dialogs.pending() == 0,
                 "the window asked other dialogs than the row");
        QCOMPARE(spaced(forWindow.tap.toUnit), spaced(run.toUnit));
    }

    // Each exit status through the unit's faults or a missing device, with the line it prints.
    void exitStatuses_data()
    {
        QTest::addColumn<QStringList>("unitOptions");
        QTest::addColumn<QStringList>("cli");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("printed"); // the start of stdout

        QTest::newRow("0: status 20h")
            << QStringList{} << QStringList{"58"} << 0 << QStringLiteral("ROM Version: ");
        // `raw` sends the data without the program's own check, so the refusal comes from the unit
        // as status 41h. That makes it status 1, where a locally refused input would be 2.
        QTest::newRow("1: data the command cannot take")
            << QStringList{} << QStringList{"raw", "58", "--hex", "00"} << 1
            << QStringLiteral("ROM Version: 41h: Invalid command");
        QTest::newRow("1: no card") << QStringList{} << QStringList{"25"} << 1
                                    << QStringLiteral("First Track: 22h: No targeted Card");
        QTest::newRow("4: reject") << QStringList{"--reject-every", "1"} << QStringList{"58"} << 4
                                   << QStringLiteral("&H10: Reject Response");
        // The unit never stops asking for a resend, so only the time-out ends this run; 300 ms
        // keeps it short. The silent row relies on the same.
        QTest::newRow("4: resend forever")
            << QStringList{"--resend", "forever"} << QStringList{"--timeout", "300", "58"} << 4
            << QStringLiteral("Time up! &H15: Resend Request");
        QTest::newRow("4: silent") << QStringList{"--silent"} << QStringList{"--timeout", "300", "58"} << 4
                                   << QStringLiteral("Time up!");
        QTest::newRow("4: garbage first") << QStringList{"--garbage-first"} << QStringList{"58"} << 4
                                          << QStringLiteral("Unknown Control Character code: 07");
    }
    void exitStatuses()
    {
        QFETCH(QStringList, unitOptions);
        QFETCH(QStringList, cli);
        QFETCH(QString, printed);
        Line line;
        QVERIFY(line.start(unitOptions));
        const CliRun run = runCli(&line.tap, cli);
        QVERIFY2(run.out.startsWith(printed), qPrintable(run.out + run.err));
        // QTEST compares with the row's "exitStatus" column directly, so that column has no QFETCH
        // above.
        QTEST(run.exitCode, "exitStatus");
        // These failures happen after sending. An empty record would mean the program gave up
        // before it reached the unit.
        QVERIFY(!run.toUnit.isEmpty());
    }

    // The sensor status still reports with the cover open: the data comes, but with another status, and
    // that is a failure to a script.
    void anotherStatusWithDataIsExit1()
    {
        Line line;
        QVERIFY(line.start());
        // The console command takes effect in another process, so the test waits for the unit's
        // own message before it asks for the status. Otherwise the request could overtake the
        // opening of the cover.
        line.unit.console(QStringLiteral("open"));
        QVERIFY(line.unit.waitForOutput(QStringLiteral("Cover opened.")));
        const CliRun run = runCli(&line.tap, {QStringLiteral("59")});
        QVERIFY2(run.out.startsWith(QLatin1String("Status Request: 40h: Cover open")), qPrintable(run.out));
        QCOMPARE(run.exitCode, 1);
    }

    void missingDeviceIsExit3()
    {
        // There is no tap or unit here. runCli accepts the null tap because a device is named.
        const CliRun run =
            runCli(nullptr, {QStringLiteral("58")}, {}, QStringLiteral("/dev/pelmora-no-such-device"));
        QCOMPARE(run.exitCode, 3);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QLatin1String("/dev/pelmora-no-such-device")), qPrintable(run.err));
    }

    // Bad input: status 2, one line on stderr naming the problem, nothing sent, nothing printed.
    void badInputSendsNothing_data()
    {
        QTest::addColumn<QStringList>("cli");
        QTest::addColumn<QString>("named"); // a part of the one line on stderr

        const QTemporaryDir& dir = pictures();
        const QString tooWide = picture(dir, "41x8.png", 41, 8, {});
        const QString twoColumns = picture(dir, "2x8.png", 2, 8, {});
        const QString wideGlyph = picture(dir, "13x24.png", 13, 24, {});
        // This file exists but holds no picture, unlike none.png below, which is not created at
        // all. The two must be told apart in the message.
        const QString notAPicture = dir.filePath(QStringLiteral("garbage.png"));
        QFile garbage(notAPicture);
        if (garbage.open(QIODevice::WriteOnly))
            garbage.write("this is no picture at all");
        garbage.close();

        QTest::newRow("unknown command") << QStringList{"99"} << QStringLiteral("99: no such command");
        QTest::newRow("not a code") << QStringList{"hello"} << QStringLiteral("hello");
        QTest::newRow("unknown option") << QStringList{"58", "--fast"} << QStringLiteral("--fast");
        QTest::newRow("method out of range")
            << QStringList{"46", "--method", "3"} << QStringLiteral("--method");
        QTest::newRow("method not a number") << QStringList{"46", "--method", "1.5"} << QStringLiteral("1.5");
        QTest::newRow("track not a number")
            << QStringList{"31", "--track", "two"} << QStringLiteral("--track");
        QTest::newRow("write mask 0") << QStringList{"31", "--track", "0"} << QStringLiteral("--track");
        // No --direction is given, so the narrower limit of 319 applies; the same x passes with
        // --direction 1 in the table above.
        QTest::newRow("x outside the vertical card")
            << QStringList{"41", "--x", "400"} << QStringLiteral("X Coordinate should be within 0 - 319");
        QTest::newRow("image number 2000")
            << QStringList{"42", "--image", "2000"} << QStringLiteral("--image");
        QTest::newRow("image x 480") << QStringList{"4D", "--x", "480", twoColumns} << QStringLiteral("--x");
        QTest::newRow("unknown colour") << QStringList{"5A", "--color", "Blue"} << QStringLiteral("--color");
        QTest::newRow("time-out not a number")
            << QStringList{"--timeout", "soon", "58"} << QStringLiteral("--timeout");
        QTest::newRow("missing picture")
            << QStringList{"4D", dir.filePath(QStringLiteral("none.png"))} << QStringLiteral("no such file");
        QTest::newRow("unreadable picture")
            << QStringList{"4D", notAPicture} << QStringLiteral("garbage.png");
        QTest::newRow("picture wider than the block")
            << QStringList{"4D", tooWide} << QStringLiteral("larger than the grid");
        QTest::newRow("picture wider than a line")
            << QStringList{"43", twoColumns} << QStringLiteral("larger than the grid");
        QTest::newRow("glyph wider than 12 dots")
            << QStringList{"45", wideGlyph} << QStringLiteral("larger than the grid");
        // The message names the refused character by its hex code: 61h is the a, and in the next
        // row 41h is the A.
        QTest::newRow("lower case on track 1 of 3B")
            << QStringList{"3B", "--text", "abc"} << QStringLiteral("61h");
        QTest::newRow("letter on track 2 of 3C")
            << QStringList{"3C", "--text", "12A"} << QStringLiteral("41h");
        // The backslash is doubled in C++, so the program receives the four characters \x03 and
        // decodes them itself. The resulting 03h is refused, as it is the byte that ends the data
        // in a frame.
        QTest::newRow("ETX in a track text")
            << QStringList{"35", "--text", "a\\x03b"} << QStringLiteral("03h");
        QTest::newRow("dash in ITF") << QStringList{"4E", "--type", "ITF", "--data", "12-"}
                                     << QStringLiteral("--data");
        // A to L is twelve keys, one more than the limit.
        QTest::newRow("twelve Code 128 keys")
            << QStringList{"4E", "--data", "ABCDEFGHIJKL"} << QStringLiteral("at most 11");
        QTest::newRow("program option after the command")
            << QStringList{"58", "--timeout", "300"} << QStringLiteral("give it before the command");
        // No --set is given, and Set A has no lower case letters, so the message has to point to
        // the option that helps.
        QTest::newRow("lower case in Set A names the sets")
            << QStringList{"4E", "--data", "abc"} << QStringLiteral("--set A|B|C");
        QTest::newRow("run line with a bad value")
            << QStringList{"run", dir.filePath(QStringLiteral("bad.run"))} << QStringLiteral("bad.run:3");
        QFile run(dir.filePath(QStringLiteral("bad.run")));
        if (run.open(QIODevice::WriteOnly))
            run.write("58\n# the next line is refused, so not even 58 is sent\n46 --method 9\n");
        // Control bytes from the operator are quoted as the unit's are, never passed to the terminal.
        QTest::newRow("NUL in a run file")
            << QStringList{"run", dir.filePath(QStringLiteral("nul.run"))}
            << QStringLiteral("nul.run:2: 5<00>8: no such command (list shows the");
        // The length is passed because a plain C string would end at the NUL. The six bytes stop
        // before the final newline, so the row also covers a last line without one.
        QFile nul(dir.filePath(QStringLiteral("nul.run")));
        if (nul.open(QIODevice::WriteOnly))
            nul.write(QByteArray("58\n5\0"
                                 "8\n",
                                 6));
        QTest::newRow("ESC in an option") << QStringList{"--baud", "\x1B[31m9600", "58"}
                                          << QStringLiteral("--baud: \"<1B>[31m9600\" is none of 2400");
        // Opening a FIFO for reading blocks until a writer comes, and none does here. The program
        // has to look at the file type first, or this row would hang until kCliWaitMs.
        const QString fifo = dir.filePath(QStringLiteral("fifo.png"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("FIFO as a picture")
            << QStringList{"4D", fifo} << QStringLiteral("fifo.png: not a regular file");
    }
    void badInputSendsNothing()
    {
        QFETCH(QStringList, cli);
        QFETCH(QString, named);
        // Started by the first row and kept for the rest. Sharing is possible because no row sends
        // anything, so the unit's state does not change between them.
        if (!m_quietLine) {
            m_quietLine = std::make_unique<Line>();
            QVERIFY(m_quietLine->start());
        }
        const CliRun run = runCli(&m_quietLine->tap, cli);
        QCOMPARE(run.exitCode, 2);
        // Read with the next check, this also fixes where the newline stands: there is exactly
        // one, and no control character may come before the last character.
        QVERIFY2(run.err.count(QLatin1Char('\n')) == 1 && run.err.contains(named), qPrintable(run.err));
        // The range stops one short of the end because the closing newline is itself a control
        // character. It relies on the check above, which guarantees that `err` is not empty.
        QVERIFY2(std::none_of(run.err.cbegin(), run.err.cend() - 1,
                              [](QChar c) { return c.category() == QChar::Other_Control; }),
                 qPrintable(QString(run.err).toUtf8().toHex(' ')));
        QVERIFY(run.out.isEmpty());
        QCOMPARE(spaced(run.toUnit), QString());
    }

    // Without --yes the command must stop before the line is touched, with the warning and the
    // option to give on stderr.
    void memoryWritesNeedYes()
    {
        Line line;
        QVERIFY(line.start());
        const CliRun run =
            runCli(&line.tap, {QStringLiteral("91"), QStringLiteral("--setting"), QStringLiteral("A1")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(
                     QLatin1String("The volatile memory writing life is approximately one million times.")) &&
                     run.err.contains(QLatin1String("--yes")),
                 qPrintable(run.err));
        QVERIFY(run.toUnit.isEmpty());

        // Enabling the cleaning button is sent with --yes, and told to take a restart as the window tells.
        const CliRun enabled =
            runCli(&line.tap, {QStringLiteral("5B"), QStringLiteral("--enable"), QStringLiteral("--yes")});
        QCOMPARE(enabled.exitCode, 0);
        QCOMPARE(spaced(enabled.toUnit), QStringLiteral("02 5B 31 03 69 "));
        QVERIFY2(enabled.err.contains(QLatin1String("restart the printer")), qPrintable(enabled.err));
    }

    // A run file: comments skipped, one line a transaction, the first failure ends it unless --keep-going.
    void runStopsAtTheFirstFailure_data()
    {
        // The input holds three commands, and the second fails as there is no card. Stopping there
        // leaves two lines of output; going on leaves three.
        QTest::addColumn<bool>("keepGoing");
        QTest::addColumn<int>("lines");
        QTest::newRow("stops") << false << 2;
        QTest::newRow("keep going") << true << 3;
    }
    void runStopsAtTheFirstFailure()
    {
        QFETCH(bool, keepGoing);
        Line line;
        QVERIFY(line.start());
        QStringList args;
        if (keepGoing)
            args << QStringLiteral("--keep-going");
        args << QStringLiteral("run") << QStringLiteral("-");
        // The text goes in through stdin, which `-` selects. It holds a comment line, an empty
        // line and a comment after a command, none of which may count as a transaction.
        const CliRun run = runCli(&line.tap, args, "# no card: 25 fails\n58\n\n25   # a read\n59\n");
        // Expected in both rows: with --keep-going the later success of 59 does not wipe out the
        // failure of 25.
        QCOMPARE(run.exitCode, 1);
        QFETCH(int, lines);
        QCOMPARE(run.out.count(QLatin1Char('\n')), lines);
        QVERIFY(run.out.startsWith(QLatin1String("ROM Version: ")));
        // Frames for 58 and 25 back to back, with 59 added only when the run goes on. Comparing
        // the whole record also proves the order.
        QByteArray expected = HexToBytes(QStringLiteral("0258035B02250326"));
        if (keepGoing)
            expected += HexToBytes(QStringLiteral("0259035A"));
        QCOMPARE(spaced(run.toUnit), spaced(expected));
    }

    void jsonOnePerTransaction()
    {
        Line line;
        QVERIFY(line.start());
        const CliRun run = runCli(&line.tap, {QStringLiteral("--json"), QStringLiteral("58")});
        QCOMPARE(run.exitCode, 0);
        // fromJson rejects text after the first document, so a second object or a stray line would
        // give an empty object and fail the checks below.
        const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
        QCOMPARE(o.value(QStringLiteral("command")).toString(), QStringLiteral("58"));
        QCOMPARE(o.value(QStringLiteral("request")).toString(), QStringLiteral("0258035B"));
        // Only the start is fixed: 06, then 02, the code 58 and the status 20. The version data
        // after it is left open.
        QVERIFY(o.value(QStringLiteral("answer")).toString().startsWith(QLatin1String("06025820")));
        QCOMPARE(o.value(QStringLiteral("status")).toString(), QStringLiteral("20"));
        QCOMPARE(o.value(QStringLiteral("statusText")).toString(), QStringLiteral("20h: Normal Status"));
        QVERIFY(o.value(QStringLiteral("decoded")).toString().startsWith(QLatin1String("ROM Version: ")));
        QCOMPARE(o.value(QStringLiteral("outcome")).toString(), QStringLiteral("complete"));
        // The fallback of -1 tells a missing key from a real count of 0.
        QCOMPARE(o.value(QStringLiteral("resends")).toInt(-1), 0);
        QVERIFY(o.contains(QStringLiteral("durationMs")));
    }

    // GIVEN a read waiting for a card, its stderr a terminal
    // WHEN the notice is shown and Ctrl+C comes
    // THEN it ends with status 130, after the read only the cancel of its wait was sent.
    void ctrlCEndsAWaitCleanly()
    {
        // runCli can't be used here: the signal has to come in the middle of the run, and stderr
        // has to be a terminal.
        Line line;
        QVERIFY(line.start());
        // The test keeps the master side of a pseudo-terminal and the child writes to the slave.
        // grantpt and unlockpt must come before anyone opens the slave. The master is made
        // non-blocking so that a read with nothing to fetch returns at once and the event loop,
        // and with it the tap, keeps running.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        QProcess process;
        process.setProgram(QStringLiteral(PELMORA_CLI_PATH));
        process.setArguments(
            cliArgs(line.tap.consoleDevice(),
                    {QStringLiteral("--timeout"), QStringLiteral("9000"), QStringLiteral("21")}));
        process.setStandardErrorFile(QString::fromLocal8Bit(ptsname(master)));
        line.tap.clear();
        process.start();
        QByteArray notice;
        QDeadlineTimer deadline(5000);
        // The notice may arrive in pieces, so they are gathered until a newline comes or five
        // seconds have passed.
        while (!notice.contains('\n') && !deadline.hasExpired()) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                notice.append(buf, static_cast<int>(n));
            QTest::qWait(5);
        }
        // The time-out is in milliseconds: 9000 is shown as 9 s.
        QVERIFY2(notice.startsWith("waiting for a card (up to 9 s)"), notice.constData());
        // Four bytes are the whole read request, 02 21 03 22. The signal waits for them, so it
        // strikes while the program waits for a card and not before it has sent anything.
        QTRY_VERIFY_WITH_TIMEOUT(line.tap.toUnit.size() == 4, 2000);
        ::kill(static_cast<pid_t>(process.processId()), SIGINT);
        QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 3000);
        ::close(master);
        QCOMPARE(process.exitCode(), 130);
        // The cancel is sent as the program ends, so the tap needs a moment to pass it on before
        // the record is compared.
        QTest::qWait(kSettleMs);
        // The read request, then one further frame, 02 54 03 57, which cancels the wait. A
        // repeated request or a second cancel would show up here.
        QCOMPARE(spaced(line.tap.toUnit), QStringLiteral("02 21 03 22 02 54 03 57 "));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    void cleanupTestCase()
    {
        // Ends the shared server, tap and unit as part of the test run instead of leaving them to
        // the destructor. It does nothing if no bad-input row ran.
        m_quietLine.reset();
    }

private:
    std::unique_ptr<Line> m_quietLine; // one unit for the table of bad inputs
};

// With widgets in use this macro creates a QApplication, which the window and its composers need.
// The .moc include follows because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCliE2e)
#include "test_cli_e2e.moc"
