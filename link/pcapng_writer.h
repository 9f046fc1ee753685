// Capture files for Wireshark: pcapng with one interface per direction ("to-unit", "from-unit"), link
// type USER0, one packet per frame or control byte, the direction also in each packet's flags.
#pragma once

#include "line_decoder.h"
#include "line_record.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace pelmora {

// The link type the dissector data/wireshark/pelmora.lua registers for.
constexpr quint16 kPcapLinkTypeUser0 = 147;

class PcapngWriter {
public:
    // Writes to out, which stays the caller's and must be open for writing.
    explicit PcapngWriter(QIODevice& out) : m_out(out) {}

    // The section header and the two interfaces; application names the writer in the file.
    bool begin(const QString& application);
    // One packet at this time (microseconds since the epoch), with a comment Wireshark shows beside it.
    bool write(LineDirection direction, qint64 epochUs, const QByteArray& bytes, const QString& comment = {});
    // A record's packet: its monotonic time placed on the wall clock of the first record written; its
    // note (why a frame was cut off, what garbage is) as the packet's comment.
    bool write(const LineRecord& record);
    [[nodiscard]] qint64 packets() const { return m_packets; }

private:
    bool block(quint32 type, const QByteArray& body);

    QIODevice& m_out;
    qint64 m_packets = 0;
    bool m_haveBase = false;
    qint64 m_baseUs = 0; // wall clock minus monotonic clock, in microseconds
};

// The records of a log's transaction: its request when it began and what was received when it ended,
// framed as the line monitor frames them.
[[nodiscard]] std::vector<LineRecord> TransactionLineRecords(const QByteArray& request,
                                                             const QByteArray& received,
                                                             qint64 startedMsSinceEpoch, qint64 durationMs,
                                                             LineDecoder* decoder);

} // namespace pelmora
