// Picks the kind of port from the device text and passes every call and signal through to it.
#include "qt_serial_port.h"

#include "network_device.h"
#include "network_module_port.h"
#include "serial_device_port.h"

#include <QEventLoop>
#include <QTimer>

namespace pelmora {

QtSerialPortService::QtSerialPortService(QObject* parent)
    : SerialPortService(parent), m_device(new SerialDevicePort(this)), m_network(new NetworkModulePort(this))
{
    forward(m_device);
    forward(m_network);
}

QtSerialPortService::~QtSerialPortService() = default;

void QtSerialPortService::forward(SerialPortService* kind)
{
    connect(kind, &SerialPortService::received, this, &SerialPortService::received);
    connect(kind, &SerialPortService::lost, this, &SerialPortService::lost);
    connect(kind, &SerialPortService::notice, this, &SerialPortService::notice);
}

SerialPortService* QtSerialPortService::chosen() const
{
    return SchemeOfDevice(m_name).kind == PortKind::SerialDevice ? static_cast<SerialPortService*>(m_device)
                                                                 : m_network;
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
    if (!ParseLineSettings(settingsText, nullptr))
        return false;
    m_settingsText = settingsText;
    if (m_open)
        return m_open->setSettings(settingsText);
    return true;
}

QString QtSerialPortService::settings() const
{
    return m_settingsText;
}

bool QtSerialPortService::open()
{
    if (m_open && m_open->isOpen())
        return true;
    m_open = chosen();
    m_open->setPortName(m_name);
    (void)m_open->setSettings(m_settingsText);
    return m_open->open();
}

void QtSerialPortService::close()
{
    if (m_open)
        m_open->close();
}

bool QtSerialPortService::isOpen() const
{
    return m_open && m_open->isOpen();
}

QString QtSerialPortService::errorText() const
{
    return m_open ? m_open->errorText() : QString();
}

void QtSerialPortService::discardInput()
{
    if (m_open)
        m_open->discardInput();
}

void QtSerialPortService::discardOutput()
{
    if (m_open)
        m_open->discardOutput();
}

bool QtSerialPortService::write(const QByteArray& bytes)
{
    return m_open && m_open->write(bytes);
}

QByteArray QtSerialPortService::readAll()
{
    return m_open ? m_open->readAll() : QByteArray();
}

qint64 QtSerialPortService::bytesToWrite() const
{
    return m_open ? m_open->bytesToWrite() : 0;
}

bool QtSerialPortService::waitUntilReady()
{
    if (m_open != m_network || !m_network->isOpen())
        return isOpen();
    if (!m_network->isReady()) {
        QEventLoop loop;
        connect(m_network, &NetworkModulePort::readyForData, &loop, &QEventLoop::quit);
        connect(m_network, &SerialPortService::lost, &loop, &QEventLoop::quit);
        // The port's own time-out ends every wait; this one only guards against a close meanwhile.
        const int timeoutMs = m_connectTimeoutMs > 0 ? m_connectTimeoutMs : kNetworkConnectTimeoutMs;
        QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_network->isReady();
}

void QtSerialPortService::setConnectTimeoutMs(int ms)
{
    m_connectTimeoutMs = ms;
    m_network->setConnectTimeoutMs(ms);
}

} // namespace pelmora
