// The local serial device: QSerialPort with the line settings, the open errors and the lost-device report.
#include "serial_device_port.h"

#include <QFileInfo>
#include <QSerialPort>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

namespace pelmora {

SerialDevicePort::SerialDevicePort(port_line::Events* events)
    : m_events(events), m_port(std::make_unique<QSerialPort>())
{
    QSerialPort* port = m_port.get();
    QObject::connect(port, &QSerialPort::readyRead, port, [this] { m_events->lineReceived(); });
    QObject::connect(port, &QSerialPort::errorOccurred, port,
                     [this](QSerialPort::SerialPortError e) { onError(static_cast<int>(e)); });
}

SerialDevicePort::~SerialDevicePort()
{
    // Closing on the way out reports nothing more.
    m_port->disconnect();
}

void SerialDevicePort::changeSettings(const QString& settingsText)
{
    if (m_port->isOpen())
        applySettings(settingsText);
}

void SerialDevicePort::applySettings(const QString& settingsText)
{
    LineSettings settings;
    if (!ParseLineSettings(settingsText, &settings))
        return;
    // Plain setters: the bindable properties of QSerialPort misbehave in Qt 6.4.
    m_port->setBaudRate(settings.baud);
    switch (settings.parity) {
    case 'E':
        m_port->setParity(QSerialPort::EvenParity);
        break;
    case 'O':
        m_port->setParity(QSerialPort::OddParity);
        break;
    case 'M':
        m_port->setParity(QSerialPort::MarkParity);
        break;
    case 'S':
        m_port->setParity(QSerialPort::SpaceParity);
        break;
    default:
        m_port->setParity(QSerialPort::NoParity);
        break;
    }
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits));
    m_port->setStopBits(settings.stopBits == 2    ? QSerialPort::TwoStop
                        : settings.stopBits == 15 ? QSerialPort::OneAndHalfStop
                                                  : QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
}

bool SerialDevicePort::open(const QString& device, const QString& settingsText, int /*connectTimeoutMs*/)
{
    m_errorText.clear();
    if (m_port->isOpen())
        return true;
    m_name = device;
    m_port->setPortName(device);
    m_failing = true; // errors raised by the open itself are reported through the return value
    const bool ok = m_port->open(QIODevice::ReadWrite);
    m_failing = false;
    if (!ok) {
        const QString device = m_name;
        QString reason;
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            reason = QStringLiteral("the device does not exist");
            break;
        case QSerialPort::PermissionError:
            // Qt reports a device held by another program through its lock file as a permission error.
            if (QFileInfo(device.startsWith(QLatin1Char('/')) ? device : QStringLiteral("/dev/") + device)
                    .isWritable())
                reason = QStringLiteral("the device is in use by another program");
            else
                reason = QStringLiteral("permission denied (on Linux the user must be in the dialout group)");
            break;
        case QSerialPort::OpenError:
            reason = QStringLiteral("the device is already open");
            break;
        default:
            reason = m_port->errorString();
            break;
        }
        m_errorText = QStringLiteral("Cannot open %1: %2").arg(device, reason);
        m_port->clearError();
        return false;
    }
    applySettings(settingsText);
    // QSerialPort keeps what the device had buffered before the open.
    m_port->clear(QSerialPort::AllDirections);
    m_port->readAll();
    return true;
}

void SerialDevicePort::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool SerialDevicePort::isOpen() const
{
    return m_port->isOpen();
}

void SerialDevicePort::discardInput()
{
    if (!m_port->isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

void SerialDevicePort::discardOutput()
{
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Output);
}

bool SerialDevicePort::write(const QByteArray& bytes)
{
    if (!m_port->isOpen())
        return false;
    qsizetype written = 0;
#ifdef Q_OS_UNIX
    // Handed to the device at once, not at the next turn of the event loop: the answer can start to come
    // back while the caller goes on, and the event loop has no write to wake up for. Only what the
    // device takes without waiting; the rest (a peer that does not read, a full line) waits in
    // QSerialPort's buffer, as any write does, and behind what waits there already.
    if (m_port->bytesToWrite() == 0) {
        const int fd = static_cast<int>(m_port->handle());
        while (written < bytes.size()) {
            const ssize_t n =
                ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (n > 0)
                written += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break; // full, or failing: QSerialPort takes the rest and reports an error as its own
        }
    }
#endif
    if (written == bytes.size())
        return true;
    return m_port->write(bytes.constData() + written, bytes.size() - written) == bytes.size() - written;
}

qint64 SerialDevicePort::bytesToWrite() const
{
    return m_port->isOpen() ? m_port->bytesToWrite() : 0;
}

QByteArray SerialDevicePort::readAll()
{
    if (!m_port->isOpen())
        return {};
    return m_port->readAll();
}

void SerialDevicePort::onError(int error)
{
    const auto e = static_cast<QSerialPort::SerialPortError>(error);
    if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError || m_failing)
        return;
    if (e != QSerialPort::ReadError && e != QSerialPort::WriteError && e != QSerialPort::ResourceError)
        return;
    // A vanished device makes Qt 6.4 repeat ReadError in a tight loop while the port stays open: close
    // it, once, outside the signal that reported it.
    m_failing = true;
    // Qt's own text for these carries whatever errno held last ("Inappropriate ioctl for device").
    const QString what =
        e == QSerialPort::ResourceError ? QStringLiteral("the device was removed or its other end closed")
        : e == QSerialPort::ReadError
            ? QStringLiteral("reading failed: the device was removed or its other end closed")
            : QStringLiteral("writing failed: the device was removed or its other end closed");
    const QString reason = QStringLiteral("%1: %2").arg(m_name, what);
    QMetaObject::invokeMethod(
        m_port.get(),
        [this, reason] {
            if (m_port->isOpen())
                m_port->close();
            m_port->clearError();
            m_failing = false;
            m_events->lineLost(reason);
        },
        Qt::QueuedConnection);
}

} // namespace pelmora
