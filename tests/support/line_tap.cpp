/*
 * Relays bytes between a new pseudo-terminal and an existing device, keeping a copy of each
 * direction. open() sets up three descriptors and two notifiers; from then on the event loop calls
 * pass() for whichever side has input, and the destructor closes the descriptors.
 */
#include "line_tap.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::test {

LineTap::~LineTap()
{
    for (const int fd : {m_master, m_keeper, m_unit})
        if (fd >= 0)
            ::close(fd);
}

// On failure the descriptors opened so far stay in the members, and the destructor closes them.
bool LineTap::open(const QString& unitDevice)
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return false;
    m_path = QString::fromLocal8Bit(ptsname(m_master));
    // Kept open so the line stays up while the console closes and reopens its port.
    m_keeper = rawOpen(m_path);
    m_unit = rawOpen(unitDevice);
    if (m_keeper < 0 || m_unit < 0)
        return false;
    auto* fromConsole = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(fromConsole, &QSocketNotifier::activated, this,
            [this, fromConsole] { pass(m_master, m_unit, &toUnit, fromConsole); });
    auto* fromUnitSide = new QSocketNotifier(m_unit, QSocketNotifier::Read, this);
    connect(fromUnitSide, &QSocketNotifier::activated, this,
            [this, fromUnitSide] { pass(m_unit, m_master, &fromUnit, fromUnitSide); });
    return true;
}

// Raw mode turns off echo, line editing and signal characters, so control bytes such as 03h pass
// as data.
int LineTap::rawOpen(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

void LineTap::pass(int from, int to, QByteArray* record, QSocketNotifier* notifier)
{
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(from, buf, sizeof buf);
        if (n <= 0) {
            // EAGAIN means the input is drained for now. At end of file or on a real error the
            // notifier is switched off, as it could otherwise fire without end.
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                notifier->setEnabled(false);
            return;
        }
        // Recorded before it is forwarded, so the record holds these bytes even if the write below
        // fails.
        record->append(buf, static_cast<int>(n));
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buf + done, static_cast<size_t>(n - done));
            if (w > 0) {
                done += w;
            } else if (errno == EAGAIN || errno == EINTR) {
                // The receiver is full: wait up to 100 ms for room, then try the rest again.
                pollfd p{to, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return;
            }
        }
    }
}

} // namespace pelmora::test
