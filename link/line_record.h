// What crossed the line, as records: a chunk of bytes in one direction with its time, and a finished
// transaction with its outcome. Written as one JSON object per line with "v": 1 by pelmora-cli's --json,
// session files, the line monitor and replay, so a field added once shows everywhere.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <optional>

namespace pelmora {

struct TransactionOutcome;

inline constexpr int kRecordVersion = 1;

enum class LineDirection {
    ToUnit,   // written by the host (the console, pelmora-cli, another program) to the unit
    FromUnit, // sent by the unit to the host
};

// "to-unit" or "from-unit", the "dir" of a record.
[[nodiscard]] const char* LineDirectionName(LineDirection direction);
[[nodiscard]] std::optional<LineDirection> LineDirectionFromName(QStringView name);

// Bytes as they crossed the line in one direction, in one piece as they were read.
struct LineChunk {
    LineDirection direction = LineDirection::ToUnit;
    qint64 monotonicUs = 0;  // microseconds on a monotonic clock (since the session began)
    qint64 msSinceEpoch = 0; // wall-clock time of the same moment, for "time"
    QByteArray bytes;
};

// The decoded line of a transaction without the line break that puts it under the hint in the window.
[[nodiscard]] QString DecodedLine(const TransactionOutcome& outcome);

// UTC, ISO 8601 with milliseconds: "2027-01-03T07:04:05.123Z".
[[nodiscard]] QString IsoTimeUtc(qint64 msSinceEpoch);

// A finished transaction: "v", "type": "transaction", "time" (when it began), "command", "request",
// "answer", "status", "statusText", "decoded", "outcome", "response", "resends", "durationMs", "nested".
[[nodiscard]] QJsonObject TransactionJson(const TransactionOutcome& outcome);
// A chunk: "v", "type": "bytes", "time", "us", "dir", "hex" (two upper-case digits a byte, no blanks).
[[nodiscard]] QJsonObject ChunkJson(const LineChunk& chunk);
// The chunk a "bytes" record holds; nothing when the object is not a well-formed one.
[[nodiscard]] std::optional<LineChunk> ChunkFromJson(const QJsonObject& object);

// What a program says instead of a record when it cannot go on: "v", "type": "error", "time", "error"
// (a short word such as "usage" or "port") and "message" (what the line on standard error says).
[[nodiscard]] QJsonObject ErrorJson(const QString& kind, const QString& message, qint64 msSinceEpoch);

// One compact JSON object, without the line break.
[[nodiscard]] QByteArray JsonLine(const QJsonObject& object);

} // namespace pelmora
