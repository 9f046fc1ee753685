// One transaction as the log keeps it, made from the engine's outcome: its packets as bytes, once, and of
// a packet longer than kKeptBytes only the start and the whole length, so a flood cannot fill the log.
#pragma once

#include "transaction_engine.h"

#include <QByteArray>
#include <QString>

namespace pelmora {

struct TransactionRecord {
    // More than any answer of the unit and than what a waiting transaction keeps of one.
    static constexpr qsizetype kKeptBytes = 1024 * 1024;

    qint64 startedMsSinceEpoch = 0;
    QString command; // two hex digits
    TransactionEnd end = TransactionEnd::TimeUp;
    QByteArray request;         // the request, STX through BCC (its start when longer than kKeptBytes)
    qsizetype requestBytes = 0; // its whole length
    QByteArray received;        // what was received, a leading ACK included (its start, as above)
    qsizetype receivedBytes = 0;
    // The exit message; empty where the Response box showed received bytes (a complete answer, an
    // unknown control byte), whose text is made from them when asked for.
    QString exitText;
    QString decoded; // the line the answer added under the hint, if any (its start, as above)
    qint64 durationMs = 0;
    int resends = 0;
    bool nested = false;

    [[nodiscard]] bool requestCut() const { return requestBytes > request.size(); }
    [[nodiscard]] bool receivedCut() const { return receivedBytes > received.size(); }
    // What the Response box showed at the end: the answer from STX as spaced hex, or the exit message
    // (of the kept bytes, when they were cut).
    [[nodiscard]] QString responseText() const;
    // The memory the record holds, for a log bounded by size.
    [[nodiscard]] qsizetype heldBytes() const;
};

[[nodiscard]] TransactionRecord MakeTransactionRecord(const TransactionOutcome& outcome);

} // namespace pelmora
