#include "report.h"

#include "charset.h"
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

QString EscapeControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += BytePlaceholder(static_cast<unsigned char>(u));
        else
            out += c;
    }
    return out;
}

} // namespace pelmora::cli
