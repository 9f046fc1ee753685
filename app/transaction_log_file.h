// Writing the transaction log to a file.
#pragma once

#include <QString>

class QIODevice;

namespace pelmora {

class TransactionLogModel;

// What a saved log looks like: comma-separated values (CR LF line ends) or tab-separated text.
enum class LogFormat { Text, Csv };

// The format for a file name: its .csv or .txt ending decides; without either, the file dialog's
// chosen filter does, so "CSV" with a bare name writes CSV.
[[nodiscard]] LogFormat LogFormatFor(const QString& path, const QString& selectedFilter = {});

// The file a save to path really writes: the end of the links from path on, whether it exists or not (a
// dangling link names where the file will be made).
[[nodiscard]] QString LogTarget(const QString& path);
// Why the log must not replace what is at target (a device, a pipe, a directory, a file nobody may
// write), or empty when it may.
[[nodiscard]] QString LogRefusal(const QString& target);

// Writes every row to out, one line at a time. False, with out's error, when a write failed.
bool WriteLog(const TransactionLogModel& log, QIODevice& out, LogFormat format);
// Replaces the file at path with the log, or leaves it exactly as it was and says why: the target must be
// a regular file (or not exist yet) that may be written, and the new text replaces it only once it is
// wholly on disk. A link at path is followed and stays, leading to the new file.
bool SaveLog(const TransactionLogModel& log, const QString& path, LogFormat format, QString* error = nullptr);

} // namespace pelmora
