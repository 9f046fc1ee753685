// pelmora-cli as a program drives it: a session on standard input that answers each line before the
// next is written, the JSON v1 records and error objects, the dry run, the bounds on what it reads,
// the defaults from the environment, Ctrl+C during a card wait (read on the line through a tap) and the
// completion script as bash runs it.
#include "codec.h"
#include "line_tap.h"
#include "unit_process.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Upper bound for one answer or for the child's end. The waits poll and return as soon as the
// result is there, so a larger value slows down failing runs only.
constexpr int kLineWaitMs = 10000;
// Slept in full each time, unlike the bound above. It gives late bytes time to reach the tap
// before a test checks what was sent.
constexpr int kSettleMs = 60;

// Hex in the form of the expected literals, such as "02 58 03 5B". Trimmed so that texts compare
// equal and their lengths can be compared too.
QString spaced(const QByteArray& bytes)
{
    return SpacedHex(BytesToHex(bytes)).trimmed();
}

// pelmora-cli as a child, its standard input left open; read while the event loop (and so the tap) runs.
struct Cli {
    // Only starts the child. A failed start shows up later, as a missing line or as -1 from
    // finish().
    explicit Cli(const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process.setProgram(QStringLiteral(PELMORA_CLI_PATH));
        process.setArguments(args);
        process.setProcessEnvironment(env);
        process.start();
    }
    // QVERIFY and QCOMPARE return from the test function on failure, so a session may still be
    // running here. It is killed and waited for before its QProcess goes away.
    ~Cli()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    void write(const QByteArray& bytes) { process.write(bytes); }
    // The next line of standard output; empty when none came in time.
    QByteArray line(int ms = kLineWaitMs)
    {
        // With ms 0 the deadline has already expired and the loop is skipped, so only what is
        // already in out is looked at. That suits calls after finish(), which has collected the
        // rest of the output.
        QDeadlineTimer deadline(ms);
        while (!out.contains('\n') && !deadline.hasExpired()) {
            out += process.readAllStandardOutput();
            // qWait runs the event loop, which the tap needs to pass bytes between program and
            // unit. A blocking wait here would stop the very answer being waited for.
            if (!out.contains('\n'))
                QTest::qWait(2);
        }
        const qsizetype end = out.indexOf('\n');
        // A part of a line without its newline stays in out, and a later call can complete it.
        if (end < 0)
            return {};
        const QByteArray first = out.left(end);
        // Takes out the line and its newline. Further lines from the same read stay in out for the
        // next calls.
        out.remove(0, end + 1);
        return first;
    }
    // A missing line or text that is not a JSON object gives an empty object, which isRecord()
    // refuses.
    QJsonObject json(int ms = kLineWaitMs) { return QJsonDocument::fromJson(line(ms)).object(); }
    // Waits for the end; the exit code, -1 when it did not end.
    int finish(int ms = kLineWaitMs)
    {
        // Polls through the event loop, as line() does, because the child may still need the tap
        // in order to end.
        QDeadlineTimer deadline(ms);
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(5);
        if (process.state() != QProcess::NotRunning)
            return -1;
        // Appended after whatever line() left unread, so records can still be taken one by one
        // after the end. Standard error is collected only here, so err is empty until finish() has
        // seen the child end.
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        // A child killed by a signal also gives -1. An expected 130 therefore shows that the
        // program handled SIGINT and exited by itself.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
    // Standard output not yet taken by line().
    QByteArray out;
    QByteArray err;
};

// A unit with the tap on its device. pelmora-cli is given the tap's console side, so the test sees
// the bytes that pass.
struct Line {
    bool start(const QStringList& unitOptions = {})
    {
        // The order matters: the tap opens the device path of a unit that has been started, and is
        // not tried when the start fails.
        return unit.start(unitOptions) && tap.open(unit.devicePath());
    }
    QStringList args(const QStringList& more) const
    {
        // The port goes first because program options are refused after the command, as a row of
        // errorsAsJsonObjects shows.
        return QStringList{QStringLiteral("--port"), tap.consoleDevice()} + more;
    }
    UnitProcess unit;
    LineTap tap;
};

// Checks what every JSON line has in common: version 1 and a time in ISO form. A missing "v" reads
// as 0, so an empty object fails.
bool isRecord(const QJsonObject& o)
{
    return o.value(QStringLiteral("v")).toInt() == 1 &&
           QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs).isValid();
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies its rows. The tests build
// their own child and line, so no session state passes from one row to the next.
class TestCliSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
#if !defined(PELMORA_UNIT_PATH)
        // A skip in initTestCase skips all tests of the class.
        QSKIP("pelmora-unit is not built here.");
#endif
    }

    // GIVEN a session on a pipe that stays open
    // WHEN a program writes one line and waits for its answer before it writes the next
    // THEN each answer comes while the pipe is still open, and a refused line is an error object.
    void sessionAnswersEachLineAsItComes()
    {
        Line line;
        QVERIFY(line.start({QStringLiteral("--card")}));
        // --keep-going is needed because the third step is refused and the session has to go on to
        // the steps after it.
        Cli cli(line.args({QStringLiteral("--json"), QStringLiteral("--keep-going"), QStringLiteral("run"),
                           QStringLiteral("-")}));
        // The steps share one session, so their order counts: the line number expected of the
        // refused line depends on the lines written before it.
        const struct {
            const char* written;
            const char* command; // of the record, or nullptr for an error object
            const char* status;
        } steps[] = {
            {"58\n", "58", "20"},
            {"# a comment, then a blank line\n\n59\n", "59", "20"},
            {"46 --method 9\n", nullptr, nullptr},
            {"25\n", "25", "32"}, // a blank card: no start code
            {"raw 58 --hex 00\n", "58", "41"},
        };
        for (const auto& step : steps) {
            // Cleared before the write, so toUnit holds the bytes of this step alone.
            line.tap.clear();
            cli.write(step.written);
            const QJsonObject o = cli.json();
            QVERIFY2(isRecord(o), step.written);
            // Still running with its input open: the answer was written for this line and not
            // flushed out by the program's end.
            QCOMPARE(cli.process.state(), QProcess::Running);
            if (!step.command) {
                QCOMPARE(o.value(QStringLiteral("error")).toString(), QStringLiteral("usage"));
                QCOMPARE(o.value(QStringLiteral("line")).toInt(), 5);
                QVERIFY(o.value(QStringLiteral("message")).toString().contains(QLatin1String("--method")));
                // The value is refused before anything goes out on the line.
                QVERIFY(line.tap.toUnit.isEmpty());
                continue;
            }
            QCOMPARE(o.value(QStringLiteral("type")).toString(), QStringLiteral("transaction"));
            QCOMPARE(o.value(QStringLiteral("command")).toString(), QLatin1String(step.command));
            QCOMPARE(o.value(QStringLiteral("status")).toString(), QLatin1String(step.status));
            // The record's request field must be the packet as it was seen on the line, byte for
            // byte.
            QCOMPARE(BytesToHex(line.tap.toUnit), o.value(QStringLiteral("request")).toString());
        }
        // End of input is what ends a session in the normal way.
        cli.process.closeWriteChannel();
        QCOMPARE(cli.finish(), 2); // the first failure: the refused line
    }

    // Ctrl+C while a command waits for a card: the cancel of that wait goes out, its answer is taken, the
    // unit is free again. Elsewhere nothing is sent after the interrupted request.
    void ctrlCSendsTheCancelOfTheWait_data()
    {
        QTest::addColumn<QStringList>("unitOptions");
        QTest::addColumn<QByteArray>("before"); // lines run to their end first
        QTest::addColumn<QByteArray>("waiting");
        QTest::addColumn<QString>("sent"); // what the unit receives from the waiting line on
        // The last byte of a packet is the XOR of the bytes after 02, with 03 included: 21 ^ 03 =
        // 22 for the request and 54 ^ 03 = 57 for its cancel.
        QTest::newRow("insertion wait of 21: 54") << QStringList{} << QByteArray() << QByteArray("21\n")
                                                  << QStringLiteral("02 21 03 22 02 54 03 57");
        QTest::newRow("insertion wait of 46: 54")
            << QStringList{} << QByteArray() << QByteArray("46 --method 0\n")
            << QStringLiteral("02 46 30 03 75 02 54 03 57");
        // The first line has to finish so that 31 meets a discharged card and waits for its
        // removal. That wait is cancelled with 55, not 54. The check byte is 31 ^ 32 ^ 03 = 00.
        QTest::newRow("removal wait after a discharge: 55")
            << QStringList{QStringLiteral("--card")} << QByteArray("46 --method 1\n") << QByteArray("31\n")
            << QStringLiteral("02 31 32 03 00 02 55 03 56");
        // 58 waits for no card, so the request stays the only packet.
        QTest::newRow("no card wait: nothing more") << QStringList{QStringLiteral("--silent")} << QByteArray()
                                                    << QByteArray("58\n") << QStringLiteral("02 58 03 5B");
    }
    void ctrlCSendsTheCancelOfTheWait()
    {
        QFETCH(QStringList, unitOptions);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, waiting);
        QFETCH(QString, sent);
        Line line;
        QVERIFY(line.start(unitOptions));
        Cli cli(line.args({QStringLiteral("--json"), QStringLiteral("run"), QStringLiteral("-")}));
        if (!before.isEmpty()) {
            cli.write(before);
            // Waiting for this record keeps the first command's traffic out of the count that
            // starts after the clear below.
            QCOMPARE(cli.json().value(QStringLiteral("status")).toString(), QStringLiteral("20"));
        }
        line.tap.clear();
        cli.write(waiting);
        // Cuts the first packet out of the expected bytes: up to the first 03, plus six characters
        // for 03, a blank, the check byte and a blank. For "02 21 03 22 02 54 03 57" the 03 is at
        // index 6 and left(12) gives 02 21 03 22. Where nothing follows, left() returns the whole
        // text. A row with 03 inside its data would be cut too early.
        const QByteArray request = HexToBytes(sent.left(sent.indexOf(QLatin1String("03")) + 6).remove(' '));
        // The signal must not come before the whole request is on the line, or there would be no
        // wait to cancel.
        QTRY_COMPARE_WITH_TIMEOUT(spaced(line.tap.toUnit), spaced(request), 5000);
        // Time for the command to get from sending into its wait.
        QTest::qWait(kSettleMs);
        ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
        // 130 is 128 plus SIGINT's number 2, as a shell reports it.
        QCOMPARE(cli.finish(3000), 130);
        // A packet sent too many would arrive late, so the comparison waits a little longer.
        QTest::qWait(kSettleMs);
        QCOMPARE(spaced(line.tap.toUnit), sent);
        // The expected text is longer than the request only in rows with a cancel, for example 23
        // characters against 11.
        if (sent.size() > spaced(request).size()) {
            // The cancel's own record, with its answer.
            const QJsonObject cancel = cli.json(0);
            QCOMPARE(cancel.value(QStringLiteral("status")).toString(), QStringLiteral("20"));
            // The prefix fits both cancels, 54 and 55.
            QVERIFY(cli.err.contains("sent 5"));
            // The unit waits no more: the next program gets its answer, not a reject.
            Cli next(line.args({QStringLiteral("58")}));
            QCOMPARE(next.finish(), 0);
        }
        // The last record. Where there was a cancel, its record came before this one and has been
        // taken above.
        const QJsonObject error = cli.json(0);
        QCOMPARE(error.value(QStringLiteral("error")).toString(), QStringLiteral("interrupted"));
    }

    // Ctrl+C while the session waits for its next line ends it at once.
    void ctrlCWhileWaitingForALine()
    {
        Line line;
        QVERIFY(line.start());
        Cli cli(line.args({QStringLiteral("run"), QStringLiteral("-")}));
        cli.write("58\n");
        // Once the answer has been read the command is over, so the signal meets a session that is
        // waiting for input.
        QVERIFY(cli.line().startsWith("ROM Version: "));
        ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
        // The input was never closed, so the end comes from the signal and not from an end of
        // input.
        QCOMPARE(cli.finish(3000), 130);
    }

    // GIVEN a network server that takes the connection and never answers the line settings WHEN Ctrl+C
    // comes while pelmora-cli waits for it THEN it ends at once with status 130, not after the time-out
    // as a port that could not be opened.
    void ctrlCWhileConnecting_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("one command") << QStringList{QStringLiteral("58")};
        QTest::newRow("session") << QStringList{QStringLiteral("run"), QStringLiteral("-")};
    }
    void ctrlCWhileConnecting()
    {
        QFETCH(QStringList, args);
        QTcpServer silent;
        // No port is given, so the system picks a free one; serverPort() can be read only after
        // this.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Cli cli(QStringList{QStringLiteral("--port"),
                            QStringLiteral("rfc2217://127.0.0.1:%1").arg(silent.serverPort())} +
                args);
        // The connection stands, but the test never reads from it or writes to it. The child is
        // left waiting for the reply to its settings.
        QTRY_VERIFY(silent.hasPendingConnections());
        QTest::qWait(kSettleMs);
        QElapsedTimer clock;
        // Started just before the signal, so the time to start and connect is not counted.
        clock.start();
        ::kill(static_cast<pid_t>(cli.process.processId()), SIGINT);
        QCOMPARE(cli.finish(3000), 130);
        // Far below the 5 s the server is given to answer.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(cli.err.contains("interrupted; nothing further was sent"), cli.err.constData());
        // An interrupt must not be reported as a port failure, which would also end with another
        // status.
        QVERIFY2(!cli.err.contains("Cannot open"), cli.err.constData());
    }

    // Under --json every error is also one object on standard output; the exit status is unchanged.
    void errorsAsJsonObjects_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("named");
        // The wrong value stands before --json, yet the error must still come as an object.
        QTest::newRow("bad baud before --json") << QStringList{"--baud", "7", "--json", "58"}
                                                << QStringLiteral("usage") << 2 << QStringLiteral("--baud");
        QTest::newRow("unknown command")
            << QStringList{"--json", "99"} << QStringLiteral("usage") << 2 << QStringLiteral("99");
        // Here --json comes too late to count, so the error goes to standard error only.
        QTest::newRow("program option after the command")
            << QStringList{"58", "--json"} << QString() << 2 << QStringLiteral("before the command");
        // Status 3 stands for a port that cannot be opened, 2 for wrong usage.
        QTest::newRow("missing device")
            << QStringList{"--json", "--port", "/dev/pelmora-no-such-device", "58"} << QStringLiteral("port")
            << 3 << QStringLiteral("pelmora-no-such-device");
        QTest::newRow("run file missing") << QStringList{"--json", "run", "/nonexistent/pelmora.run"}
                                          << QStringLiteral("usage") << 2 << QStringLiteral("pelmora.run");
    }
    void errorsAsJsonObjects()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        QFETCH(QString, named);
        Cli cli(args);
        QTEST(cli.finish(), "exitStatus");
        QVERIFY2(cli.err.contains(named.toUtf8()), cli.err.constData());
        // The device is named once, not twice.
        QVERIFY2(cli.err.count("pelmora-no-such-device") <= 1, cli.err.constData());
        // Rows without an error name expect no object at all on standard output.
        if (error.isEmpty()) {
            QVERIFY(cli.out.isEmpty());
            return;
        }
        // Exactly one line: the error is neither repeated nor spread over several lines.
        QCOMPARE(cli.out.count('\n'), 1);
        const QJsonObject o = QJsonDocument::fromJson(cli.out).object();
        QVERIFY(isRecord(o));
        QCOMPARE(o.value(QStringLiteral("type")).toString(), QStringLiteral("error"));
        QCOMPARE(o.value(QStringLiteral("error")).toString(), error);
        QVERIFY(o.value(QStringLiteral("message")).toString().contains(named));
    }

    // --dry-run: the packet as spaced hex, BCC last, without opening anything.
    void dryRunPrintsThePacket_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("printed");
        const QString noDevice = QStringLiteral("/dev/pelmora-no-such-device");
        QTest::newRow("58") << QStringList{"58"} << 0 << QStringLiteral("02 58 03 5B");
        // The method goes out as its ASCII digit: 0 becomes 30, and the check byte is 47 ^ 30 ^ 03
        // = 74.
        QTest::newRow("47 --method 0")
            << QStringList{"47", "--method", "0"} << 0 << QStringLiteral("02 47 30 03 74");
        QTest::newRow("raw text") << QStringList{"raw", "21", "--text", "A"} << 0
                                  << QStringLiteral("02 21 41 03 63");
        QTest::newRow("31 --track 8, its digit")
            << QStringList{"31", "--track", "8"} << 0 << QStringLiteral("02 31 38 03 0A");
        // Only the first digit of 12 is sent, 31, so the check byte is 31 ^ 31 ^ 03 = 03.
        QTest::newRow("31 --track 12, its first digit")
            << QStringList{"31", "--track", "12"} << 0 << QStringLiteral("02 31 31 03 03");
        // The code is typed in lower case and shown in upper case.
        QTest::newRow("a command's help instead of its packet")
            << QStringList{"5a", "--help"} << 0
            << QStringLiteral("Usage: pelmora-cli [OPTIONS] 5A [--buzzer NAME] [--color Green|Orange|Red]");
        QTest::newRow("help of no command") << QStringList{"99", "-h"} << 2 << QString();
        QTest::newRow("raw's help") << QStringList{"raw", "--help"} << 0
                                    << QStringLiteral("Usage: pelmora-cli [OPTIONS] raw CODE");
        QTest::newRow("--help among the options")
            << QStringList{"5A", "--color", "Red", "--help"} << 2 << QString();
        // The word after --text is its value even when it looks like an option, so the six
        // characters of --help become the data.
        QTest::newRow("--help as a text")
            << QStringList{"35", "--text", "--help"} << 0 << QStringLiteral("02 35 2D 2D 68 65 6C 70 03 27");
        QTest::newRow("5B without --yes") << QStringList{"5B", "--enable"} << 2 << QString();
        QTest::newRow("bad value") << QStringList{"46", "--method", "3"} << 2 << QString();
        QString big;
        // Two hex digits make a byte, so 60,000 digits give 30,000 bytes of AA.
        big.fill(QLatin1Char('A'), 2 * 30000);
        QTest::newRow("raw --hex of 30,000 bytes")
            << QStringList{"raw", "5A", "--hex", big} << 0 << QStringLiteral("02 5A AA AA AA");
        // The wrong digit comes last, after 60,000 good ones; the message must stay short all the
        // same.
        QTest::newRow("raw --hex of a bad digit, quoted short")
            << QStringList{"raw", "5A", "--hex", big + QStringLiteral("G")} << 2 << QString();
    }
    void dryRunPrintsThePacket()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, printed);
        // The port does not exist, so a status of 0 shows that nothing was opened.
        Cli cli(QStringList{QStringLiteral("--port"), QStringLiteral("/dev/pelmora-no-such-device"),
                            QStringLiteral("--dry-run")} +
                args);
        QTEST(cli.finish(), "exitStatus");
        // Only the beginning is compared, which keeps the rows for long packets and help texts
        // short. A row that expects nothing printed passes with any output.
        QVERIFY2(cli.out.startsWith(printed.toLatin1()), cli.out.left(100).constData());
        QVERIFY2(cli.err.size() < 400, cli.err.left(400).constData());
    }

    // Bounds on what a run reads: one clear line, nothing sent; a session skips an over-long line.
    void runBounds_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("sent");
        // This input never ends, so the program has to stop at its limit and not at an end of
        // file.
        QTest::newRow("run /dev/zero") << QStringList{"run", "/dev/zero"} << QByteArray() << 2
                                       << QStringLiteral("larger than 16 MiB") << QString();
        QTest::newRow("session: 300 lines written at once, as yes 58 would")
            << QStringList{"run", "-"} << QByteArray("58\n").repeated(300) << 0 << QString() << QString();
        // The long line is skipped as a whole and 58 after it still runs, but the status stays
        // that of the failure.
        QTest::newRow("session: a 5 MiB line, then 58")
            << QStringList{"--keep-going", "run", "-"} << QByteArray(5 * 1024 * 1024, 'x') + "\n58\n"
            << 2 << QStringLiteral("longer than 4 MiB") << QStringLiteral("02 58 03 5B");
        QTest::newRow("session: a long value, quoted short")
            << QStringList{"run", "-"} << QByteArray("46 --method ") + QByteArray(5000, 'x') + "\n"
            << 2 << QStringLiteral("--method") << QString();
        QTest::newRow("session: a long caption, quoted short")
            << QStringList{"run", "-"} << QByteArray("5A --color ") + QByteArray(5000, 'x') + "\n"
            << 2 << QStringLiteral("--color") << QString();
        QTest::newRow("a long code page, quoted short")
            << QStringList{"--codepage", QString(5000, QLatin1Char('x')), "run", "-"} << QByteArray() << 2
            << QStringLiteral("--codepage") << QString();
        QTest::newRow("session: a long unknown option, quoted short")
            << QStringList{"run", "-"} << QByteArray("58 --") + QByteArray(5000, 'x') + "\n"
            << 2 << QStringLiteral("takes no options") << QString();
        // 2 * 1024 * 1024 digits are exactly 1 MiB of data, the largest size accepted. The -1
        // means that no particular exit status is expected.
        QTest::newRow("session: 1 MiB of raw data")
            << QStringList{"--timeout", "300", "run", "-"}
            << QByteArray("raw 41 --hex ") + QByteArray(2 * 1024 * 1024, '3') + "\n"
            << -1 << QString() << QString();
        // Two more digits are one more byte, just over the limit.
        QTest::newRow("session: 1 MiB and one byte")
            << QStringList{"run", "-"}
            << QByteArray("raw 41 --hex ") + QByteArray(2 * 1024 * 1024 + 2, '3') + "\n"
            << 2 << QStringLiteral("1 MiB") << QString();
    }
    void runBounds()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, named);
        QFETCH(QString, sent);
        Line line;
        QVERIFY(line.start());
        Cli cli(line.args(args));
        cli.write(input);
        // QProcess closes the channel only after the buffered input has been written, so even the
        // 5 MiB line arrives whole.
        cli.process.closeWriteChannel();
        QFETCH(int, exitStatus);
        const int exitCode = cli.finish();
        if (exitStatus < 0) {
            // Sent whole: whatever the unit makes of it, the line was not refused.
            QVERIFY2(exitCode != 2 && exitCode >= 0, cli.err.left(400).constData());
            // The data plus four bytes of framing: 02, the code, 03 and the check byte.
            QTRY_COMPARE_WITH_TIMEOUT(line.tap.toUnit.size(), 1024 * 1024 + 4, 5000);
        } else {
            QCOMPARE(exitCode, exitStatus);
        }
        QVERIFY2(cli.err.contains(named.toUtf8()), cli.err.left(400).constData());
        // An error quotes at most 80 characters of a line.
        QVERIFY2(!cli.err.contains(QByteArray(81, 'x')), "the whole line was quoted");
        QTest::qWait(kSettleMs);
        // Rows that end well without naming a packet are not checked for traffic; a refused one
        // must have sent nothing.
        if (!sent.isEmpty())
            QCOMPARE(spaced(line.tap.toUnit), sent);
        else if (cli.process.exitCode() == 2)
            QVERIFY(line.tap.toUnit.isEmpty());
    }

    // Memory stays flat over a million lines of a session.
    void sessionMemoryStaysFlat()
    {
        // A dry run needs neither unit nor tap, so the loop below may use blocking waits.
        Cli cli({QStringLiteral("--dry-run"), QStringLiteral("run"), QStringLiteral("-")});
        // 10,000 lines a chunk, written 100 times, make the million.
        const QByteArray chunk = QByteArray("58\n").repeated(10000);
        // Resident size from /proc. In a line such as "VmRSS:  5120 kB" the label takes six
        // characters; trimmed and split, the rest gives 5120. The result is -1 when the file or
        // the line is missing.
        const auto rssKiB = [&] {
            QFile status(QStringLiteral("/proc/%1/status").arg(cli.process.processId()));
            if (!status.open(QIODevice::ReadOnly))
                return -1;
            for (const QByteArray& l : status.readAll().split('\n'))
                if (l.startsWith("VmRSS:"))
                    return l.mid(6).trimmed().split(' ').constFirst().toInt();
            return -1;
        };
        int early = -1;
        for (int i = 0; i < 100; ++i) {
            cli.write(chunk);
            // Hands the whole chunk to the child before going on, so input does not pile up in
            // this process.
            while (cli.process.bytesToWrite() > 0)
                cli.process.waitForBytesWritten(1000);
            // Output is read and dropped, so a full pipe does not block the child and the buffer
            // here does not grow.
            while (cli.process.waitForReadyRead(0) || cli.process.bytesAvailable() > 0)
                cli.process.readAllStandardOutput();
            // Measured after 11 chunks, or 110,000 lines, so that memory taken while starting up
            // is part of the base.
            if (i == 10)
                early = rssKiB();
        }
        // Read before the input is closed, since the /proc entry goes away with the process.
        const int late = rssKiB();
        cli.process.closeWriteChannel();
        QCOMPARE(cli.finish(30000), 0);
        QVERIFY(early > 0);
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer keeps freed memory in quarantine (hundreds of MiB): resident size says nothing.
        QSKIP("resident memory is not a measure under AddressSanitizer");
#endif
        // 8 MiB over the remaining 890,000 lines is about 9 bytes a line, so keeping even a small
        // object for each line would exceed it.
        QVERIFY2(late < early + 8 * 1024,
                 qPrintable(QStringLiteral("%1 KiB, then %2 KiB").arg(early).arg(late)));
    }

    // PELMORA_PORT and PELMORA_BAUD stand in for the options; the options win.
    void environmentDefaults_data()
    {
        // The device name is known only once the tap is open, so the rows carry a placeholder.
        QTest::addColumn<QString>("envPort"); // "TAP" for the tap's device
        QTest::addColumn<QString>("envBaud");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("named");
        QTest::newRow("PELMORA_PORT")
            << QStringLiteral("TAP") << QString() << QStringList{"58"} << 0 << QString();
        QTest::newRow("--port over PELMORA_PORT")
            << QStringLiteral("/dev/pelmora-no-such-device") << QString()
            << QStringList{"--port", "TAP", "58"} << 0 << QString();
        QTest::newRow("PELMORA_BAUD")
            << QStringLiteral("TAP") << QStringLiteral("19200") << QStringList{"58"} << 0 << QString();
        QTest::newRow("PELMORA_BAUD refused") << QStringLiteral("TAP") << QStringLiteral("12345")
                                              << QStringList{"58"} << 2 << QStringLiteral("PELMORA_BAUD");
        QTest::newRow("a port from PELMORA_PORT gets no hint")
            << QStringLiteral("/dev/pelmora-no-such-device") << QString() << QStringList{"58"} << 3
            << QStringLiteral("/dev/pelmora-no-such-device:");
    }
    void environmentDefaults()
    {
        QFETCH(QString, envPort);
        QFETCH(QString, envBaud);
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        Line line;
        QVERIFY(line.start());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Replaces a PELMORA_PORT that the caller's own environment may hold.
        env.insert(QStringLiteral("PELMORA_PORT"),
                   envPort == QLatin1String("TAP") ? line.tap.consoleDevice() : envPort);
        if (!envBaud.isEmpty())
            env.insert(QStringLiteral("PELMORA_BAUD"), envBaud);
        // Replaces the placeholder inside the arguments as well, for the row that gives --port.
        args.replaceInStrings(QStringLiteral("TAP"), line.tap.consoleDevice());
        // The arguments do not go through Line::args(), whose --port would win over the variable
        // under test.
        Cli cli(args, env);
        QTEST(cli.finish(), "exitStatus");
        QVERIFY2(cli.err.contains(named.toUtf8()), cli.err.constData());
        QVERIFY2(!cli.err.contains("list-ports"), cli.err.constData());
    }

    // The bash completion script, sourced and asked as bash asks it.
    void bashCompletion_data()
    {
        QTest::addColumn<QString>("words"); // the command line so far; the last word is being completed
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("commands") << QStringLiteral("pelmora-cli 5")
                                  << QStringList{"50", "51", "52", "53", "54", "55",
                                                 "58", "59", "5A", "5B", "5F"};
        QTest::newRow("subcommands") << QStringLiteral("pelmora-cli list")
                                     << QStringList{"list", "list-ports"};
        // The blank at the end means that a new, still empty word is being completed.
        QTest::newRow("an option's values") << QStringLiteral("pelmora-cli --port /dev/x 5A --color ")
                                            << QStringList{"Green", "Orange", "Red"};
        // The blank is offered escaped, so that the shell takes the completed value as one word.
        QTest::newRow("values with blanks")
            << QStringLiteral("pelmora-cli 5A --buzzer 1") << QStringList{"1\\ Cycle"};
        QTest::newRow("a command's options")
            << QStringLiteral("pelmora-cli 4E --s") << QStringList{"--subscript", "--set", "--start"};
        QTest::newRow("baud") << QStringLiteral("pelmora-cli --baud 1") << QStringList{"19200"};
        QTest::newRow("network device")
            << QStringLiteral("pelmora-cli --port rfc2") << QStringList{"rfc2217://"};
        QTest::newRow("barcode types")
            << QStringLiteral("pelmora-cli 4E --type C") << QStringList{"CODE128", "CODE39", "CODABAR"};
        QTest::newRow("a code in lower case")
            << QStringLiteral("pelmora-cli 5a --color ") << QStringList{"Green", "Orange", "Red"};
        QTest::newRow("decode") << QStringLiteral("pelmora-cli dec") << QStringList{"decode"};
    }
    void bashCompletion()
    {
        QFETCH(QString, words);
        QFETCH(QStringList, offered);
        QProcess bash;
        // Sets up what bash hands to a completion function. read drops a blank at the end, so an
        // empty word is added for it. "pelmora-cli --port /dev/x 5A --color " gives five words and
        // the empty one, so COMP_CWORD is 5.
        const QString script = QStringLiteral("source <(\"$1\" completion bash) || exit 9\n"
                                              "read -ra COMP_WORDS <<< \"$2\"\n"
                                              "[[ $2 == *' ' ]] && COMP_WORDS+=('')\n"
                                              "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                                              "_pelmora_cli\n"
                                              "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
        // After -c and the script, the next argument becomes $0; the program's path is then $1 and
        // the words are $2.
        bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("bash"),
                                            QStringLiteral(PELMORA_CLI_PATH), words});
        QVERIFY(bash.waitForFinished(10000));
        QCOMPARE(bash.exitCode(), 0);
        // With nothing offered, printf still prints one empty line, which is dropped here.
        QStringList got =
            QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Both lists are sorted because the order of the offers is not part of the test.
        got.sort();
        offered.sort();
        QCOMPARE(got, offered);
    }

    // list-ports: the window's COM 1 and COM 2 at least; one JSON record a line with --json.
    void listPorts()
    {
        Cli text({QStringLiteral("list-ports")});
        QCOMPARE(text.finish(), 0);
        QVERIFY2(text.out.contains("(COM 1)") && text.out.contains("(COM 2)"), text.out.constData());
        Cli json({QStringLiteral("--json"), QStringLiteral("list-ports")});
        QCOMPARE(json.finish(), 0);
        // Trimmed first, since the last newline would otherwise add an empty element that is no
        // record.
        const QList<QByteArray> lines = json.out.trimmed().split('\n');
        QVERIFY(lines.size() >= 2);
        for (const QByteArray& l : lines) {
            const QJsonObject o = QJsonDocument::fromJson(l).object();
            QVERIFY2(isRecord(o) && o.value(QStringLiteral("type")).toString() == QLatin1String("port"),
                     l.constData());
            // Must be an array in every record, though it may be empty.
            QVERIFY(o.value(QStringLiteral("byId")).isArray());
        }
    }
};

// Creates the application object whose event loop the waits run. The class is declared in this
// source file, so its moc output is included below.
QTEST_MAIN(TestCliSession)
#include "test_cli_session.moc"
