/*
 * Packs a column-major dot drawing into hex text, two digits per band of eight dots. The outer
 * loop walks the columns and the inner one the bands, so all bytes of one column stand together.
 */
#include "dot_columns.h"

#include "codec.h"

#include <algorithm>

namespace pelmora {

namespace {
constexpr int kRowsPerBand = 8;
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

QString EncodeDotColumns(const std::vector<std::int16_t>& dotState, int rowsPerColumn, int columnCount,
                         int bandsPerColumn)
{
    QString out;
    out.reserve(2 * std::max(columnCount, 0) * std::max(bandsPerColumn, 0));
    const auto state = [&](int index) {
        return index >= 0 && static_cast<std::size_t>(index) < dotState.size()
                   ? dotState[static_cast<std::size_t>(index)]
                   : std::int16_t(0);
    };
    // Reading from the highest bit down puts the top dot last in the binary text: a band with only
    // its top dot set gives "0" then "1", so 01h.
    const auto halfByte = [&](int first, int topBit) {
        // Bits topBit down to topBit - 3 as a binary text, leading digit first.
        QString bits;
        for (int k = topBit; k > topBit - 4; --k)
            bits += state(first + k) == 1 ? QLatin1Char('1') : QLatin1Char('0');
        return QLatin1Char(kHexDigits[BinToDec(bits).toInt() & 0xF]);
    };
    for (int c = 0; c < columnCount; ++c) {
        for (int b = 0; b < bandsPerColumn; ++b) {
            // With 24 rows per column, band 2 of column 1 starts at cell 24 + 16 = 40. Eight times
            // bandsPerColumn must not exceed rowsPerColumn, or the last band takes in cells of the
            // next column.
            const int first = c * rowsPerColumn + kRowsPerBand * b;
            out += halfByte(first, 7);
            out += halfByte(first, 3);
        }
    }
    return out;
}

} // namespace pelmora
