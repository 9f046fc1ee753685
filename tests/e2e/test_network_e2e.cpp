// The console on a unit behind a real serial device server (ser2net on a loopback port, in front of
// pelmora-unit's pseudo-terminal), every test once over raw TCP and once over RFC 2217: answers, the
// Baud Rate menu reaching the unit's line, the server going away during a wait and between
// transactions, coming back, and an answer holding every byte value.
#include "codec.h"
#include "console_fixture.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "port_console.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "serial_server.h"
#include "unit_process.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::test;

namespace {

const QString kRomLine = QStringLiteral("\r\nROM Version: RWSIM Ver 1.00");
const QString kSettingsNote = QStringLiteral("the server's own settings apply");

speed_t lineSpeed(const QString& device)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok ? cfgetospeed(&t) : B0;
}

// The window on `device` (a network device text), with the real port service.
struct Console : PortConsole {
    Console(const QString& device, int timeDivisor) : PortConsole(device, timeDivisor) { window->show(); }
    [[nodiscard]] QString text(const char* name) const
    {
        if (auto* label = window->findChild<QLabel*>(QLatin1String(name)))
            return label->text();
        if (auto* box = window->findChild<LongLineBox*>(QLatin1String(name)))
            return box->text();
        return window->findChild<QLineEdit*>(QLatin1String(name))->text();
    }
};

// The simulated unit, and ser2net in front of it in the mode of the row.
struct ServedUnit {
    UnitProcess unit;
    SerialServer server;
    [[nodiscard]] bool start(const QString& mode)
    {
        return unit.start() && server.start(SerialServer::modeNamed(mode), unit.devicePath());
    }
    // In the mode of the test's global data row.
    [[nodiscard]] bool start()
    {
        QFETCH_GLOBAL(QString, mode);
        return start(mode);
    }
};

} // namespace

class TestNetworkE2e : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("rfc2217") << "rfc2217";
    }
    void initTestCase()
    {
        PELMORA_SKIP_WITHOUT_UNIT();
        if (SerialServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/setup.sh installs it).");
    }

    // GIVEN the console on the server WHEN a line speed is chosen THEN over rfc2217 the unit's line takes
    // it, over raw TCP it keeps the server's speed and the console said so once; answers come either way.
    void lineSpeedFromTheMenu()
    {
        QFETCH_GLOBAL(QString, mode);
        ServedUnit served;
        QVERIFY(served.start(mode));
        Console c(served.server.url(), 10);
        QSignalSpy notices(&c.port, &SerialPortService::notice);
        const bool raw = mode == QLatin1String("tcp");
        if (raw)
            QTRY_VERIFY2(c.response().contains(kSettingsNote), qPrintable(c.response()));
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints()));
        QCOMPARE(lineSpeed(served.unit.devicePath()), speed_t(B9600));

        c.menu("Mnu_19200");
        if (raw) {
            QTest::qWait(100);
            QCOMPARE(lineSpeed(served.unit.devicePath()), speed_t(B9600));
        } else {
            QTRY_COMPARE(lineSpeed(served.unit.devicePath()), speed_t(B19200));
        }
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints()));
        QCOMPARE(notices.count(), raw ? 1 : 0);
    }

    // GIVEN the console opening the server WHEN the server has not yet taken the connection (nor, over
    // rfc2217, answered the settings) THEN the menu bar's corner says it is connecting, then names the
    // device alone once it carries data; AND once more after a loss and a line speed chosen.
    void connectingIsShownUntilTheLineCarriesData()
    {
        ServedUnit served;
        QVERIFY(served.start());
        const QString url = served.server.url();
        Console c(url, 10);
        const QString connecting = QStringLiteral("Port: %1 (connecting)").arg(url);
        QCOMPARE(c.text("LblPortInUse"), connecting);
        QTRY_COMPARE(c.text("LblPortInUse"), QStringLiteral("Port: ") + url);
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints()));

        served.server.kill();
        QTRY_COMPARE(c.text("LblPortInUse"), QStringLiteral("Port: %1 (closed)").arg(url));
        QVERIFY(served.server.restart());
        c.menu("Mnu_9600");
        QCOMPARE(c.text("LblPortInUse"), connecting);
        QTRY_COMPARE(c.text("LblPortInUse"), QStringLiteral("Port: ") + url);
    }

    // GIVEN 21h waiting for a card (its full 20 s time-out) WHEN the server goes away THEN the
    // transaction ends at once as a lost port, reported once; AND once the server is back, choosing a line
    // speed reconnects and 58h is answered.
    void serverEndedDuringAWaitingCommand()
    {
        ServedUnit served;
        QVERIFY(served.start());
        Console c(served.server.url(), 1);
        QSignalSpy lost(&c.port, &SerialPortService::lost);
        const int from = served.unit.output().size();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (served.unit.output().mid(from).contains(QLatin1String("waits for a card"))) {
                poll.stop();
                served.server.kill();
            }
        });
        poll.start(5);
        c.click(0x21);
        QVERIFY2(c.response().startsWith(QStringLiteral("Port lost (") + served.server.url() +
                                         QStringLiteral(": ")),
                 qPrintable(c.response()));
        QVERIFY(!c.port.isOpen());
        QTest::qWait(100);
        QCOMPARE(lost.count(), 1);

        QVERIFY(served.server.restart());
        c.menu("Mnu_9600");
        // The unit still waits for a card and refuses other commands until the wait is cancelled; the
        // cancelled command's own answer follows the cancel's a moment later.
        c.click(0x54);
        QTest::qWait(300);
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints() + c.response()));
        QCOMPARE(lost.count(), 1);
    }

    void serverEndedBetweenTransactions()
    {
        ServedUnit served;
        QVERIFY(served.start());
        Console c(served.server.url(), 10);
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints()));
        served.server.kill();
        QTRY_VERIFY2(c.response().startsWith(QStringLiteral("Port lost (") + served.server.url()),
                     qPrintable(c.response()));
        c.click(0x58);
        QVERIFY2(c.response().startsWith(QStringLiteral("Port ") + served.server.url() +
                                         QStringLiteral(" is closed")),
                 qPrintable(c.response()));
        QVERIFY(served.server.restart());
        c.menu("Mnu_38400");
        c.click(0x58);
        QVERIFY2(c.hints().endsWith(kRomLine), qPrintable(c.hints()));
    }

    // pelmora-cli names the server as the window does, and tells a connection refused as a port that
    // could not be opened.
    void commandLineThroughTheServer()
    {
        QFETCH_GLOBAL(QString, mode);
#ifndef PELMORA_CLI_PATH
        QSKIP("pelmora-cli is not built here.");
#else
        ServedUnit served;
        QVERIFY(served.start(mode));
        const auto run = [](const QStringList& arguments, QString* out, QString* err) {
            QProcess cli;
            cli.start(QStringLiteral(PELMORA_CLI_PATH), arguments);
            if (!cli.waitForFinished(15000))
                return -1;
            *out = QString::fromLocal8Bit(cli.readAllStandardOutput());
            *err = QString::fromLocal8Bit(cli.readAllStandardError());
            return cli.exitCode();
        };
        QString out;
        QString err;
        QCOMPARE(run({QStringLiteral("--port"), served.server.url(), QStringLiteral("--baud"),
                      QStringLiteral("4800"), QStringLiteral("58")},
                     &out, &err),
                 0);
        QCOMPARE(out.trimmed(), QStringLiteral("ROM Version: RWSIM Ver 1.00"));
        QCOMPARE(err.contains(kSettingsNote), mode == QLatin1String("tcp"));
        if (mode == QLatin1String("rfc2217")) {
            // Seen while a command waits: once the program ends, the server puts its own settings back.
            const int from = served.unit.output().size();
            QProcess waiting;
            waiting.start(QStringLiteral(PELMORA_CLI_PATH),
                          {QStringLiteral("--port"), served.server.url(), QStringLiteral("--baud"),
                           QStringLiteral("4800"), QStringLiteral("21")});
            QTRY_VERIFY_WITH_TIMEOUT(
                served.unit.output().mid(from).contains(QLatin1String("waits for a card")), 10000);
            QCOMPARE(lineSpeed(served.unit.devicePath()), speed_t(B4800));
            waiting.kill();
            waiting.waitForFinished();
        }

        served.server.kill();
        QCOMPARE(run({QStringLiteral("--port"), served.server.url(), QStringLiteral("58")}, &out, &err), 3);
        QVERIFY2(err.contains(QStringLiteral("Cannot open ") + served.server.url() +
                              QStringLiteral(": connection refused")),
                 qPrintable(err));
#endif
    }

    void answerWithEveryByteValue()
    {
        QFETCH_GLOBAL(QString, mode);
        PtyPeer peer;
        QVERIFY(peer.isValid());
        SerialServer server;
        QVERIFY(server.start(SerialServer::modeNamed(mode), peer.devicePath()));
        Console c(server.url(), 10);
        QByteArray data;
        for (int i = 0; i < 256; ++i)
            data += static_cast<char>(i);
        const QByteArray answer = AnswerFrame(0x58, 0x20, data + data);
        QByteArray seen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            seen += peer.read(0, 0);
            if (seen.size() >= 4) {
                poll.stop();
                peer.write(answer);
            }
        });
        poll.start(1);
        c.click(0x58);
        QCOMPARE(seen, QByteArray("\x02\x58\x03\x5B", 4));
        QCOMPARE(c.response(), SpacedHex(BytesToHex(answer.mid(1))));
    }
};

QTEST_MAIN(TestNetworkE2e)
#include "test_network_e2e.moc"
