// What a recorded session asks of the unit's side: before each chunk the unit sent, the bytes the host
// had sent since the chunk before it (its requests, resends, anything), and the chunk itself with the
// pause that came before it. The replaying unit follows it, checks the host's bytes against it and
// answers only when they are the recording's.
#pragma once

#include "session_file.h"

#include <QByteArray>

#include <vector>

namespace pelmora::sim {

struct ReplayStep {
    // The host's bytes before the answer, cut into request frames and the bytes between them.
    std::vector<QByteArray> expect;
    QByteArray answer; // empty when the session ended with these bytes unanswered
    qint64 gapUs = 0;  // from the host's last byte (or the unit's previous chunk) to the answer
    int session = 0;   // index of the session in the file
};

[[nodiscard]] std::vector<ReplayStep> BuildReplaySteps(const SessionContents& contents);

// Request frames (STX ... ETX BCC, the BCC checked so that a data byte 03h does not end one) and the
// runs of bytes between them; a frame not yet ended is the last piece.
[[nodiscard]] std::vector<QByteArray> SplitHostBytes(const QByteArray& bytes);
// How long the host's packet at the start of bytes is: a whole frame, or the bytes before the next STX.
// -1 while it may still grow.
[[nodiscard]] qsizetype HostPacketLength(const QByteArray& bytes);

// A request that is not the recording's next, with what the recording expected there.
struct ReplayDifference {
    QByteArray expected; // empty after the end of the recording
    QByteArray received;
};

class ReplayMatcher {
public:
    explicit ReplayMatcher(std::vector<ReplayStep> steps);

    // Takes the host's bytes; the differing packets they complete.
    std::vector<ReplayDifference> feed(const QByteArray& bytes);
    // The line fell quiet: a packet still open is taken as it is.
    std::vector<ReplayDifference> flush();
    [[nodiscard]] bool holdsUnmatched() const { return !m_pending.isEmpty(); }

    // The step whose answer is due now (all its host bytes arrived), or null.
    [[nodiscard]] const ReplayStep* due() const;
    // Its answer went out: on to the next step.
    std::vector<ReplayDifference> answered();

    [[nodiscard]] bool exhausted() const { return m_step >= m_steps.size(); }
    // Nothing of the current session is half done: the host may close the line here.
    [[nodiscard]] bool atSessionStart() const;

    [[nodiscard]] int answersSent() const { return m_answersSent; }
    [[nodiscard]] int answersTotal() const { return m_answersTotal; }
    [[nodiscard]] qint64 hostBytesMatched() const { return m_hostBytesMatched; }
    [[nodiscard]] qint64 hostBytesTotal() const { return m_hostBytesTotal; }
    [[nodiscard]] int differences() const { return m_differences; }
    // The host bytes the recording expects next (the rest of the current piece), for the report.
    [[nodiscard]] QByteArray expectedNext() const;

private:
    std::vector<ReplayDifference> process(bool flushing);

    std::vector<ReplayStep> m_steps;
    size_t m_step = 0;
    size_t m_piece = 0;
    qsizetype m_matched = 0; // bytes of the current piece already received
    QByteArray m_pending;    // the host's bytes not yet matched
    int m_answersSent = 0;
    int m_answersTotal = 0;
    qint64 m_hostBytesMatched = 0;
    qint64 m_hostBytesTotal = 0;
    int m_differences = 0;
};

} // namespace pelmora::sim
