#include "report.h"

#include "codec.h"
#include "line_record.h"
#include "response.h"
#include "transaction_engine.h"

namespace pelmora::cli {

int ExitStatusOf(const TransactionOutcome& outcome)
{
    switch (outcome.end) {
    case TransactionEnd::Complete:
        return outcome.status() == status::kNormal || !outcome.answerData().isEmpty() ? kExitOk : kExitStatus;
    case TransactionEnd::PortClosed:
    case TransactionEnd::PortLost:
        return kExitPort;
    case TransactionEnd::Abandoned:
        return kExitInterrupted;
    case TransactionEnd::Rejected:
    case TransactionEnd::Unexpected:
    case TransactionEnd::TimeUp:
        break;
    }
    return kExitNoAnswer;
}

QString TextLine(const TransactionOutcome& outcome)
{
    if (outcome.end == TransactionEnd::Complete)
        return DecodedLine(outcome);
    return outcome.exitText.trimmed();
}

QString JsonLine(const TransactionOutcome& outcome)
{
    return QString::fromUtf8(pelmora::JsonLine(TransactionJson(outcome)));
}

} // namespace pelmora::cli
