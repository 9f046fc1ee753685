// The barcode encoders shared by the barcode composer's preview and the card face: the bars and spaces
// of each barcode type as modules, and the line of text under the "with Subscript" types.
#pragma once

#include <QString>

#include <vector>

namespace pelmora {

// Bars and spaces of one Code 128 symbol value (0 to 106, 106 being the stop), as "1" (bar) and "0"
// (space) modules: eleven for a value, thirteen for the stop.
[[nodiscard]] QString Code128Pattern(int value);
// Start code of the set ('A', 'B' or 'C'), the values, the modulo-103 check symbol and the stop.
[[nodiscard]] std::vector<int> Code128Symbols(char codeSet, const std::vector<int>& values);
// The modules of a whole symbol sequence, without quiet zones.
[[nodiscard]] QString Code128Modules(const std::vector<int>& symbols);

struct BarcodeImage {
    QString modules;       // "1" bar, "0" space; empty when there is nothing to draw
    QString humanReadable; // the line under the bars of the "with Subscript" types
    QString error;         // why nothing could be drawn
};

// type: the barcode type number 0 to 7; codeSet: 'A', 'B' or 'C' (Code 128 only); startStop: the two
// CODABAR start and stop characters; data: the barcode data string as the composer holds it (hex digit
// pairs for Code 128, characters for the others).
[[nodiscard]] BarcodeImage RenderBarcode(int type, char codeSet, const QString& startStop,
                                         const QString& data);

} // namespace pelmora
