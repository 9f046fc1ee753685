// The data fields of the print, image, character and barcode commands, read from the bytes as they go
// on the line. These readers take the fields apart and nothing more: a field that is not in the
// command's format gives null, a well formed one is handed back as it stands, whether or not the unit
// would take its values. The simulated unit adds its own checks of ranges and characters on top; the
// card face draws what they give. Each reader can say why a field is not in the format (why, when
// not null, receives a sentence such as "the X field \"12345\" is not one to four digits").
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelmora {

// One to four decimal digits; -1 when the field is not that.
[[nodiscard]] int DecimalField(const QByteArray& field);
// The value of one hex digit of either case; -1 when the character is not one.
[[nodiscard]] int HexDigitValue(char c);
// Hex text to bytes; null when the length is odd or a character is not a hex digit.
[[nodiscard]] std::optional<QByteArray> HexField(const QByteArray& field);

// "arrangement,X,Y,rest" of 41h (rest: the print text) and 42h (rest: the image number).
struct PrintHeaderFields {
    int arrangement = 0; // 0 to 3
    int x = 0;
    int y = 0;
    QByteArray rest;
};
[[nodiscard]] std::optional<PrintHeaderFields> ReadPrintHeader(const QByteArray& data,
                                                               QString* why = nullptr);

// 43h "X,Y,hex" (one column) or 4Dh "X,Y,length,hex" (columns of length bytes). X is a dot column, Y a
// band; each column's bytes run from the top band down, the top dot of a band being bit 0. At least one
// byte, and in block mode a whole number of columns.
struct ImageFields {
    int x = 0;
    int y = 0;
    int bands = 0;
    int columns = 0;
    QByteArray bytes;
};
[[nodiscard]] std::optional<ImageFields> ReadExternalImage(const QByteArray& data, bool block,
                                                           QString* why = nullptr);

// 44h and 45h "size,number,hex": size "0" for 24 dots, "1" for 16; the dots column by column, exactly
// as many bytes as the size has.
struct CharacterFields {
    bool size24 = true;
    QByteArray number; // the registration number as typed, upper case
    QByteArray bytes;
};
[[nodiscard]] std::optional<CharacterFields> ReadExternalCharacter(const QByteArray& data, bool doubleByte,
                                                                   QString* why = nullptr);

// 4Eh "startY,endY,type[,code set][,start and stop],data": the code set field (one character) only for
// Code 128, the start and stop field (two characters) only for CODABAR.
struct BarcodeFields {
    int startY = 0;
    int endY = 0;
    int type = 0;         // 0 to 7, the index of the barcode type
    char codeSet = 0;     // Code 128 only
    QByteArray startStop; // CODABAR only
    QByteArray content;   // as received: symbol values in hex for Code 128, characters otherwise
};
[[nodiscard]] std::optional<BarcodeFields> ReadBarcode(const QByteArray& data, QString* why = nullptr);

} // namespace pelmora
