// The command catalogue of the card unit: one row per command button of the console.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <vector>

namespace pelmora {

// Where a command's data comes from.
enum class ParamKind {
    Fixed,           // no data: the row's packet is sent as it stands
    WriteTrack,      // 31h, 32h: write-track digit typed in an input box
    TrackData,       // 35h..3Dh: track text through InputTrackData
    DischargeMethod, // 46h..48h: discharge method digit typed in an input box
    DischargeChoice, // 50h: Yes / No / Cancel
    LedBuzzer,       // 5Ah: Frm5A
    CleaningButton,  // 5Bh: enable or disable
    Setting,         // 91h: typed setting text
    PrintBuffer,     // 41h, 42h: FrmPrintBuffer
    ExternalImage,   // 43h, 4Dh: FrmExternalImage
    ExternalFont,    // 44h, 45h: FrmExternalFont
    Barcode,         // 4Eh: Frm4E
};

// What sets a command apart from the other command of its kind; the kind's handler and pelmora-cli read
// it here instead of testing the code.
enum class CommandForm {
    Only,           // the one command of its kind, or the kind's first
    NoCardWrite,    // 32h: the panels are shown before the hint
    PrintData,      // 41h: the print data composer
    InternalImage,  // 42h: the same composer for an internal image; nothing sent unless composed
    LineImage,      // 43h: the image editor in line mode
    BlockImage,     // 4Dh: the image editor in block mode
    DoubleByteFont, // 44h: the font editor for double-byte characters
    SingleByteFont, // 45h: the font editor for single-byte characters
};

struct CommandInfo {
    std::uint8_t code;
    const char* button;  // object name of the button
    const char* caption; // button caption
    const char* tag;     // "1" locked during a transaction, "10" cancel, "20" reset and Exit
    int row;             // 0-based row of the button grid
    int column;          // 0-based column of the button grid
    const char* sendLine;
    const char* responseLine;
    const char* panel1;
    const char* panel2;
    ParamKind kind;
    const char* fixedPacket; // whole request as hex text for Fixed rows, else empty
    int timeoutMs;
    CommandForm form = CommandForm::Only;
    // Stores a setting in the unit's memory, whose writes are limited: the operator confirms first.
    bool writesMemory = false;
};

// The Exit button shares the grid with the commands.
struct ExitButtonInfo {
    const char* button = "CmdExit";
    const char* caption = "Exit";
    const char* tag = "20";
    int row = 9;
    int column = 5;
};

constexpr int kGridRows = 10;
constexpr int kGridColumns = 6;

[[nodiscard]] const std::vector<CommandInfo>& CommandTable();
// Null when the code has no row.
[[nodiscard]] const CommandInfo* FindCommand(std::uint8_t code);

// The track of a data set command (35h to 3Dh): the characters and the length the unit takes, how it
// writes the text to the stripe, and the text sent when the operator types none.
struct TrackDataSpec {
    std::uint8_t code;
    int track;        // 1 to 3
    bool reverse;     // written to the stripe in reverse (JIS 7-bit, 35h to 37h)
    std::uint8_t low; // lowest and highest character code, both included; STX and ETX never
    std::uint8_t high;
    int maxLength; // characters the unit keeps; the console names it and sends longer texts as typed
    // "{date}" and "{time}" stand for the current date and time, written when the button is clicked.
    const char* defaultText;
};

[[nodiscard]] const std::vector<TrackDataSpec>& TrackDataTable();
// Null when the code is not a data set command.
[[nodiscard]] const TrackDataSpec* FindTrackData(std::uint8_t code);
// The default text with the date and time put in.
[[nodiscard]] QString TrackDefaultText(const TrackDataSpec& spec, const QString& date, const QString& time);
// The default text at a moment: the date and time in the locale's short formats, unless they would put
// characters into the text that its track cannot hold (a month name on track 1, a mark for the afternoon
// in another script); then in digits, year/month/day and the 24-hour time, which every track takes.
[[nodiscard]] QString TrackDefaultText(const TrackDataSpec& spec, const QDateTime& now,
                                       const QLocale& locale);
// "Track 1": the name the track's dialogs show.
[[nodiscard]] QString TrackName(const TrackDataSpec& spec);
// "01h - 7Eh": the lowest and the highest character code, as the dialogs name them.
[[nodiscard]] QString TrackCharRange(const TrackDataSpec& spec);
// True when the character code lies from low to high, both ends included; STX (02h) and ETX (03h) never
// do, since they would end the frame early.
[[nodiscard]] bool TrackCodeAllowed(uint code, uint low, uint high);
// True when every character of text passes TrackCodeAllowed with the two codes of charRange. The empty
// text passes.
[[nodiscard]] bool TrackTextAllowed(const QString& text, const QString& charRange);

} // namespace pelmora
