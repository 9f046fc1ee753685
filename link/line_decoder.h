// What the bytes of a line say, in the unit's words: each direction framed as the console frames an
// answer, control bytes and stray bytes kept apart, and each answer paired with the request it answers.
// Fed with chunks as they crossed the line (live, or read back from a session file).
#pragma once

#include "line_record.h"
#include "transaction.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <deque>
#include <vector>

namespace pelmora {

enum class LineRecordKind {
    Request, // a frame STX .. BCC written by the host
    Answer,  // a frame STX .. BCC sent by the unit
    Ack,     // 06h
    Resend,  // 15h
    Reject,  // 10h
    Garbage, // bytes outside any frame, or a frame that never ended; the framing resumes at the next STX
};

enum class BccVerdict {
    None,    // no frame: a control byte or garbage
    Ok,      // the block check matches
    Bad,     // the frame ended (ETX and one more byte, then the line fell quiet) with a wrong block check
    Missing, // the frame was cut off before its ETX and block check
};

// "request", "answer", "ack", "resend", "reject", "garbage".
[[nodiscard]] const char* LineRecordKindName(LineRecordKind kind);
// "ok", "bad", "missing"; empty for None.
[[nodiscard]] const char* BccVerdictName(BccVerdict verdict);

struct LineRecord {
    LineDirection direction = LineDirection::ToUnit;
    qint64 monotonicUs = 0;  // when its first byte crossed the line
    qint64 msSinceEpoch = 0; // the same moment on the wall clock
    qint64 endUs = 0;        // when its last byte crossed the line
    QByteArray bytes;        // a whole frame; of a frame that never ended, its start
    qsizetype byteCount = 0; // the whole length
    LineRecordKind kind = LineRecordKind::Garbage;
    BccVerdict bcc = BccVerdict::None;
    int command = -1; // the frame's command code; for the unit's control bytes that of the request
    QString name;     // the command's caption without its code ("First Track Read")
    // An answer: its status byte (-1 without one), the status text and the decoded line as the hints
    // show it (only for an answer whose block check is right).
    int status = -1;
    QString statusText;
    QString decoded;
    // An answer or a control byte of the unit: the request it answers (empty when none was waiting),
    // when that request began and how long after it this record began.
    QByteArray request;
    qint64 requestUs = -1;
    qint64 sinceRequestUs = -1;
    QString note; // why a frame was cut off, what the garbage is

    [[nodiscard]] bool isFrame() const
    {
        return kind == LineRecordKind::Request || kind == LineRecordKind::Answer;
    }
    // In a word: "ok" (a frame whose block check is right, an ACK), "status" (an answer with a status
    // other than 20h), "bad BCC", "cut off", "resend", "reject", "garbage".
    [[nodiscard]] const char* outcome() const;
};

// One JSON v1 object: "v", "type": "line", "time", "us", "dir", "hex", "bytes", "kind", "bcc",
// "command", "name", "status", "statusText", "decoded", "request", "requestUs", "sinceRequestUs",
// "outcome", "note" (keys without a value are left out).
[[nodiscard]] QJsonObject LineRecordJson(const LineRecord& record);
// One readable line: time in seconds, direction, kind, command and name, the bytes, then what they mean.
[[nodiscard]] QString LineRecordText(const LineRecord& record);

class LineDecoder {
public:
    // A frame longer than this without its end is garbage; the framing waits for the next STX.
    static constexpr qsizetype kMaxFrameBytes = kMaxAnswerBytes;
    // Garbage is told in records of at most this many bytes, so a flood shows as it comes.
    static constexpr qsizetype kGarbageRecordBytes = 4096;
    // Requests waiting for their answer; older ones are forgotten.
    static constexpr int kMaxPendingRequests = 16;
    static constexpr qint64 kDefaultQuietUs = 100 * 1000;
    // A finished record waits at most this long, and at most this many, for an open record of the other
    // direction that began before it.
    static constexpr qint64 kMaxHoldUs = 1000 * 1000;
    static constexpr qsizetype kMaxHeldRecords = 1024;

    // A frame still open after the line has been quiet this long is ended as it stands.
    void setQuietUs(qint64 us) { m_quietUs = us; }
    [[nodiscard]] qint64 quietUs() const { return m_quietUs; }

    // The records that the chunk completes, in the order their first bytes crossed the line.
    [[nodiscard]] std::vector<LineRecord> feed(const LineChunk& chunk);
    // The records of frames and garbage on which the line has been quiet since before nowUs - quietUs.
    [[nodiscard]] std::vector<LineRecord> flush(qint64 nowUs);
    // Everything still open, ended as it stands (at the end of a session).
    [[nodiscard]] std::vector<LineRecord> finish();
    // True while a direction holds bytes of an unfinished record (and so records may wait for it).
    [[nodiscard]] bool hasOpenRecord() const;

private:
    struct Request {
        int command = 0;
        QByteArray bytes;
        qint64 us = 0;
    };
    struct Side {
        enum class State { Idle, Frame, Garbage, Skipping } state = State::Idle;
        ReceivedAnswer frame; // a leading ACK stands in front, so the console's completeness test applies
        LineRecord open;
        qint64 lastUs = 0;
    };

    void byte(Side& side, LineDirection direction, char c, const LineChunk& chunk, qint64 us,
              std::vector<LineRecord>* out);
    void begin(Side& side, LineDirection direction, LineRecordKind kind, const LineChunk& chunk, qint64 us);
    void add(Side& side, char c, qint64 us);
    void endOpen(Side& side, std::vector<LineRecord>* out);
    void push(LineRecord record, std::vector<LineRecord>* out);
    void release(std::vector<LineRecord>* out, bool all);
    void complete(LineRecord& record);
    void pair(LineRecord& record, bool answered);
    [[nodiscard]] const Request* faultyRequestBefore(qint64 us);
    Side& sideOf(LineDirection direction)
    {
        return direction == LineDirection::ToUnit ? m_toUnit : m_fromUnit;
    }

    Side m_toUnit;
    Side m_fromUnit;
    std::deque<Request> m_pending;
    Request m_faulty{-1, {}, -1}; // the newest request with a wrong block check or cut off
    Request m_openRequest;        // the host's request still open, as far as it has come
    std::vector<LineRecord> m_held;
    qint64 m_lastUs = 0;
    qint64 m_quietUs = kDefaultQuietUs;
};

} // namespace pelmora
