// The rows of the command catalogue, in the order of the unit's command codes.
#include "commands.h"

#include "codec.h"

namespace pelmora {

const std::vector<CommandInfo>& CommandTable()
{
    static const std::vector<CommandInfo> table = {
        {0x21, "Cmd21", "First Track Read 21", "1", 0, 0, "Send: STX 21h ETX BCC",
         "Response: STX 21h Status 'Read Data String' ETX BCC", "Please insert your card...",
         "Press '54h' to cancel this command/card waiting status...", ParamKind::Fixed, "02210322", 20000},
        {0x22, "Cmd22", "Second Track Read 22", "1", 1, 0, "Send: STX 22h ETX BCC",
         "Response: STX 22h Status 'Read Data String' ETX BCC", "Please insert your card...",
         "Press '54h' to cancel this command/card waiting status...", ParamKind::Fixed, "02220321", 20000},
        {0x23, "Cmd23", "Third Track Read 23", "1", 2, 0, "Send: STX 23h ETX BCC",
         " Response: STX 23h Status 'Read Data String' ETX BCC", "Please insert your card...",
         "Press '54h' to cancel this command/card waiting status...", ParamKind::Fixed, "02230320", 20000},
        {0x25, "Cmd25", "First Track Read (status with no card) 25", "1", 0, 1, "Send: STX 25h ETX BCC",
         "Response: STX 25h Status 'Read Data String' ETX BCC",
         "Read the magnetic stripe of the card inside the printer...", "", ParamKind::Fixed, "02250326",
         5000},
        {0x26, "Cmd26", "Second Track Read (status with no card) 26", "1", 1, 1, "Send: STX 26h ETX BCC",
         "Response: STX 26h Status 'Read Data String' ETX BCC",
         "Read the magnetic stripe of the card inside the printer...", "", ParamKind::Fixed, "02260325",
         5000},
        {0x27, "Cmd27", "Third Track Read (status with no card) 27", "1", 2, 1, "Send: STX 27h ETX BCC",
         "Response: STX 27h Status 'Read Data String' ETX BCC",
         "Read the magnetic stripe of the card inside the printer...", "", ParamKind::Fixed, "02270324",
         5000},
        {0x29, "Cmd29", "First Track Buffer Read 29", "1", 0, 2, "Send: STX 29h ETX BCC",
         "Response: STX 29h Status 'Read Data String' ETX BCC",
         "Waiting for the card or reading the buffer...", "", ParamKind::Fixed, "0229032A", 20000},
        {0x2A, "Cmd2A", "Second Track Buffer Read 2A", "1", 1, 2, "Send: STX 2Ah ETX BCC",
         "Response: STX 2Ah Status 'Read Data String' ETX BCC",
         "Waiting for the card or reading the buffer...", "", ParamKind::Fixed, "022A0329", 20000},
        {0x2B, "Cmd2B", "Third Track Buffer Read 2B", "1", 2, 2, "Send: STX 2Bh ETX BCC",
         "Response: STX 2Bh Status 'Read Data String' ETX BCC",
         "Waiting for the card or reading the buffer...", "", ParamKind::Fixed, "022B0328", 20000},
        {0x31, "Cmd31", "Magnetic Stripe Write - Idle Command 31", "1", 3, 0,
         "Send: STX 31h Write track specification ETX BCC", "Response: STX 31h Status ETX BCC",
         "Please preset the data by 35h - 3Dh before excuting this command",
         "Press '54h' to cancel this command/card waiting status...", ParamKind::WriteTrack, "", 20000},
        {0x32, "Cmd32", "Magnetic Stripe Write - Idle (status with no card) 32", "1", 3, 1,
         "Send: STX 32h Write track specification ETX BCC", "Response: STX 32h Status ETX BCC",
         "Please preset the data by 35h - 3Dh before excuting this command", "", ParamKind::WriteTrack, "",
         20000, CommandForm::NoCardWrite},
        {0x35, "Cmd35", "First Track Data Set (Reverse 7-bit) 35", "1", 0, 3,
         "Send: STX 35h 'Write Data String' ETX BCC", "Response: STX 35h Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh) in reverse direction, Max 69 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x36, "Cmd36", "Second Track Data Set (Reverse 7-bit) 36", "1", 1, 3,
         "Send: STX 36h 'Write Data String' ETX BCC", "Response: STX 36h Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh) in reverse direction, Max 69 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x37, "Cmd37", "Third Track Data Set (Reverse 7-bit) 37", "1", 2, 3,
         "Send: STX 37h 'Write Data String' ETX BCC", "Response: STX 37h Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh) in reverse direction, Max 69 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x38, "Cmd38", "First Track Data Set (7-bit) 38", "1", 0, 4,
         "Send: STX 38h 'Write Data String' ETX BCC", "Response: STX 38h Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh), Max 69 Bytes", "Send 31h or 32h to write the data",
         ParamKind::TrackData, "", 5000},
        {0x39, "Cmd39", "Second Track Data Set (7-bit) 39", "1", 1, 4,
         "Send: STX 39h 'Write Data String' ETX BCC", "Response: STX 39h Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh), Max 69 Bytes", "Send 31h or 32h to write the data",
         ParamKind::TrackData, "", 5000},
        {0x3A, "Cmd3A", "Third Track Data Set (7-bit) 3A", "1", 2, 4,
         "Send: STX 3Ah 'Write Data String' ETX BCC", "Response: STX 3Ah Status ETX BCC",
         "Set JIS(7-bit) format data (01h,04h - 7Eh), Max 69 Bytes", "Send 31h or 32h to write the data",
         ParamKind::TrackData, "", 5000},
        {0x3B, "Cmd3B", "First Track Data Set 3B", "1", 0, 5, "Send: STX 3Bh 'Write data string' ETX BCC",
         "Response: STX 3Bh Status ETX BCC", "Set data(20h - 5Eh) for Track 1: Max 76 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x3C, "Cmd3C", "Second Track Data Set 3C", "1", 1, 5, "Send: STX 3Ch 'Write data string' ETX BCC",
         "Response: STX 3Ch Status ETX BCC", "Set data(30h - 3Eh) for Track 2: Max 37 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x3D, "Cmd3D", "Third Track Data Set 3D", "1", 2, 5, "Send: STX 3Dh Write data string ETX BCC",
         "Response: STX 3Dh Status ETX BCC", "Set data(30h - 3Eh) for Track 3: Max 104 Bytes",
         "Send 31h or 32h to write the data", ParamKind::TrackData, "", 5000},
        {0x40, "Cmd40", "Print expansion buffer clear 40", "1", 4, 0, "Send: STX 40h ETX 43h",
         "Response: STX 40h Status ETX BCC", "Clear print expansion buffer set by 41h, 42h & 4Eh", "",
         ParamKind::Fixed, "02400343", 5000},
        {0x41, "Cmd41", "Print Data Setting 41", "1", 4, 1, "Send: STX 41h 'Print data string' ETX BCC",
         "Response: STX 41h Status ETX BCC", "Clear print expansion buffer by 41h & 42h",
         "Buffer overflow response = print data exceeds the printable range", ParamKind::PrintBuffer, "",
         5000, CommandForm::PrintData},
        {0x42, "Cmd42", "Internal Image Data 1 Expand 42", "1", 4, 2,
         "Send: STX 42h Data arrangement, X Coordinate, Y coordinate, Expansion image specificaiton number "
         "ETX BCC",
         "Response: STX 42h Status ETX BCC", "Clear Image expansion buffer by 49h",
         "Reject response = no corresponded internal image", ParamKind::PrintBuffer, "", 5000,
         CommandForm::InternalImage},
        {0x43, "Cmd43", "External Image data Expand (Line Mode) 43", "1", 4, 3,
         "Send: STX 43h X coordinate, Y coordinate, Expansion image data ETX BCC",
         "Response: STX 43h Status ETX BCC", "External image data expand command (Line Mode)",
         "Reject response => (starting address + image data) > 320 dots", ParamKind::ExternalImage, "", 5000,
         CommandForm::LineImage},
        {0x44, "Cmd44", "2-Byte External Character Font register 44", "1", 5, 4,
         "Send: STX 44h Font size specification, External character registration number, External font data "
         "ETX BCC",
         "Response: STX 44h Status ETX BCC", "Double byte external character font register command",
         "Expand the registered font to print buffer by command 41h", ParamKind::ExternalFont, "", 5000,
         CommandForm::DoubleByteFont},
        {0x45, "Cmd45", "1Byte Exteranl Character Font register 45", "1", 4, 4,
         "Send: STX 45h Font size specification, External character registration number, External font data "
         "ETX BCC",
         "Response: STX 45h Status ETX BCC", "Single byte external character font register command",
         "Expand the registered font to print buffer by command 41h", ParamKind::ExternalFont, "", 5000,
         CommandForm::SingleByteFont},
        {0x46, "Cmd46", "Erase + Print -> Discharge 46", "1", 4, 5,
         "Send: STX 46h Discharge method specification ETX BCC", "Response: STX 46h Status ETX BCC",
         "Erase + Print -> Card Discharge", "Press '54h' to cancel this command/card waiting status...",
         ParamKind::DischargeMethod, "", 30000},
        {0x47, "Cmd47", "Print -> Discharge 47", "1", 5, 5,
         "Send: STX 47h Discharge method specification ETX BCC", "Response: STX 47h Status ETX BCC",
         "Print -> Card Discharge", "Press '54h' to cancel this command/card waiting status...",
         ParamKind::DischargeMethod, "", 30000},
        {0x48, "Cmd48", "Erase -> Discharge 48", "1", 6, 5,
         "Send: STX 48h Discharge method specification ETX BCC", "Response: STX 48h Status ETX BCC",
         "Erase -> discharge command", "Press '54h' to cancel this command/card waiting status...",
         ParamKind::DischargeMethod, "", 30000},
        {0x49, "Cmd49", "Buffer Clear 49", "1", 5, 0, "Send: STX 49h ETX 4Ah",
         "Response: STX 49h Status ETX BCC", "Clear image register buffer and print expansion buffer",
         "Command 40h + clear image data set by 43h & 4Dh", ParamKind::Fixed, "0249034A", 5000},
        {0x4D, "Cmd4D", "External Image data Expand(BlockMode) 4D", "1", 5, 3,
         "Send: STX 4Dh X Coordinate, Y Coordinate, Image data length, Expansion Image data ETX BCC",
         "Response: STX 43h Status ETX BCC", "External image data expand command (Block Mode)",
         "Reject response => (starting address + image data) > 320 dots", ParamKind::ExternalImage, "", 5000,
         CommandForm::BlockImage},
        {0x4E, "Cmd4E", "Barcode data setting command 4E", "1", 5, 1,
         "Send: STX 4Eh 'BarCode Control Header String' 'Barcode Data String' ETX BCC",
         "Response: STX 4Eh Status ETX BCC", "Barcode Data Setting Command", "", ParamKind::Barcode, "",
         5000},
        {0x50, "Cmd50", "Card Discharge 50", "1", 7, 0,
         "Send: STX 50h 'Discharge method specification' ETX BCC", "Response: STX 50h Status ETX BCC", "", "",
         ParamKind::DischargeChoice, "", 5000},
        {0x51, "Cmd51", "Card Rear Side Idle 51", "1", 7, 1, "Send: STX 51h ETX 52h",
         "Response: STX 51h Status ETX BCC", "", "Press '54h' to cancel this command/card waiting status...",
         ParamKind::Fixed, "02510352", 5000},
        {0x52, "cmd52", "Cleaning 52", "1", 8, 2, "Send: STX 52h ETX 51h", "Response: STX 52h Status ETX BCC",
         "Please add the cleaning fluid on the cleaning card...", "and then insert it into the printer",
         ParamKind::Fixed, "02520351", 60000},
        {0x53, "Cmd53", "Card Front Side Idle 53", "1", 7, 2, "Send: STX 53h ETX 50h",
         "Response: STX 53h Status ETX BCC", "", "Press '54h' to cancel this command/card waiting status...",
         ParamKind::Fixed, "02530350", 5000},
        {0x54, "Cmd54", "Card Insertion Wait Status Cancel 54", "10", 7, 4, "Send: STX 54h ETX 57h",
         "Response: STX 54h Status ETX BCC", "", "", ParamKind::Fixed, "02540357", 5000},
        {0x55, "Cmd55", "Card Removal Wait Status Cancel 55", "10", 7, 5, "Send: STX 55h ETX 56h",
         "Response: STX 55h Status ETX BCC", "", "", ParamKind::Fixed, "02550356", 5000},
        {0x58, "Cmd58", "ROM Version Request 58", "1", 9, 0, "Send: STX 58h ETX 5Bh",
         "Response: STX 58h Status ROM information ETX BCC", "", "", ParamKind::Fixed, "0258035B", 5000},
        {0x59, "Cmd59", "Status Request 59", "1", 9, 1, "Send: STX 59h ETX 5Ah",
         "Response: STX 59h Status Sensor status data string ETX BCC", "", "", ParamKind::Fixed, "0259035A",
         5000},
        {0x5A, "Cmd5A", "LED, Buzzer Control 5A", "1", 8, 0, "Send: STX 5Ah Control data string ETX BCC",
         "Response: STX 5Ah Status ETX BCC", "", "", ParamKind::LedBuzzer, "", 5000},
        {0x5B, "Cmd5B", "Cleaning button Enable/Disable 5B", "1", 8, 1,
         "Send: STX 5Bh Enable/Disable parameter ETX BCC", "Response: STX 5Bh Status ETX BCC",
         "The cleaning button will take effect after receiving this coammnd",
         "and switch off & on the power button", ParamKind::CleaningButton, "", 5000, CommandForm::Only,
         /* writesMemory */ true},
        {0x5F, "Cmd5F", "Reset 5F", "20", 8, 5, "Send: STX 5Fh ETX 5Ch", "Response: STX 5Fh Status ETX BCC",
         "Reset the printer now...", "", ParamKind::Fixed, "025F035C", 5000},
        {0x91, "Cmd91", "Various Setting 91", "1", 9, 4,
         "Send: STX 91h Setting type Setting parameter ETX BCC", "Response: STX 91h Status ETX BCC",
         "The cleaning button will take effect after receiving this coammnd", "", ParamKind::Setting, "",
         5000, CommandForm::Only, /* writesMemory */ true},
        {0x95, "Cmd95", "Card Transport Count Request 95", "1", 9, 2, "Send: STX 95h ETX BCC",
         "Response: STX 95h Status Transport count data ETX BCC", "", "", ParamKind::Fixed, "02950396", 5000},
        {0x96, "Cmd96", "Print Count Request 96", "1", 9, 3, "Send: STX 96h ETX BCC",
         "Response: STX 96h Status Print Count data ETX BCC", "", "", ParamKind::Fixed, "02960395", 5000},
    };
    return table;
}

// Walks the table from the top and returns the first row with this code. The codes are all
// different, so at most one row matches, and the search does not depend on their order. The
// pointer belongs to the static table: the caller must not delete it and may keep it.
const CommandInfo* FindCommand(std::uint8_t code)
{
    for (const CommandInfo& c : CommandTable())
        if (c.code == code)
            return &c;
    // The codes have gaps, 24h and 30h for example, so null is an ordinary answer and has to be
    // tested before the result is used.
    return nullptr;
}

// One row for each code from 35h to 3Dh, in three groups that each run through tracks 1, 2 and 3.
// The character limits and the maximum lengths repeat what the hint texts in CommandTable tell the
// operator, so the two have to be changed together: 3Bh has 20h, 5Eh and 76 here and "20h - 5Eh"
// with "Max 76 Bytes" there. Where the hint says "01h,04h - 7Eh", the row says 01h to 7Eh and
// TrackCodeAllowed takes out the two codes between.
const std::vector<TrackDataSpec>& TrackDataTable()
{
    // Shared by 36h and 39h, which differ in the reverse flag but have the same limits. It is
    // static so that it lives as long as the table built from it. Its 65 characters stay within
    // the 69 those rows allow; a longer sample would have to respect that.
    static const char kJisSample[] = "Track 2 Sample Data 0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ !#%&*+=";
    // Each sample has to fit its own row. The one for 3Bh is in capitals because the range ends at
    // 5Eh, below the lower-case letters; its placeholders do contain such letters and braces, but
    // they are replaced before the text is tested. The rows for 3Ch and 3Dh accept 30h to 3Eh, so
    // their samples are digits alone, without blanks or placeholders.
    static const std::vector<TrackDataSpec> table = {
        {0x35, 1, true, 0x01, 0x7E, 69, "Track 1 Data    Date: {date}"},
        {0x36, 2, true, 0x01, 0x7E, 69, kJisSample},
        {0x37, 3, true, 0x01, 0x7E, 69, "Track 3 Data    Time: {time}"},
        {0x38, 1, false, 0x01, 0x7E, 69, "Track 1 Data    Date: {date}"},
        {0x39, 2, false, 0x01, 0x7E, 69, kJisSample},
        {0x3A, 3, false, 0x01, 0x7E, 69, "Track 3 Data    Time: {time}"},
        {0x3B, 1, false, 0x20, 0x5E, 76, "TRACK1 DATA     DATE: {date}     TIME: {time}"},
        {0x3C, 2, false, 0x30, 0x3E, 37, "1234567890123456789012345678901234567"},
        {0x3D, 3, false, 0x30, 0x3E, 104,
         "2222222222222222222222222222222222222222222222222222"
         "2222222222222222222222222222222222222222222222222222"},
    };
    return table;
}

// Works like FindCommand but on the track rows, so a code that is a valid command can still give
// null here: 31h has a row in CommandTable and none in this table. The pointer refers to the
// static table and stays valid.
const TrackDataSpec* FindTrackData(std::uint8_t code)
{
    for (const TrackDataSpec& t : TrackDataTable())
        if (t.code == code)
            return &t;
    return nullptr;
}

// Puts the given date and time in place of the placeholders. A sample without them, such as the
// one for 3Ch, comes back unchanged whatever is passed. The strings go in as they are, with no
// test against the row's range or length; the overload below does the range test for the forms it
// chooses.
QString TrackDefaultText(const TrackDataSpec& spec, const QString& date, const QString& time)
{
    QString text = QString::fromLatin1(spec.defaultText);
    text.replace(QLatin1String("{date}"), date);
    text.replace(QLatin1String("{time}"), time);
    return text;
}

// Prefers the short date and time of the locale and falls back to a fixed form when the track
// cannot hold them. For 3Bh, which ends at 5Eh, a time written "3:07 pm" fails because "p" is 70h;
// a locale that uses letters outside ASCII fails for the other rows as well.
QString TrackDefaultText(const TrackDataSpec& spec, const QDateTime& now, const QLocale& locale)
{
    // Date and time are taken from the same now, so they belong to one moment. The two string
    // arguments select the overload above, not this function again.
    const QString regional = TrackDefaultText(spec, locale.toString(now.date(), QLocale::ShortFormat),
                                              locale.toString(now.time(), QLocale::ShortFormat));
    // The finished text is tested as a whole, so one unsuitable character in either part makes
    // both the date and the time change to the fixed form; the two styles are never mixed.
    if (TrackTextAllowed(regional, TrackCharRange(spec)))
        return regional;
    // This form uses digits, "/" (2Fh) and ":" (3Ah), which lie inside the range of every row that
    // has a placeholder, so the result needs no second test. Another separator would have to
    // satisfy the narrowest of those ranges, 20h to 5Eh.
    return TrackDefaultText(spec, now.date().toString(QStringLiteral("yyyy/MM/dd")),
                            now.time().toString(QStringLiteral("HH:mm:ss")));
}

QString TrackName(const TrackDataSpec& spec)
{
    return QStringLiteral("Track %1").arg(spec.track);
}

// Gives text such as "20h - 5Eh". The layout is more than display: TrackTextAllowed reads the
// limits back from positions 0 and 6, so the digits must keep their width and the separator its
// length. HexByte writes two digits at all times, which turns a low limit of 1 into "01". The text
// does not mention that 02h and 03h are left out of the range.
QString TrackCharRange(const TrackDataSpec& spec)
{
    return HexByte(spec.low) + QStringLiteral("h - ") + HexByte(spec.high) + QLatin1Char('h');
}

// Both limits are inclusive. 02h and 03h are refused even when they lie between the limits,
// because they are the STX and ETX bytes that frame a packet. This matters for the rows that begin
// at 01h; the others begin at 20h or 30h, above both codes.
bool TrackCodeAllowed(uint code, uint low, uint high)
{
    return code >= low && code <= high && code != 0x02 && code != 0x03;
}

// Tests each UTF-16 unit of the text and stops at the first one refused. An empty text is allowed,
// since it has nothing to refuse. The length is not looked at, so a caller that has to respect the
// row's maximum must compare it separately.
bool TrackTextAllowed(const QString& text, const QString& charRange)
{
    // Reads the two digits at positions 0 and 6: "01h - 7Eh" gives 1 and 126. The range must have
    // the form TrackCharRange writes, as toUInt gives 0 for digits it cannot read and no error is
    // reported here.
    const uint low = charRange.mid(0, 2).toUInt(nullptr, 16);
    const uint high = charRange.mid(6, 2).toUInt(nullptr, 16);
    for (const QChar c : text)
        if (!TrackCodeAllowed(c.unicode(), low, high))
            return false;
    return true;
}

} // namespace pelmora
