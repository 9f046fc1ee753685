// The data fields of the commands that fill the card face, read from the bytes as they went on the line.
// The face only ever sees what the unit accepted, so these readers take the unit's formats and say
// nothing about why a field would be refused: what they cannot read draws nothing.
#pragma once

#include <QByteArray>

#include <optional>

namespace pelmora {

// "arrangement,X,Y,rest" of 41h (rest: the print text) and 42h (rest: the image number).
struct PrintHeaderFields {
    int arrangement = 0; // 0 to 3
    int x = 0;
    int y = 0;
    QByteArray rest;
};
[[nodiscard]] std::optional<PrintHeaderFields> ReadPrintHeader(const QByteArray& data);

// 43h "X,Y,hex" (one column) or 4Dh "X,Y,length,hex" (columns of length bytes). X is a dot column, Y a
// band; each column's bytes run from the top band down, the top dot of a band being bit 0.
struct ImageFields {
    int x = 0;
    int y = 0;
    int bands = 0;
    int columns = 0;
    QByteArray bytes;
};
[[nodiscard]] std::optional<ImageFields> ReadExternalImage(const QByteArray& data, bool block);

// 44h and 45h "size,number,hex": size "0" for 24 dots, "1" for 16; the dots column by column.
struct CharacterFields {
    bool size24 = true;
    QByteArray number; // the registration number as typed, upper case
    QByteArray bytes;
};
[[nodiscard]] std::optional<CharacterFields> ReadExternalCharacter(const QByteArray& data, bool doubleByte);

// 4Eh "startY,endY,type[,code set][,start and stop],data".
struct BarcodeFields {
    int startY = 0;
    int endY = 0;
    int type = 0;         // 0 to 7
    char codeSet = 'A';   // Code 128
    QByteArray startStop; // CODABAR
    QByteArray content;
};
[[nodiscard]] std::optional<BarcodeFields> ReadBarcode(const QByteArray& data);

// One to four decimal digits; -1 when the field is not that.
[[nodiscard]] int DecimalDigits(const QByteArray& field);

} // namespace pelmora
