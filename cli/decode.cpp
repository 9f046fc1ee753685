#include "decode.h"

#include "codec.h"
#include "command_syntax.h"
#include "commands.h"
#include "invocation.h"
#include "report.h"
#include "response.h"
#include "session_file.h"

#include <QJsonObject>
#include <QTextStream>

namespace pelmora::cli {

namespace {

constexpr double kUsPerSecond = 1e6;

QString headerText(const QJsonObject& header)
{
    if (header.isEmpty())
        return QStringLiteral("session (no header)");
    const auto field = [&header](const char* name) { return header.value(QLatin1String(name)).toString(); };
    return QStringLiteral("session %1 %2 %3 on %4 at %5")
        .arg(field("time"), field("program"), field("version"), field("port"), field("settings"));
}

// A frame STX .. ETX BCC starting at `from`, its block check correct.
bool isFrame(const QByteArray& bytes, qsizetype from)
{
    const qsizetype n = bytes.size();
    if (n - from < 4 || bytes.at(from) != '\x02' || bytes.at(n - 2) != '\x03')
        return false;
    char bcc = 0;
    for (qsizetype i = from + 1; i < n - 1; ++i)
        bcc = static_cast<char>(bcc ^ bytes.at(i));
    return bcc == bytes.at(n - 1);
}

// What a chunk that is one whole packet means; empty for pieces and anything else.
QString chunkMeaning(const LineChunk& chunk)
{
    const QByteArray& b = chunk.bytes;
    if (chunk.direction == LineDirection::ToUnit) {
        if (!isFrame(b, 0))
            return {};
        const CommandInfo* command = FindCommand(static_cast<std::uint8_t>(b.at(1)));
        return QStringLiteral("request %1h %2")
            .arg(HexByte(static_cast<std::uint8_t>(b.at(1))),
                 command ? CaptionWithoutCode(*command) : QStringLiteral("?"));
    }
    if (b == QByteArray(1, '\x10'))
        return QStringLiteral("reject");
    if (b == QByteArray(1, '\x15'))
        return QStringLiteral("resend request");
    if (b.size() < 6 || b.at(0) != '\x06' || !isFrame(b, 1))
        return {};
    const auto code = static_cast<std::uint8_t>(b.at(2));
    return QStringLiteral("answer %1h: %2")
        .arg(HexByte(code), DecodeResponseLine(BytesToHex(b), AnswerLabel(code)).trimmed());
}

QString chunkText(const LineChunk& chunk)
{
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(static_cast<double>(chunk.monotonicUs) / kUsPerSecond, 12, 'f', 6)
                       .arg(QLatin1String(LineDirectionName(chunk.direction)), -9)
                       .arg(SpacedHex(BytesToHex(chunk.bytes)).trimmed());
    if (const QString meaning = chunkMeaning(chunk); !meaning.isEmpty())
        text += QStringLiteral("  (%1)").arg(meaning);
    return text;
}

QString transactionText(const QJsonObject& t)
{
    return QStringLiteral("%1 transaction %2h %3: %4")
        .arg(QString(), 12)
        .arg(t.value(QStringLiteral("command")).toString(), t.value(QStringLiteral("outcome")).toString(),
             TranscriptLine(t));
}

} // namespace

int RunDecode(const Invocation& inv, const ErrorReport& report)
{
    bool json = inv.json;
    QString path;
    for (const QString& w : inv.words.mid(1)) {
        if (w == QLatin1String("--json")) {
            json = true;
        } else if (w.startsWith(QLatin1String("--"))) {
            return report.fail(kExitUsage, QStringLiteral("usage"),
                               QStringLiteral("decode: %1: unknown option").arg(Excerpt(w)));
        } else if (path.isEmpty()) {
            path = w;
        } else {
            return report.fail(kExitUsage, QStringLiteral("usage"), QStringLiteral("decode takes one FILE"));
        }
    }
    if (path.isEmpty())
        return report.fail(kExitUsage, QStringLiteral("usage"), QStringLiteral("decode needs a FILE"));
    SessionContents contents;
    QString error;
    if (!ReadSessionFile(path, &contents, &error))
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("decode: %1: %2").arg(path, error));
    QTextStream out(stdout);
    for (const RecordedSession& session : contents.sessions) {
        if (json) {
            if (!session.header.isEmpty())
                out << pelmora::JsonLine(session.header) << '\n';
        } else {
            out << headerText(session.header) << '\n';
        }
        for (const RecordedSession::Entry& entry : session.order) {
            if (entry.transaction) {
                const QJsonObject& t = session.transactions.at(static_cast<size_t>(entry.index));
                out << (json ? QString::fromUtf8(pelmora::JsonLine(t)) : transactionText(t)) << '\n';
            } else {
                const LineChunk& c = session.chunks.at(static_cast<size_t>(entry.index));
                out << (json ? QString::fromUtf8(pelmora::JsonLine(ChunkJson(c))) : chunkText(c)) << '\n';
            }
        }
    }
    out.flush();
    if (contents.cutAtEnd)
        PrintErr(QStringLiteral("pelmora-cli: decode: the last line was cut and is left out"));
    return kExitOk;
}

} // namespace pelmora::cli
