// Picks the kind of line from the device text and passes every call through to it, and its events on as
// the service's signals.
#include "qt_serial_port.h"

#include "module_loader.h"
#include "network_device.h"
#include "serial_device_port.h"

#include <QEventLoop>
#include <QTimer>

namespace pelmora {

namespace {

// The module's factory, looked for again after a failure (the file may have been installed meanwhile).
port_line::Factory networkFactory(QString* error)
{
    // One copy for the whole process, and a success sticks: later services reuse the function
    // without resolving it again, while a null result leaves the next call to try once more.
    static port_line::Factory factory = nullptr;
    if (!factory)
        factory = reinterpret_cast<port_line::Factory>(
            ResolveModuleFunction(QLatin1String(port_line::kNetworkModuleName), "PELMORA_NETWORK_MODULE",
                                  port_line::kNetworkFactoryName, error));
    return factory;
}

} // namespace

QtSerialPortService::QtSerialPortService(QObject* parent) : SerialPortService(parent) {}

QtSerialPortService::~QtSerialPortService()
{
    m_line.reset(); // while the events it might still tell have somewhere to go
}

// Called by open() alone, so a name set while a line is open changes nothing until the next open.
// A line of the right kind is kept and reused, even for another device text.
bool QtSerialPortService::chooseLine()
{
    const bool network = SchemeOfDevice(m_name).kind != PortKind::SerialDevice;
    if (m_line && m_lineIsNetwork == network)
        return true;
    // The old line goes before its successor is made. If the module then fails, m_line stays null,
    // which is why the methods below test it before passing a call on.
    m_line.reset();
    port_line::Events* events = this;
    if (!network) {
        m_line = std::make_unique<SerialDevicePort>(events);
    } else {
        QString why;
        const port_line::Factory factory = networkFactory(&why);
        m_line.reset(factory ? factory(port_line::kInterfaceVersion, events) : nullptr);
        if (!m_line) {
            // Two failures meet here: without a factory, the text comes from the loader through
            // why; with one that returned nullptr, the interface versions differ and the text is
            // made here.
            if (factory)
                why = QStringLiteral("the module %1 is of another build")
                          .arg(QLatin1String(port_line::kNetworkModuleName));
            m_errorText = QStringLiteral("Cannot open %1: %2").arg(m_name.trimmed(), why);
            return false;
        }
    }
    m_lineIsNetwork = network;
    return true;
}

void QtSerialPortService::setPortName(const QString& name)
{
    m_name = name;
}

QString QtSerialPortService::portName() const
{
    return m_name;
}

bool QtSerialPortService::setSettings(const QString& settingsText)
{
    // Parsing into nullptr is a check alone. A malformed text leaves both the stored settings and
    // an open line as they were.
    if (!ParseLineSettings(settingsText, nullptr))
        return false;
    m_settingsText = settingsText;
    if (isOpen())
        m_line->changeSettings(settingsText);
    return true;
}

QString QtSerialPortService::settings() const
{
    return m_settingsText;
}

bool QtSerialPortService::open()
{
    if (isOpen())
        return true;
    // A module failure left from an earlier try would otherwise hide the line's own text, as
    // errorText() prefers m_errorText whenever it is not empty.
    m_errorText.clear();
    if (!chooseLine())
        return false;
    return m_line->open(m_name, m_settingsText, m_connectTimeoutMs);
}

void QtSerialPortService::close()
{
    if (m_line)
        m_line->close();
    // Nothing more can make it ready.
    if (m_waiting)
        m_waiting->quit();
}

bool QtSerialPortService::isOpen() const
{
    return m_line && m_line->isOpen();
}

QString QtSerialPortService::errorText() const
{
    return m_line && m_errorText.isEmpty() ? m_line->errorText() : m_errorText;
}

void QtSerialPortService::discardInput()
{
    if (m_line)
        m_line->discardInput();
}

void QtSerialPortService::discardOutput()
{
    if (m_line)
        m_line->discardOutput();
}

bool QtSerialPortService::write(const QByteArray& bytes)
{
    return m_line && m_line->write(bytes);
}

QByteArray QtSerialPortService::readAll()
{
    return m_line ? m_line->readAll() : QByteArray();
}

bool QtSerialPortService::isReady() const
{
    return m_line && m_line->isReady();
}

qint64 QtSerialPortService::bytesToWrite() const
{
    return m_line ? m_line->bytesToWrite() : 0;
}

bool QtSerialPortService::waitUntilReady()
{
    if (!isOpen())
        return false;
    // A call made from a handler while the loop below runs starts no second loop; it answers with
    // the state of the moment.
    if (!isReady() && !m_waiting) {
        QEventLoop loop;
        m_waiting = &loop;
        // The line's own time-out ends every wait; this one only guards against a close meanwhile.
        const int timeoutMs = m_connectTimeoutMs > 0 ? m_connectTimeoutMs : kNetworkConnectTimeoutMs;
        // With 5000 ms set, the guard fires after 6000, leaving the line time to report its own
        // failure first. The loop is the timer's context, so a shot still pending dies with it.
        QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
        loop.exec();
        // The loop lives on this stack frame, so the pointer must be cleared before it goes;
        // close() and the line events call quit() through it.
        m_waiting = nullptr;
    }
    // Ready, lost, closed and timed out all end the loop alike, so the line itself is asked which
    // it was.
    return isReady();
}

void QtSerialPortService::setConnectTimeoutMs(int ms)
{
    m_connectTimeoutMs = ms;
}

void QtSerialPortService::lineReceived()
{
    Q_EMIT received();
}

void QtSerialPortService::lineLost(const QString& reason)
{
    // quit() merely marks the loop to end: the handlers of lost() still run before
    // waitUntilReady() returns to its caller.
    if (m_waiting)
        m_waiting->quit();
    Q_EMIT lost(reason);
}

void QtSerialPortService::lineNotice(const QString& text)
{
    Q_EMIT notice(text);
}

void QtSerialPortService::lineReady()
{
    if (m_waiting)
        m_waiting->quit();
    Q_EMIT ready();
}

} // namespace pelmora
