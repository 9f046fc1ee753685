#include "transaction_record.h"

#include "codec.h"
#include "transaction_engine.h"

namespace pelmora {

TransactionRecord MakeTransactionRecord(const TransactionOutcome& outcome)
{
    TransactionRecord record;
    record.startedMsSinceEpoch = outcome.startedMsSinceEpoch;
    record.command = outcome.command();
    record.request = SpacedHex(outcome.request);
    record.received = SpacedHex(BytesToHex(outcome.received));
    record.response = outcome.exitText;
    record.decoded = outcome.decoded;
    record.durationMs = outcome.durationMs;
    record.resends = outcome.resends;
    record.nested = outcome.nested();
    return record;
}

} // namespace pelmora
