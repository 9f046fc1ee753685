// The floor of the pelmora-cli figure: the smallest program that does the same exchange. It opens the
// device raw at 9600,N,8,1, writes the 58h request, reads until the framed answer with its block check
// has arrived, prints the ROM version and exits. POSIX only, no Qt.
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int kTimeoutMs = 5000;
constexpr unsigned char kRequest[] = {0x02, 0x58, 0x03, 0x5B};
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const int fd = ::open(argv[1], O_RDWR | O_NOCTTY);
    if (fd < 0)
        return 3;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    tcsetattr(fd, TCSANOW, &t);
    tcflush(fd, TCIFLUSH);
    if (::write(fd, kRequest, sizeof kRequest) != static_cast<ssize_t>(sizeof kRequest))
        return 3;
    unsigned char answer[512];
    int n = 0;
    // ACK STX 58h status data ETX BCC: complete when the last byte checks the bytes after STX.
    while (n < static_cast<int>(sizeof answer)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kTimeoutMs) <= 0)
            return 4;
        const ssize_t got = ::read(fd, answer + n, sizeof answer - static_cast<size_t>(n));
        if (got <= 0)
            return 3;
        n += static_cast<int>(got);
        if (n >= 6 && answer[0] == 0x06 && answer[n - 2] == 0x03) {
            unsigned char bcc = 0;
            for (int i = 2; i < n - 1; ++i)
                bcc ^= answer[i];
            if (bcc == answer[n - 1])
                break;
        }
    }
    std::printf("ROM Version: %.*s\n", n - 6, reinterpret_cast<const char*>(answer + 4));
    ::close(fd);
    return answer[3] == 0x20 ? 0 : 1;
}
