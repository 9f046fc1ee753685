// Finds request frames (STX, command, data, ETX, BCC) in the byte stream from the host, however the
// bytes are split across reads.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace pelmora::sim {

constexpr char kStx = '\x02';
constexpr char kEtx = '\x03';
constexpr char kAck = '\x06';
constexpr char kReject = '\x10';
constexpr char kResendRequest = '\x15';

// A frame longer than this is noise, not a request: it is dropped and the reader waits for the next STX.
constexpr int kMaxFrameBytes = 64 * 1024;

struct FrameEvent {
    enum class Kind {
        Request, // a whole frame with a correct block check
        BadBcc,  // a whole frame whose block check is wrong: the host is asked to resend
    };
    Kind kind = Kind::Request;
    std::uint8_t code = 0;
    QByteArray data;
};

class FrameReader {
public:
    // Every frame completed by these bytes, in order. Bytes outside a frame are ignored; an STX inside a
    // frame starts the frame again, since a request's data never carries one.
    std::vector<FrameEvent> feed(const QByteArray& bytes);
    void reset();

private:
    enum class State { Idle, InFrame, AwaitBcc };
    State m_state = State::Idle;
    QByteArray m_body; // command and data, without STX and ETX
};

} // namespace pelmora::sim
