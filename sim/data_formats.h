// The data fields the unit accepts, read from the ASCII text of a request: the print header of 41h and
// 42h, external images (43h line mode, 4Dh block mode), external characters (44h, 45h) and barcodes (4Eh).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmora::sim {

// What is wrong with a data field, when something is.
enum class FieldFault {
    None,
    Malformed,  // not in the command's format
    OutOfRange, // well formed, but off the card or too long
};

// "arrangement,X,Y,rest" of 41h and 42h.
struct PrintHeader {
    int arrangement = 0; // 0 to 3; odd ones are horizontal
    int x = 0;
    int y = 0;
    QByteArray rest; // the print text (41h) or the image number (42h)
};
[[nodiscard]] std::optional<PrintHeader> ParsePrintHeader(const QByteArray& data);
// The print position inside the coordinate range of the header's arrangement.
[[nodiscard]] bool HeaderOnCard(const PrintHeader& header);
[[nodiscard]] QString ArrangementText(int arrangement);

// An external image: columns of `bands` bytes each, top band first, top dot = least significant bit.
struct DotImage {
    bool block = false;
    int x = 0; // dot column of the left edge
    int y = 0; // band of the top edge
    int bands = 0;
    int columns = 0;
    QByteArray bytes;
};
// 43h "X,Y,hex" (one column of 1 to 5 bytes) or 4Dh "X,Y,length,hex" (1 to 40 columns of length bytes).
[[nodiscard]] std::optional<DotImage> ParseExternalImage(const QByteArray& data, bool block);
// Start plus image within the image area.
[[nodiscard]] bool ImageFitsArea(const DotImage& image);

struct FontData {
    bool size24 = true;
    QChar number; // registration number 0-F
    QByteArray bytes;
};
// 44h (double byte: 24 x 24 or 16 x 16 dots) or 45h (single byte: 12 x 24 or 8 x 16 dots): "size,number,hex".
[[nodiscard]] std::optional<FontData> ParseExternalCharacter(const QByteArray& data, bool doubleByte);

struct BarcodeData {
    int startY = 0;
    int endY = 0;
    int type = 0;         // 0-7
    char codeSet = 0;     // 'A', 'B' or 'C' for Code 128
    QByteArray startStop; // two of A-D for CODABAR
    QByteArray content;   // as received: symbol values in hex for Code 128, characters otherwise
};
// 4Eh "startY,endY,type[,codeSet][,startStop],data". fault says why it was refused.
[[nodiscard]] std::optional<BarcodeData> ParseBarcode(const QByteArray& data, FieldFault* fault);
[[nodiscard]] QString BarcodeTypeText(int type);

// Dot bytes as text rows ('#' set, '.' clear), one per dot row, columns left to right.
[[nodiscard]] QStringList RenderDots(const QByteArray& bytes, int columns, int bands);
// A decimal field of one to four digits; -1 when it is not one.
[[nodiscard]] int DecimalField(const QByteArray& field);
// Hex text to bytes; null when the length is odd or a character is not a hex digit.
[[nodiscard]] std::optional<QByteArray> HexField(const QByteArray& field);

} // namespace pelmora::sim
