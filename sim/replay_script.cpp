#include "replay_script.h"

#include "frame_reader.h"

#include <algorithm>

namespace pelmora::sim {

namespace {

// Where the frame at the start of bytes (bytes[0] is STX) ends, or -1 while it has not ended.
qsizetype frameLength(const QByteArray& bytes)
{
    char bcc = 0;
    for (qsizetype i = 1; i < bytes.size(); ++i) {
        const char b = bytes.at(i);
        if (b == kStx)
            return i; // a request's data never carries STX: the frame was broken off
        bcc = static_cast<char>(bcc ^ b);
        if (b == kEtx && i + 1 < bytes.size() && bytes.at(i + 1) == bcc)
            return i + 2;
        if (i + 1 >= kMaxFrameBytes)
            return i + 1;
    }
    return -1;
}

} // namespace

qsizetype HostPacketLength(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return -1;
    if (bytes.at(0) == kStx)
        return frameLength(bytes);
    const qsizetype stx = bytes.indexOf(kStx);
    return stx < 0 ? -1 : stx;
}

std::vector<QByteArray> SplitHostBytes(const QByteArray& bytes)
{
    std::vector<QByteArray> pieces;
    QByteArray rest = bytes;
    while (!rest.isEmpty()) {
        qsizetype n = HostPacketLength(rest);
        if (n <= 0)
            n = rest.size();
        pieces.push_back(rest.left(n));
        rest.remove(0, n);
    }
    return pieces;
}

std::vector<ReplayStep> BuildReplaySteps(const SessionContents& contents)
{
    std::vector<ReplayStep> steps;
    for (size_t s = 0; s < contents.sessions.size(); ++s) {
        const RecordedSession& session = contents.sessions.at(s);
        QByteArray fromHost;
        qint64 lastUs = 0;
        for (const RecordedSession::Entry& entry : session.order) {
            if (entry.transaction)
                continue;
            const LineChunk& chunk = session.chunks.at(static_cast<size_t>(entry.index));
            if (chunk.direction == LineDirection::ToUnit) {
                fromHost += chunk.bytes;
            } else {
                ReplayStep step;
                step.expect = SplitHostBytes(fromHost);
                step.answer = chunk.bytes;
                step.gapUs = std::max<qint64>(0, chunk.monotonicUs - lastUs);
                step.session = static_cast<int>(s);
                steps.push_back(std::move(step));
                fromHost.clear();
            }
            lastUs = chunk.monotonicUs;
        }
        if (!fromHost.isEmpty()) {
            ReplayStep step;
            step.expect = SplitHostBytes(fromHost);
            step.session = static_cast<int>(s);
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

ReplayMatcher::ReplayMatcher(std::vector<ReplayStep> steps) : m_steps(std::move(steps))
{
    for (const ReplayStep& step : m_steps) {
        if (!step.answer.isEmpty())
            ++m_answersTotal;
        for (const QByteArray& piece : step.expect)
            m_hostBytesTotal += piece.size();
    }
}

std::vector<ReplayDifference> ReplayMatcher::feed(const QByteArray& bytes)
{
    m_pending += bytes;
    return process(false);
}

std::vector<ReplayDifference> ReplayMatcher::flush()
{
    return process(true);
}

const ReplayStep* ReplayMatcher::due() const
{
    if (exhausted())
        return nullptr;
    const ReplayStep& step = m_steps.at(m_step);
    return m_piece >= step.expect.size() && !step.answer.isEmpty() ? &step : nullptr;
}

std::vector<ReplayDifference> ReplayMatcher::answered()
{
    if (!due())
        return {};
    ++m_answersSent;
    ++m_step;
    m_piece = 0;
    m_matched = 0;
    return process(false);
}

bool ReplayMatcher::atSessionStart() const
{
    if (m_piece != 0 || m_matched != 0 || !m_pending.isEmpty())
        return false;
    return m_step == 0 || exhausted() || m_steps.at(m_step).session != m_steps.at(m_step - 1).session;
}

QByteArray ReplayMatcher::expectedNext() const
{
    if (exhausted())
        return {};
    const ReplayStep& step = m_steps.at(m_step);
    return m_piece < step.expect.size() ? step.expect.at(m_piece).mid(m_matched) : QByteArray();
}

std::vector<ReplayDifference> ReplayMatcher::process(bool flushing)
{
    std::vector<ReplayDifference> differences;
    while (!due()) {
        if (exhausted()) {
            // Whatever the host sends after the end of the recording goes unanswered.
            if (m_pending.isEmpty())
                break;
            qsizetype n = HostPacketLength(m_pending);
            if (n < 0 && !flushing)
                break;
            if (n <= 0)
                n = m_pending.size();
            differences.push_back({QByteArray(), m_pending.left(n)});
            m_pending.remove(0, n);
            continue;
        }
        const ReplayStep& step = m_steps.at(m_step);
        if (m_piece >= step.expect.size()) {
            // A session that ended unanswered: nothing to send, on to the next.
            ++m_step;
            m_piece = 0;
            m_matched = 0;
            continue;
        }
        const QByteArray& piece = step.expect.at(m_piece);
        const qsizetype n = std::min(m_pending.size(), piece.size() - m_matched);
        if (n == 0)
            break;
        if (QByteArrayView(m_pending).first(n) == QByteArrayView(piece).sliced(m_matched, n)) {
            m_matched += n;
            m_hostBytesMatched += n;
            m_pending.remove(0, n);
            if (m_matched == piece.size()) {
                ++m_piece;
                m_matched = 0;
            }
            continue;
        }
        // The host's packet differs: it is taken whole (with what of it matched already) and dropped.
        const QByteArray candidate = piece.left(m_matched) + m_pending;
        qsizetype length = HostPacketLength(candidate);
        if (length < 0 && !flushing)
            break;
        if (length <= 0)
            length = candidate.size();
        differences.push_back({piece, candidate.left(length)});
        m_hostBytesMatched -= m_matched;
        m_pending = candidate.mid(length);
        m_matched = 0;
    }
    m_differences += static_cast<int>(differences.size());
    return differences;
}

} // namespace pelmora::sim
