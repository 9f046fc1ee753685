// One transaction as the log keeps it, made from the engine's outcome.
#pragma once

#include <QString>

namespace pelmora {

struct TransactionOutcome;

struct TransactionRecord {
    qint64 startedMsSinceEpoch = 0;
    QString command;  // two hex digits
    QString request;  // request bytes, spaced hex
    QString received; // every byte received, spaced hex (the leading ACK included)
    QString response; // what TxtResponse showed at the end: the answer bytes or the exit message
    QString decoded;  // the line the answer added to the hints, if any
    qint64 durationMs = 0;
    int resends = 0;
    bool nested = false;
};

[[nodiscard]] TransactionRecord MakeTransactionRecord(const TransactionOutcome& outcome);

} // namespace pelmora
