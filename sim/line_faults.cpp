// Answer frames through the protocol codec, and the faults laid over them.
#include "line_faults.h"

#include "codec.h"
#include "frame_reader.h"

namespace pelmora::sim {

// Turns a Reply into line bytes and lays the chosen faults over them. EncodeReply builds the
// correct answer, onRequest decides the fate of an incoming request, and answerBytes alters the
// encoded answer. Delays and byte gaps are not applied here.
QByteArray EncodeReply(const Reply& reply)
{
    if (reply.reject)
        return QByteArray(1, kReject);
    const QString frame = FramePacket(HexByte(reply.code), HexByte(reply.status) + BytesToHex(reply.data));
    return QByteArray(1, kAck) + HexToBytes(frame);
}

QByteArray Noise(qint64 size)
{
    QByteArray out;
    out.resize(size);
    // A fixed linear congruential sequence: the same burst every run, so what a test sees is repeatable.
    quint32 state = 0x2545F491u;
    for (qint64 i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a sequence repeat after short periods.
        char b = static_cast<char>(state >> 24);
        if (b == kStx || b == kAck || b == kReject || b == kResendRequest)
            b = '\x7F';
        out[i] = b;
    }
    return out;
}

LineFaults::Verdict LineFaults::onRequest()
{
    if (m_options.resendForever)
        return Verdict::Resend;
    // With resendTimes 2, the first two arrivals are answered by a resend request and the third
    // goes on. Only that third one counts towards rejectEvery.
    if (m_resendsSent < m_options.resendTimes) {
        ++m_resendsSent;
        return Verdict::Resend;
    }
    m_resendsSent = 0;
    ++m_requests;
    if (m_options.rejectEvery > 0 && m_requests % static_cast<quint64>(m_options.rejectEvery) == 0)
        return Verdict::Reject;
    return Verdict::Execute;
}

QByteArray LineFaults::answerBytes(const Reply& reply) const
{
    if (m_options.silent)
        return {};
    QByteArray bytes;
    if (reply.reject) {
        bytes = EncodeReply(reply);
    } else {
        // The code is changed before encoding so that the block check fits it; the check itself is
        // spoiled afterwards. Noise goes in front last, because the first and last bytes are
        // addressed by position.
        Reply shaped = reply;
        if (m_options.wrongCode)
            shaped.code = static_cast<std::uint8_t>(shaped.code ^ 0x01);
        bytes = EncodeReply(shaped);
        if (m_options.badBcc)
            bytes[bytes.size() - 1] = static_cast<char>(bytes.at(bytes.size() - 1) ^ 0xFF);
        if (m_options.garbageFirst)
            bytes[0] = m_options.garbageByte;
    }
    if (m_options.noiseBytes > 0)
        bytes.prepend(Noise(m_options.noiseBytes));
    return bytes;
}

} // namespace pelmora::sim
