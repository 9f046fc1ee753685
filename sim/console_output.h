// The unit's notes and traffic log on a standard stream, written without ever waiting for the reader:
// a reader that stops reading loses notes (counted and told once it reads again), never the unit's
// answers on the line or its console.
#pragma once

#include <QByteArray>
#include <QObject>

class QSocketNotifier;

namespace pelmora::sim {

// Notes waiting for a slow reader beyond this are dropped.
constexpr qsizetype kMaxPendingConsoleBytes = 256 * 1024;

class ConsoleOutput final : public QObject {
    Q_OBJECT
public:
    // fd: STDOUT_FILENO or STDERR_FILENO. A pipe, file or socket is made non-blocking (and restored at
    // the end); a terminal stays as it is, since the operator's shell shares it.
    explicit ConsoleOutput(int fd, QObject* parent = nullptr);
    ~ConsoleOutput() override;

    void write(const QByteArray& text);
    [[nodiscard]] qint64 droppedNotes() const { return m_droppedTotal; }
    [[nodiscard]] qsizetype pendingBytes() const { return m_pending.size(); }

private:
    void flush();

    int m_fd = -1;
    int m_savedFlags = -1;
    bool m_closed = false; // the reader went away for good
    QByteArray m_pending;
    QSocketNotifier* m_writable = nullptr;
    qint64 m_droppedTotal = 0;
    qint64 m_droppedUntold = 0;
};

} // namespace pelmora::sim
