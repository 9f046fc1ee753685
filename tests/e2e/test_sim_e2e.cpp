// The console against pelmora-unit, end to end: the real serial port service on the unit's
// pseudo-terminal, the unit a child process driven through its console, and every fault it can put on
// the line ending as the transaction says. Also a plain client that is not the console.
#include "codec.h"
#include "command_button.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "port_console.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "transaction.h"
#include "unit_process.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kTimeDivisor = 10; // 5000 ms answers wait 500 ms, 20000 ms ones 2 s
// The name the unit reports when started without --rom-version. Its first five letters, in hex 52
// 57 53 49 4D, are also what faults_data() expects after the status byte of an undisturbed answer.
const QString kRomVersion = QStringLiteral("RWSIM Ver 1.00");

struct Console : PortConsole {
    explicit Console(const QString& device, int timeDivisor = kTimeDivisor) : PortConsole(device, timeDivisor)
    {
    }
    // The text goes out as the data of one framed request. timeoutMs is the command's full
    // time-out, before the divisor is applied: 20000 waits 2 s with the default divisor. The tests
    // read hints() and response() straight after this call, so they depend on SendCommand
    // returning only when the transaction has ended.
    void send(std::uint8_t code, const QString& text, int timeoutMs = 5000) const
    {
        window->SendCommand(FramePacket(HexByte(code), AsciiToHex(text)), timeoutMs);
    }
};

// The far end opened the way any serial program would: the device file, raw, no serial library.
class RawClient {
public:
    explicit RawClient(const QString& device)
    {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
        // O_NONBLOCK keeps read() and write() from hanging on it. A failed open leaves a negative
        // descriptor, which isOpen() reports.
        m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        if (m_fd >= 0 && tcgetattr(m_fd, &t) == 0) {
            // A terminal's default settings would hold input back until a newline, echo it, and
            // take 03, the end byte of every frame, for Ctrl-C. Raw mode passes each byte through
            // unchanged.
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray& bytes)
    {
        // A short or failed write is a test failure. QCOMPARE returns only from this function, so
        // the calling test still runs on to its next check.
        QCOMPARE(::write(m_fd, bytes.constData(), bytes.size()), bytes.size());
    }
    // Everything that arrives until the line has been quiet for quietMs.
    QByteArray read(int quietMs = 200)
    {
        QByteArray out;
        pollfd p{m_fd, POLLIN, 0};
        // Each pass waits quietMs afresh, so a slow answer is collected whole as long as its gaps
        // stay shorter than that. The price is that every call lasts at least quietMs, and a
        // silent line gives an empty array.
        while (::poll(&p, 1, quietMs) > 0) {
            char buf[4096];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            // When the far end hangs up, poll() keeps returning at once while there is nothing to
            // read. Without this exit the loop would spin forever.
            if (n <= 0)
                break;
            out.append(buf, static_cast<int>(n));
        }
        return out;
    }

private:
    int m_fd = -1;
};

// The bytes of a request as they travel on the line: request(0x58) is 02 58 03 5B, where the last
// byte is the exclusive-or of those after the 02 (58 xor 03).
QByteArray request(std::uint8_t code, const QByteArray& data = {})
{
    return HexToBytes(FramePacket(HexByte(code), BytesToHex(data)));
}

// An answer on the line is an 06 followed by a frame whose first data byte is the status.
// answer(0x31, 0x20) is 06 02 31 20 03 12. The 06 lies outside the frame and its block check, and
// the console's response box shows the frame without it.
QByteArray answer(std::uint8_t code, std::uint8_t status, const QByteArray& data = {})
{
    return QByteArray(1, '\x06') + HexToBytes(FramePacket(HexByte(code), HexByte(status) + BytesToHex(data)));
}

} // namespace

// Each test, and each row of a data-driven one, starts a unit process of its own, so that no card,
// track text or fault carries over. Where a Console is used it is declared after the unit: it
// needs the device path, and it is destroyed first, while the unit object still exists.
class TestSimE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLineIsTheDeviceAndHelpDocumentsEverything()
    {
        UnitProcess unit;
        QVERIFY(unit.start());
        QVERIFY(unit.devicePath().startsWith(QStringLiteral("/dev/")));
        QVERIFY(QFile::exists(unit.devicePath()));

        QProcess help;
        help.start(QStringLiteral(PELMORA_UNIT_PATH), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
        // The list mixes start options, their values, console commands and a line of the command
        // table. The word is also the failure message, so a failure names what the help lacks.
        for (const char* word : {"--card",
                                 "--auto-insert",
                                 "--corlis",
                                 "--case-accessory",
                                 "--rom-version",
                                 "--images",
                                 "--line-speed",
                                 "--cancel-gap",
                                 "--wait-limit",
                                 "--link",
                                 "--exit-on-eof",
                                 "--quiet",
                                 "--reject-every",
                                 "--resend",
                                 "forever",
                                 "--garbage-first",
                                 "--garbage-byte",
                                 "--bad-bcc",
                                 "--wrong-code",
                                 "--delay",
                                 "--silent",
                                 "--byte-by-byte",
                                 "--byte-gap",
                                 "--noise",
                                 "insert",
                                 "remove",
                                 "open",
                                 "close",
                                 "jam",
                                 "status",
                                 "help",
                                 "quit",
                                 "59h sensor status"})
            QVERIFY2(text.contains(QLatin1String(word)), word);
    }

    void romVersionIsDecoded()
    {
        UnitProcess unit;
        QVERIFY(unit.start());
        Console console(unit.devicePath());
        console.window->commandButton(0x58)->click();
        QVERIFY2(console.hints().endsWith(QStringLiteral("\r\nROM Version: ") + kRomVersion),
                 qPrintable(console.hints()));
        // The frame begins with 02, the code 58 and the status 20, which is normal; 52 57 are the
        // first letters of the ROM version.
        QVERIFY(console.response().startsWith(QStringLiteral("02 58 20 52 57 ")));
    }

    void trackPresetWrittenAndReadBack()
    {
        UnitProcess unit;
        QVERIFY(unit.start());
        Console console(unit.devicePath());
        unit.console(QStringLiteral("insert"));
        // Console input and the serial line are separate channels, so the unit could see a later
        // command before the insertion. Waiting for its message fixes the order.
        QVERIFY(unit.waitForOutput(QStringLiteral("Card inserted.")));

        // 3Bh and 3Dh only hand over the texts for tracks 1 and 3; 31h then writes them to the
        // card. Track 2 gets no text, which is why reading it below ends with 32h.
        console.send(0x3B, QStringLiteral("PELMORA 123"));
        QVERIFY(console.hints().endsWith(QStringLiteral("\r\n20h: Normal Status")));
        console.send(0x3D, QStringLiteral("0123456789"));
        console.send(0x31, QStringLiteral("5"), 20000); // tracks 1 and 3
        QCOMPARE(console.response(), QStringLiteral("02 31 20 03 12 "));

        console.window->commandButton(0x21)->click();
        QVERIFY2(console.hints().endsWith(QStringLiteral("\r\nFirst Track: PELMORA 123")),
                 qPrintable(console.hints()));
        console.window->commandButton(0x23)->click();
        QVERIFY(console.hints().endsWith(QStringLiteral("\r\nThird Track: 0123456789")));
        console.window->commandButton(0x22)->click();
        QVERIFY(console.hints().endsWith(QStringLiteral("\r\nSecond Track: 32h: No Start code or End code")));
        console.window->commandButton(0x29)->click();
        QVERIFY(console.hints().endsWith(QStringLiteral("\r\nFirst Track Buffer: PELMORA 123")));

        // A character outside the track's range, and a text beyond its length.
        console.send(0x3C, QStringLiteral("12A"));
        QVERIFY(console.hints().endsWith(QStringLiteral("34h: Erroneous character")));
        console.send(0x3C, QString(38, QLatin1Char('1')));
        QVERIFY(console.hints().endsWith(QStringLiteral("51h: Expansion buffer overflow error")));

        // The operator at the unit sees what arrived.
        unit.console(QStringLiteral("status"));
        // The status lists track 1 before track 3, so once the line for track 3 has arrived the
        // one for track 1 can be checked without another wait.
        QVERIFY(unit.waitForOutput(QStringLiteral("  3: \"0123456789\"")));
        QVERIFY(unit.output().contains(QStringLiteral("  1: \"PELMORA 123\"")));
    }

    void faults_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("response");
        QTest::addColumn<bool>("prefix"); // the response begins with it (the rest is the answer or noise)
        QTest::addColumn<int>("timeDivisor");
        // The start of a good answer: code 58, status 20, then "RWSIM" in hex. Rows that expect it
        // show that the fault was overcome within the time-out.
        const QString answered = QStringLiteral("02 58 20 52 57 53 49 4D ");
        QTest::newRow("reject every request")
            << QStringList{"--reject-every", "1"} << QString(kRejectText) << false << kTimeDivisor;
        QTest::newRow("resend twice, then answer")
            << QStringList{"--resend", "2"} << answered << true << kTimeDivisor;
        QTest::newRow("resend forever")
            << QStringList{"--resend", "forever"} << QString(kTimeUpText) + QString(kResendText) << false
            << kTimeDivisor;
        // The 07 comes where a good answer has its 06, so the frame's 02 follows it directly in
        // the text shown.
        QTest::newRow("garbage first byte")
            << QStringList{"--garbage-first"} << QString(kUnknownControlText) + QStringLiteral("0702") << true
            << kTimeDivisor;
        // A frame with a wrong block check, or in the next row a wrong command code, is not
        // accepted as the answer, so the transaction runs on until its time is up.
        QTest::newRow("wrong BCC") << QStringList{"--bad-bcc"} << QString(kTimeUpText) << false
                                   << kTimeDivisor;
        QTest::newRow("wrong command code")
            << QStringList{"--wrong-code"} << QString(kTimeUpText) << false << kTimeDivisor;
        // With the divisor of 10 the console waits 500 ms: 1500 ms is too late, and the 100 ms of
        // the next row is in time.
        QTest::newRow("answer after the time-out")
            << QStringList{"--delay", "1500"} << QString(kTimeUpText) << false << kTimeDivisor;
        QTest::newRow("answer late but in time")
            << QStringList{"--delay", "100"} << answered << true << kTimeDivisor;
        QTest::newRow("silent") << QStringList{"--silent"} << QString(kTimeUpText) << false << kTimeDivisor;
        QTest::newRow("one byte at a time")
            << QStringList{"--byte-by-byte", "--byte-gap", "5"} << answered << true << kTimeDivisor;
        QTest::newRow("paced at 2400 bit/s")
            << QStringList{"--line-speed", "2400"} << answered << true << kTimeDivisor;
        // The unit builds a megabyte of noise before it sends any: a loaded machine or a sanitizer build
        // may take longer than a shortened time-out for that, so this row waits the command's own.
        QTest::newRow("burst of noise, 1 MiB")
            << QStringList{"--noise", "1MiB"} << QString(kUnknownControlText) << true << 1;
    }
    void faults()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, response);
        QFETCH(bool, prefix);
        QFETCH(int, timeDivisor);
        UnitProcess unit;
        QVERIFY(unit.start(options));
        Console console(unit.devicePath(), timeDivisor);
        console.window->commandButton(0x58)->click();
        // The message is cut to 200 characters because the noise row can put a very long text in
        // the box.
        if (prefix)
            QVERIFY2(console.response().startsWith(response), qPrintable(console.response().left(200)));
        else
            QCOMPARE(console.response(), response);
        // Whatever the fault, the window must be ready for another command and the unit must have
        // survived.
        QVERIFY(console.window->commandButton(0x58)->isEnabled());
        QVERIFY(unit.isRunning());
    }

    // GIVEN a 21h read waiting for a card
    // WHEN the operator clicks 54h
    // THEN 54h runs to its end inside the wait, the unit ends the read with 22h after the cancel's answer,
    // and the read ends by time-up with the cancel's answer still in the response box.
    void cardWaitCancelledBy54h()
    {
        UnitProcess unit;
        QVERIFY(unit.start());
        Console console(unit.devicePath());
        QString innerResponse;
        // The timer is set before the click on 21h because that click does not return until the
        // read has ended. It fires from the event loop that runs during the wait.
        QTimer::singleShot(150, console.window.get(), [&] {
            console.window->commandButton(0x54)->click();
            // Kept at once, since the end of the outer read changes the box: it puts the time-up
            // text in front.
            innerResponse = console.response();
        });
        console.window->commandButton(0x21)->click();
        QCOMPARE(innerResponse, QStringLiteral("02 54 20 03 77 "));
        QCOMPARE(console.response(), QString(kTimeUpText) + QStringLiteral("02 54 20 03 77 "));
        // Both answers did arrive, the cancel's first and then the read's with status 22h: 06 02
        // 54 20 03 77 06 02 21 22 03 00. The second is in the received bytes but not in the
        // response box.
        QCOMPARE(console.window->receivedHex(), BytesToHex(answer(0x54, 0x20) + answer(0x21, 0x22)));
        unit.console(QStringLiteral("status"));
        QVERIFY(unit.waitForOutput(QStringLiteral("Waiting: nothing.")));
    }

    void cardWaitEndsWithoutTheOperator_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<QString>("note");
        // An inserted card with nothing written on it ends the read with 32h, whereas no card at
        // all ends it with 22h. Both rows act after 100 ms, inside the console's wait.
        QTest::newRow("automatic insertion")
            << QStringList{"--auto-insert", "100"} << "First Track: 32h: No Start code or End code"
            << "(automatic) Card inserted; 21h goes on.";
        QTest::newRow("the unit gives up")
            << QStringList{"--wait-limit", "100"} << "First Track: 22h: No targeted Card"
            << "No card came. 21h ends with status 22h.";
    }
    void cardWaitEndsWithoutTheOperator()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, decoded);
        QFETCH(QString, note);
        UnitProcess unit;
        QVERIFY(unit.start(options));
        Console console(unit.devicePath());
        console.window->commandButton(0x21)->click();
        QVERIFY2(console.hints().endsWith(QStringLiteral("\r\n") + decoded), qPrintable(console.hints()));
        QVERIFY(unit.waitForOutput(note));
    }

    void plainClientGetsFramedAnswers()
    {
        UnitProcess unit;
        // The card is in from the start, so that the write below need not wait for one.
        QVERIFY(unit.start({QStringLiteral("--card")}));
        RawClient client(unit.devicePath());
        QVERIFY(client.isOpen());

        // Noise before the frame, and the frame split across writes.
        const QByteArray preset = request(0x3B, "RAW");
        // The length is given because the noise holds a 00, at which a plain C string would end.
        // The first write stops after 02 3B 52, in the middle of the frame.
        client.write(QByteArray("\xFF\x00zz", 4) + preset.left(3));
        QTest::qWait(30);
        client.write(preset.mid(3));
        // Exactly one answer: the noise gets none. Every read() here must take all that was sent,
        // or the rest would turn up in the next comparison.
        QCOMPARE(client.read(), answer(0x3B, 0x20));
        // Two requests in one write are answered one after the other, in order, and the second
        // reads back what the first wrote.
        client.write(request(0x31, "1") + request(0x25));
        QCOMPARE(client.read(), answer(0x31, 0x20) + answer(0x25, 0x20, "RAW"));
        // The right block check would be 5B. With 00 the unit returns a lone 15, with no frame
        // around it.
        client.write(QByteArray("\x02\x58\x03\x00", 4));
        QCOMPARE(client.read(), QByteArray(1, '\x15'));
        client.write(request(0x30));
        // This refusal is a complete answer with status 41h, unlike the single byte 10 that the
        // 42h request below gets.
        QCOMPARE(client.read(), answer(0x30, 0x41));
        client.write(request(0x42, "2,0,47,1999"));
        QCOMPARE(client.read(), QByteArray(1, '\x10'));
    }

    void lifetime_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ends");
        QTest::newRow("SIGTERM ends it") << QStringList{} << "term" << true;
        QTest::newRow("end of input: keeps running") << QStringList{} << "eof" << false;
        QTest::newRow("end of input with --exit-on-eof") << QStringList{"--exit-on-eof"} << "eof" << true;
        QTest::newRow("quit at the console") << QStringList{} << "quit" << true;
    }
    void lifetime()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, action);
        QFETCH(bool, ends);
        UnitProcess unit;
        QVERIFY(unit.start(options));
        if (action == QLatin1String("term"))
            unit.process().terminate();
        else if (action == QLatin1String("eof"))
            unit.closeConsole();
        else
            unit.console(QStringLiteral("quit"));
        // waitForFinished() returns as soon as the process ends, and false when the time runs out.
        // For the row that keeps running, 300 ms without an end is therefore the pass.
        QCOMPARE(unit.process().waitForFinished(ends ? 3000 : 300), ends);
        if (ends) {
            // A process killed by an unhandled SIGTERM would count as crashed, so the first row
            // passes only if the unit catches the signal and exits by itself with 0.
            QCOMPARE(unit.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(unit.process().exitCode(), 0);
        }
    }
};

QTEST_MAIN(TestSimE2e)
#include "test_sim_e2e.moc"
