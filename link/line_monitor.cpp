#include "line_monitor.h"

#include "qt_serial_port.h"
#include "serial_port.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace pelmora {

namespace {
constexpr qsizetype kReadBytes = 4096;
constexpr int kReadsPerTurn = 4;
constexpr qint64 kNsPerUs = 1000;
constexpr qint64 kUsPerMs = 1000;

#ifdef Q_OS_UNIX
struct SpeedCode {
    speed_t code;
    int baud;
};
constexpr SpeedCode kSpeeds[] = {
    {B50, 50},         {B75, 75},         {B110, 110},         {B134, 134},         {B150, 150},
    {B200, 200},       {B300, 300},       {B600, 600},         {B1200, 1200},       {B1800, 1800},
    {B2400, 2400},     {B4800, 4800},     {B9600, 9600},       {B19200, 19200},     {B38400, 38400},
    {B57600, 57600},   {B115200, 115200}, {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000}, {B1500000, 1500000}, {B2000000, 2000000},
};

int baudOf(speed_t code)
{
    for (const SpeedCode& s : kSpeeds)
        if (s.code == code)
            return s.baud;
    return 0;
}

speed_t codeOf(int baud)
{
    for (const SpeedCode& s : kSpeeds)
        if (s.baud == baud)
            return s.code;
    return B9600;
}
#endif
} // namespace

QString TerminalSettingsText(int fd, const LineSettings& base)
{
#ifdef Q_OS_UNIX
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return {};
    const int baud = baudOf(cfgetospeed(&t));
    if (baud == 0)
        return {};
    // A Linux pseudo-terminal keeps the speed, the stop bits and PARODD (and CMSPAR) a program sets, but
    // forces CS8 and clears PARENB: odd, mark and space parity still show, even parity and fewer data
    // bits cannot, and the base settings stand for them.
    char parity = base.parity;
#ifdef CMSPAR
    if (t.c_cflag & CMSPAR)
        parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    else
#endif
        if (t.c_cflag & PARODD)
        parity = 'O';
    else if (t.c_cflag & PARENB)
        parity = 'E';
    else if (parity != 'E')
        parity = 'N';
    const tcflag_t size = t.c_cflag & CSIZE;
    const int bits = size == CS8 ? base.dataBits : size == CS5 ? 5 : size == CS6 ? 6 : 7;
    return QStringLiteral("%1,%2,%3,%4")
        .arg(baud)
        .arg(QLatin1Char(parity))
        .arg(bits)
        .arg((t.c_cflag & CSTOPB) ? 2 : 1);
#else
    Q_UNUSED(fd);
    Q_UNUSED(base);
    return {};
#endif
}

LineMonitor::LineMonitor(QObject* parent) : QObject(parent)
{
    m_quietTimer = new QTimer(this);
    m_quietTimer->setSingleShot(true);
    connect(m_quietTimer, &QTimer::timeout, this, &LineMonitor::flushQuiet);
    m_settingsTimer = new QTimer(this);
    m_settingsTimer->setInterval(kSettingsPollMs);
    connect(m_settingsTimer, &QTimer::timeout, this, &LineMonitor::checkHostSettings);
}

LineMonitor::~LineMonitor()
{
    close();
}

bool LineMonitor::openDevice(std::unique_ptr<SerialPortService>& port, const QString& device,
                             const QString& settings, QString* error)
{
    auto* qt = new QtSerialPortService;
    port.reset(qt);
    connect(qt, &SerialPortService::notice, this, &LineMonitor::notice);
    // The port's reason names its device already.
    connect(qt, &SerialPortService::lost, this, &LineMonitor::fail);
    qt->setPortName(device);
    if (!qt->setSettings(settings)) {
        *error = QStringLiteral("\"%1\" are no line settings").arg(settings);
        return false;
    }
    if (!qt->open() || !qt->waitUntilReady()) {
        *error = qt->errorText();
        return false;
    }
    qt->discardInput();
    return true;
}

bool LineMonitor::openRelay(const QString& device, const QString& settings, const QString& linkPath,
                            QString* error)
{
    close();
    LineSettings parsed;
    if (!ParseLineSettings(settings, &parsed)) {
        *error = QStringLiteral("\"%1\" are no line settings").arg(settings);
        return false;
    }
    m_clock.start();
    if (!openDevice(m_device, device, settings, error) || !openHost(linkPath, parsed, error)) {
        close();
        return false;
    }
    m_settings = settings;
    connect(m_device.get(), &SerialPortService::received, this,
            [this] { onDeviceReceived(LineDirection::FromUnit, m_device.get()); });
    m_open = true;
    return true;
}

bool LineMonitor::openTap(const QString& toUnitDevice, const QString& fromUnitDevice, const QString& settings,
                          QString* error)
{
    close();
    m_clock.start();
    if (!openDevice(m_device, toUnitDevice, settings, error) ||
        !openDevice(m_second, fromUnitDevice, settings, error)) {
        close();
        return false;
    }
    m_settings = settings;
    connect(m_device.get(), &SerialPortService::received, this,
            [this] { onDeviceReceived(LineDirection::ToUnit, m_device.get()); });
    connect(m_second.get(), &SerialPortService::received, this,
            [this] { onDeviceReceived(LineDirection::FromUnit, m_second.get()); });
    m_open = true;
    return true;
}

bool LineMonitor::openHost(const QString& linkPath, const LineSettings& settings, QString* error)
{
#ifdef Q_OS_UNIX
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 || !ptsname(m_master)) {
        *error =
            QStringLiteral("cannot make a pseudo-terminal: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    m_hostPath = QString::fromLocal8Bit(ptsname(m_master));
    // Held open so the master sees no hang-up while the program closes and reopens its end.
    m_keeper = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (m_keeper < 0 || tcgetattr(m_keeper, &t) != 0) {
        *error =
            QStringLiteral("cannot open %1: %2").arg(m_hostPath, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // The program finds its end raw and at the unit's settings. EXTPROC with packet mode makes the
    // kernel tell the master of every change the program makes to them (TIOCPKT_IOCTL).
    cfmakeraw(&t);
    t.c_lflag |= EXTPROC;
    cfsetispeed(&t, codeOf(settings.baud));
    cfsetospeed(&t, codeOf(settings.baud));
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= settings.dataBits == 5   ? CS5
                 : settings.dataBits == 6 ? CS6
                 : settings.dataBits == 7 ? CS7
                                          : CS8;
    if (settings.parity != 'N')
        t.c_cflag |= PARENB | (settings.parity == 'O' || settings.parity == 'M' ? PARODD : 0);
#ifdef CMSPAR
    if (settings.parity == 'M' || settings.parity == 'S')
        t.c_cflag |= CMSPAR;
#endif
    if (settings.stopBits == 2)
        t.c_cflag |= CSTOPB;
    tcsetattr(m_keeper, TCSANOW, &t);
    int on = 1;
    ioctl(m_master, TIOCPKT, &on);
    m_base = settings;
    m_hostSettings = TerminalSettingsText(m_master, m_base);
    if (!linkPath.isEmpty()) {
        // Only a link such as this one makes (to a pseudo-terminal, or to nothing any more) is replaced.
        const QFileInfo existing(linkPath);
        if (existing.exists() || existing.isSymLink()) {
            const QString target = existing.symLinkTarget();
            if (!existing.isSymLink() ||
                (QFileInfo::exists(target) && !target.startsWith(QLatin1String("/dev/pts/")))) {
                *error = QStringLiteral("%1 exists and is not a link to a pseudo-terminal: it is left alone")
                             .arg(linkPath);
                return false;
            }
            ::unlink(linkPath.toLocal8Bit().constData());
        }
        if (::symlink(ptsname(m_master), linkPath.toLocal8Bit().constData()) != 0) {
            *error = QStringLiteral("cannot make the link %1: %2")
                         .arg(linkPath, QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        m_linkPath = linkPath;
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LineMonitor::onHostReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LineMonitor::onHostWritable);
    m_settingsTimer->start();
    return true;
#else
    Q_UNUSED(linkPath);
    Q_UNUSED(settings);
    *error = QStringLiteral("the relay needs pseudo-terminals; use --listen with a two-port tap");
    return false;
#endif
}

void LineMonitor::close()
{
    if (m_open) {
        std::vector<LineRecord> records = m_decoder.finish();
        if (!records.empty())
            Q_EMIT recordsReady(records);
    }
    m_open = false;
    m_settingsTimer->stop();
    m_quietTimer->stop();
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
#ifdef Q_OS_UNIX
    // Removed only while it is still ours: another monitor may have taken the path over meanwhile.
    if (!m_linkPath.isEmpty() && QFileInfo(m_linkPath).isSymLink() &&
        QFileInfo(m_linkPath).symLinkTarget() == m_hostPath)
        ::unlink(m_linkPath.toLocal8Bit().constData());
    for (int* fd : {&m_master, &m_keeper}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
#endif
    m_linkPath.clear();
    m_hostPath.clear();
    m_hostQueue.clear();
    m_dropped = 0;
    m_droppingTold = false;
    m_holdingTold = false;
    for (auto* port : {&m_device, &m_second}) {
        if (*port) {
            (*port)->disconnect(this);
            (*port)->close();
            port->reset();
        }
    }
    m_decoder = LineDecoder{};
}

void LineMonitor::onHostReadable()
{
#ifdef Q_OS_UNIX
    char buf[kReadBytes + 1];
    // A few reads a turn: a program that writes without pause must not keep the unit's bytes waiting.
    for (int turn = 0; turn < kReadsPerTurn; ++turn) {
        if (!deviceTakesMore())
            return;
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                fail(QStringLiteral("%1: %2").arg(m_hostPath, QString::fromLocal8Bit(strerror(errno))));
            return;
        }
        // Packet mode: a leading 0 carries data; anything else tells of the program's end (settings
        // changed, a flush) and carries none.
        if (buf[0] != TIOCPKT_DATA) {
            checkHostSettings();
            continue;
        }
        if (n == 1)
            continue;
        // Settings the program chose before writing apply to what it wrote after them.
        checkHostSettings();
        const QByteArray bytes(buf + 1, static_cast<qsizetype>(n - 1));
        if (m_device && !m_device->write(bytes))
            Q_EMIT notice(
                QStringLiteral("%1 did not take %2 bytes").arg(m_device->portName()).arg(bytes.size()));
        decode(LineDirection::ToUnit, bytes);
        if (!m_open)
            return;
    }
#endif
}

bool LineMonitor::deviceTakesMore()
{
    if (!m_device || m_device->bytesToWrite() <= kMaxDeviceQueueBytes) {
        if (m_holdingTold) {
            m_holdingTold = false;
            Q_EMIT notice(QStringLiteral("%1 takes bytes again").arg(m_device->portName()));
        }
        m_readNotifier->setEnabled(true);
        return true;
    }
    m_readNotifier->setEnabled(false);
    if (!m_holdingTold) {
        m_holdingTold = true;
        Q_EMIT notice(QStringLiteral("%1 does not take bytes: the program's bytes wait on its end")
                          .arg(m_device->portName()));
    }
    QTimer::singleShot(kSettingsPollMs, this, [this] {
        if (m_open && m_readNotifier && deviceTakesMore())
            onHostReadable();
    });
    return false;
}

void LineMonitor::sendToHost(const QByteArray& bytes)
{
#ifdef Q_OS_UNIX
    qsizetype done = 0;
    if (m_hostQueue.isEmpty()) {
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
    }
    if (done == bytes.size())
        return;
    m_hostQueue.append(bytes.constData() + done, bytes.size() - done);
    if (m_hostQueue.size() > kMaxHostQueueBytes) {
        const qsizetype over = m_hostQueue.size() - kMaxHostQueueBytes;
        m_hostQueue.remove(0, over);
        m_dropped += over;
        if (!m_droppingTold) {
            m_droppingTold = true;
            Q_EMIT notice(QStringLiteral("the program on %1 does not read: the oldest of the unit's bytes "
                                         "beyond %2 KiB are dropped until it reads again")
                              .arg(m_hostPath)
                              .arg(kMaxHostQueueBytes / 1024));
        }
    }
    m_writeNotifier->setEnabled(true);
#else
    Q_UNUSED(bytes);
#endif
}

void LineMonitor::onHostWritable()
{
#ifdef Q_OS_UNIX
    while (!m_hostQueue.isEmpty()) {
        const ssize_t n = ::write(m_master, m_hostQueue.constData(), static_cast<size_t>(m_hostQueue.size()));
        if (n <= 0)
            return;
        m_hostQueue.remove(0, n);
    }
    m_writeNotifier->setEnabled(false);
    if (m_droppingTold) {
        m_droppingTold = false;
        Q_EMIT notice(QStringLiteral("the program on %1 reads again; %2 bytes were dropped")
                          .arg(m_hostPath)
                          .arg(m_dropped));
    }
#endif
}

void LineMonitor::onDeviceReceived(LineDirection direction, SerialPortService* port)
{
    const QByteArray bytes = port->readAll();
    if (bytes.isEmpty())
        return;
    // Passed on first; framing it must not delay it.
    if (m_master >= 0)
        sendToHost(bytes);
    decode(direction, bytes);
}

void LineMonitor::checkHostSettings()
{
    if (m_master < 0)
        return;
    const QString now = TerminalSettingsText(m_master, m_base);
    if (now.isEmpty() || now == m_hostSettings)
        return;
    m_hostSettings = now;
    if (!m_device->setSettings(now)) {
        Q_EMIT notice(QStringLiteral("%1 cannot take the line settings %2").arg(m_device->portName(), now));
        return;
    }
    m_settings = now;
    Q_EMIT settingsChanged(now);
}

void LineMonitor::decode(LineDirection direction, const QByteArray& bytes)
{
    LineChunk chunk;
    chunk.direction = direction;
    chunk.monotonicUs = m_clock.nsecsElapsed() / kNsPerUs;
    chunk.msSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    chunk.bytes = bytes;
    Q_EMIT chunkRelayed(chunk);
    const std::vector<LineRecord> records = m_decoder.feed(chunk);
    if (!records.empty())
        Q_EMIT recordsReady(records);
    if (m_decoder.hasOpenRecord())
        m_quietTimer->start(static_cast<int>(m_decoder.quietUs() / kUsPerMs) + 1);
}

void LineMonitor::flushQuiet()
{
    const std::vector<LineRecord> records = m_decoder.flush(m_clock.nsecsElapsed() / kNsPerUs);
    if (!records.empty())
        Q_EMIT recordsReady(records);
    if (m_decoder.hasOpenRecord())
        m_quietTimer->start(static_cast<int>(m_decoder.quietUs() / kUsPerMs) + 1);
}

void LineMonitor::fail(const QString& reason)
{
    if (!m_open)
        return;
    // Closed from the event loop: the port that failed is still in its own signal.
    m_open = false;
    QTimer::singleShot(0, this, [this, reason] {
        m_open = true;
        close();
        Q_EMIT lost(reason);
    });
}

} // namespace pelmora
