/*
 * Opens both ends of a pseudo-terminal without blocking and moves whole buffers over such
 * descriptors, with poll() doing the waiting. A failed step in the constructor leaves a descriptor
 * at -1, which isValid() reports and the destructor skips.
 */
#include "pty_pair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::bench {

PtyPair::PtyPair()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0)
        return;
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ::close(m_master);
        // Keeps the destructor from closing the same number again.
        m_master = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave >= 0) {
        termios t{};
        if (tcgetattr(m_slave, &t) == 0) {
            // Without raw mode the terminal layer would echo, translate and hold back bytes until
            // a line end.
            cfmakeraw(&t);
            tcsetattr(m_slave, TCSANOW, &t);
        }
    }
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool writeAll(int fd, const char* data, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                return false;
            // The result doesn't matter: the write is tried again after 100 ms at most, with no
            // overall limit.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
            continue;
        }
        done += static_cast<int>(n);
    }
    return true;
}

bool readExactly(int fd, char* data, int size, int timeoutMs)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, static_cast<size_t>(size - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd p{fd, POLLIN, 0};
        // The time-out starts afresh after each piece: with 1000, three pieces 900 ms apart still
        // succeed.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    return true;
}

} // namespace pelmora::bench
