// Turning a complete answer into the one line the operator reads under the command's hint.
#pragma once

#include <QString>

#include <cstdint>

namespace pelmora {

// Label chosen from the answer's command code; empty for commands without a labelled result.
[[nodiscard]] QString AnswerLabel(std::uint8_t commandCode);
// Meaning of a status byte ("Unknown response" outside the table).
[[nodiscard]] QString StatusText(std::uint8_t status);

// The text DecodeResponse appends to the hints: CR LF, the label, the status text (none for 20h with a
// label), then the data bytes as characters of the system character set (none for 22h).
// receivedHex holds a complete answer ACK STX cmd status data ETX BCC.
[[nodiscard]] QString DecodeResponseLine(const QString& receivedHex, const QString& label);

} // namespace pelmora
