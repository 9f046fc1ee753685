// The network kinds of port through the port service the console holds: device texts, connection
// failures reported once as a lost port, the rfc2217 settings checked against a scripted server, and,
// through a real ser2net in front of a pty peer, every byte value both ways and the line settings
// reaching the device.
#include "network_port.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "sanitized.h"
#include "serial_server.h"
#include "telnet_codec.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using namespace pelmora;
using namespace pelmora::test;
using namespace pelmora::telnet;

namespace {

constexpr int kShortTimeoutMs = 300;

QByteArray allByteValues()
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Runs that a Telnet end treats specially: IAC IAC, CR NUL, CR LF, a lone IAC at the end.
    return all + QByteArray("\xFF\xFF\r\0\r\n\xFF", 7);
}

// A loopback port where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A listener that never accepts, its queue already full: a new connection is never answered.
class DeafListener {
public:
    DeafListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        for (auto& filler : m_fillers) {
            filler = std::make_unique<QTcpSocket>();
            filler->connectToHost(QHostAddress::LocalHost, m_port);
            filler->waitForConnected(200);
        }
    }
    ~DeafListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    [[nodiscard]] quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
    std::unique_ptr<QTcpSocket> m_fillers[3];
};

// A Telnet server with the COM-PORT-OPTION, answering the settings as the test tells it.
class ScriptedServer : public QObject {
public:
    // Given a setting asked for (command and value), the value answered; nullopt: no answer.
    using Answer = std::function<std::optional<QByteArray>(std::uint8_t command, const QByteArray& value)>;

    explicit ScriptedServer(bool telnet) : m_telnet(telnet)
    {
        m_decoder.setBinary(true);
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            connect(m_client, &QTcpSocket::readyRead, this, [this] { onRead(); });
            if (m_telnet)
                m_client->write(Command(kWill, kOptBinary) + Command(kDo, kOptBinary) +
                                Command(kDo, kOptComPort));
        });
    }
    [[nodiscard]] QString url() const
    {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_telnet ? QStringLiteral("rfc2217") : QStringLiteral("tcp"))
            .arg(m_server.serverPort());
    }
    void send(const QByteArray& data) { m_client->write(m_telnet ? EscapeData(data) : data); }
    void drop() { m_client->abort(); }

    Answer answer = [](std::uint8_t, const QByteArray& value) { return std::optional<QByteArray>(value); };
    QByteArray data;         // data bytes received
    QList<QByteArray> asked; // settings asked for: command byte, then the value
    QByteArray wire;         // every byte received, as it came
    QTcpSocket* m_client = nullptr;

private:
    void onRead()
    {
        const QByteArray bytes = m_client->readAll();
        wire += bytes;
        if (!m_telnet) {
            data += bytes;
            return;
        }
        std::vector<Event> events;
        m_decoder.feed(bytes, &data, &events);
        for (const Event& e : events) {
            if (e.kind != Event::Kind::Subnegotiation || e.option != kOptComPort || e.payload.isEmpty())
                continue;
            const auto command = static_cast<std::uint8_t>(e.payload[0]);
            asked << e.payload;
            if (const auto value = answer(command, e.payload.mid(1)))
                m_client->write(Subnegotiation(
                    kOptComPort, QByteArray(1, static_cast<char>(command + kServerOffset)) + *value));
        }
    }

    bool m_telnet;
    QTcpServer m_server;
    Decoder m_decoder;
};

// An RFC 2217 server that agrees to the settings (or, told so, never answers them) and then turns
// hostile: it sends flood over and over and never reads again. On a thread of its own, so the test's
// thread is the console's alone.
class HostileTelnetServer {
public:
    explicit HostileTelnetServer(QByteArray flood, bool answersSettings = true)
        : m_flood(std::move(flood)), m_answersSettings(answersSettings)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // Small buffers on the server's side: what the port sends fills them soon.
        const int small = 4096;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~HostileTelnetServer()
    {
        stop();
        for (const int fd : {m_fd, m_listen})
            if (fd >= 0)
                ::close(fd);
    }
    [[nodiscard]] QString url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_port); }
    [[nodiscard]] bool settled() const { return m_settled; }
    // Stops the flood; then everything the port sent since the settings, read as it stands.
    QByteArray stopAndReadTheRest()
    {
        stop();
        QByteArray rest;
        char buf[65536];
        ssize_t n = 0;
        while (m_fd >= 0 && (n = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT)) > 0)
            rest.append(buf, static_cast<int>(n));
        return rest;
    }

private:
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool waitFor(int fd, short events) const
    {
        pollfd p{fd, events, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    void run()
    {
        while (!m_stop && !waitFor(m_listen, POLLIN)) {
        }
        if (m_stop || (m_fd = ::accept(m_listen, nullptr, nullptr)) < 0)
            return;
        const QByteArray greeting =
            Command(kWill, kOptBinary) + Command(kDo, kOptBinary) + Command(kDo, kOptComPort);
        if (::send(m_fd, greeting.constData(), static_cast<size_t>(greeting.size()), MSG_NOSIGNAL) < 0)
            return;
        Decoder decoder;
        decoder.setBinary(true);
        for (int answered = m_answersSettings ? 0 : 4; answered < 4 && !m_stop;) {
            if (!waitFor(m_fd, POLLIN))
                continue;
            char buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            QByteArray data;
            std::vector<Event> events;
            decoder.feed(QByteArray(buf, static_cast<int>(n)), &data, &events);
            for (const Event& e : events) {
                if (e.kind != Event::Kind::Subnegotiation || e.option != kOptComPort || e.payload.isEmpty())
                    continue;
                QByteArray answer = e.payload;
                answer[0] = static_cast<char>(answer[0] + kServerOffset);
                const QByteArray wire = Subnegotiation(kOptComPort, answer);
                ::send(m_fd, wire.constData(), static_cast<size_t>(wire.size()), MSG_NOSIGNAL);
                ++answered;
            }
        }
        m_settled = true;
        if (m_flood.isEmpty())
            return;
        const QByteArray block = m_flood.repeated(static_cast<int>(65536 / m_flood.size()));
        // The stream stays whole where a write is taken in part: the next goes on from there.
        for (qsizetype at = 0; !m_stop;) {
            if (!waitFor(m_fd, POLLOUT))
                continue;
            const ssize_t n = ::send(m_fd, block.constData() + at, static_cast<size_t>(block.size() - at),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
            at = (at + std::max<ssize_t>(n, 0)) % block.size();
        }
    }

    QByteArray m_flood;
    bool m_answersSettings;
    int m_listen = -1;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_settled{false};
    std::thread m_thread;
};

// The termios of the device behind the server, read as the device sees it.
bool deviceTermios(const QString& path, termios* t)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = tcgetattr(fd, t) == 0;
    ::close(fd);
    return ok;
}

speed_t deviceSpeed(const QString& path)
{
    termios t{};
    return deviceTermios(path, &t) ? cfgetospeed(&t) : B0;
}

} // namespace

class TestNetworkPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deviceTextsAreRead_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("rfc2217");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("raw") << "tcp://127.0.0.1:4001" << true << false << "127.0.0.1" << 4001;
        QTest::newRow("rfc2217, any case")
            << "RFC2217://unit-7.example:2217" << true << true << "unit-7.example" << 2217;
        QTest::newRow("IPv6 in brackets") << "tcp://[::1]:4001" << true << false << "::1" << 4001;
        QTest::newRow("IPv6 with an IPv4 tail")
            << "tcp://[::ffff:10.0.0.7]:4001" << true << false << "::ffff:10.0.0.7" << 4001;
        QTest::newRow("link-local IPv6 with its zone")
            << "rfc2217://[fe80::1%eth0]:2217" << true << true << "fe80::1%eth0" << 2217;
        QTest::newRow("IPv6 with two ::") << "tcp://[1::2::3]:4001" << false << false << "" << 0;
        QTest::newRow("IPv6 group of five digits") << "tcp://[12345::1]:4001" << false << false << "" << 0;
        QTest::newRow("IPv6 zone left empty") << "tcp://[fe80::1%]:4001" << false << false << "" << 0;
        QTest::newRow("IPv4 in brackets") << "tcp://[127.0.0.1]:4001" << false << false << "" << 0;
        QTest::newRow("a future address form in brackets")
            << "tcp://[v1.x]:4001" << false << false << "" << 0;
        QTest::newRow("trailing slash and blanks")
            << " tcp://localhost:4001/ " << true << false << "localhost" << 4001;
        QTest::newRow("no port") << "tcp://127.0.0.1" << false << false << "" << 0;
        QTest::newRow("no host") << "tcp://:4001" << false << false << "" << 0;
        QTest::newRow("port 0") << "tcp://127.0.0.1:0" << false << false << "" << 0;
        QTest::newRow("port too large") << "rfc2217://127.0.0.1:65536" << false << false << "" << 0;
        QTest::newRow("port not a number") << "rfc2217://127.0.0.1:x1" << false << false << "" << 0;
        QTest::newRow("IPv6 without brackets") << "tcp://::1:4001" << false << false << "" << 0;
        QTest::newRow("a path") << "tcp://127.0.0.1:4001/ttyS0" << false << false << "" << 0;
        QTest::newRow("local device") << "/dev/ttyUSB0" << false << false << "" << 0;
    }
    void deviceTextsAreRead()
    {
        QFETCH(QString, device);
        QFETCH(bool, valid);
        QFETCH(bool, rfc2217);
        QFETCH(QString, host);
        QFETCH(int, port);
        NetworkAddress a;
        QCOMPARE(ParseNetworkDevice(device, &a), valid);
        if (!valid)
            return;
        QCOMPARE(a.kind == NetworkAddress::Kind::Rfc2217, rfc2217);
        QCOMPARE(a.host, host);
        QCOMPARE(int(a.port), port);
    }

    void malformedNetworkDeviceCannotOpen()
    {
        QtSerialPortService port;
        port.setPortName(QStringLiteral("tcp://127.0.0.1"));
        QVERIFY(!port.open());
        QVERIFY(!port.isOpen());
        QVERIFY2(port.errorText().startsWith(QStringLiteral("Cannot open tcp://127.0.0.1: ")),
                 qPrintable(port.errorText()));
        QVERIFY2(port.errorText().contains(QStringLiteral("tcp://HOST:PORT")), qPrintable(port.errorText()));
    }

    // WHEN the connection cannot be made THEN open() has returned at once, and the failure comes once as
    // a lost port naming the device and the cause; nothing can be written any more.
    void connectionFailuresComeOnceAsALostPort_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("connection refused") << "refused"
                                            << "connection refused";
        QTest::newRow("host not found") << "no host"
                                        << "host not found";
        QTest::newRow("no answer to the connection") << "deaf"
                                                     << "no connection within 0.3 s";
    }
    void connectionFailuresComeOnceAsALostPort()
    {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        DeafListener deaf;
        QString device;
        if (kind == QLatin1String("refused"))
            device = QStringLiteral("rfc2217://127.0.0.1:%1").arg(closedPort());
        else if (kind == QLatin1String("no host"))
            device = QStringLiteral("tcp://bad..name:4001"); // refused by the resolver without a query
        else
            device = QStringLiteral("tcp://127.0.0.1:%1").arg(deaf.port());
        QtSerialPortService port;
        port.setConnectTimeoutMs(kShortTimeoutMs);
        port.setPortName(device);
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.open());
        QVERIFY(port.write("\x02\x58\x03\x5B"));
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 3000);
        const QString reason = lost.at(0).at(0).toString();
        QVERIFY2(reason.startsWith(device + QStringLiteral(": ") + cause), qPrintable(reason));
        QVERIFY(!port.isOpen());
        QVERIFY(!port.write("\x02\x58\x03\x5B"));
        QTest::qWait(kShortTimeoutMs + 100);
        QCOMPARE(lost.count(), 1);
    }

    void rawConnectionSaysOnceThatTheServersSettingsApply()
    {
        ScriptedServer server(false);
        QtSerialPortService port;
        port.setPortName(server.url());
        QSignalSpy notice(&port, &SerialPortService::notice);
        QSignalSpy received(&port, &SerialPortService::received);
        QVERIFY(port.open());
        // Written before the connection is made: it goes out once it is.
        QVERIFY(port.write(allByteValues()));
        QTRY_COMPARE(server.data, allByteValues());
        QCOMPARE(notice.count(), 1);
        QVERIFY2(notice.at(0).at(0).toString().contains(QStringLiteral("the server's own settings apply")),
                 qPrintable(notice.at(0).at(0).toString()));
        QVERIFY(port.setSettings(QStringLiteral("38400,N,8,1")));
        server.send(allByteValues());
        QByteArray got;
        QTRY_VERIFY((got += port.readAll()).size() >= allByteValues().size());
        QCOMPARE(got, allByteValues());
        QVERIFY(received.count() >= 1);
        QCOMPARE(notice.count(), 1);
    }

    void serverDroppingTheConnectionIsALostPortAndReopeningWorks()
    {
        ScriptedServer server(true);
        QtSerialPortService port;
        port.setPortName(server.url());
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.open());
        QTRY_COMPARE(server.asked.size(), 4);
        server.drop();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY2(lost.at(0).at(0).toString().endsWith(QStringLiteral("the server closed the connection")),
                 qPrintable(lost.at(0).at(0).toString()));
        QVERIFY(!port.isOpen());
        QVERIFY(port.open());
        QVERIFY(port.write("AB"));
        QTRY_COMPARE(server.data, QByteArray("AB"));
        QTest::qWait(50);
        QCOMPARE(lost.count(), 1);
    }

    // GIVEN an rfc2217 server WHEN the port opens at `settings` THEN these four settings are asked for,
    // the data written meanwhile waits for their answers and goes out escaped.
    void settingsAreAskedForBeforeAnyData()
    {
        ScriptedServer server(true);
        std::vector<QByteArray> heldAnswers;
        server.answer = [&](std::uint8_t, const QByteArray& value) {
            heldAnswers.push_back(value);
            return std::optional<QByteArray>();
        };
        QtSerialPortService port;
        port.setPortName(server.url());
        QVERIFY(port.setSettings(QStringLiteral("19200,E,7,2")));
        QVERIFY(port.open());
        QVERIFY(port.write(allByteValues()));
        QTRY_COMPARE(server.asked.size(), 4);
        QCOMPARE(server.asked.at(0), QByteArray("\x01\x00\x00\x4B\x00", 5));
        QCOMPARE(server.asked.at(1), QByteArray("\x02\x07", 2));
        QCOMPARE(server.asked.at(2), QByteArray("\x03\x03", 2));
        QCOMPARE(server.asked.at(3), QByteArray("\x04\x02", 2));
        QTest::qWait(50);
        QVERIFY2(server.data.isEmpty(), "data went out before the server agreed to the settings");
        QVERIFY(!port.isReady());
        const char commands[] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i)
            server.m_client->write(Subnegotiation(
                kOptComPort, QByteArray(1, static_cast<char>(commands[i] + kServerOffset)) + heldAnswers[i]));
        QTRY_VERIFY(port.isReady());
        QTRY_COMPARE(server.data, allByteValues());
        server.send(allByteValues());
        QByteArray got;
        QTRY_VERIFY((got += port.readAll()).size() >= allByteValues().size());
        QCOMPARE(got, allByteValues());
    }

    // GIVEN an rfc2217 port opened and not yet connected WHEN a line speed is chosen before the
    // connection is made THEN the server still gets this end's offers first, then the speed chosen last.
    void settingsChangedWhileConnectingKeepTheOffers()
    {
        ScriptedServer server(true);
        QtSerialPortService port;
        port.setPortName(server.url());
        QVERIFY(port.open());
        QVERIFY(port.setSettings(QStringLiteral("19200,N,8,1")));
        QTRY_VERIFY(port.isReady());
        for (const std::uint8_t option : {kOptBinary, kOptSuppressGoAhead, kOptComPort})
            QVERIFY2(server.wire.startsWith(Command(kWill, kOptBinary)) &&
                         server.wire.contains(Command(kWill, option)),
                     server.wire.toHex(' ').constData());
        QCOMPARE(server.asked.size(), 4);
        QCOMPARE(server.asked.at(0), QByteArray("\x01\x00\x00\x4B\x00", 5));
    }

    // A refused setting closes the port as one that cannot be opened would be, and is reported once.
    void refusedSettingClosesThePort_data()
    {
        QTest::addColumn<bool>("onOpen");
        QTest::addColumn<QString>("cause");
        QTest::newRow("when the port opens") << true << "the server refused 38400 bit/s (it set 9600 bit/s)";
        QTest::newRow("when the menu changes it")
            << false << "the server refused 19200 bit/s (it set 9600 bit/s)";
    }
    void refusedSettingClosesThePort()
    {
        QFETCH(bool, onOpen);
        QFETCH(QString, cause);
        ScriptedServer server(true);
        server.answer = [](std::uint8_t command, const QByteArray& value) {
            return std::optional<QByteArray>(command == kSetBaudRate ? QByteArray("\0\0\x25\x80", 4) : value);
        };
        QtSerialPortService port;
        port.setPortName(server.url());
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.setSettings(onOpen ? QStringLiteral("38400,N,8,1") : QStringLiteral("9600,N,8,1")));
        QVERIFY(port.open());
        if (!onOpen) {
            QTRY_COMPARE(server.asked.size(), 4);
            QTest::qWait(20);
            QVERIFY(port.isOpen());
            QVERIFY(port.setSettings(QStringLiteral("19200,N,8,1")));
        }
        QVERIFY(port.write("\x02\x58\x03\x5B"));
        QTRY_COMPARE(lost.count(), 1);
        const QString reason = lost.at(0).at(0).toString();
        QCOMPARE(reason, server.url() + QStringLiteral(": ") + cause);
        QVERIFY(!port.isOpen());
        if (onOpen) {
            QVERIFY(server.data.isEmpty());
            QCOMPARE(port.errorText(), QStringLiteral("Cannot open ") + reason);
        }
        QTest::qWait(50);
        QCOMPARE(lost.count(), 1);
    }

    void unansweredSettingsTimeOut()
    {
        ScriptedServer server(true);
        server.answer = [](std::uint8_t, const QByteArray&) { return std::optional<QByteArray>(); };
        QtSerialPortService port;
        port.setConnectTimeoutMs(kShortTimeoutMs);
        port.setPortName(server.url());
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.open());
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 3000);
        QVERIFY2(lost.at(0).at(0).toString().endsWith(
                     QStringLiteral("the server did not answer the line settings 9600,N,8,1 within 0.3 s")),
                 qPrintable(lost.at(0).at(0).toString()));
    }

    // GIVEN an rfc2217 server that has agreed to the settings and then reads nothing more WHEN it sends
    // without end, or the console writes without end THEN what waits to be sent stays bounded and the
    // port is lost with the reason once more would wait, an option refused is refused once, and the
    // console's thread stays free throughout.
    void hostilePeerNeverHoldsTheConsole_data()
    {
        QTest::addColumn<QByteArray>("flood");
        QTest::addColumn<bool>("consoleWrites");
        QTest::addColumn<bool>("lost");
        QTest::newRow("asks for a refused option forever") << Command(kWill, 200) << false << false;
        QTest::newRow("withdraws and offers an option forever")
            << Command(kWont, kOptBinary) + Command(kWill, kOptBinary) << false << true;
        QTest::newRow("takes no data") << QByteArray() << true << true;
    }
    void hostilePeerNeverHoldsTheConsole()
    {
        QFETCH(QByteArray, flood);
        QFETCH(bool, consoleWrites);
        QFETCH(bool, lost);
        HostileTelnetServer peer(flood);
        QtSerialPortService port;
        port.setPortName(peer.url());
        QSignalSpy lostSpy(&port, &SerialPortService::lost);
        QVERIFY(port.open());
        QVERIFY(port.waitUntilReady());
        const qint64 heldBefore = HeldKiB();

        // The longest the thread goes without running a 10 ms timer.
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestPause = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, &tick, [&] {
            longestPause = std::max(longestPause, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        clock.start();
        tick.start();
        const QByteArray frame(16 * 1024, 'x');
        while (lostSpy.isEmpty() && clock.elapsed() < (lost ? 30000 : 1500)) {
            if (consoleWrites)
                QVERIFY(port.write(frame));
            QTest::qWait(1);
        }
        tick.stop();
        // Far above any pause of a free thread on a loaded machine under the sanitizers, far below a
        // thread kept busy by the flood for its whole length.
        QVERIFY2(longestPause < 2000, qPrintable(QString::number(longestPause)));
        // Nothing piles up: neither answers to the server nor data for it.
        const qint64 grown = HeldKiB() - heldBefore;
        QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));
        if (lost) {
            QCOMPARE(lostSpy.count(), 1);
            const QString reason = lostSpy.at(0).at(0).toString();
            QVERIFY2(reason.startsWith(peer.url() +
                                       QStringLiteral(": the server does not read what is sent to it (")),
                     qPrintable(reason));
            QVERIFY(!port.isOpen());
            return;
        }
        QVERIFY(lostSpy.isEmpty());
        QVERIFY(port.isReady());
        const QByteArray sent = peer.stopAndReadTheRest();
        QCOMPARE(sent.count(Command(kDont, 200)), 1);
    }

    // GIVEN an rfc2217 server that sends data without pause and never answers the settings WHEN the port
    // waits for it to become ready, with nobody reading yet THEN what it sent is not kept, and the port is
    // lost with the settings' time-out.
    void dataBeforeTheSettingsAreAnsweredIsNotKept()
    {
        HostileTelnetServer peer(QByteArray(4096, 'A'), false);
        QtSerialPortService port;
        port.setConnectTimeoutMs(1000);
        port.setPortName(peer.url());
        QSignalSpy lost(&port, &SerialPortService::lost);
        const qint64 heldBefore = HeldKiB();
        QVERIFY(port.open());
        QVERIFY(!port.waitUntilReady());
        const qint64 grown = HeldKiB() - heldBefore;
        QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(lost.count(), 1);
        QVERIFY2(lost.at(0).at(0).toString().endsWith(
                     QStringLiteral("the server did not answer the line settings 9600,N,8,1 within 1 s")),
                 qPrintable(lost.at(0).at(0).toString()));
        QVERIFY(port.readAll().isEmpty());
    }

    // A request far above the bound, written whole and then byte by byte as a resend is, goes out to a
    // server that reads: what waits for the socket's next turn is not taken for a server that does not.
    void largeRequestWrittenByteByByteReachesAReadingServer()
    {
        ScriptedServer server(true);
        QtSerialPortService port;
        port.setPortName(server.url());
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.open());
        QTRY_VERIFY(port.isReady());
        const QByteArray request(3 * NetworkPort::kMaxUnsentBytes, 'x');
        QVERIFY(port.write(request));
        for (const char b : request)
            QVERIFY(port.write(QByteArray(1, b)));
        QTRY_COMPARE(server.data.size(), 2 * request.size());
        QVERIFY(lost.isEmpty());
    }

    // --- Through ser2net in front of a pseudo-terminal, raw and with RFC 2217. ---

    void throughSer2net_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("tcp") << "tcp";
        QTest::newRow("rfc2217") << "rfc2217";
    }
    // GIVEN ser2net serving a pty peer WHEN every byte value goes each way THEN both ends receive exactly
    // what the other sent; and a line setting reaches the device over rfc2217 only.
    void throughSer2net()
    {
        QFETCH(QString, mode);
        if (SerialServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/setup.sh installs it).");
        PtyPeer peer;
        QVERIFY(peer.isValid());
        SerialServer server;
        QVERIFY(server.start(SerialServer::modeNamed(mode), peer.devicePath()));
        QtSerialPortService port;
        port.setPortName(server.url());
        QSignalSpy notice(&port, &SerialPortService::notice);
        QSignalSpy lost(&port, &SerialPortService::lost);
        QVERIFY(port.open());

        QVERIFY(port.write(allByteValues()));
        QByteArray atDevice;
        QTRY_VERIFY((atDevice += peer.read(0, 0)).size() >= allByteValues().size());
        QCOMPARE(atDevice, allByteValues());
        QVERIFY(peer.write(allByteValues()));
        QByteArray atConsole;
        QTRY_VERIFY((atConsole += port.readAll()).size() >= allByteValues().size());
        QCOMPARE(atConsole, allByteValues());

        QCOMPARE(deviceSpeed(peer.devicePath()), speed_t(B9600));
        QVERIFY(port.setSettings(QStringLiteral("4800,E,7,2")));
        if (mode == QLatin1String("rfc2217")) {
            QTRY_COMPARE(deviceSpeed(peer.devicePath()), speed_t(B4800));
            termios t{};
            QVERIFY(deviceTermios(peer.devicePath(), &t));
            // A pseudo-terminal keeps 8 data bits and no parity whatever it is told; stop bits it keeps.
            QCOMPARE(t.c_cflag & CSTOPB, tcflag_t(CSTOPB));
            QCOMPARE(notice.count(), 0);
        } else {
            QTest::qWait(100);
            QCOMPARE(deviceSpeed(peer.devicePath()), speed_t(B9600));
            QCOMPARE(notice.count(), 1);
        }
        QVERIFY(port.isOpen());
        QCOMPARE(lost.count(), 0);
    }
};

QTEST_MAIN(TestNetworkPort)
#include "test_network_port.moc"
