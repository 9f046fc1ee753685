// Turning a complete answer into the one line the operator reads under the command's hint.
#pragma once

#include <QString>

#include <cstdint>

namespace pelmora {

// Status bytes of the unit's answers that the programs act on or answer with; what each means to the
// operator is StatusText's.
namespace status {
constexpr std::uint8_t kNormal = 0x20;
constexpr std::uint8_t kNoCard = 0x22;
constexpr std::uint8_t kNoStartOrEnd = 0x32; // a blank track
constexpr std::uint8_t kBadCharacter = 0x34;
constexpr std::uint8_t kWriteError = 0x37; // a track the unit cannot write (Corlis style: tracks 1, 2)
constexpr std::uint8_t kJam = 0x38;
constexpr std::uint8_t kCoverOpen = 0x40;
constexpr std::uint8_t kInvalid = 0x41;    // unknown command, or a parameter it cannot take
constexpr std::uint8_t kBadDotData = 0x4C; // malformed 43h, 4Dh, 44h or 45h data
constexpr std::uint8_t kOverflow = 0x51; // over-long track text, a print position off the card, a full buffer
} // namespace status

// Label chosen from the answer's command code; empty for commands without a labelled result.
[[nodiscard]] QString AnswerLabel(std::uint8_t commandCode);
// Meaning of a status byte ("Unknown response" outside the table).
[[nodiscard]] QString StatusText(std::uint8_t status);

// The text DecodeResponse appends to the hints: CR LF, the label, the status text (none for 20h with a
// label), then the data bytes as characters of the system character set (none for 22h).
// receivedHex holds a complete answer ACK STX cmd status data ETX BCC.
[[nodiscard]] QString DecodeResponseLine(const QString& receivedHex, const QString& label);

} // namespace pelmora
