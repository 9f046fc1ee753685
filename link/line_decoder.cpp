/*
 * Turns timed chunks of serial traffic, tagged with their direction, into line records and renders
 * each record as JSON or as a line of text. Each direction has its own Side, whose state machine
 * cuts bytes into frames, single control bytes and garbage. When a record ends, it is completed
 * and an answer or a unit's control byte is matched with the request it belongs to. It is then
 * held until no older record is still open. Chunks go in through feed, flush ends records on a
 * quiet line, and finish must come last to hand out whatever is still open or held.
 */
#include "line_decoder.h"

#include "codec.h"
#include "commands.h"
#include "response.h"

#include <QJsonValue>

#include <algorithm>
#include <limits>

namespace pelmora {

namespace {
constexpr char kAck = 0x06;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;
constexpr char kReject = 0x10;
constexpr char kResend = 0x15;
// Squared, this is also the number of microseconds in a second, which is how LineRecordText uses
// it.
constexpr qint64 kUsPerMs = 1000;

// A negative code means that no command is known and gives an empty name, as does a code missing
// from the command table. A caption that ends in a blank and its own hex code loses that ending,
// because LineRecordText prints the code in front of the name and would otherwise show it twice.
QString commandName(int code)
{
    const CommandInfo* info = code >= 0 ? FindCommand(static_cast<std::uint8_t>(code)) : nullptr;
    if (!info)
        return {};
    QString caption = QString::fromLatin1(info->caption);
    const QString suffix = QLatin1Char(' ') + HexByte(info->code);
    if (caption.endsWith(suffix, Qt::CaseInsensitive))
        caption.chop(suffix.size());
    return caption;
}

// Meaningful only for a byte that isControl accepts: anything other than ACK or the resend byte
// comes out as Reject.
LineRecordKind controlKind(char c)
{
    return c == kAck ? LineRecordKind::Ack : c == kResend ? LineRecordKind::Resend : LineRecordKind::Reject;
}

bool isControl(char c)
{
    return c == kAck || c == kResend || c == kReject;
}
} // namespace

const char* LineRecordKindName(LineRecordKind kind)
{
    switch (kind) {
    case LineRecordKind::Request:
        return "request";
    case LineRecordKind::Answer:
        return "answer";
    case LineRecordKind::Ack:
        return "ack";
    case LineRecordKind::Resend:
        return "resend";
    case LineRecordKind::Reject:
        return "reject";
    case LineRecordKind::Garbage:
        break;
    }
    return "garbage";
}

const char* BccVerdictName(BccVerdict verdict)
{
    switch (verdict) {
    case BccVerdict::Ok:
        return "ok";
    case BccVerdict::Bad:
        return "bad";
    case BccVerdict::Missing:
        return "missing";
    case BccVerdict::None:
        break;
    }
    return "";
}

// The kind alone settles control bytes and garbage. For frames the block check comes before the
// status, since a status byte from a damaged or cut frame says nothing reliable. A request has no
// status, so one with a good block check is "ok".
const char* LineRecord::outcome() const
{
    switch (kind) {
    case LineRecordKind::Resend:
        return "resend";
    case LineRecordKind::Reject:
        return "reject";
    case LineRecordKind::Garbage:
        return "garbage";
    case LineRecordKind::Ack:
        return "ok";
    case LineRecordKind::Request:
    case LineRecordKind::Answer:
        break;
    }
    if (bcc == BccVerdict::Bad)
        return "bad BCC";
    if (bcc == BccVerdict::Missing)
        return "cut off";
    return status >= 0 && status != status::kNormal ? "status" : "ok";
}

QJsonObject LineRecordJson(const LineRecord& r)
{
    LineChunk chunk;
    chunk.direction = r.direction;
    chunk.monotonicUs = r.monotonicUs;
    chunk.msSinceEpoch = r.msSinceEpoch;
    chunk.bytes = r.bytes;
    // The chunk's object is the base. Inserting a key that is already present replaces its value,
    // so the type and byte count set below win over the chunk's own.
    QJsonObject o = ChunkJson(chunk);
    o.insert(QStringLiteral("type"), QStringLiteral("line"));
    // The count of bytes seen on the line, which can exceed the bytes kept in the record.
    o.insert(QStringLiteral("bytes"), r.byteCount);
    o.insert(QStringLiteral("kind"), QLatin1String(LineRecordKindName(r.kind)));
    o.insert(QStringLiteral("outcome"), QLatin1String(r.outcome()));
    if (r.bcc != BccVerdict::None)
        o.insert(QStringLiteral("bcc"), QLatin1String(BccVerdictName(r.bcc)));
    if (r.command >= 0) {
        o.insert(QStringLiteral("command"), HexByte(static_cast<unsigned>(r.command)));
        o.insert(QStringLiteral("name"), r.name);
    }
    if (r.status >= 0) {
        o.insert(QStringLiteral("status"), HexByte(static_cast<unsigned>(r.status)));
        o.insert(QStringLiteral("statusText"), r.statusText);
    }
    // The decoded text exists only for an answer whose block check held; complete() leaves it
    // empty otherwise.
    if (r.kind == LineRecordKind::Answer && r.bcc == BccVerdict::Ok)
        o.insert(QStringLiteral("decoded"), r.decoded);
    if (!r.request.isEmpty()) {
        o.insert(QStringLiteral("request"), BytesToHex(r.request));
        o.insert(QStringLiteral("requestUs"), r.requestUs);
        o.insert(QStringLiteral("sinceRequestUs"), r.sinceRequestUs);
    }
    if (!r.note.isEmpty())
        o.insert(QStringLiteral("note"), r.note);
    return o;
}

QString LineRecordText(const LineRecord& r)
{
    // Seconds and microseconds are printed as two integers. The second one needs its zero padding:
    // 5000042 us gives 5 and 42, shown as "5.000042" and not "5.42". Negative widths align the
    // direction and kind to the left so that the columns line up.
    QString line = QStringLiteral("%1.%2 %3 %4")
                       .arg(r.monotonicUs / (kUsPerMs * kUsPerMs), 6)
                       .arg(r.monotonicUs % (kUsPerMs * kUsPerMs), 6, 10, QLatin1Char('0'))
                       .arg(QLatin1String(LineDirectionName(r.direction)), -9)
                       .arg(QLatin1String(LineRecordKindName(r.kind)), -7);
    if (r.command >= 0)
        line += QStringLiteral(" %1 %2:").arg(HexByte(static_cast<unsigned>(r.command)), r.name);
    line += QLatin1Char(' ') + SpacedHex(BytesToHex(r.bytes)).trimmed();
    if (r.byteCount > r.bytes.size())
        line += QStringLiteral(" ... (%1 bytes)").arg(r.byteCount);
    if (r.bcc != BccVerdict::None)
        line += QStringLiteral(" | BCC %1").arg(QLatin1String(BccVerdictName(r.bcc)));
    // The decoded line already contains the status text where it applies, so the bare status text
    // is shown only for answers that were not decoded.
    if (r.kind == LineRecordKind::Answer && r.bcc == BccVerdict::Ok)
        line += QStringLiteral(" | ") + r.decoded;
    else if (r.status >= 0)
        line += QStringLiteral(" | ") + r.statusText;
    if (!r.request.isEmpty())
        line += QStringLiteral(" | %1 ms after %2")
                    .arg(QString::number(double(r.sinceRequestUs) / kUsPerMs, 'f', 3),
                         SpacedHex(BytesToHex(r.request.left(16))).trimmed() +
                             QLatin1String(r.request.size() > 16 ? " ..." : ""));
    if (!r.note.isEmpty())
        line += QStringLiteral(" | ") + r.note;
    return line;
}

std::vector<LineRecord> LineDecoder::feed(const LineChunk& chunk)
{
    std::vector<LineRecord> out;
    Side& side = sideOf(chunk.direction);
    // A record left open across a quiet spell ends before the new bytes, as flush would have ended it.
    if (side.state != Side::State::Idle && chunk.monotonicUs - side.lastUs > m_quietUs)
        endOpen(side, &out);
    // A frame of the other direction that stands at ETX and one more byte is over when this side
    // speaks: the unit asks again for a request with a wrong block check at once, and the host sends
    // that request again at once, which would otherwise run on inside it.
    Side& other =
        sideOf(chunk.direction == LineDirection::ToUnit ? LineDirection::FromUnit : LineDirection::ToUnit);
    // Four bytes are the shortest such frame: STX, command, ETX and one more. Had that last byte
    // been the right block check, the frame would already have ended in byte(), so what is closed
    // here is recorded with a bad one.
    if (other.state == Side::State::Frame && other.open.bytes.size() >= 4 &&
        other.open.bytes.at(other.open.bytes.size() - 2) == kEtx)
        endOpen(other, &out);
    for (const char c : chunk.bytes)
        byte(side, chunk.direction, c, chunk, chunk.monotonicUs, &out);
    m_lastUs = std::max(m_lastUs, chunk.monotonicUs);
    release(&out, false);
    return out;
}

// Meant for times when no chunk arrives: without it, a cut frame would stay open and hold back
// newer records until the next traffic. The gap must be longer than the quiet time, not equal to
// it.
std::vector<LineRecord> LineDecoder::flush(qint64 nowUs)
{
    std::vector<LineRecord> out;
    for (Side* side : {&m_toUnit, &m_fromUnit})
        if (side->state != Side::State::Idle && nowUs - side->lastUs > m_quietUs)
            endOpen(*side, &out);
    m_lastUs = std::max(m_lastUs, nowUs);
    release(&out, false);
    return out;
}

// Ends open records however recent their last byte is, and releases everything held without regard
// to order limits.
std::vector<LineRecord> LineDecoder::finish()
{
    std::vector<LineRecord> out;
    for (Side* side : {&m_toUnit, &m_fromUnit})
        endOpen(*side, &out);
    release(&out, true);
    return out;
}

void LineDecoder::release(std::vector<LineRecord>* out, bool all)
{
    // A record waits while the other direction holds an open one that began before it (a frame with a
    // wrong block check ends only when the line falls quiet), so records come in the order they began;
    // never for long, and never many.
    std::stable_sort(m_held.begin(), m_held.end(),
                     [](const LineRecord& a, const LineRecord& b) { return a.monotonicUs < b.monotonicUs; });
    // Stays at the maximum when nothing is open, so that every held record passes the test below.
    // With a request open since 1000, a record begun at 900 goes out and one begun at 1500 waits.
    qint64 openSince = std::numeric_limits<qint64>::max();
    for (const Side* side : {&m_toUnit, &m_fromUnit})
        if (side->state != Side::State::Idle && side->open.byteCount > 0)
            openSince = std::min(openSince, side->open.monotonicUs);
    // When a limit is passed, all held records go out at once. The record still open began earlier
    // and will then come out after them, so strict order holds only within these limits.
    const bool heldTooLong =
        openSince != std::numeric_limits<qint64>::max() &&
        (m_lastUs - openSince > kMaxHoldUs || qsizetype(m_held.size()) > kMaxHeldRecords);
    size_t n = 0;
    while (n < m_held.size() && (all || heldTooLong || m_held[n].monotonicUs <= openSince))
        ++n;
    for (size_t i = 0; i < n; ++i)
        out->push_back(std::move(m_held[i]));
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(n));
}

bool LineDecoder::hasOpenRecord() const
{
    return m_toUnit.state != Side::State::Idle || m_fromUnit.state != Side::State::Idle;
}

void LineDecoder::byte(Side& side, LineDirection direction, char c, const LineChunk& chunk, qint64 us,
                       std::vector<LineRecord>* out)
{
    switch (side.state) {
    case Side::State::Frame:
        add(side, c, us);
        // Position 2 is the command, because the frame buffer has an ACK in front of the STX. The
        // frame's own command is passed as the expected one, so a frame of any command can
        // complete.
        if (side.frame.size() >= 3 &&
            side.frame.isCompleteAnswer(static_cast<std::uint8_t>(side.frame.bytes().at(2)))) {
            // Must be set before endOpen, which judges a frame that has no verdict yet as bad or
            // cut off.
            side.open.bcc = BccVerdict::Ok;
            endOpen(side, out);
        } else if (side.frame.size() - 1 > kMaxFrameBytes) {
            side.open.kind = LineRecordKind::Garbage;
            side.open.note = QStringLiteral("a frame without its end, more than %1 bytes; the framing "
                                            "resumes at the next STX")
                                 .arg(kMaxFrameBytes);
            endOpen(side, out);
            // What follows belongs to the endless frame until an STX says otherwise.
            begin(side, direction, LineRecordKind::Garbage, chunk, us);
            // Set after begin, which leaves the state alone, and after endOpen, which has reset it
            // to Idle.
            side.state = Side::State::Skipping;
        }
        return;
    case Side::State::Garbage:
    case Side::State::Skipping:
        // While skipping, ACK, resend and reject values are taken as more of the endless frame's
        // content, so only an STX ends it. In ordinary garbage a control byte counts as a real one
        // and starts its own record.
        if (c == kStx || (side.state == Side::State::Garbage && isControl(c))) {
            endOpen(side, out);
            break; // the byte starts what comes next
        }
        add(side, c, us);
        if (side.open.byteCount >= kGarbageRecordBytes) {
            // endOpen resets the state, so it is saved and put back; a long run of garbage is
            // thereby split into records of limited size without changing what may end it.
            const Side::State state = side.state;
            endOpen(side, out);
            begin(side, direction, LineRecordKind::Garbage, chunk, us);
            side.state = state;
        }
        return;
    case Side::State::Idle:
        break;
    }
    if (c == kStx) {
        begin(side, direction,
              direction == LineDirection::ToUnit ? LineRecordKind::Request : LineRecordKind::Answer, chunk,
              us);
        side.state = Side::State::Frame;
        // The completeness test is written for answers, which start with an ACK. Putting one in
        // front lets the same test serve requests too. It goes into the frame buffer only, so the
        // record's bytes start at the STX and its indexes are one lower.
        side.frame.append(QByteArrayView("\x06", 1));
        add(side, c, us);
    } else if (isControl(c)) {
        begin(side, direction, controlKind(c), chunk, us);
        add(side, c, us);
        // A control byte is a whole record by itself, so the side is Idle again at once.
        endOpen(side, out);
    } else {
        begin(side, direction, LineRecordKind::Garbage, chunk, us);
        side.state = Side::State::Garbage;
        add(side, c, us);
    }
}

// Resets the record and the frame buffer but not the state, which the caller sets as needed.
void LineDecoder::begin(Side& side, LineDirection direction, LineRecordKind kind, const LineChunk& chunk,
                        qint64 us)
{
    side.open = LineRecord{};
    side.open.direction = direction;
    side.open.kind = kind;
    side.open.monotonicUs = us;
    side.open.msSinceEpoch = chunk.msSinceEpoch;
    side.frame.clear();
}

void LineDecoder::add(Side& side, char c, qint64 us)
{
    if (side.state == Side::State::Frame)
        side.frame.append(QByteArrayView(&c, 1));
    if (side.open.bytes.size() < kGarbageRecordBytes || side.state == Side::State::Frame ||
        side.state == Side::State::Idle)
        side.open.bytes.append(c);
    // Counted even when the byte is not kept, so the record still tells its true length.
    ++side.open.byteCount;
    side.open.endUs = us;
    side.lastUs = us;
}

void LineDecoder::endOpen(Side& side, std::vector<LineRecord>* out)
{
    // Nothing was received since begin, as when a garbage record was split and no byte followed,
    // or the side was idle at finish. No empty record is made.
    if (side.open.byteCount == 0) {
        side.state = Side::State::Idle;
        return;
    }
    LineRecord record = std::move(side.open);
    side.open = LineRecord{};
    if (side.state == Side::State::Frame) {
        if (record.bcc == BccVerdict::None) {
            const qsizetype n = record.bytes.size();
            // With command 31h and status 20h, the block check is 31 xor 20 xor 03 = 12. So 02 31
            // 20 03 13 has ETX next to last and is Bad, while 02 31 20 has 31 there and is
            // Missing.
            record.bcc = n >= 3 && record.bytes.at(n - 2) == kEtx ? BccVerdict::Bad : BccVerdict::Missing;
            record.note = record.bcc == BccVerdict::Bad
                              ? QStringLiteral("the block check is wrong: a console would not take it")
                              : QStringLiteral("cut off: the line fell quiet before ETX and the block check");
        }
        // Only the kept bytes are shortened; byteCount still holds the full length.
        if (record.kind == LineRecordKind::Garbage)
            record.bytes.truncate(kGarbageRecordBytes);
    } else if (record.kind == LineRecordKind::Garbage && record.note.isEmpty()) {
        record.note = side.state == Side::State::Skipping
                          ? QStringLiteral("the rest of a frame without its end")
                          : QStringLiteral("bytes outside a frame; the framing resumes at the next STX");
    }
    // Reset only now, since the verdict and the notes above depend on the state in which the
    // record ended.
    side.state = Side::State::Idle;
    side.frame.clear();
    push(std::move(record), out);
}

void LineDecoder::push(LineRecord record, std::vector<LineRecord>*)
{
    // Matching happens when a record ends, not when it is released, so the pending requests stand
    // in the order they were completed.
    complete(record);
    m_held.push_back(std::move(record));
}

void LineDecoder::complete(LineRecord& r)
{
    if (r.isFrame() && r.bytes.size() >= 2)
        r.command = static_cast<std::uint8_t>(r.bytes.at(1));
    if (r.kind == LineRecordKind::Request) {
        if (r.bcc == BccVerdict::Ok) {
            // Only requests with a good block check wait for an answer. The oldest is dropped when
            // the list is full, so unanswered requests cannot pile up.
            m_pending.push_back(Request{r.command, r.bytes, r.monotonicUs});
            if (m_pending.size() > kMaxPendingRequests)
                m_pending.pop_front();
        } else {
            // Only the latest faulty request is remembered. It needs no clearing: pair() passes
            // over it once a newer good request is pending.
            m_faulty = Request{r.command, r.bytes, r.monotonicUs};
        }
    } else if (r.kind == LineRecordKind::Answer) {
        if (r.bytes.size() >= 3) {
            r.status = static_cast<std::uint8_t>(r.bytes.at(2));
            r.statusText = StatusText(static_cast<std::uint8_t>(r.status));
        }
        if (r.bcc == BccVerdict::Ok) {
            // The record starts at the STX, but the response decoder expects the leading ACK, so
            // it is put back as "06". The decoded text opens with CR LF, which is stripped to keep
            // the record on one line.
            QString line = DecodeResponseLine(QStringLiteral("06") + BytesToHex(r.bytes),
                                              AnswerLabel(static_cast<std::uint8_t>(r.command)));
            while (line.startsWith(QLatin1Char('\r')) || line.startsWith(QLatin1Char('\n')))
                line.remove(0, 1);
            r.decoded = line;
        }
        // An answer with a bad or missing block check is matched but leaves its request pending,
        // so that a repeated answer still finds it.
        pair(r, r.bcc == BccVerdict::Ok);
    } else if (r.direction == LineDirection::FromUnit && r.kind != LineRecordKind::Garbage) {
        // A reject closes the request. After an ACK the answer is still to come, and after a
        // resend the request goes out again, so both leave it pending.
        pair(r, r.kind == LineRecordKind::Reject);
    }
    // Must follow pair(), which gives a control byte the command of the request it answers.
    r.name = commandName(r.command);
}

// A request still open on the host's side comes first, because the unit can reply before that
// record has ended. Its command is -1 while only the STX has arrived. The returned pointer refers
// to a member that the next call may overwrite.
const LineDecoder::Request* LineDecoder::faultyRequestBefore(qint64 us)
{
    const LineRecord& open = m_toUnit.open;
    if (m_toUnit.state == Side::State::Frame && open.kind == LineRecordKind::Request &&
        open.monotonicUs <= us) {
        m_openRequest = Request{open.bytes.size() >= 2 ? static_cast<std::uint8_t>(open.bytes.at(1)) : -1,
                                open.bytes, open.monotonicUs};
        return &m_openRequest;
    }
    return m_faulty.us >= 0 && m_faulty.us <= us ? &m_faulty : nullptr;
}

void LineDecoder::pair(LineRecord& r, bool answered)
{
    // The unit's resend or reject of a request with a wrong block check, or of one it ended before the
    // host did, answers that request, not an older one still waiting.
    const Request* faulty = r.isFrame() ? nullptr : faultyRequestBefore(r.monotonicUs);
    if (faulty && (m_pending.empty() || faulty->us > m_pending.back().us)) {
        r.request = faulty->bytes;
        r.requestUs = faulty->us;
        r.sinceRequestUs = r.monotonicUs - faulty->us;
        r.command = faulty->command;
        return;
    }
    // The newest request of the answer's command (a resent request is the same one again); a control
    // byte answers the newest request of any command.
    auto it = m_pending.end();
    while (it != m_pending.begin()) {
        --it;
        if (!r.isFrame() || it->command == r.command) {
            r.request = it->bytes;
            r.requestUs = it->us;
            // Measured from the start of the request to the start of the reply, so it includes the
            // time the request took to arrive.
            r.sinceRequestUs = r.monotonicUs - it->us;
            if (!r.isFrame())
                r.command = it->command;
            if (answered) {
                // Copied first because erasing invalidates the iterator. All entries of the
                // command go, not just the matched one: a request sent three times after two
                // resends leaves three entries, and one good answer settles them all.
                const int command = it->command;
                for (auto k = m_pending.begin(); k != m_pending.end();)
                    k = k->command == command ? m_pending.erase(k) : k + 1;
            }
            return;
        }
    }
}

} // namespace pelmora
