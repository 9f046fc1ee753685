// pelmora-cli's --record FILE: the session appended to FILE as it crosses the line.
#pragma once

#include <QString>

#include <memory>

namespace pelmora {
class SerialPortService;
class TransactionEngine;
} // namespace pelmora

namespace pelmora::cli {

// An error text when FILE cannot be recorded to (its folder missing, or not writable), else empty:
// checked with the options, before anything is opened.
[[nodiscard]] QString RecordPathProblem(const QString& path);

// The port to run on: the given one, or when path is set one that records to it. Null, with the reason,
// when the file cannot be written.
std::unique_ptr<SerialPortService> RecordingOrPlain(std::unique_ptr<SerialPortService> port,
                                                    const QString& path, QString* error);
// The engine's transactions go to the recording too (nothing when the port does not record).
void RecordTransactions(SerialPortService& port, TransactionEngine& engine);

} // namespace pelmora::cli
