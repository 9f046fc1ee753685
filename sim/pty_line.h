// The unit's end of the line: the master side of a pseudo-terminal, with an output queue that keeps
// answers in order, lets them go out late, byte by byte or at the pace of a real line, and waits when
// the host does not read.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <deque>

class QSocketNotifier;
class QTimer;

namespace pelmora::sim {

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
    [[nodiscard]] qint64 pendingBytes() const;

Q_SIGNALS:
    void received(const QByteArray& bytes);

private:
    struct Chunk {
        QByteArray bytes;
        qint64 notBeforeMs = 0;
        int byteGapMs = -1;
        qint64 sent = 0;
        double startMs = -1; // when pacing: the moment its first byte went out
    };

    void onReadable();
    void pump();
    void schedule(qint64 waitMs);
    // Writes what the master takes; false when it is full for now.
    bool writeSome(Chunk& chunk, qint64 count);

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_timer = nullptr;
    QElapsedTimer m_clock;
    std::deque<Chunk> m_queue;
    qint64 m_lastNotBeforeMs = 0;
    int m_baud = 0;
    double m_lineFreeAtMs = 0;
};

} // namespace pelmora::sim
