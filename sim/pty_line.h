// The unit's end of the line: the master side of a pseudo-terminal, with an output queue that keeps
// answers in order, lets them go out late, byte by byte or at the pace of a real line, and waits when
// the host does not read. The queue is bounded: a host that never reads loses the oldest bytes, as on a
// real line. What is queued for a host that closes the line is thrown away, so the next host never
// reads the answers of the last one.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QSocketNotifier;
class QTimer;

namespace pelmora::sim {

// The most the output queue holds: above the largest noise burst with its answer.
constexpr qint64 kMaxQueuedBytes = qint64(80) * 1024 * 1024;

class PtyLine final : public QObject {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;

    // Creates the pseudo-terminal; the slave side is made raw and kept open, so nothing is echoed or
    // translated and the host may close and reopen it.
    bool open(QString* error);
    [[nodiscard]] QString devicePath() const { return m_path; }

    // Paces output as a line at this many bit/s (10 bits a byte); 0 sends at once.
    void setLineSpeed(int baud) { m_baud = baud; }
    // Queues bytes to go out no earlier than delayMs from now, after everything queued before them.
    // With byteGapMs >= 0 they go one byte per write, that far apart.
    void send(const QByteArray& bytes, int delayMs = 0, int byteGapMs = -1);
    [[nodiscard]] qint64 pendingBytes() const { return m_pendingBytes; }
    // Bytes lost because the host did not read them, or no host had the line open.
    [[nodiscard]] qint64 droppedBytes() const { return m_droppedBytes; }
    // Hosts that have the line open now; -1 when the system cannot tell.
    [[nodiscard]] int hosts() const { return m_hostsKnown ? m_hosts : -1; }

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The queue was full: this many of its oldest bytes were dropped.
    void dropped(qint64 bytes);
    // The last host closed the line; what was queued for it (this many bytes) is gone.
    void hostClosed(qint64 discardedBytes);

private:
    struct Chunk {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        int byteGapMs = -1;
        qint64 sent = 0;      // bytes written or dropped from the front
        qint64 pacedFrom = 0; // when pacing: the byte that startMs belongs to
        double startMs = -1;  // when pacing: the moment byte pacedFrom went out
    };

    void onReadable();
    // Reads the opens and closes of the device since the last look.
    void pollHosts();
    void discardQueue();
    void dropOldest();
    void pump();
    void schedule(qint64 waitMs);
    // Adds bytes to the last chunk when they would go out with it anyway; false when they cannot.
    bool joinLast(const QByteArray& bytes, qint64 notBefore, int byteGapMs);
    // Writes what the master takes; false when it is full for now.
    bool writeSome(Chunk& chunk, qint64 count);

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QSocketNotifier* m_hostNotifier = nullptr;
    int m_inotify = -1;
    bool m_hostsKnown = false;
    int m_hosts = 0;
    qint64 m_pendingBytes = 0;
    qint64 m_droppedBytes = 0;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    std::deque<Chunk> m_queue;
    qint64 m_lastNotBeforeMs = 0;
    int m_baud = 0;
    double m_lineFreeAtMs = 0;
};

} // namespace pelmora::sim
