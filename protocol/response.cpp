/*
 * Turns a received answer into the line shown to the operator, using two constant tables: one
 * names the result by command code, the other explains the status byte. The caller passes the
 * label in, so DecodeResponseLine does not look at the command byte itself. Unlisted codes are not
 * errors: they give an empty label or a generic status text.
 */
#include "response.h"

#include "charset.h"
#include "codec.h"

namespace pelmora {

namespace {

struct LabelRow {
    std::uint8_t code;
    const char* label;
};

// A command without a row here gets an empty label, which makes DecodeResponseLine show the status
// text even for a normal answer.
constexpr LabelRow kLabels[] = {
    {0x21, "First Track: "},        {0x25, "First Track: "},         {0x22, "Second Track: "},
    {0x26, "Second Track: "},       {0x23, "Third Track: "},         {0x27, "Third Track: "},
    {0x29, "First Track Buffer: "}, {0x2A, "Second Track Buffer: "}, {0x2B, "Third Track Buffer: "},
    {0x58, "ROM Version: "},        {0x59, "Status Request: "},      {0x95, "Transport Count: "},
    {0x96, "Print Count: "},
};

struct StatusRow {
    std::uint8_t status;
    const char* text;
};

constexpr StatusRow kStatuses[] = {
    {status::kNormal, "20h: Normal Status"},
    {status::kNoCard, "22h: No targeted Card"},
    {0x23, "23h: No magnetic stripe or other error"},
    {0x31, "31h: Parity Error"},
    {status::kNoStartOrEnd, "32h: No Start code or End code"},
    {0x33, "33h: LRC Error"},
    {status::kBadCharacter, "34h: Erroneous character"},
    {status::kWriteError, "37h: Magnetic Stripe writing error"},
    {status::kJam, "38h: Card jam"},
    {status::kCoverOpen, "40h: Cover open"},
    {status::kInvalid, "41h: Invalid command"},
    {0x42, "42h: CAM motor error"},
    {0x43, "43h: Erase head temperature error"},
    {0x45, "45h: EEPROM error"},
    {status::kBadDotData, "4Ch: Non-Compatible BMP file data"},
    {status::kOverflow, "51h: Expansion buffer overflow error"},
};

} // namespace

QString AnswerLabel(std::uint8_t commandCode)
{
    for (const LabelRow& r : kLabels)
        if (r.code == commandCode)
            return QString::fromLatin1(r.label);
    return {};
}

QString StatusText(std::uint8_t status)
{
    for (const StatusRow& r : kStatuses)
        if (r.status == status)
            return QString::fromLatin1(r.text);
    return QStringLiteral("Unknown response");
}

// Reads by position and checks neither the framing nor the BCC, so the answer must have been
// judged complete beforehand.
QString DecodeResponseLine(const QString& receivedHex, const QString& label)
{
    QString line = QStringLiteral("\r\n") + label;
    const QByteArray bytes = HexToBytes(receivedHex);
    // The status is the fourth byte, after ACK, STX and the command. With fewer than four bytes it
    // reads as 0, which has no row and so shows as "Unknown response".
    const auto statusByte = static_cast<std::uint8_t>(bytes.size() > 3 ? bytes.at(3) : 0);
    if (!(statusByte == status::kNormal && !label.isEmpty()))
        line += StatusText(statusByte);
    // Without a card the line ends at the status text, even if the answer carries data bytes.
    if (statusByte == status::kNoCard)
        return line;
    // Data: bytes 5 to n-2 (1-based), between the status and ETX.
    if (bytes.size() > 6)
        line += Charset::system().decodeForDisplay(bytes.mid(4, bytes.size() - 6));
    return line;
}

} // namespace pelmora
