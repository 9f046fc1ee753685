#include "report.h"

#include "charset.h"
#include "codec.h"
#include "response.h"
#include "transaction_engine.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pelmora::cli {

namespace {

// The decoded line without the line break that puts it under the hint in the window.
QString decodedLine(const TransactionOutcome& outcome)
{
    QString line = outcome.decoded;
    while (line.startsWith(QLatin1Char('\r')) || line.startsWith(QLatin1Char('\n')))
        line.remove(0, 1);
    return line;
}
} // namespace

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
        return decodedLine(outcome);
    return outcome.exitText.trimmed();
}

QString JsonLine(const TransactionOutcome& outcome)
{
    QJsonObject o;
    o.insert(QStringLiteral("command"), outcome.command());
    o.insert(QStringLiteral("request"), outcome.request);
    o.insert(QStringLiteral("answer"), BytesToHex(outcome.received));
    const int status = outcome.status();
    o.insert(QStringLiteral("status"),
             status < 0 ? QJsonValue() : QJsonValue(HexByte(static_cast<unsigned>(status))));
    o.insert(QStringLiteral("statusText"),
             status < 0 ? QJsonValue() : QJsonValue(StatusText(static_cast<std::uint8_t>(status))));
    o.insert(QStringLiteral("decoded"), decodedLine(outcome));
    o.insert(QStringLiteral("outcome"), QLatin1String(TransactionEndName(outcome.end)));
    o.insert(QStringLiteral("response"), outcome.exitText);
    o.insert(QStringLiteral("resends"), outcome.resends);
    o.insert(QStringLiteral("durationMs"), outcome.durationMs);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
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
