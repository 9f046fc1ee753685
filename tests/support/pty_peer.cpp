/*
 * Opens pseudo-terminals and plays the far end of the line, by hand through PtyPeer or on a thread
 * of its own through HostilePeer. That thread gathers bytes until they hold a whole request, asks
 * the script for a shape by request number, and lets the shape send through a callback that
 * returns false once it is told to stop. Atomic flags and counters are shared with the test's
 * thread, and the line has to stay open until the peer's thread is joined.
 */
#include "pty_peer.h"

#include <QElapsedTimer>

#include <cstdint>
#include <limits>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::test {

RawPty OpenRawPty()
{
    RawPty pty;
    // Non-blocking mode is what lets the read and write loops below keep their own time limits;
    // O_NOCTTY keeps the terminal from becoming the process's controlling one.
    pty.master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty.master < 0)
        return pty;
    if (grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) {
        ::close(pty.master);
        // Back to -1, so the closed descriptor is neither taken for a valid one nor closed again.
        pty.master = -1;
        return pty;
    }
    pty.slavePath = QString::fromLocal8Bit(ptsname(pty.master));
    pty.slave = ::open(pty.slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (pty.slave >= 0) {
        termios t{};
        if (tcgetattr(pty.slave, &t) == 0) {
            // In its default mode the terminal would echo input and act on control bytes; 03h, the
            // ETX of a frame, is normally its interrupt character.
            cfmakeraw(&t);
            tcsetattr(pty.slave, TCSANOW, &t);
        }
    }
    return pty;
}

PtyPeer::PtyPeer()
{
    const RawPty pty = OpenRawPty();
    m_master = pty.master;
    m_slaveKeeper = pty.slave;
    m_path = pty.slavePath;
}

PtyPeer::~PtyPeer()
{
    closeMaster();
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
}

bool PtyPeer::write(const QByteArray& bytes)
{
    if (m_master < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            // The buffer is full until the other side reads. There is no overall time limit, so a
            // large write needs a reader that runs outside the calling thread.
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray PtyPeer::read(int minBytes, int timeoutMs)
{
    QByteArray out;
    if (m_master < 0)
        return out;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<int>(n));
            if (out.size() >= minBytes)
                return out;
            continue;
        }
        // The time is looked at only when a read brings nothing, so what has already arrived is
        // taken even with a timeout of 0. On timeout the result may be shorter than minBytes.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return out;
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 50)));
    }
}

void PtyPeer::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        // Makes a second call harmless: the destructor calls this again after a test has closed
        // the master.
        m_master = -1;
    }
}

namespace {

constexpr qsizetype kChunkBytes = 64 * 1024;
constexpr char kAck = 0x06, kStx = 0x02, kEtx = 0x03;

// The first whole request frame in input (STX, command, data, ETX, BCC), removed from it with what came
// before; empty while none has fully arrived. A 03h inside the data is told from ETX by the BCC.
QByteArray takeRequest(QByteArray& input)
{
    // Each STX is tried as a start, so a stray 02h ahead of a frame does not hide it.
    for (qsizetype start = input.indexOf(kStx); start >= 0; start = input.indexOf(kStx, start + 1)) {
        std::uint8_t bcc = 0;
        for (qsizetype i = start + 1; i + 1 < input.size(); ++i) {
            bcc ^= static_cast<std::uint8_t>(input.at(i));
            // The BCC is the XOR of everything after STX up to and including ETX. In 02 21 03 41
            // 03 60 the first 03h gives 22h, but 41h follows, so the search goes on; the second
            // gives 60h, which matches. The test on i keeps a command byte of 03h from being taken
            // for ETX.
            if (input.at(i) == kEtx && i > start + 1 && static_cast<std::uint8_t>(input.at(i + 1)) == bcc) {
                const QByteArray frame = input.mid(start, i + 2 - start);
                input.remove(0, i + 2);
                return frame;
            }
        }
    }
    return {};
}

QByteArray soundAnswer(std::uint8_t command)
{
    const QByteArray data = command == 0x58 ? QByteArray("RWSIM Ver 1.00") : QByteArray();
    QByteArray frame;
    frame.append(kAck).append(kStx).append(char(command)).append(char(0x20)).append(data).append(kEtx);
    std::uint8_t bcc = 0;
    // Starts at the command, leaving out ACK and STX: for 21h, 21h ^ 20h ^ 03h gives the BCC 02h.
    for (qsizetype i = 2; i < frame.size(); ++i)
        bcc ^= static_cast<std::uint8_t>(frame.at(i));
    return frame.append(char(bcc));
}

} // namespace

HostilePeer::HostilePeer(Shape firstAnswer)
    : HostilePeer(
          Script([first = std::move(firstAnswer)](int request) { return request == 0 ? first : sound(); }))
{
}

HostilePeer::HostilePeer(Script script, Hearing hearing) : m_script(std::move(script)), m_hearing(hearing)
{
    // Started in the body, once all members the thread uses are initialised. On an invalid line no
    // thread runs.
    if (m_line.isValid())
        m_thread = std::thread([this] { run(); });
}

HostilePeer::~HostilePeer()
{
    // Both flags are set before the join, so a shape in the middle of sending gives up; the join
    // comes before m_line is destroyed and closes its descriptors.
    m_quit = true;
    m_stopShape = true;
    if (m_thread.joinable())
        m_thread.join();
}

void HostilePeer::run()
{
    // Writes whole chunks unless told to stop or quit; the console reads what it can.
    const auto sendUntil = [this](const QByteArray& bytes, const std::atomic<bool>& stop) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            // Checked before each write, so a stop can leave a chunk sent only in part.
            if (stop || m_quit)
                return false;
            const ssize_t n = ::write(m_line.masterFd(), bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
                m_sent += n;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                // The short wait brings the loop back to the flags even when the console reads
                // nothing.
                pollfd p{m_line.masterFd(), POLLOUT, 0};
                ::poll(&p, 1, 20);
            }
        }
        return true;
    };
    QByteArray input;
    while (!m_quit) {
        m_busy = false;
        const QByteArray got = m_line.read(1, 20);
        if (got.isEmpty())
            continue;
        m_busy = true;
        input += got;
        for (QByteArray request = takeRequest(input); !request.isEmpty(); request = takeRequest(input)) {
            // The count rises before the shape is sent: the script gets 0 for the first request
            // while requestsSeen() already returns 1.
            const Shape shape = m_script(m_requests++);
            // Cleared for each request, so stopShape() ends one shape and not those after it.
            m_stopShape = false;
            shape(request, [&](const QByteArray& bytes) { return sendUntil(bytes, m_stopShape); });
            if (m_hearing == Hearing::EveryRequest)
                continue;
            // What was resent while the shape was sent is not answered later: also what the console still
            // held back for a line the peer did not read, which follows once it reads again.
            constexpr int kDrainQuietMs = 50;
            // No read can reach that many bytes, so each one lasts until its time is up; the loop
            // ends after a read in which nothing came.
            while (!m_quit && !m_line.read(std::numeric_limits<int>::max(), kDrainQuietMs).isEmpty()) {
            }
            // Also drops further requests that arrived together with the answered one, which ends
            // the for loop.
            input.clear();
        }
        // Resent requests arrive one byte at a time; what never becomes a frame is not kept for long.
        if (input.size() > kChunkBytes)
            input = input.right(kChunkBytes);
    }
}

bool HostilePeer::idle() const
{
    int unread = 0;
    // A failed ioctl counts as not idle.
    return !m_busy && ::ioctl(m_line.masterFd(), FIONREAD, &unread) == 0 && unread == 0;
}

HostilePeer::Shape HostilePeer::sound()
{
    return [](const QByteArray& request, const Send& send) {
        // takeRequest() returns at least four bytes, so the command at index 1 is there.
        send(soundAnswer(static_cast<std::uint8_t>(request.at(1))));
    };
}

HostilePeer::Shape HostilePeer::stream(const QByteArray& start, char filler, qint64 bytes)
{
    return [start, filler, bytes](const QByteArray&, const Send& send) {
        const QByteArray chunk(kChunkBytes, filler);
        if (!send(start))
            return;
        // The last chunk is cut to what is left: 100000 bytes go out as 65536 and 34464.
        for (qint64 left = bytes; left > 0; left -= kChunkBytes)
            if (!send(left >= kChunkBytes ? chunk : chunk.left(left)))
                return;
    };
}

HostilePeer::Shape HostilePeer::endless(const QByteArray& start, char filler)
{
    return [start, filler](const QByteArray&, const Send& send) {
        const QByteArray chunk(kChunkBytes, filler);
        if (!send(start))
            return;
        while (send(chunk)) {
        }
    };
}

HostilePeer::Shape HostilePeer::validFrame(std::uint8_t status, qint64 dataBytes, char filler)
{
    return [status, dataBytes, filler](const QByteArray& request, const Send& send) {
        const char command = request.at(1);
        QByteArray head;
        head.append(kAck).append(kStx).append(command).append(char(status));
        // The BCC is worked out before the data is sent. Equal bytes cancel in pairs under XOR, so
        // only an odd count leaves one filler in it: command 58h with status 20h gives 7Bh, and
        // three 'A' (41h) make it 3Ah.
        std::uint8_t bcc = static_cast<std::uint8_t>(command) ^ status ^ kEtx;
        if (dataBytes % 2 == 1)
            bcc ^= static_cast<std::uint8_t>(filler);
        if (!send(head))
            return;
        const QByteArray chunk(kChunkBytes, filler);
        for (qint64 left = dataBytes; left > 0; left -= kChunkBytes)
            if (!send(left >= kChunkBytes ? chunk : chunk.left(left)))
                return;
        send(QByteArray(1, kEtx) + QByteArray(1, char(bcc)));
    };
}

} // namespace pelmora::test
