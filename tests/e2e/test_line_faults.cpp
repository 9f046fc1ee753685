// A misbehaving unit on the line, end to end: pelmora-unit with its fault options on a pseudo-terminal,
// the console on the real serial port service. Every fault ends with the text the transaction defines,
// the buttons unlocked and memory bounded; the next transaction on the same line behaves as the rules
// say; and once a sound unit is back on the device a 58h works. A hostile peer of the test's own goes
// further: endless answers, huge frames and floods at the full speed of the line.
#include "command_button.h"
#include "commands.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "port_console.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "transaction.h"
#include "unit_process.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of live heap bytes (GCC installs no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kTimeDivisor = 10; // 5000 ms waits 500 ms, 20000 ms waits 2 s
// Far below the noise: what streams in while no transaction waits is not all kept.
constexpr qint64 kMaxReceivedHex = 2 * 256 * 1024;
constexpr int kQuietMs = 300;
constexpr qint64 kMaxRssGrowthBytes = 128 * 1024 * 1024;
// The hostile peers: 5000 ms waits 250 ms, 60000 ms waits 3 s.
constexpr int kHostileTimeDivisor = 20;
// The shapes that end at the bound of what a transaction keeps reach it at the speed the peer streams,
// which a loaded machine slows: they get longer time-outs (5000 ms waits 1 s, 60000 ms 12 s), which they
// never wait out when the bound works.
constexpr int kBoundTimeDivisor = 5;
// An end may come one poll late, and a loaded machine (or a sanitizer) is slower still.
constexpr int kLateMs = 1500;
constexpr qint64 kHugeFrameBytes = qint64(64) * 1024 * 1024;
// The largest answer a waiting transaction keeps whole, less its frame.
constexpr qint64 kWithinBoundDataBytes = 1024 * 1024 - 16;
constexpr qint64 kMaxHeldGrowthBytes = 200 * 1024 * 1024;
const QString kRomAnswer = QStringLiteral("02 58 20 52 57 53 49 4D "); // 58h, 20h, "RWSIM..."
const QString kRomLine = QStringLiteral("\r\nROM Version: RWSIM Ver 1.00");

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// What the process holds now. Under the address sanitizer freed memory waits in its quarantine and
// resident memory says little, so there the heap in use is the figure.
qint64 heldBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return residentBytes();
#endif
}

// The most the process held while it lived, sampled by a timer that also runs inside a waiting
// transaction.
class PeakSampler {
public:
    PeakSampler() : m_peak(heldBytes())
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_peak = std::max(m_peak, heldBytes()); });
        m_timer.start(5);
    }
    [[nodiscard]] qint64 peak() const { return std::max(m_peak, heldBytes()); }

private:
    QTimer m_timer;
    qint64 m_peak;
};

struct Console : PortConsole {
    explicit Console(const QString& device) : PortConsole(device, kTimeDivisor) {}
};

// The response box shows text, as a whole or (prefix) at its start.
bool shows(const QString& actual, const QString& expected, bool prefix)
{
    return prefix ? actual.startsWith(expected) : actual == expected;
}

} // namespace

class TestLineFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineFault_data()
    {
        QTest::addColumn<QStringList>("options"); // of pelmora-unit
        QTest::addColumn<int>("command");         // the command the fault meets
        QTest::addColumn<QString>("duringWait");  // typed at the unit's console while the command waits
        QTest::addColumn<QString>("response");    // TxtResponse at the end
        QTest::addColumn<bool>("prefix");         // ... at its start (the rest is the answer or noise)
        QTest::addColumn<int>("nextCommand");     // the next transaction, on the same line
        QTest::addColumn<int>("nextAfterMs");     // how long after the first it starts
        QTest::addColumn<QString>("nextResponse");
        QTest::addColumn<bool>("nextPrefix");
        const QString timeUp = QLatin1String(kTimeUpText);
        const QString unknown = QLatin1String(kUnknownControlText);

        QTest::newRow("reject") << QStringList{"--reject-every", "1"} << 0x58 << QString()
                                << QString(kRejectText) << false << 0x58 << 0 << QString(kRejectText)
                                << false;
        QTest::newRow("resend 3 times, then answer") << QStringList{"--resend", "3"} << 0x58 << QString()
                                                     << kRomAnswer << true << 0x58 << 0 << kRomAnswer << true;
        QTest::newRow("resend until the time-out")
            << QStringList{"--resend", "forever"} << 0x58 << QString() << timeUp + QLatin1String(kResendText)
            << false << 0x58 << 0 << timeUp + QLatin1String(kResendText) << false;
        QTest::newRow("garbage first byte")
            << QStringList{"--garbage-first"} << 0x58 << QString() << unknown + QStringLiteral("0702") << true
            << 0x58 << 0 << unknown + QStringLiteral("0702") << true;
        QTest::newRow("wrong BCC") << QStringList{"--bad-bcc"} << 0x58 << QString() << timeUp << false << 0x58
                                   << 0 << timeUp << false;
        QTest::newRow("wrong command code") << QStringList{"--wrong-code"} << 0x58 << QString() << timeUp
                                            << false << 0x58 << 0 << timeUp << false;
        // The late answer arrives while the next 58h waits: having the same command code, it completes it.
        QTest::newRow("answer after the time-out, next 58h at once")
            << QStringList{"--delay", "750"} << 0x58 << QString() << timeUp << false << 0x58 << 0
            << kRomAnswer << true;
        // Arrived between the two, it is discarded when the next starts, which then waits for its own.
        QTest::newRow("answer after the time-out, next 58h after it arrived")
            << QStringList{"--delay", "750"} << 0x58 << QString() << timeUp << false << 0x58 << 600 << timeUp
            << false;
        QTest::newRow("silence") << QStringList{"--silent"} << 0x58 << QString() << timeUp << false << 0x58
                                 << 0 << timeUp << false;
        QTest::newRow("answer written one byte at a time")
            << QStringList{"--byte-by-byte", "--byte-gap", "5"} << 0x58 << QString() << kRomAnswer << true
            << 0x58 << 0 << kRomAnswer << true;
        // A first-track read waits for a card; the noise ends it. The unit still waits, so 54h cancels.
        QTest::newRow("1 MiB of noise during a wait")
            << QStringList{} << 0x21 << QStringLiteral("noise 1MiB") << unknown << true << 0x54 << 0
            << QStringLiteral("02 54 20 03 77 ") << false;
    }

    void lineFault()
    {
        QFETCH(QStringList, options);
        QFETCH(int, command);
        QFETCH(QString, duringWait);
        QFETCH(QString, response);
        QFETCH(bool, prefix);
        QFETCH(int, nextCommand);
        QFETCH(int, nextAfterMs);
        QFETCH(QString, nextResponse);
        QFETCH(bool, nextPrefix);

        // GIVEN the faulty unit behind a fixed path, and the console on that path
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("unit"));
        auto unit = std::make_unique<UnitProcess>();
        QVERIFY(unit->start(options + QStringList{QStringLiteral("--link"), link}));
        Console console(link);
        QVERIFY2(console.port.isOpen(), qPrintable(console.port.errorText()));
        const qint64 rssBefore = residentBytes();

        // WHEN the command meets the fault
        if (!duringWait.isEmpty())
            QTimer::singleShot(100, console.window.get(), [&] { unit->console(duringWait); });
        console.click(command);
        // THEN it ends with the defined text and the window unlocked
        QVERIFY2(shows(console.response(), response, prefix), qPrintable(console.response().left(200)));
        QVERIFY(console.unlocked());
        if (response == kRomAnswer)
            QVERIFY(console.hints().endsWith(kRomLine));

        // A burst goes on after the exit: once the line is quiet, what is held stays bounded.
        if (!duringWait.isEmpty()) {
            QElapsedTimer sinceArrival;
            sinceArrival.start();
            const auto arrival =
                connect(&console.port, &SerialPortService::received, this, [&] { sinceArrival.restart(); });
            QTRY_VERIFY_WITH_TIMEOUT(sinceArrival.elapsed() > kQuietMs, 10000);
            disconnect(arrival);
        }
        QVERIFY(console.window->receivedHex().size() <= kMaxReceivedHex);

        // The next transaction on the same line.
        QTest::qWait(nextAfterMs);
        console.click(nextCommand);
        QVERIFY2(shows(console.response(), nextResponse, nextPrefix),
                 qPrintable(console.response().left(200)));
        QVERIFY(console.unlocked());
        QVERIFY(console.window->receivedHex().size() <= kMaxReceivedHex);
        const qint64 growth = residentBytes() - rssBefore;
        QVERIFY2(growth < kMaxRssGrowthBytes,
                 qPrintable(QStringLiteral("%1 bytes more resident").arg(growth)));

        // A sound unit on the same path: choosing a line speed opens it, and 58h works.
        unit.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!console.port.isOpen(), 5000);
        unit = std::make_unique<UnitProcess>();
        QVERIFY(unit->start({QStringLiteral("--link"), link}));
        console.window->findChild<QAction*>(QStringLiteral("Mnu_9600"))->trigger();
        QVERIFY2(console.port.isOpen(), qPrintable(console.response()));
        console.click(0x58);
        QVERIFY2(console.response().startsWith(kRomAnswer), qPrintable(console.response().left(200)));
        QVERIFY(console.hints().endsWith(kRomLine));
        QVERIFY(console.unlocked());
    }

    // Shapes a peer on the line may take, each at the full speed of the line.
    void hostilePeer_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("response"); // TxtResponse at the end, or at its start
        QTest::addColumn<bool>("prefix");
        const QByteArray ackStx52("\x06\x02\x52\x20", 4);
        const QByteArray ackStx58("\x06\x02\x58\x20", 4);
        const QString tooLong = QLatin1String(kAnswerTooLongText);
        QTest::newRow("endless answer after ACK STX (52h, 60 s)")
            << addShape(HostilePeer::endless(ackStx52, 'A'), true) << 0x52 << tooLong << true;
        QTest::newRow("64 MiB valid frame")
            << addShape(HostilePeer::validFrame(0x20, kHugeFrameBytes), false) << 0x58 << tooLong << true;
        QTest::newRow("stream of 03h after ACK STX")
            << addShape(HostilePeer::endless(ackStx58, '\x03'), true) << 0x58 << tooLong << true;
        QTest::newRow("stream of ACK")
            << addShape(HostilePeer::endless({}, '\x06'), true) << 0x58 << tooLong << true;
        QTest::newRow("endless answer for another command")
            << addShape(HostilePeer::endless(QByteArray("\x06\x02\x59\x20", 4), 'A'), true) << 0x58 << tooLong
            << true;
        QTest::newRow("valid answer just within the bound")
            << addShape(HostilePeer::validFrame(0x20, kWithinBoundDataBytes), false) << 0x58
            << QStringLiteral("02 58 20 41 41 41 ") << true;
        QTest::newRow("stream of 03h after ACK STX, for a long command (52h)")
            << addShape(HostilePeer::endless(ackStx52, '\x03'), true) << 0x52 << tooLong << true;
        QTest::newRow("stream of noise") << addShape(HostilePeer::endless({}, 'Z'), true) << 0x58
                                         << QString(kUnknownControlText) + QStringLiteral("5A5A") << true;
        QTest::newRow("stream of resend requests") << addShape(HostilePeer::endless({}, '\x15'), true) << 0x58
                                                   << QString(kTimeUpText) + QString(kResendText) << false;
        QTest::newRow("reject, then a stream")
            << addShape(HostilePeer::endless("\x10", 'A'), true) << 0x58 << QString(kRejectText) << false;
    }

    void hostilePeer()
    {
        QFETCH(int, shape);
        QFETCH(int, command);
        QFETCH(QString, response);
        QFETCH(bool, prefix);
        const bool endless = m_shapes.at(shape).second;

        // GIVEN the console on the real serial port, and the peer at the other end of its line
        HostilePeer peer(m_shapes.at(shape).first);
        QVERIFY(peer.isValid());
        StartOptions options;
        options.port1Device = peer.devicePath();
        const int timeDivisor =
            response == QLatin1String(kAnswerTooLongText) ? kBoundTimeDivisor : kHostileTimeDivisor;
        options.timeDivisor = timeDivisor;
        options.endProgram = [] {};
        QtSerialPortService port;
        ScriptedDialogs dialogs;
        FrmPelmora window(port, dialogs, options);
        QVERIFY2(port.isOpen(), qPrintable(port.errorText()));
        const qint64 heldBefore = heldBytes();
        PeakSampler sampler;

        // WHEN the command meets the shape
        QElapsedTimer clock;
        clock.start();
        window.commandButton(std::uint8_t(command))->click();
        const qint64 tookMs = clock.elapsed();

        // THEN it ends with its text within its time-out, the buttons unlocked
        const auto* txtResponse = window.findChild<LongLineBox*>(QStringLiteral("TxtResponse"));
        QVERIFY2(shows(txtResponse->text(), response, prefix), qPrintable(txtResponse->text().left(200)));
        const int timeoutMs = FindCommand(std::uint8_t(command))->timeoutMs / timeDivisor;
        QVERIFY2(tookMs <= timeoutMs + kLateMs, qPrintable(QStringLiteral("took %1 ms").arg(tookMs)));
        QVERIFY(!window.transactionRunning());
        QVERIFY(window.commandButton(0x21)->isEnabled() && window.commandButton(0x58)->isEnabled());

        // The peer goes on: an endless stream until it is told to stop, a frame to its end. Until the
        // line is quiet what arrives is not kept.
        if (endless) {
            QTest::qWait(200);
            peer.stopShape();
        }
        QElapsedTimer sinceArrival;
        sinceArrival.start();
        const auto arrival =
            connect(&port, &SerialPortService::received, this, [&] { sinceArrival.restart(); });
        QTRY_VERIFY_WITH_TIMEOUT(sinceArrival.elapsed() > kQuietMs, 120000);
        disconnect(arrival);
        QVERIFY(window.receivedHex().size() <= 2 * (kMaxAnswerBytes + 1));
        const qint64 grew = sampler.peak() - heldBefore;
        QVERIFY2(grew < kMaxHeldGrowthBytes,
                 qPrintable(QStringLiteral("%1 MiB more held at the peak, %2 MiB sent")
                                .arg(grew >> 20)
                                .arg(peer.bytesSent() >> 20)));

        // A following 58h works on the same line.
        window.commandButton(0x58)->click();
        QVERIFY2(txtResponse->text().startsWith(kRomAnswer), qPrintable(txtResponse->text().left(200)));
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("LblHints"))->text().endsWith(kRomLine));
        QCOMPARE(peer.requestsSeen(), 2);
    }

private:
    int addShape(HostilePeer::Shape shape, bool endless)
    {
        m_shapes.emplace_back(std::move(shape), endless);
        return int(m_shapes.size()) - 1;
    }
    std::vector<std::pair<HostilePeer::Shape, bool>> m_shapes;
};

QTEST_MAIN(TestLineFaults)
#include "test_line_faults.moc"
