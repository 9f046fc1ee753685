// The network kinds of port over QTcpSocket: nothing here waits, so the window never stops answering.
#include "network_port.h"

#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace pelmora {

namespace {
// Taken from the system at most this much at a time: a server sending without pause leaves the thread
// time for everything else between two reads.
constexpr qint64 kReadBufferBytes = 64 * 1024;

// The system's send buffer has room: what waits in the socket goes on its next turn.
bool systemTakesMore(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    pollfd p{static_cast<int>(descriptor), POLLOUT, 0};
    return descriptor >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT);
#else
    Q_UNUSED(descriptor);
    return false;
#endif
}
} // namespace

NetworkPort::NetworkPort(port_line::Events* events)
    : m_events(events), m_socket(std::make_unique<QTcpSocket>()), m_timer(std::make_unique<QTimer>())
{
    QTcpSocket* socket = m_socket.get();
    socket->setReadBufferSize(kReadBufferBytes);
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, socket, [this] { onTimeout(); });
    QObject::connect(socket, &QTcpSocket::connected, socket, [this] { onConnected(); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { onReadyRead(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this] { onSocketError(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket,
                     [this] { fail(QStringLiteral("the server closed the connection")); });
}

NetworkPort::~NetworkPort()
{
    m_open = false;
    m_timer->disconnect();
    m_socket->disconnect();
    m_socket->abort();
}

void NetworkPort::useSettings(const QString& settingsText)
{
    LineSettings parsed;
    if (!ParseLineSettings(settingsText, &parsed))
        return;
    m_settingsText = settingsText;
    m_settings = parsed;
}

void NetworkPort::changeSettings(const QString& settingsText)
{
    useSettings(settingsText);
    if (m_open && m_address.kind == NetworkAddress::Kind::Rfc2217) {
        m_session.requestSettings(m_settings);
        sendSession();
        // The answers are awaited as on opening; the data after them goes out at the new settings.
        if (m_ready && m_session.pendingAnswers() > 0)
            m_timer->start(m_connectTimeoutMs);
    }
}

bool NetworkPort::open(const QString& device, const QString& settingsText, int connectTimeoutMs)
{
    if (m_open)
        return true;
    m_name = device.trimmed();
    useSettings(settingsText);
    m_connectTimeoutMs = connectTimeoutMs > 0 ? connectTimeoutMs : kConnectTimeoutMs;
    m_errorText.clear();
    if (!ParseNetworkDevice(m_name, &m_address)) {
        m_errorText = QStringLiteral("Cannot open %1: give a network device as tcp://HOST:PORT or "
                                     "rfc2217://HOST:PORT (port 1 to 65535)")
                          .arg(m_name);
        return false;
    }
    ++m_generation;
    m_received.clear();
    m_held.clear();
    m_ready = false;
    m_socket->abort();
    m_open = true;
    if (m_address.kind == NetworkAddress::Kind::Rfc2217)
        m_session.start(m_settings);
    m_timer->start(m_connectTimeoutMs);
    m_socket->connectToHost(m_address.host, m_address.port);
    return true;
}

void NetworkPort::close()
{
    if (!m_open)
        return;
    // Cleared before abort(), so the resulting disconnected signal is not taken for a loss. The
    // new generation cancels a report still queued by fail(); since that report would have reset
    // m_failing, it is reset here, or the next open would ignore its events.
    m_open = false;
    m_failing = false;
    m_ready = false;
    ++m_generation;
    m_timer->stop();
    m_held.clear();
    m_received.clear();
    m_socket->abort();
}

void NetworkPort::discardInput()
{
    m_received.clear();
}

void NetworkPort::discardOutput()
{
    // What the socket has taken is on its way; only what waits for the connection can still go.
    m_held.clear();
}

bool NetworkPort::write(const QByteArray& bytes)
{
    if (!m_open)
        return false;
    if (m_failing)
        return true; // the loss is about to be reported; what is written now goes nowhere
    if (!m_ready) {
        m_held += bytes;
        return true;
    }
    if (serverStoppedReading())
        return true;
    const QByteArray wire =
        m_address.kind == NetworkAddress::Kind::Rfc2217 ? m_session.encodeData(bytes) : bytes;
    return m_socket->write(wire) == wire.size();
}

QByteArray NetworkPort::readAll()
{
    QByteArray out;
    out.swap(m_received);
    return out;
}

void NetworkPort::onConnected()
{
    if (!m_open || m_failing)
        return;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_address.kind == NetworkAddress::Kind::Rfc2217) {
        sendSession();
        return;
    }
    becomeReady();
    m_events->lineNotice(
        QStringLiteral("%1 carries no line settings: the server's own settings apply.").arg(m_name));
}

void NetworkPort::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    if (!m_open || m_failing || bytes.isEmpty())
        return;
    QByteArray data = bytes;
    if (m_address.kind == NetworkAddress::Kind::Rfc2217) {
        data = m_session.receive(bytes);
        sendSession();
        if (m_failing)
            return;
        if (m_session.state() == telnet::ComPortSession::State::Failed) {
            fail(m_session.failure());
            return;
        }
        if (!m_ready && m_session.state() == telnet::ComPortSession::State::Ready)
            becomeReady();
        else if (m_ready && m_session.pendingAnswers() == 0)
            m_timer->stop();
    }
    // The line opens with its input emptied, and for a network line that is when it becomes ready: what
    // comes before is no answer (nothing has been sent yet), and with no one reading it yet a server
    // sending without pause would pile it up without end.
    if (data.isEmpty() || !m_ready)
        return;
    m_received += data;
    m_events->lineReceived();
}

void NetworkPort::sendSession()
{
    // Before the connection is made, what the session has to say (its offers first of all) waits for it:
    // a line speed chosen meanwhile must not throw it away.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray out = m_session.takeOutbox();
    if (!out.isEmpty()) {
        m_socket->write(out);
        serverStoppedReading();
    }
}

bool NetworkPort::serverStoppedReading()
{
    const qint64 waiting = m_socket->bytesToWrite();
    if (waiting <= kMaxUnsentBytes || systemTakesMore(m_socket->socketDescriptor()))
        return false;
    fail(QStringLiteral("the server does not read what is sent to it (%1 KiB wait to be sent)")
             .arg((waiting + 1023) / 1024));
    return true;
}

void NetworkPort::becomeReady()
{
    m_ready = true;
    m_timer->stop();
    m_events->lineReady();
    if (m_held.isEmpty())
        return;
    QByteArray held;
    held.swap(m_held);
    write(held);
}

void NetworkPort::onSocketError()
{
    switch (m_socket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        fail(QStringLiteral("connection refused (no server listens there)"));
        break;
    case QAbstractSocket::HostNotFoundError:
        fail(QStringLiteral("host not found"));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        fail(QStringLiteral("the server closed the connection"));
        break;
    // The socket's own limit, separate from m_timer, whose expiry goes to onTimeout().
    case QAbstractSocket::SocketTimeoutError:
        fail(QStringLiteral("the connection timed out"));
        break;
    case QAbstractSocket::NetworkError:
        fail(QStringLiteral("the network failed (%1)").arg(m_socket->errorString()));
        break;
    default:
        fail(m_socket->errorString());
        break;
    }
}

void NetworkPort::onTimeout()
{
    if (!m_open || m_failing)
        return;
    // Three significant digits: 2500 ms gives "2.5", 10000 ms gives "10".
    const QString seconds = QString::number(m_connectTimeoutMs / 1000.0, 'g', 3);
    // Raw tcp stops the timer as soon as it connects, so expiry while connected means rfc2217
    // answers are missing.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        fail(QStringLiteral("no connection within %1 s").arg(seconds));
    else
        fail(QStringLiteral("the server did not answer the line settings %1 within %2 s")
                 .arg(m_settingsText, seconds));
}

void NetworkPort::fail(const QString& what)
{
    if (!m_open || m_failing)
        return; // closed by this end, or already on its way to be reported
    const bool wasReady = m_ready;
    // Open until the loss is reported, as a local device is: a transaction starting meanwhile then ends
    // with the loss and its reason, not as a port that was never open.
    m_failing = true;
    m_ready = false;
    m_timer->stop();
    m_held.clear();
    const QString reason = QStringLiteral("%1: %2").arg(m_name, what);
    if (!wasReady)
        m_errorText = QStringLiteral("Cannot open %1").arg(reason);
    // Closed outside the socket's own signal, and reported once; a newer open is left alone.
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        m_socket.get(),
        [this, generation, reason] {
            if (generation != m_generation)
                return;
            m_open = false;
            m_failing = false;
            m_socket->abort();
            m_events->lineLost(reason);
        },
        Qt::QueuedConnection);
}

} // namespace pelmora
