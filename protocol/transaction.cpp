/*
 * Judges, as bytes arrive, whether a transaction can end. ReceivedAnswer keeps the bytes together
 * with a running XOR; append updates both, and verdict reads the first byte and, after an ACK,
 * tests the frame. The hex-text functions fill a temporary ReceivedAnswer, so both routes apply
 * the same rules.
 */
#include "transaction.h"

#include "codec.h"

namespace pelmora {

namespace {
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kReject = 0x10;
constexpr std::uint8_t kResend = 0x15;

// Characters 0 and 1 of the request are its first byte, so the command starts at character 2. A
// request too short to hold one gives 0.
std::uint8_t requestCommand(const QString& requestHex)
{
    const QByteArray code = HexToBytes(requestHex.mid(2, 2));
    return code.isEmpty() ? 0 : static_cast<std::uint8_t>(code.at(0));
}
} // namespace

void ReceivedAnswer::append(QByteArrayView bytes)
{
    // The old size marks where the new bytes start, so each is folded in once however the answer
    // is split. Indexes 0 and 1, ACK and STX, stay out of the check: for 31h 20h 03h the XOR is
    // 12h, and a BCC of 12h brings it to 0.
    const qsizetype before = m_bytes.size();
    m_bytes.append(bytes);
    // The block check covers the command through ETX; with the BCC byte itself folded in, a correct
    // answer's running XOR is zero.
    for (qsizetype i = std::max<qsizetype>(before, 2); i < m_bytes.size(); ++i)
        m_xorFromThird ^= static_cast<std::uint8_t>(m_bytes.at(i));
}

// The bytes and the XOR must be reset together, or the next answer would start with a leftover
// check value.
void ReceivedAnswer::clear()
{
    m_bytes.clear();
    m_xorFromThird = 0;
}

bool ReceivedAnswer::isCompleteAnswer(std::uint8_t command) const
{
    const qsizetype n = m_bytes.size();
    if (n < 4) // ACK STX cmd ... ETX BCC needs at least ACK, STX, ETX, BCC
        return false;
    const auto byteAt = [this](qsizetype k) {
        return static_cast<std::uint8_t>(m_bytes.at(k - 1));
    }; // 1-based
    // ETX is looked for only in the second to last place, so a 03h earlier in the frame does not
    // end the answer. The first byte is not tested here; verdict does that.
    return byteAt(2) == kStx && byteAt(3) == command && byteAt(n - 1) == kEtx && m_xorFromThird == 0;
}

ReceiveVerdict ReceivedAnswer::verdict(std::uint8_t command) const
{
    if (m_bytes.isEmpty())
        return ReceiveVerdict::Waiting;
    // Only ACK opens a longer frame; any other first byte settles the verdict at once, whatever
    // follows it.
    switch (static_cast<std::uint8_t>(m_bytes.at(0))) {
    case kAck:
        return m_bytes.size() > 1 && isCompleteAnswer(command) ? ReceiveVerdict::Complete
                                                               : ReceiveVerdict::Waiting;
    case kReject:
        return ReceiveVerdict::Reject;
    case kResend:
        return ReceiveVerdict::Resend;
    default:
        return ReceiveVerdict::Unexpected;
    }
}

ReceiveVerdict JudgeReceived(const QString& receivedHex, const QString& requestHex)
{
    ReceivedAnswer answer;
    answer.append(HexToBytes(receivedHex));
    return answer.verdict(requestCommand(requestHex));
}

bool IsCompleteAnswer(const QString& receivedHex, const QString& requestHex)
{
    ReceivedAnswer answer;
    answer.append(HexToBytes(receivedHex));
    return answer.isCompleteAnswer(requestCommand(requestHex));
}

} // namespace pelmora
