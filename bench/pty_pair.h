// A pseudo-terminal for the link benchmarks: the master end is the unit's side of the line, the slave
// path is the device the console opens.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace pelmora::bench {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    [[nodiscard]] bool isValid() const { return m_master >= 0 && m_slave >= 0; }
    [[nodiscard]] int master() const { return m_master; }
    // An open, raw slave descriptor, for the reference measurements; the console opens slavePath itself.
    [[nodiscard]] int slave() const { return m_slave; }
    [[nodiscard]] QString slavePath() const { return m_path; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Writes every byte, waiting while the descriptor is full.
bool writeAll(int fd, const char* data, int size);
// Reads exactly size bytes, blocking in poll(); false on error or when timeoutMs passes without progress.
bool readExactly(int fd, char* data, int size, int timeoutMs);

// The unit's answer to 58h (ROM version "V1.0"), acknowledged.
[[nodiscard]] QByteArray RomVersionAnswer();

// The unit's side of a pseudo-terminal's master: every 4-byte request read is answered at once, in one write.
class AnswerAtOnce {
public:
    AnswerAtOnce(int master, const QByteArray& answer);
    ~AnswerAtOnce();
    AnswerAtOnce(const AnswerAtOnce&) = delete;
    AnswerAtOnce& operator=(const AnswerAtOnce&) = delete;

private:
    int m_master;
    QByteArray m_answer;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The reference round trip: the same bytes written on a master and echoed back by a thread blocked in
// poll() on its slave.
class RawEcho {
public:
    explicit RawEcho(const QByteArray& bytes);
    ~RawEcho();
    RawEcho(const RawEcho&) = delete;
    RawEcho& operator=(const RawEcho&) = delete;
    // Each sample after gapMs of sleep, or back to back; nanoseconds appended to out.
    void measure(int samples, std::vector<double>& out, int gapMs = 0);

private:
    QByteArray m_bytes;
    PtyPair m_pty;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace pelmora::bench
