// Non-blocking writing of the unit's notes.
#include "console_output.h"

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelmora::sim {

// Queues text and writes what the descriptor will take. write() appends to m_pending and calls
// flush() at once; when a non-blocking descriptor is full, flush() enables the notifier, which
// calls it again once there is room. A lasting write error sets m_closed, and write() ignores text
// from then on.
ConsoleOutput::ConsoleOutput(int fd, QObject* parent) : QObject(parent), m_fd(fd)
{
    if (!::isatty(fd)) {
        m_savedFlags = ::fcntl(fd, F_GETFL);
        if (m_savedFlags >= 0)
            ::fcntl(fd, F_SETFL, m_savedFlags | O_NONBLOCK);
    }
    m_writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &ConsoleOutput::flush);
}

ConsoleOutput::~ConsoleOutput()
{
    flush();
    // m_savedFlags is still -1 for a terminal or after a failed F_GETFL, so flags that were not
    // changed are not put back.
    if (m_savedFlags >= 0)
        ::fcntl(m_fd, F_SETFL, m_savedFlags);
}

void ConsoleOutput::write(const QByteArray& text)
{
    if (m_closed)
        return;
    if (m_pending.size() + text.size() > kMaxPendingConsoleBytes) {
        ++m_droppedTotal;
        ++m_droppedUntold;
        return;
    }
    // The count waits until the backlog is gone, so the notice stands where the gap is: after the
    // old notes and before this one.
    if (m_droppedUntold > 0 && m_pending.isEmpty()) {
        m_pending += QByteArray("(") + QByteArray::number(m_droppedUntold) +
                     " notes dropped: the output was not read)\n";
        m_droppedUntold = 0;
    }
    m_pending += text;
    flush();
}

void ConsoleOutput::flush()
{
    m_writable->setEnabled(false);
    qsizetype written = 0;
    while (written < m_pending.size()) {
        const ssize_t n =
            ::write(m_fd, m_pending.constData() + written, static_cast<size_t>(m_pending.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            break;
        }
        // EPIPE, EBADF, a full disk: nothing more will be read.
        m_closed = true;
        m_pending.clear();
        return;
    }
    // The unsent tail stays at the front: if 100 of 300 bytes went out, the next flush starts with
    // the other 200.
    m_pending.remove(0, written);
}

} // namespace pelmora::sim
