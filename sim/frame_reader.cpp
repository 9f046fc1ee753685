// A byte-at-a-time state machine, so a frame split anywhere across reads is found the same way.
#include "frame_reader.h"

namespace pelmora::sim {

void FrameReader::reset()
{
    m_state = State::Idle;
    m_body.clear();
}

std::vector<FrameEvent> FrameReader::feed(const QByteArray& bytes)
{
    std::vector<FrameEvent> events;
    for (const char b : bytes) {
        switch (m_state) {
        case State::Idle:
            if (b == kStx) {
                m_body.clear();
                m_state = State::InFrame;
            }
            break;
        case State::InFrame:
            if (b == kStx) {
                m_body.clear();
            } else if (b == kEtx) {
                m_state = State::AwaitBcc;
            } else if (m_body.size() >= kMaxFrameBytes) {
                reset();
            } else {
                m_body.append(b);
            }
            break;
        case State::AwaitBcc: {
            char bcc = kEtx;
            for (const char c : m_body)
                bcc = static_cast<char>(bcc ^ c);
            if (b != bcc) {
                events.push_back({FrameEvent::Kind::BadBcc, 0, {}});
            } else if (!m_body.isEmpty()) {
                // STX ETX BCC without a command code asks for nothing and gets nothing.
                events.push_back(
                    {FrameEvent::Kind::Request, static_cast<std::uint8_t>(m_body.at(0)), m_body.mid(1)});
            }
            reset();
            break;
        }
        }
    }
    return events;
}

} // namespace pelmora::sim
