/*
 * Times request and answer exchanges over a serial device using bare descriptor calls. rawRate
 * sends the next request only after readAnswer has accepted the previous answer, so one exchange
 * is under way at a time. The first failed write or answer ends the run, and the exchanges already
 * counted are then dropped for a rate of 0.
 */
#include "raw_loop.h"

#include "bench_report.h"
#include "pty_pair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::bench {

namespace {
constexpr int kIoTimeoutMs = 5000;
} // namespace

bool readAnswer(int fd)
{
    char got[512];
    int n = 0;
    while (n < static_cast<int>(sizeof got)) {
        const ssize_t r = ::read(fd, got + n, sizeof got - static_cast<size_t>(n));
        if (r < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (r <= 0) {
            pollfd p{fd, POLLIN, 0};
            // The timeout starts afresh at each wait, so it bounds a pause between pieces, not the
            // whole answer.
            if (::poll(&p, 1, kIoTimeoutMs) <= 0)
                return false;
            continue;
        }
        n += static_cast<int>(r);
        // 03h may also occur inside the data, so it ends the answer only when the byte after it
        // equals the XOR from index 2 on.
        if (n >= 5 && got[n - 2] == '\x03') {
            unsigned bcc = 0;
            for (int i = 2; i < n - 1; ++i)
                bcc ^= static_cast<unsigned char>(got[i]);
            if (static_cast<char>(bcc) == got[n - 1])
                return true;
        }
    }
    return false;
}

double rawRate(const QString& device, double seconds, int exchanges)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    // The last byte is the block check: 58h XOR 03h is 5Bh.
    static const char request[] = {'\x02', '\x58', '\x03', '\x5B'};
    int done = 0;
    bool failed = false;
    const std::int64_t t0 = nowNs();
    const std::int64_t until = t0 + static_cast<std::int64_t>(seconds * 1e9);
    while (exchanges > 0 ? done < exchanges : nowNs() < until) {
        if (!writeAll(fd, request, 4) || !readAnswer(fd)) {
            failed = true;
            break;
        }
        ++done;
    }
    const std::int64_t t1 = nowNs();
    ::close(fd);
    return failed ? 0 : done / (static_cast<double>(t1 - t0) / 1e9);
}

} // namespace pelmora::bench
