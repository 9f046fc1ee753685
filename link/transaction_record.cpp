#include "transaction_record.h"

#include "codec.h"
#include "transaction.h"

#include <algorithm>

namespace pelmora {

namespace {

// A copy of its own, no larger than needed: a slice of the engine's buffer would keep all of it alive.
QByteArray keptStart(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), std::min(bytes.size(), TransactionRecord::kKeptBytes));
}

bool shownAsBytes(TransactionEnd end)
{
    return end == TransactionEnd::Complete || end == TransactionEnd::Unexpected;
}

} // namespace

QString TransactionRecord::responseText() const
{
    // Skips the leading ACK, so 06 02 31 reads from 02 on, as in the engine's own text.
    if (end == TransactionEnd::Complete)
        return SpacedHex(BytesToHex(received.mid(1)));
    if (end == TransactionEnd::Unexpected)
        return QLatin1String(kUnknownControlText) + BytesToHex(received);
    return exitText;
}

qsizetype TransactionRecord::heldBytes() const
{
    // Each buffer also has its header, its terminating null and the allocator's own bookkeeping.
    constexpr qsizetype kPerBuffer = 32;
    // Counts capacity, not length: room for 2 characters adds 2 * 2 + 32 = 36 bytes, an
    // unallocated buffer nothing.
    const auto buffer = [](qsizetype capacityBytes) {
        return capacityBytes > 0 ? capacityBytes + kPerBuffer : 0;
    };
    return qsizetype(sizeof(TransactionRecord)) + buffer(request.capacity()) + buffer(received.capacity()) +
           buffer(qsizetype(sizeof(QChar)) * command.capacity()) +
           buffer(qsizetype(sizeof(QChar)) * exitText.capacity()) +
           buffer(qsizetype(sizeof(QChar)) * decoded.capacity());
}

TransactionRecord MakeTransactionRecord(const TransactionOutcome& outcome)
{
    TransactionRecord record;
    record.startedMsSinceEpoch = outcome.startedMsSinceEpoch;
    record.command = outcome.command();
    record.end = outcome.end;
    // The engine's own bytes, not converted a second time (a 64 KiB print command is 200 000 digits).
    const QByteArray request =
        outcome.requestBytes.isEmpty() ? HexToBytes(outcome.request) : outcome.requestBytes;
    record.request = keptStart(request);
    record.requestBytes = request.size();
    record.received = keptStart(outcome.received);
    record.receivedBytes = outcome.received.size();
    if (!shownAsBytes(outcome.end))
        record.exitText = outcome.exitText.left(TransactionRecord::kKeptBytes);
    record.decoded = outcome.decoded.left(TransactionRecord::kKeptBytes);
    record.decoded.squeeze();
    record.durationMs = outcome.durationMs;
    record.resends = outcome.resends;
    record.nested = outcome.nested();
    return record;
}

} // namespace pelmora
