/*
 * Supplies a pseudo-terminal and threads that answer or echo on it, for timing round trips.
 * writeAll() and readExactly() turn partial transfers into whole messages, and both thread classes
 * are built on them. Their loops read with a 200 ms timeout so that they keep checking m_stop, and
 * each destructor sets that flag and joins.
 */
#include "pty_pair.h"

#include "bench_report.h"
#include "pty_peer.h"

#include <chrono>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace pelmora::bench {

PtyPair::PtyPair()
{
    const test::RawPty pty = test::OpenRawPty();
    m_master = pty.master;
    m_slave = pty.slave;
    m_path = pty.slavePath;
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
            // A full or interrupted descriptor is not an error: the loop waits up to 100 ms for
            // room and tries the same bytes again.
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
        // The timeout starts afresh after each piece, so 4 bytes arriving 150 ms apart pass with a
        // limit of 200 although they take longer in all.
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    return true;
}

QByteArray RomVersionAnswer()
{
    QByteArray body("\x02\x58\x20V1.0\x03", 8);
    unsigned bcc = 0;
    // Starts at 1 to leave STX out and includes ETX: 58, 20, 56, 31, 2E, 30 and 03 XOR to 02,
    // giving a 10-byte answer with the leading 06.
    for (int i = 1; i < body.size(); ++i)
        bcc ^= static_cast<unsigned char>(body.at(i));
    return QByteArray(1, '\x06') + body + static_cast<char>(bcc);
}

// The descriptor is borrowed and must stay open until the destructor has joined the thread. The
// content of a request is not examined.
AnswerAtOnce::AnswerAtOnce(int master, const QByteArray& answer) : m_master(master), m_answer(answer)
{
    m_thread = std::thread([this] {
        char request[4];
        while (!m_stop.load()) {
            if (!readExactly(m_master, request, 4, 200))
                continue;
            writeAll(m_master, m_answer.constData(), static_cast<int>(m_answer.size()));
        }
    });
}

AnswerAtOnce::~AnswerAtOnce()
{
    m_stop.store(true);
    m_thread.join();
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
    // Joining here, before the members are destroyed, keeps the pseudo-terminal open while the
    // thread uses it.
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
        // The clock starts after the sleep, so the gap is not part of the sample. A failed read
        // ends the run early, leaving out with fewer new samples than asked for.
        const std::int64_t t0 = nowNs();
        writeAll(m_pty.master(), m_bytes.constData(), n);
        if (!readExactly(m_pty.master(), back.data(), n, kIoTimeoutMs))
            return;
        out.push_back(static_cast<double>(nowNs() - t0));
    }
}

} // namespace pelmora::bench
