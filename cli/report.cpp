#include "report.h"

#include "charset.h"
#include "codec.h"
#include "line_record.h"
#include "response.h"
#include "transaction_engine.h"

#include <QDateTime>

#include <cstdio>

namespace pelmora::cli {

int ExitStatusOf(const TransactionOutcome& outcome)
{
    switch (outcome.end) {
    case TransactionEnd::Complete:
        // Data beside another status is still that status: a read that failed may carry what it read.
        return outcome.status() == status::kNormal ? kExitOk : kExitStatus;
    case TransactionEnd::PortClosed:
    case TransactionEnd::PortLost:
        return kExitPort;
    case TransactionEnd::Abandoned:
        return kExitInterrupted;
    case TransactionEnd::Rejected:
    case TransactionEnd::Unexpected:
    case TransactionEnd::TimeUp:
    case TransactionEnd::TooLong:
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

void PrintOut(const QByteArray& utf8)
{
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintOut(const QString& text)
{
    PrintOut(text.toUtf8());
}

void PrintErr(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int ErrorReport::fail(int status, const QString& kind, const QString& message, const QJsonObject& extra) const
{
    // Messages quote what the operator typed or a run file holds: no control byte reaches the terminal.
    PrintErr(QStringLiteral("pelmora-cli: ") + EscapeControls(message));
    if (m_json) {
        QJsonObject o = ErrorJson(kind, message, QDateTime::currentMSecsSinceEpoch());
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        PrintOut(pelmora::JsonLine(o));
    }
    return status;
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
