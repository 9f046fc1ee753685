// Faults the simulated unit can put on the line, so the console's handling of a misbehaving unit can
// be seen and tested: rejects, resend requests, corrupted answers, late answers, silence and noise.
#pragma once

#include "unit_model.h"

#include <QByteArray>

namespace pelmora::sim {

struct FaultOptions {
    int rejectEvery = 0; // every Nth request gets the bare reject 10h; 0: none
    int resendTimes = 0; // resend requests 15h before each answer
    bool resendForever = false;
    bool garbageFirst = false; // the answer's first byte (ACK) replaced by garbageByte
    char garbageByte = '\x07';
    bool badBcc = false;     // answers carry a wrong block check
    bool wrongCode = false;  // answers carry another command code (with a block check that fits it)
    int delayMs = 0;         // every answer goes out this late
    bool silent = false;     // nothing is ever sent
    bool byteByByte = false; // answers written one byte per write
    int byteGapMs = 1;       // pause between those writes
    qint64 noiseBytes = 0;   // a burst of noise this long before every answer
};

class LineFaults {
public:
    enum class Verdict {
        Execute, // the unit carries the request out
        Reject,  // answer 10h without carrying it out
        Resend,  // answer 15h: the host repeats the request
    };

    explicit LineFaults(FaultOptions options = {}) : m_options(options) {}

    // Called once for every request frame with a correct block check.
    Verdict onRequest();
    // The bytes that go on the line for one answer of the unit, faults applied.
    [[nodiscard]] QByteArray answerBytes(const Reply& reply) const;
    [[nodiscard]] const FaultOptions& options() const { return m_options; }

private:
    FaultOptions m_options;
    int m_resendsSent = 0; // for the request being repeated
    quint64 m_requests = 0;
};

// The answer frame ACK, STX, code, status, data, ETX, BCC (or the bare 10h), without faults.
[[nodiscard]] QByteArray EncodeReply(const Reply& reply);
// The largest burst of noise the unit sends (noise SIZE, --noise SIZE).
constexpr qint64 kMaxNoiseBytes = qint64(64) * 1024 * 1024;

// size bytes of noise that neither begin like an answer nor hold STX or ACK.
[[nodiscard]] QByteArray Noise(qint64 size);

} // namespace pelmora::sim
