// Each parameter kind's data built from typed parameters. The window's dialogs and composers and
// pelmora-cli's arguments both end here, so both refuse the same values and send the same bytes.
// Functions named ...Data return the data field as hex text; ...Text return it as the composers leave
// it in ComposedData, one character per data byte.
#pragma once

#include "unit_data.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace pelmora {

// --- 31h, 32h: write-track specification --------------------------------------------------------
// The reply is read as a number; 0 sends nothing and a negative number is asked again. The digit is a
// track mask (1 track 1, 2 track 2, 4 track 3); only the first decimal digit travels, so 12 sends 31h.
constexpr int kWriteTrackDefault = 2;
[[nodiscard]] bool WriteTrackAccepts(int choice);
[[nodiscard]] QString WriteTrackData(int choice);

// --- 35h to 3Dh: track data ----------------------------------------------------------------------
// text must pass TrackTextAllowed for the track's range; a text of blanks only (or none) sends the
// default text instead.
[[nodiscard]] QString TrackData(const QString& text, const QString& defaultText);
// True when only blanks make up the text, which then counts as no text at all (a tab does not).
[[nodiscard]] bool OnlyBlanks(const QString& text);

// --- 46h to 48h: discharge method ----------------------------------------------------------------
constexpr int kDischargeMethodDefault = 1;
[[nodiscard]] bool DischargeMethodAccepts(int method);
[[nodiscard]] QString DischargeMethodData(int method);

// --- 50h: discharge choice -----------------------------------------------------------------------
// Complete: the card leaves the unit (non-target card); otherwise it waits at the front (target card).
[[nodiscard]] QString DischargeChoiceData(bool complete);

// --- 5Ah: LED and buzzer -------------------------------------------------------------------------
constexpr int kBuzzerOptionCount = static_cast<int>(kAlertOperations.size());
constexpr int kLedColorOptionCount = static_cast<int>(kLedColours.size());
constexpr int kLedOptionCount = static_cast<int>(kAlertOperations.size());
// The option captions of the three groups, by option index.
[[nodiscard]] const std::array<const char*, kBuzzerOptionCount>& BuzzerOptions();
[[nodiscard]] const std::array<const char*, kLedColorOptionCount>& LedColorOptions();
[[nodiscard]] const std::array<const char*, kLedOptionCount>& LedOptions();
// The code of an option as two hex digits; empty for an index the group does not have.
[[nodiscard]] QString BuzzerCode(int index);
[[nodiscard]] QString LedColorCode(int index);
[[nodiscard]] QString LedCode(int index);

struct LedBuzzerChoice {
    int buzzer = 0;
    int ledColor = 0;
    int led = 0;
};
[[nodiscard]] bool LedBuzzerAccepts(const LedBuzzerChoice& choice);
// Buzzer, LED colour and LED operation codes: six hex digits ("203120" for the opening choices).
[[nodiscard]] QString LedBuzzerData(const LedBuzzerChoice& choice);

// --- 5Bh and 91h: settings kept in the unit's memory ---------------------------------------------
// The warning shown before either is sent (codeHex "5B" or "91"), lines joined by CR LF.
[[nodiscard]] QString MemoryWriteWarning(const QString& codeHex);

// --- 5Bh: cleaning button ------------------------------------------------------------------------
[[nodiscard]] QString CleaningButtonData(bool enable);
// Shown after the button was enabled: the unit takes the setting only after a restart.
constexpr char kResetPrinterNotice[] =
    "Please turn off the power and restart the printer to initialize the new setting!";

// --- 91h: setting --------------------------------------------------------------------------------
// An empty setting sends nothing; any other text travels as typed.
[[nodiscard]] bool SettingAccepts(const QString& text);
[[nodiscard]] QString SettingData(const QString& text);

// --- 41h, 42h: print data and internal image expansion -------------------------------------------
constexpr int kDirectionCount = kArrangementCount;
constexpr int kDirectionDefault = 2;
// Directions 0 and 2 lay the card out vertically, 1 and 3 horizontally.
[[nodiscard]] bool DirectionVertical(int direction);
[[nodiscard]] bool DirectionAccepts(int direction);

// The three number boxes of the print data composer whose value is checked.
enum class NumberBoxId { XCoordinate, YCoordinate, ImageNo };

struct RangeCheck {
    int max = 0; // accepted: 0 to max
    QString message;
    QString title; // empty: the message box has no title of its own
};

// The check a box gets for the orientation at the moment of the check.
[[nodiscard]] RangeCheck RangeCheckFor(NumberBoxId box, bool vertical);
// Whether the text of a number box is inside the check's range; an empty box reads 0.
[[nodiscard]] bool InRange(const RangeCheck& check, const QString& text);

// The control header: direction, X and Y as the boxes hold them (digits, sent as typed).
struct PrintHeader {
    int direction = kDirectionDefault;
    QString x = QStringLiteral("0");
    QString y = QStringLiteral("47");
};
[[nodiscard]] QString PrintHeaderText(const PrintHeader& header); // "2,0,47,"
[[nodiscard]] QString PrintDataText(const PrintHeader& header, const QString& body);
[[nodiscard]] QString PrintData(const PrintHeader& header, const QString& body);
[[nodiscard]] QString ImageExpandText(const PrintHeader& header, const QString& imageNo);
[[nodiscard]] QString ImageExpandData(const PrintHeader& header, const QString& imageNo);

// --- 43h, 4Dh: external image --------------------------------------------------------------------
// The editor's grid holds the largest image the unit takes.
constexpr int kImageGridRows = kMaxImageBands * kDotsPerBand;
constexpr int kImageGridColumns = kMaxImageColumns;
constexpr int kImageMaxX = kImageAreaColumns - 1;
constexpr int kImageMaxY = kImageAreaBands - 1;

// The part of the grid that fits on the card with its top left corner at (x, y): line mode has one
// column; a block is cut at the card's right edge, and both at its bottom edge.
struct ImageArea {
    int columns = 1;
    int bands = kMaxImageBands;
    [[nodiscard]] int rows() const { return kDotsPerBand * bands; }
};
[[nodiscard]] bool ImageXAccepts(int x);
[[nodiscard]] bool ImageYAccepts(int y);
constexpr char kImageXRangeText[] = "X Coordinate should be within 0 - 479";
constexpr char kImageYRangeText[] = "Y Coordinate should be within 0 - 39";
[[nodiscard]] ImageArea ImageAreaAt(bool blockMode, int x, int y);
// X and Y as the boxes hold them, the number of bands (block mode only), then the encoded columns.
[[nodiscard]] QString ExternalImageText(bool blockMode, const QString& x, const QString& y, int bands,
                                        const QString& imageHex);
// A drawing of the image grid (column-major, kImageGridRows cells a column) encoded over the area.
[[nodiscard]] QString ExternalImageData(bool blockMode, const QString& x, const QString& y,
                                        const ImageArea& area, const std::vector<std::int16_t>& dotState);

// --- 44h, 45h: external font ---------------------------------------------------------------------
constexpr int kFontGridRows = 24;
constexpr int kFontGridColumns = 24;

// "24 dot" and "16 dot", the editor's size options.
[[nodiscard]] QString FontSizeOption(bool dot24);
// The registration numbers the editor lists: "0" to "9", "A" to "F".
[[nodiscard]] const QStringList& RegistrationNumbers();
[[nodiscard]] QString ExternalFontText(bool dot24, const QString& number, const QString& fontHex);
// A drawing of the font grid (column-major, kFontGridRows cells a column) encoded for the size.
[[nodiscard]] QString ExternalFontData(const FontSize& size, const QString& number,
                                       const std::vector<std::int16_t>& dotState);

} // namespace pelmora
