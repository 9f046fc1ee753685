// The far end of a pseudo-terminal, for tests that run the real serial port service against a peer.
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace pelmora::test {

// A new pseudo-terminal: its master, non-blocking, and its slave opened raw, so bytes pass unchanged even
// before the console configures the line. -1 for what could not be opened.
struct RawPty {
    int master = -1;
    int slave = -1;
    QString slavePath;
};
[[nodiscard]] RawPty OpenRawPty();

class PtyPeer {
public:
    PtyPeer();
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    [[nodiscard]] bool isValid() const { return m_master >= 0; }
    // The device path the console opens ("/dev/pts/N").
    [[nodiscard]] QString devicePath() const { return m_path; }
    [[nodiscard]] int masterFd() const { return m_master; }
    bool write(const QByteArray& bytes);
    // Reads what has arrived, waiting up to timeoutMs for at least minBytes.
    QByteArray read(int minBytes, int timeoutMs);
    // Closes the master end: the console's side sees the device vanish.
    void closeMaster();

private:
    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the line open between the console's opens
    QString m_path;
};

// A unit on the far end of a pseudo-terminal, on a thread of its own, so that what it sends reaches the
// console's real serial port at line speed while the console's thread waits in its transaction. It
// meets requests with shapes (an endless answer, a huge frame, a flood); the sound shape answers 58h
// with "RWSIM Ver 1.00" and any other command with status 20h and no data. What is resent while a shape
// is being sent is not answered: a unit busy sending hears nothing.
class HostilePeer {
public:
    // Sends one chunk; false once the peer has been told to stop, so an endless shape ends there.
    using Send = std::function<bool(const QByteArray& bytes)>;
    using Shape = std::function<void(const QByteArray& request, const Send& send)>;
    // The shape for the request with this number (from 0).
    using Script = std::function<Shape(int request)>;

    // What the peer hears. BusySending: what comes while a shape is sent, and until the line has been
    // quiet for a moment after it, is not answered. EveryRequest: every whole request that arrives is met
    // with a shape of the script, resends included, at whatever rate they come.
    enum class Hearing { BusySending, EveryRequest };

    // The first request meets firstAnswer, every later one the sound shape.
    explicit HostilePeer(Shape firstAnswer);
    explicit HostilePeer(Script script, Hearing hearing = Hearing::BusySending);
    ~HostilePeer();
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;

    [[nodiscard]] bool isValid() const { return m_line.isValid(); }
    [[nodiscard]] QString devicePath() const { return m_line.devicePath(); }
    // Ends the shape: an endless stream stops after the chunk it is sending.
    void stopShape() { m_stopShape = true; }
    [[nodiscard]] qint64 bytesSent() const { return m_sent; }
    [[nodiscard]] int requestsSeen() const { return m_requests; }
    // Not sending, and nothing the console wrote is waiting to be read.
    [[nodiscard]] bool idle() const;

    // Shapes. A frame is built as the unit builds it (ACK, STX, command, status, data, ETX, BCC) but sent
    // in chunks, so a 64 MiB answer never sits in the peer's memory.
    static Shape sound();
    static Shape endless(const QByteArray& start, char filler);
    // The start, then bytes of filler: an end that never comes, but a finite stream.
    static Shape stream(const QByteArray& start, char filler, qint64 bytes);
    static Shape validFrame(std::uint8_t status, qint64 dataBytes, char filler = 'A');

private:
    void run();

    PtyPeer m_line;
    Script m_script;
    Hearing m_hearing = Hearing::BusySending;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stopShape{false};
    std::atomic<bool> m_quit{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

} // namespace pelmora::test
