/*
 * Builds pcapng blocks in memory and hands each to the device in a single write. begin has to come
 * first, because packets refer by number to the interfaces it describes. Records go through
 * write(record), which works out a wall-clock time and passes it on to the other write.
 * TransactionLineRecords makes such records from a logged transaction by running its request and
 * its answer through a decoder.
 */
#include "pcapng_writer.h"

#include <QIODevice>
#include <QtEndian>

namespace pelmora {

namespace {
constexpr quint32 kSectionHeader = 0x0A0D0D0A;
constexpr quint32 kInterfaceDescription = 1;
constexpr quint32 kEnhancedPacket = 6;
constexpr quint32 kByteOrderMagic = 0x1A2B3C4D;
constexpr quint16 kOptEnd = 0;
constexpr quint16 kOptComment = 1;
constexpr quint16 kOptName = 2; // if_name; also epb_flags in a packet block
constexpr quint16 kShbUserAppl = 4;
constexpr quint32 kFlagInbound = 1;  // the unit's bytes come in to the host
constexpr quint32 kFlagOutbound = 2; // the host's go out
constexpr qint64 kUsPerMs = 1000;

void put16(QByteArray& b, quint16 v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

void put32(QByteArray& b, quint32 v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// Aligns the whole buffer, not the last value, so the buffer must have been aligned before that
// value was added.
void pad(QByteArray& b)
{
    while (b.size() % 4 != 0)
        b.append('\0');
}

// The length leaves out the padding, so a reader knows which zeros to drop: "to-unit" is stored
// with length 7, its 7 bytes and one zero, 12 bytes in all with the code and length.
void option(QByteArray& b, quint16 code, const QByteArray& value)
{
    put16(b, code);
    put16(b, static_cast<quint16>(value.size()));
    b.append(value);
    pad(b);
}

void endOptions(QByteArray& b)
{
    put16(b, kOptEnd);
    put16(b, 0);
}
} // namespace

bool PcapngWriter::block(quint32 type, const QByteArray& body)
{
    QByteArray b;
    // The 12 bytes are the type and the length before the body and the length again after it: a
    // 20-byte body gives 32. The body must already be padded to 4 bytes.
    const auto total = static_cast<quint32>(body.size() + 12);
    put32(b, type);
    put32(b, total);
    b.append(body);
    put32(b, total);
    return m_out.write(b) == b.size();
}

bool PcapngWriter::begin(const QString& application)
{
    QByteArray shb;
    put32(shb, kByteOrderMagic);
    put16(shb, 1);
    put16(shb, 0);
    put32(shb, 0xFFFFFFFF); // section length not given
    put32(shb, 0xFFFFFFFF);
    option(shb, kShbUserAppl, application.toUtf8());
    endOptions(shb);
    if (!block(kSectionHeader, shb))
        return false;
    // This order numbers the interfaces: to-unit is 0 and from-unit is 1, as write expects.
    for (const LineDirection d : {LineDirection::ToUnit, LineDirection::FromUnit}) {
        QByteArray idb;
        put16(idb, kPcapLinkTypeUser0);
        put16(idb, 0);
        put32(idb, 0); // no snapshot length limit
        option(idb, kOptName, LineDirectionName(d));
        endOptions(idb);
        if (!block(kInterfaceDescription, idb))
            return false;
    }
    return true;
}

bool PcapngWriter::write(LineDirection direction, qint64 epochUs, const QByteArray& bytes,
                         const QString& comment)
{
    QByteArray epb;
    const auto ts = static_cast<quint64>(epochUs); // the default resolution: microseconds
    put32(epb, direction == LineDirection::ToUnit ? 0 : 1);
    // The high half of the time goes first, although each half is little-endian by itself.
    put32(epb, static_cast<quint32>(ts >> 32));
    put32(epb, static_cast<quint32>(ts & 0xFFFFFFFFu));
    // Captured and original length are equal because no packet is shortened; neither counts the
    // padding.
    put32(epb, static_cast<quint32>(bytes.size()));
    put32(epb, static_cast<quint32>(bytes.size()));
    epb.append(bytes);
    pad(epb);
    QByteArray flags;
    put32(flags, direction == LineDirection::ToUnit ? kFlagOutbound : kFlagInbound);
    option(epb, kOptName, flags);
    if (!comment.isEmpty())
        option(epb, kOptComment, comment.toUtf8());
    endOptions(epb);
    ++m_packets;
    return block(kEnhancedPacket, epb);
}

bool PcapngWriter::write(const LineRecord& record)
{
    if (!m_haveBase) {
        m_haveBase = true;
        // Set once, so later changes of the wall clock do not disturb the spacing. With a first
        // record at 5000 ms and 2000 us the base is 4998000, and a record at 3500 us lands on
        // 5001500. Records given to one writer must therefore share one monotonic clock.
        m_baseUs = record.msSinceEpoch * kUsPerMs - record.monotonicUs;
    }
    // A record that never ended keeps only its start; the packet is what the record holds.
    return write(record.direction, m_baseUs + record.monotonicUs, record.bytes, record.note);
}

std::vector<LineRecord> TransactionLineRecords(const QByteArray& request, const QByteArray& received,
                                               qint64 startedMsSinceEpoch, qint64 durationMs,
                                               LineDecoder* decoder)
{
    std::vector<LineRecord> out;
    const auto add = [&](std::vector<LineRecord> records) {
        for (LineRecord& r : records)
            out.push_back(std::move(r));
    };
    LineChunk chunk;
    chunk.direction = LineDirection::ToUnit;
    chunk.monotonicUs = startedMsSinceEpoch * kUsPerMs;
    chunk.msSinceEpoch = startedMsSinceEpoch;
    chunk.bytes = request;
    add(decoder->feed(chunk));
    // The time given lies just past the decoder's quiet time after the request, so the request is
    // flushed before the answer is fed.
    add(decoder->flush(chunk.monotonicUs + decoder->quietUs() + 1));
    chunk.direction = LineDirection::FromUnit;
    chunk.monotonicUs = (startedMsSinceEpoch + durationMs) * kUsPerMs;
    chunk.msSinceEpoch = startedMsSinceEpoch + durationMs;
    chunk.bytes = received;
    add(decoder->feed(chunk));
    add(decoder->finish());
    return out;
}

} // namespace pelmora
