// Telnet framing, option negotiation (one state per option and side, so no answer is ever answered
// again) and the COM-PORT-OPTION line settings.
#include "telnet_codec.h"

namespace pelmora::telnet {

namespace {

char byte(std::uint8_t b)
{
    return static_cast<char>(b);
}

// The options this end agrees to perform itself. The COM port option is here and not in
// weAccept(): this end is the one that asks for line settings, so a server offering to do the same
// is turned down.
bool weOffer(std::uint8_t option)
{
    return option == kOptBinary || option == kOptSuppressGoAhead || option == kOptComPort;
}

bool weAccept(std::uint8_t option)
{
    return option == kOptBinary || option == kOptSuppressGoAhead;
}

// Network byte order, as RFC 2217 sends the speed: 9600 is 0x2580 and becomes 00 00 25 80.
QByteArray bigEndian32(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = byte(static_cast<std::uint8_t>(value >> (8 * (3 - i))));
    return out;
}

// Takes a value of any length, since it also reads what a server sent: an empty one gives 0, and
// of more than four bytes the last four count.
quint32 readBigEndian(const QByteArray& value)
{
    quint32 v = 0;
    for (const char c : value)
        v = (v << 8) | static_cast<std::uint8_t>(c);
    return v;
}

QString describe(std::uint8_t command, const QByteArray& value)
{
    const quint32 v = readBigEndian(value);
    switch (command) {
    case kSetBaudRate:
        return QStringLiteral("%1 bit/s").arg(v);
    case kSetDataSize:
        return QStringLiteral("%1 data bits").arg(v);
    case kSetParity: {
        // Indexed by the wire value, the reverse of ParityValue(): 1 is N, 2 O, 3 E, 4 M, 5 S. The
        // bound matters because v may come from the server.
        static const char names[] = "?NOEMS";
        return QStringLiteral("parity %1").arg(QLatin1Char(v < 6 ? names[v] : '?'));
    }
    default: {
        const QString stop = v == 1   ? QStringLiteral("1")
                             : v == 2 ? QStringLiteral("2")
                             : v == 3 ? QStringLiteral("1.5")
                                      : QStringLiteral("?");
        return QStringLiteral("%1 stop bits").arg(stop);
    }
    }
}

} // namespace

QByteArray EscapeData(const QByteArray& data)
{
    if (!data.contains(byte(kIac)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 16);
    for (const char c : data) {
        // A data byte equal to IAC is doubled so that the other end does not take it for a
        // command: 41 FF 42 goes out as 41 FF FF 42.
        out += c;
        if (static_cast<std::uint8_t>(c) == kIac)
            out += c;
    }
    return out;
}

QByteArray Command(std::uint8_t verb, std::uint8_t option)
{
    QByteArray out;
    out += byte(kIac);
    out += byte(verb);
    out += byte(option);
    return out;
}

QByteArray Subnegotiation(std::uint8_t option, const QByteArray& payload)
{
    QByteArray out;
    out += byte(kIac);
    out += byte(kSb);
    out += byte(option);
    // The payload is escaped but the framing is not: an FF inside a value would otherwise look
    // like the start of the closing IAC SE.
    out += EscapeData(payload);
    out += byte(kIac);
    out += byte(kSe);
    return out;
}

// The state lives in the members, so a command or subnegotiation may be split between calls at any
// byte. Plain bytes are appended to data, and complete commands to events in order of arrival.
void Decoder::feed(const QByteArray& bytes, QByteArray* data, std::vector<Event>* events)
{
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        switch (m_state) {
        case State::Data:
            if (b == kIac) {
                m_state = State::Iac;
                break;
            }
            // Outside binary mode Telnet sends a bare carriage return as CR NUL, so 0D 00 yields
            // just 0D. A NUL after any other byte is data and is kept.
            if (!m_binary && m_afterCr && b == 0) {
                m_afterCr = false;
                break;
            }
            m_afterCr = b == '\r';
            *data += c;
            break;
        case State::Iac:
            if (b == kIac) {
                *data += c;
                m_afterCr = false;
                m_state = State::Data;
            } else if (b >= kWill) {
                m_verb = b;
                m_state = State::Verb;
            } else if (b == kSb) {
                m_state = State::SbOption;
            } else {
                m_state = State::Data;
            }
            break;
        case State::Verb:
            events->push_back(Event{Event::Kind::Negotiation, m_verb, b, {}});
            m_state = State::Data;
            break;
        case State::SbOption:
            m_sb = Event{Event::Kind::Subnegotiation, 0, b, {}};
            m_sbOverflow = false;
            m_state = State::SbData;
            break;
        case State::SbData:
            if (b == kIac) {
                m_state = State::SbIac;
            } else if (m_sb.payload.size() < kMaxSubnegotiationBytes) {
                m_sb.payload += c;
            } else {
                // Past the limit the bytes are still consumed up to IAC SE, so the framing holds,
                // but the event is then dropped whole: a truncated value could pass for a
                // different answer.
                m_sbOverflow = true;
            }
            break;
        case State::SbIac:
            if (b == kIac) {
                if (m_sb.payload.size() < kMaxSubnegotiationBytes)
                    m_sb.payload += c;
                else
                    m_sbOverflow = true;
                m_state = State::SbData;
            } else if (b == kSe) {
                if (!m_sbOverflow)
                    events->push_back(m_sb);
                m_state = State::Data;
            } else {
                // A subnegotiation cut short by another command: drop it and take the command.
                m_state = State::Iac;
                const char again[] = {c};
                // The byte is fed again as the one after IAC. It is a single byte and the state is
                // no longer SbIac, so this goes one level deep.
                feed(QByteArray(again, 1), data, events);
            }
            break;
        }
    }
}

std::uint8_t ParityValue(char parity)
{
    switch (parity) {
    case 'N':
        return 1;
    case 'O':
        return 2;
    case 'E':
        return 3;
    case 'M':
        return 4;
    case 'S':
        return 5;
    default:
        return 0;
    }
}

// The wire codes are not counts: 1 and 2 stand for themselves, but 1.5 stop bits, held as 15, is
// sent as 3.
std::uint8_t StopSizeValue(int stopBits)
{
    return stopBits == 1 ? 1 : stopBits == 2 ? 2 : stopBits == 15 ? 3 : 0;
}

void ComPortSession::start(const LineSettings& settings)
{
    *this = ComPortSession();
    m_waiting = settings;
    m_haveWaiting = true;
    // WantYes marks a request already sent, so the server's agreement is taken as the answer and
    // gets no reply. Binary is asked for in both directions because Telnet negotiates each one
    // separately.
    for (const std::uint8_t option : {kOptBinary, kOptSuppressGoAhead, kOptComPort}) {
        m_us[option] = Side::WantYes;
        m_outbox += Command(kWill, option);
    }
    for (const std::uint8_t option : {kOptBinary, kOptSuppressGoAhead}) {
        m_him[option] = Side::WantYes;
        m_outbox += Command(kDo, option);
    }
}

void ComPortSession::requestSettings(const LineSettings& settings)
{
    if (m_state == State::Failed)
        return;
    // Once the option is agreed the settings go out at once, and a ready session stays ready while
    // the answers are due, though a refusal still fails it. Before that, a newer request replaces
    // the one waiting.
    if (comPortAgreed()) {
        sendSettings(settings);
        return;
    }
    m_waiting = settings;
    m_haveWaiting = true;
}

void ComPortSession::sendSettings(const LineSettings& settings)
{
    // For "9600,N,8,1" the four values are 00 00 25 80, then 08, 01 and 01.
    const std::pair<std::uint8_t, QByteArray> asks[] = {
        {kSetBaudRate, bigEndian32(static_cast<quint32>(settings.baud))},
        {kSetDataSize, QByteArray(1, byte(static_cast<std::uint8_t>(settings.dataBits)))},
        {kSetParity, QByteArray(1, byte(ParityValue(settings.parity)))},
        {kSetStopSize, QByteArray(1, byte(StopSizeValue(settings.stopBits)))},
    };
    for (const auto& [command, value] : asks) {
        m_outbox += Subnegotiation(kOptComPort, QByteArray(1, byte(command)) + value);
        // Kept unescaped, because the decoder has already undone the escaping when answer()
        // compares the server's value with it.
        m_asked.push_back(Asked{command, value});
    }
}

QByteArray ComPortSession::receive(const QByteArray& bytes)
{
    // In slices: a read of megabytes of commands never becomes millions of events held at once.
    constexpr qsizetype kSliceBytes = 4096;
    QByteArray data;
    std::vector<Event> events;
    for (qsizetype at = 0; at < bytes.size() && m_state != State::Failed; at += kSliceBytes) {
        events.clear();
        m_decoder.feed(bytes.mid(at, kSliceBytes), &data, &events);
        for (const Event& e : events) {
            // The first failure ends the handling of events, so a later one cannot overwrite its
            // reason. Data decoded from this slice is still returned; later slices are not read.
            if (m_state == State::Failed)
                break;
            if (e.kind == Event::Kind::Negotiation)
                negotiate(e.verb, e.option);
            else if (e.option == kOptComPort)
                answer(e.payload);
        }
    }
    return data;
}

// WILL and WONT speak of the server's side, DO and DONT of this one. A reply goes out when the
// server starts a change, not when it answers a request or repeats a state, so two ends cannot
// answer each other endlessly.
void ComPortSession::negotiate(std::uint8_t verb, std::uint8_t option)
{
    if (verb == kWill || verb == kWont) {
        Side& side = m_him[option];
        if (verb == kWill) {
            if (side == Side::No) {
                side = weAccept(option) ? Side::Yes : Side::No;
                // A refusal is sent once: the first WILL for an unwanted option gets DONT and sets
                // the flag, and a repeat finds it set and gets silence.
                if (side == Side::Yes || !m_refusedHim[option])
                    m_outbox += Command(side == Side::Yes ? kDo : kDont, option);
                m_refusedHim[option] = side == Side::No;
            } else {
                side = Side::Yes;
            }
        } else {
            if (side == Side::Yes)
                m_outbox += Command(kDont, option);
            side = Side::No;
        }
        m_decoder.setBinary(m_him[kOptBinary] == Side::Yes);
        return;
    }
    Side& side = m_us[option];
    // Must be read before side changes: it tells a first DO from a repeated one, and a server that
    // withdraws from one that never agreed.
    const bool wasAgreed = comPortAgreed();
    if (verb == kDo) {
        if (side == Side::No) {
            side = weOffer(option) ? Side::Yes : Side::No;
            if (side == Side::Yes || !m_refusedUs[option])
                m_outbox += Command(side == Side::Yes ? kWill : kWont, option);
            m_refusedUs[option] = side == Side::No;
        } else {
            side = Side::Yes;
        }
    } else {
        if (side == Side::Yes)
            m_outbox += Command(kWont, option);
        side = Side::No;
    }
    if (option != kOptComPort)
        return;
    // Losing binary or go-ahead suppression is survivable, but without this option the settings
    // cannot travel, so the session fails.
    if (verb == kDont) {
        fail(wasAgreed
                 ? QStringLiteral("the server stopped taking line settings")
                 : QStringLiteral("the server takes no line settings (it has no RFC 2217 COM-PORT-OPTION)"));
        return;
    }
    if (!wasAgreed && comPortAgreed() && m_haveWaiting) {
        // answer() does not declare the session ready while settings still wait, so the flag is
        // cleared as they are sent.
        m_haveWaiting = false;
        sendSettings(m_waiting);
    }
}

void ComPortSession::answer(const QByteArray& payload)
{
    if (payload.isEmpty())
        return;
    const auto code = static_cast<std::uint8_t>(payload[0]);
    if (code <= kServerOffset || code > kServerOffset + kSetStopSize)
        return; // notifications and answers to what this end never asks
    const std::uint8_t command = code - kServerOffset;
    // The oldest ask of this command is the one matched. If the speed was changed twice in a row,
    // the first answer is held against the first speed and not the second.
    for (auto it = m_asked.begin(); it != m_asked.end(); ++it) {
        if (it->command != command)
            continue;
        const Asked asked = *it;
        m_asked.erase(it);
        const QByteArray got = payload.mid(1);
        // The comparison is exact, in length as well as value: a server that answers 9600 with
        // 9615 has refused it.
        if (got != asked.value) {
            fail(QStringLiteral("the server refused %1 (it set %2)")
                     .arg(describe(command, asked.value), describe(command, got)));
            return;
        }
        break;
    }
    // Ready comes with the last outstanding answer: after the four asks of sendSettings(), the
    // first three leave m_asked non-empty and change nothing.
    if (m_state == State::Negotiating && comPortAgreed() && !m_haveWaiting && m_asked.empty())
        m_state = State::Ready;
}

void ComPortSession::fail(const QString& why)
{
    m_state = State::Failed;
    m_failure = why;
}

QByteArray ComPortSession::encodeData(const QByteArray& data) const
{
    QByteArray escaped = EscapeData(data);
    // This depends on our own side of the binary option, not the server's. Until it is agreed, CR
    // is padded with NUL: 41 0D 42 becomes 41 0D 00 42.
    if (m_us[kOptBinary] == Side::Yes || !escaped.contains('\r'))
        return escaped;
    QByteArray out;
    out.reserve(escaped.size() + 8);
    for (const char c : escaped) {
        out += c;
        if (c == '\r')
            out += '\0';
    }
    return out;
}

// start(), requestSettings() and receive() just append to the outbox, so the caller has to take
// and send it after each of them. Taking empties it, and nothing goes out twice.
QByteArray ComPortSession::takeOutbox()
{
    QByteArray out;
    out.swap(m_outbox);
    return out;
}

} // namespace pelmora::telnet
