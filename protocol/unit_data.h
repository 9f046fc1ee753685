// What the card unit takes in the data of its commands: the LED and buzzer codes (5Ah), the print area
// and its coordinates by arrangement (41h, 42h), the sizes of external images (43h, 4Dh) and external
// characters (44h, 45h), and the barcode types with their characters and code sets (4Eh). The console
// composes its data from these rows and the simulated unit checks what arrives against the same rows.
// The track character ranges and lengths are rows of the track table beside the command catalogue.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>

namespace pelmora {

// ---- Discharge (46h to 48h): the method is a digit, 0 held at the front idle position, 1 discharged to
// be pulled out, 2 discharged to the back side.
constexpr int kLastDischargeMethod = 2;

// ---- LED and buzzer (5Ah): a buzzer operation, an LED colour and an LED operation, one byte each.

struct AlertOperation {
    std::uint8_t code;
    const char* buzzerName; // what the buzzer does, in a sentence of the unit's report
    const char* ledName;
};
// The buzzer and the LED share their operation codes, in the composer's option order.
inline constexpr std::array<AlertOperation, 6> kAlertOperations = {{
    {0x20, "keep", "keep"},
    {0x30, "off", "off"},
    {0x31, "on", "on"},
    {0x32, "buzzing", "flashing"},
    {0x33, "1 cycle", "1 cycle"},
    {0x34, "3 cycles", "3 cycles"},
}};
// 20h: the buzzer or the LED goes on doing what it does.
constexpr std::uint8_t kAlertKeep = 0x20;

struct LedColour {
    std::uint8_t code;
    const char* name;
};
// In the composer's option order; note that Orange is 33h and Red 32h.
inline constexpr std::array<LedColour, 3> kLedColours = {{{0x31, "green"}, {0x33, "orange"}, {0x32, "red"}}};

constexpr int kLedBuzzerBytes = 3;

// Null when the byte is no operation or colour.
[[nodiscard]] const AlertOperation* FindAlertOperation(std::uint8_t code);
[[nodiscard]] const LedColour* FindLedColour(std::uint8_t code);
// Three bytes: buzzer operation, LED colour, LED operation.
[[nodiscard]] bool LedBuzzerDataValid(const QByteArray& data);

// ---- The print area of a card, in dots.

constexpr int kCardShortDots = 320;
constexpr int kCardLongDots = 480;

// Card arrangement directions "0" to "3" (41h, 42h): the even ones are vertical.
constexpr int kArrangementCount = 4;
[[nodiscard]] constexpr bool ArrangementVertical(int arrangement)
{
    return arrangement % 2 == 0;
}
// Directions 0 and 1 overwrite what lies under a character; 2 and 3 add to it.
[[nodiscard]] constexpr bool ArrangementOverwrites(int arrangement)
{
    return arrangement == 0 || arrangement == 1;
}

// The print coordinates of an arrangement, 0 to max both included: vertical X 0-319 and Y 0-479,
// horizontal X 0-479 and Y 0-319.
struct CoordinateRange {
    int maxX;
    int maxY;
};
[[nodiscard]] constexpr CoordinateRange PrintCoordinateRange(bool vertical)
{
    return vertical ? CoordinateRange{kCardShortDots - 1, kCardLongDots - 1}
                    : CoordinateRange{kCardLongDots - 1, kCardShortDots - 1};
}
[[nodiscard]] constexpr bool PrintPositionOnCard(bool vertical, int x, int y)
{
    const CoordinateRange range = PrintCoordinateRange(vertical);
    return x >= 0 && y >= 0 && x <= range.maxX && y <= range.maxY;
}

// Internal image numbers (42h): 0 to this.
constexpr int kMaxInternalImageNumber = 1999;

// ---- External images (43h line mode, 4Dh block mode): columns of up to five bytes, top band first.

constexpr int kDotsPerBand = 8;
// The area an image is placed on: 480 dot columns by 40 bands (320 dots).
constexpr int kImageAreaColumns = kCardLongDots;
constexpr int kImageAreaBands = kCardShortDots / kDotsPerBand;
// The largest image: 40 columns by 5 bands (40 dots).
constexpr int kMaxImageColumns = 40;
constexpr int kMaxImageBands = 5;
// X is the left column (0-479), Y the top band (0-39); the whole image must lie inside the area.
[[nodiscard]] constexpr bool ImageFitsArea(int x, int y, int columns, int bands)
{
    return x >= 0 && y >= 0 && x + columns <= kImageAreaColumns && y + bands <= kImageAreaBands;
}

// ---- External characters (44h double byte, 45h single byte): "size,number,dot data".

struct FontSize {
    bool doubleByte;
    bool dot24;    // the 24 dot size, else the 16 dot one
    char sizeCode; // the first field of the data
    int columns;
    int rows;
    int bands; // of eight dot rows: the bytes of one column
};
inline constexpr std::array<FontSize, 4> kFontSizes = {{
    {true, true, '0', 24, 24, 3},
    {true, false, '1', 16, 16, 2},
    {false, true, '0', 12, 24, 3},
    {false, false, '1', 8, 16, 2},
}};
// The registration numbers a character is stored under.
constexpr char kFontNumbers[] = "0123456789ABCDEF";

[[nodiscard]] const FontSize& FontSizeFor(bool doubleByte, bool dot24);
// Null when the code is not a size of that kind of character.
[[nodiscard]] const FontSize* FindFontSize(bool doubleByte, char sizeCode);
[[nodiscard]] constexpr int FontDataBytes(const FontSize& size)
{
    return size.columns * size.bands;
}

// ---- Barcodes (4Eh): "startY,endY,type[,code set][,start and stop],data".

enum class BarcodeFamily { Code128, Code39, Itf, Codabar };

struct BarcodeType {
    const char* caption;
    BarcodeFamily family;
    bool subscript; // the human-readable text printed under the bars
};
// Index = the type number sent in the header; a "with Subscript" type differs from its plain one only in
// its number.
inline constexpr std::array<BarcodeType, 8> kBarcodeTypes = {{
    {"Code 128", BarcodeFamily::Code128, false},
    {"Code 128 with Subscript", BarcodeFamily::Code128, true},
    {"Code 39 (3 of 9)", BarcodeFamily::Code39, false},
    {"Code 39 (3 of 9) with Subscript", BarcodeFamily::Code39, true},
    {"ITF (Interleaved 2 of 5)", BarcodeFamily::Itf, false},
    {"ITF (Interleaved 2 of 5) with Subscript", BarcodeFamily::Itf, true},
    {"CODABAR (NW-7)", BarcodeFamily::Codabar, false},
    {"CODABAR (NW-7) with Subscript", BarcodeFamily::Codabar, true},
}};

struct BarcodeFamilyRule {
    BarcodeFamily family;
    const char* name;
    int maxCharacters; // Code 128: symbols
    // The characters of the data, in the order of the composer's keys from key 0; null for Code 128,
    // whose data is symbol values as two hex digits each.
    const char* characters;
};
inline constexpr std::array<BarcodeFamilyRule, 4> kBarcodeFamilyRules = {{
    {BarcodeFamily::Code128, "Code 128", 11, nullptr},
    {BarcodeFamily::Code39, "Code 39", 10, "0123456789-. $/+%"},
    {BarcodeFamily::Itf, "ITF", 20, "0123456789"},
    {BarcodeFamily::Codabar, "CODABAR", 13, "0123456789-.:$/+"},
}};
[[nodiscard]] const BarcodeFamilyRule& BarcodeRule(BarcodeFamily family);
// The type number of a family, plain or with the text under the bars.
[[nodiscard]] int BarcodeTypeNumber(BarcodeFamily family, bool subscript);

// Code 128 symbol values 00h to 66h: the data characters and the function, shift and code keys.
constexpr int kCode128Symbols = 103;
// Code 128 code sets, as the header names them: Set A, Set B and Set C, in the composer's order.
constexpr char kCode128CodeSets[] = "ABC";
constexpr int kCode128CodeSetCount = static_cast<int>(sizeof kCode128CodeSets) - 1;
// The letter of a code set 0 to kCode128CodeSetCount - 1.
[[nodiscard]] constexpr char Code128CodeSetLetter(int codeSet)
{
    return kCode128CodeSets[codeSet];
}
// The code set a letter names; -1 when it names none.
[[nodiscard]] int Code128CodeSetIndex(char letter);
// CODABAR start and stop characters.
constexpr char kCodabarStartStop[] = "ABCD";

} // namespace pelmora
