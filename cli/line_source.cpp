#include "line_source.h"

#include "words.h"

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <io.h>
#endif

namespace pelmora::cli {

namespace {
constexpr int kReadBytes = 64 * 1024;
} // namespace

LineSource::LineSource(int fd, const std::atomic<bool>* stop) : m_fd(fd), m_stop(stop) {}

LineSource::LineSource(QByteArray text) : m_buffer(std::move(text)), m_ended(true) {}

bool LineSource::fill()
{
    if (m_ended)
        return false;
    // What was read already is let go of, so the buffer holds one line at most.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kReadBytes);
    while (true) {
        if (m_stop && m_stop->load()) {
            m_buffer.resize(old);
            return false;
        }
        const auto n = ::read(m_fd, m_buffer.data() + old, kReadBytes);
        if (n > 0) {
            m_buffer.resize(old + n);
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        m_buffer.resize(old);
        m_ended = true;
        m_failed = n < 0;
        return false;
    }
}

LineSource::Next LineSource::next(QByteArray* line)
{
    const auto take = [&](qsizetype end) {
        *line = m_buffer.mid(m_start, end - m_start);
        if (line->endsWith('\r'))
            line->chop(1);
    };
    qsizetype scanned = 0; // bytes after m_start known to hold no line break
    bool tooLong = false;
    while (true) {
        const qsizetype end = m_buffer.indexOf('\n', m_start + scanned);
        if (end >= 0) {
            ++m_number;
            if (!tooLong && end - m_start > kMaxLineBytes) {
                tooLong = true;
                *line = m_buffer.mid(m_start, kExcerptChars * 4);
            }
            if (!tooLong)
                take(end);
            m_start = end + 1;
            return tooLong ? Next::TooLong : Next::Line;
        }
        scanned = m_buffer.size() - m_start;
        if (!tooLong && scanned > kMaxLineBytes) {
            // Only the start is kept, for the message; the rest of the line is read and dropped.
            tooLong = true;
            *line = m_buffer.mid(m_start, kExcerptChars * 4);
        }
        if (tooLong) {
            m_buffer.clear();
            m_start = 0;
            scanned = 0;
        }
        if (!fill()) {
            if (m_stop && m_stop->load())
                return Next::Interrupted;
            if (m_failed)
                return Next::Failed;
            if (tooLong || m_start < m_buffer.size()) {
                ++m_number;
                if (!tooLong)
                    take(m_buffer.size());
                m_start = m_buffer.size();
                return tooLong ? Next::TooLong : Next::Line;
            }
            return Next::End;
        }
    }
}

} // namespace pelmora::cli
