/*
 * Turns chunks, finished transactions and errors into JSON objects that carry the record version
 * and a type, and turns a chunk's object back into a chunk. The builders share IsoTimeUtc, so
 * their times have one form. Reading is stricter than writing: ChunkFromJson checks version, type
 * and fields before it converts anything. JsonLine is a separate last step that makes the text of
 * whatever object it gets.
 */
#include "line_record.h"

#include "codec.h"
#include "response.h"
#include "transaction_engine.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>

namespace pelmora {

namespace {

// Accepts pairs of hex digits in either case, and an empty text. QByteArray::fromHex skips
// characters that are not hex digits, so without this check a damaged text would give different
// bytes and no error.
bool isHexText(const QString& text)
{
    if (text.size() % 2 != 0)
        return false;
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}
} // namespace

QString DecodedLine(const TransactionOutcome& outcome)
{
    // Works on a copy and strips leading breaks in any mix; later ones stay, so "\r\n\nOK\r\n"
    // becomes "OK\r\n".
    QString line = outcome.decoded;
    while (line.startsWith(QLatin1Char('\r')) || line.startsWith(QLatin1Char('\n')))
        line.remove(0, 1);
    return line;
}

const char* LineDirectionName(LineDirection direction)
{
    return direction == LineDirection::ToUnit ? "to-unit" : "from-unit";
}

std::optional<LineDirection> LineDirectionFromName(QStringView name)
{
    // These words must match those of LineDirectionName exactly, case included, or written chunks
    // no longer read back.
    if (name == QLatin1String("to-unit"))
        return LineDirection::ToUnit;
    if (name == QLatin1String("from-unit"))
        return LineDirection::FromUnit;
    return std::nullopt;
}

QString IsoTimeUtc(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

QJsonObject TransactionJson(const TransactionOutcome& outcome)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), kRecordVersion);
    o.insert(QStringLiteral("type"), QStringLiteral("transaction"));
    o.insert(QStringLiteral("time"), IsoTimeUtc(outcome.startedMsSinceEpoch));
    o.insert(QStringLiteral("command"), outcome.command());
    o.insert(QStringLiteral("request"), outcome.request);
    o.insert(QStringLiteral("answer"), BytesToHex(outcome.received));
    const int status = outcome.status();
    // A negative status means there is none, as when the transaction did not complete. Both keys
    // then stay in the object with a JSON null, which a reader can tell from status 0.
    o.insert(QStringLiteral("status"),
             status < 0 ? QJsonValue() : QJsonValue(HexByte(static_cast<unsigned>(status))));
    o.insert(QStringLiteral("statusText"),
             status < 0 ? QJsonValue() : QJsonValue(StatusText(static_cast<std::uint8_t>(status))));
    o.insert(QStringLiteral("decoded"), DecodedLine(outcome));
    o.insert(QStringLiteral("outcome"), QLatin1String(TransactionEndName(outcome.end)));
    o.insert(QStringLiteral("response"), outcome.exitText.trimmed());
    o.insert(QStringLiteral("resends"), outcome.resends);
    o.insert(QStringLiteral("durationMs"), outcome.durationMs);
    o.insert(QStringLiteral("nested"), outcome.nested());
    return o;
}

QJsonObject ChunkJson(const LineChunk& chunk)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), kRecordVersion);
    o.insert(QStringLiteral("type"), QStringLiteral("bytes"));
    o.insert(QStringLiteral("time"), IsoTimeUtc(chunk.msSinceEpoch));
    o.insert(QStringLiteral("us"), chunk.monotonicUs);
    o.insert(QStringLiteral("dir"), QLatin1String(LineDirectionName(chunk.direction)));
    o.insert(QStringLiteral("hex"), BytesToHex(chunk.bytes));
    return o;
}

std::optional<LineChunk> ChunkFromJson(const QJsonObject& object)
{
    if (object.value(QStringLiteral("v")).toInt() != kRecordVersion ||
        object.value(QStringLiteral("type")).toString() != QLatin1String("bytes"))
        return std::nullopt;
    const auto direction = LineDirectionFromName(object.value(QStringLiteral("dir")).toString());
    const QJsonValue us = object.value(QStringLiteral("us"));
    const QString hex = object.value(QStringLiteral("hex")).toString();
    if (!direction || !us.isDouble() || us.toDouble() < 0 || !isHexText(hex))
        return std::nullopt;
    LineChunk chunk;
    chunk.direction = *direction;
    chunk.monotonicUs = static_cast<qint64>(us.toDouble());
    const QDateTime time =
        QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    // An unreadable time does not cost the chunk: it becomes 0, and monotonicUs still gives order
    // and spacing.
    chunk.msSinceEpoch = time.isValid() ? time.toMSecsSinceEpoch() : 0;
    chunk.bytes = QByteArray::fromHex(hex.toLatin1());
    return chunk;
}

QJsonObject ErrorJson(const QString& kind, const QString& message, qint64 msSinceEpoch)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), kRecordVersion);
    o.insert(QStringLiteral("type"), QStringLiteral("error"));
    o.insert(QStringLiteral("time"), IsoTimeUtc(msSinceEpoch));
    o.insert(QStringLiteral("error"), kind);
    o.insert(QStringLiteral("message"), message);
    return o;
}

QByteArray JsonLine(const QJsonObject& object)
{
    // Breaks inside strings are escaped, so the text stays on one line whatever a message holds.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace pelmora
