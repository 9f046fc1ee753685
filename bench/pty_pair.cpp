#include "pty_pair.h"

#include "bench_report.h"

#include <chrono>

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
        m_master = -1;
        return;
    }
    m_path = QString::fromLocal8Bit(ptsname(m_master));
    m_slave = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave >= 0) {
        termios t{};
        if (tcgetattr(m_slave, &t) == 0) {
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
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    return true;
}

RawEcho::RawEcho(const QByteArray& bytes) : m_bytes(bytes)
{
    m_thread = std::thread([this] {
        const int n = static_cast<int>(m_bytes.size());
        std::vector<char> buf(static_cast<size_t>(n));
        while (!m_stop.load())
            if (readExactly(m_pty.slave(), buf.data(), n, 200))
                writeAll(m_pty.slave(), buf.data(), n);
    });
}

RawEcho::~RawEcho()
{
    m_stop.store(true);
    m_thread.join();
}

void RawEcho::measure(int samples, std::vector<double>& out, int gapMs)
{
    constexpr int kIoTimeoutMs = 5000;
    const int n = static_cast<int>(m_bytes.size());
    std::vector<char> back(static_cast<size_t>(n));
    for (int i = 0; i < samples; ++i) {
        if (gapMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        const std::int64_t t0 = nowNs();
        writeAll(m_pty.master(), m_bytes.constData(), n);
        if (!readExactly(m_pty.master(), back.data(), n, kIoTimeoutMs))
            return;
        out.push_back(static_cast<double>(nowNs() - t0));
    }
}

} // namespace pelmora::bench
