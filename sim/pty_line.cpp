// The pseudo-terminal and its paced, ordered output queue.
#include "pty_line.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {
constexpr int kBitsPerByte = 10;
constexpr int kReadChunkBytes = 4096;
constexpr qsizetype kReadLimitBytes = 64 * 1024;
// Short answers are joined into blocks of this size: a queue of millions of 20-byte answers would
// otherwise cost far more in allocations and their bookkeeping than in the bytes themselves, and leave
// the heap too scattered to give back once the queue is thrown away.
constexpr qsizetype kJoinedChunkBytes = 64 * 1024;
} // namespace

PtyLine::PtyLine(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Qt's default coarse timer may be off by five percent, which would show in the gaps between
    // bytes.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PtyLine::pump);
}

PtyLine::~PtyLine()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyLine::open(QString* error)
{
    // The read and write loops end when the master would block, so without O_NONBLOCK they could
    // hang the event loop.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        *error = QStringLiteral("Cannot create a pseudo-terminal: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    const char* name = ptsname(m_master);
    if (!name) {
        *error = QStringLiteral("The pseudo-terminal has no device name.");
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    // Keeping the slave open means the master never sees a hang-up when the host closes its side.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_slave < 0) {
        *error = QStringLiteral("Cannot open %1: %2").arg(m_path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    termios t{};
    if (tcgetattr(m_slave, &t) == 0) {
        // Raw mode turns off echo and newline translation, which would alter binary frames. The
        // speed set here does not slow a pseudo-terminal; pump() does the pacing from m_baud.
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(m_slave, TCSANOW, &t);
    }
    // Our own opening of the slave came before the watch: every open and close seen is a host's.
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // If the watch cannot be set, m_hostsKnown stays false: send() then queues without asking for
    // a host, and hosts() gives -1.
    if (m_inotify >= 0 && inotify_add_watch(m_inotify, name, IN_OPEN | IN_CLOSE) >= 0) {
        m_hostsKnown = true;
        m_hostNotifier = new QSocketNotifier(m_inotify, QSocketNotifier::Read, this);
        connect(m_hostNotifier, &QSocketNotifier::activated, this, &PtyLine::pollHosts);
    }
    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLine::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A terminal with room is writable all the time, so the notifier would fire without end.
    // writeSome() enables it when a write does not go through.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        m_writeNotifier->setEnabled(false);
        pump();
    });
    return true;
}

void PtyLine::pollHosts()
{
    if (!m_hostsKnown)
        return;
    alignas(inotify_event) char buf[4096];
    while (true) {
        const ssize_t n = ::read(m_inotify, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // One read can return several events of different lengths, so each step adds the header
        // and the event's own len.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
            if (event->mask & IN_OPEN) {
                ++m_hosts;
            } else if ((event->mask & IN_CLOSE) && m_hosts > 0 && --m_hosts == 0) {
                // Taken before discardQueue() sets the count to zero, because the signal reports
                // it.
                const qint64 discarded = m_pendingBytes;
                discardQueue();
                Q_EMIT hostClosed(discarded);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

void PtyLine::discardQueue()
{
    m_queue.clear();
    m_pendingBytes = 0;
    m_timer->stop();
    m_writeNotifier->setEnabled(false);
    m_lastNotBeforeMs = 0;
    m_lineFreeAtMs = 0;
    // Bytes already in the terminal, not yet read by the host, would reach the next one.
    tcflush(m_slave, TCIFLUSH);
#ifdef __GLIBC__
    // A full queue is tens of MiB the next host may never need; give the freed blocks back.
    malloc_trim(0);
#endif
}

void PtyLine::onReadable()
{
    // A host's open comes before its request: know the hosts first, so the close of the last host is
    // never taken for the close of this one.
    pollHosts();
    // At most kReadLimitBytes a time: a host that writes without pause would otherwise keep this loop
    // going, and its requests would pile up unanswered while the console and the timers wait.
    QByteArray bytes;
    char buf[kReadChunkBytes];
    while (bytes.size() < kReadLimitBytes) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            bytes.append(buf, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (!bytes.isEmpty())
        Q_EMIT received(bytes);
}

void PtyLine::send(const QByteArray& bytes, int delayMs, int byteGapMs)
{
    if (bytes.isEmpty() || m_master < 0)
        return;
    pollHosts();
    if (m_hostsKnown && m_hosts == 0) {
        m_droppedBytes += bytes.size(); // nobody listens
        return;
    }
    // Never before what was queued earlier: answers keep their order whatever their delays.
    const qint64 notBefore = std::max(m_clock.elapsed() + delayMs, m_lastNotBeforeMs);
    m_lastNotBeforeMs = notBefore;
    if (!joinLast(bytes, notBefore, byteGapMs))
        m_queue.push_back(Chunk{bytes, notBefore, byteGapMs});
    m_pendingBytes += bytes.size();
    dropOldest();
    pump();
}

bool PtyLine::joinLast(const QByteArray& bytes, qint64 notBefore, int byteGapMs)
{
    if (m_queue.empty() || byteGapMs >= 0)
        return false;
    Chunk& last = m_queue.back();
    // Joined bytes go out right behind the last chunk's: only when that is no earlier than they may.
    if (last.byteGapMs >= 0 || notBefore > std::max(m_clock.elapsed(), last.notBeforeMs) ||
        last.bytes.size() + bytes.size() > kJoinedChunkBytes)
        return false;
    if (last.bytes.capacity() < kJoinedChunkBytes)
        last.bytes.reserve(kJoinedChunkBytes);
    last.bytes.append(bytes);
    return true;
}

void PtyLine::dropOldest()
{
    qint64 excess = m_pendingBytes - kMaxQueuedBytes;
    if (excess <= 0)
        return;
    const qint64 total = excess;
    while (excess > 0 && !m_queue.empty()) {
        Chunk& chunk = m_queue.front();
        const qint64 left = chunk.bytes.size() - chunk.sent;
        if (left <= excess) {
            excess -= left;
            m_queue.pop_front();
            continue;
        }
        // The front of the oldest answer is lost, as bytes are on a line. Skipped, not moved: the chunk
        // may be a large one that loses a few bytes with every answer queued behind it.
        chunk.sent += excess;
        chunk.pacedFrom = chunk.sent;
        chunk.startMs = -1;
        excess = 0;
    }
    m_pendingBytes -= total;
    m_droppedBytes += total;
    Q_EMIT dropped(total);
}

// count must not exceed the unsent part of the chunk. m_pendingBytes falls by what the master
// accepted, so a partial write leaves the chunk ready to continue.
bool PtyLine::writeSome(Chunk& chunk, qint64 count)
{
    while (count > 0) {
        const ssize_t n = ::write(m_master, chunk.bytes.constData() + chunk.sent, static_cast<size_t>(count));
        if (n > 0) {
            chunk.sent += n;
            count -= n;
            m_pendingBytes -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        m_writeNotifier->setEnabled(true);
        return false;
    }
    return true;
}

void PtyLine::pump()
{
    while (!m_queue.empty()) {
        Chunk& chunk = m_queue.front();
        const qint64 now = m_clock.elapsed();
        if (now < chunk.notBeforeMs) {
            schedule(chunk.notBeforeMs - now);
            return;
        }
        const qint64 left = chunk.bytes.size() - chunk.sent;
        qint64 allowed = left;
        if (m_baud > 0) {
            if (chunk.startMs < 0)
                chunk.startMs = std::max<double>(static_cast<double>(now), m_lineFreeAtMs);
            const double byteMs = 1000.0 * kBitsPerByte / m_baud;
            const auto due = static_cast<qint64>((static_cast<double>(now) - chunk.startMs) / byteMs) + 1;
            const qint64 paced = chunk.sent - chunk.pacedFrom;
            allowed = std::clamp<qint64>(due - paced, 0, left);
            if (chunk.byteGapMs >= 0)
                allowed = std::min<qint64>(allowed, 1);
            if (allowed == 0) {
                schedule(static_cast<qint64>(chunk.startMs + paced * byteMs) - now + 1);
                return;
            }
        } else if (chunk.byteGapMs >= 0) {
            allowed = 1;
        }
        if (!writeSome(chunk, allowed))
            return;
        if (chunk.sent < chunk.bytes.size()) {
            if (chunk.byteGapMs >= 0) {
                chunk.notBeforeMs = now + chunk.byteGapMs;
                schedule(chunk.byteGapMs);
                return;
            }
            continue;
        }
        if (m_baud > 0)
            m_lineFreeAtMs =
                chunk.startMs + (chunk.bytes.size() - chunk.pacedFrom) * 1000.0 * kBitsPerByte / m_baud;
        m_queue.pop_front();
    }
}

void PtyLine::schedule(qint64 waitMs)
{
    const int ms = static_cast<int>(std::max<qint64>(0, waitMs));
    // A timer that fires sooner is left alone; pump() checks the times again and schedules the
    // rest of the wait.
    if (!m_timer->isActive() || m_timer->remainingTime() > ms)
        m_timer->start(ms);
}

} // namespace pelmora::sim
