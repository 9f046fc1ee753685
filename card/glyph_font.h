// The shapes of the characters on the picture: this program's own stroke font, drawn into the cell
// sizes of the unit's character generator (8 x 16 and 12 x 24 dots for a one-byte character) or any
// other cell. Only the cell sizes and positions are the unit's; the shapes are ours.
#pragma once

#include <cstdint>
#include <vector>

namespace pelmora {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> dots; // row by row, 1 = set

    [[nodiscard]] bool dot(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               dots[static_cast<std::size_t>(y * width + x)] != 0;
    }
};

// A one-byte character of the 16 or 24 dot set (8 x 16 or 12 x 24 dots); lineWidth 0 normal, 1
// enhanced, 2 double-enhanced. Bytes without a shape of ours (80h and up) are an open box; control
// bytes and the blank are empty cells.
[[nodiscard]] const GlyphBitmap& AnkGlyph(unsigned char byte, int dots, int lineWidth);

// A two-byte character of the 16 or 24 dot set: a square cell, an open box (the unit's own shapes of
// these fonts are not known here).
[[nodiscard]] const GlyphBitmap& TwoByteGlyph(int dots, int lineWidth);

// A character drawn into a cell of any size with a square pen of pen dots.
[[nodiscard]] GlyphBitmap RasterGlyph(unsigned char byte, int cellWidth, int cellHeight, int pen);

} // namespace pelmora
