// Packet codec: requests and answers travel inside the program as hex text, two upper-case digits per byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelmora {

constexpr char kStxText[] = "02";
constexpr char kEtxText[] = "03";

// Text in the system character set, as hex text ("abc" -> "616263").
[[nodiscard]] QString AsciiToHex(const QString& text);
// Block check of a packet text that starts with the STX pair and runs through the ETX pair.
[[nodiscard]] QString CalcBcc(const QString& packetText);
// Low eight bits of value as binary text, most significant bit first.
[[nodiscard]] QString DecToBin(int value);
// Binary text (blanks around it ignored) as decimal text.
[[nodiscard]] QString BinToDec(const QString& binaryText);

// Hex text to bytes, pair by pair; each pair is read up to its first non-hex digit, so "G1" gives 00h.
[[nodiscard]] QByteArray HexToBytes(const QString& hexText);
// Bytes as hex text without separators.
[[nodiscard]] QString BytesToHex(const QByteArray& bytes);
// Hex text as pairs each followed by one blank ("0221" -> "02 21 ").
[[nodiscard]] QString SpacedHex(const QString& hexText);
// Whole frame: STX, command, data hex, ETX, BCC.
[[nodiscard]] QString FramePacket(const QString& commandHex, const QString& dataHex);
// Two upper-case hex digits of a byte value.
[[nodiscard]] QString HexByte(unsigned value);

} // namespace pelmora
