// Each shape is a set of strokes on a grid five points wide (x 0 to 4) and nine high (y 0 to 8): capitals
// and digits from y 0 to the baseline at y 6, small letters from y 2, descenders down to y 8. A stroke is
// a run of points, two digits each ("xy"); strokes are separated by blanks; one point alone is a dot.
#include "glyph_font.h"

#include <array>
#include <cstdlib>
#include <mutex>

namespace pelmora {

namespace {

// Turns a byte value into a cell of dots. The byte selects a stroke string, RasterGlyph scales the
// string's grid points to the cell and joins them with a square pen, and embolden thickens the
// result for the heavier line widths. RasterGlyph draws afresh on each call and keeps nothing.
// AnkGlyph and TwoByteGlyph keep their finished glyphs in function statics, filled once per size
// and weight and only read afterwards, so the references they return stay valid until the program
// ends.
constexpr int kGridWidth = 4;
// Both constants are the highest coordinate, that is the number of intervals, not of points: nine
// rows of points make eight steps. cellX and cellY divide by them, so the last grid point lands
// exactly one span from the first.
constexpr int kGridHeight = 8;

// 20h to 7Eh.
constexpr const char* kStrokes[95] = {
    "",                                    // blank
    "2024 26",                             // !
    "1011 3031",                           // "
    "1016 3036 0242 0444",                 // #
    "413010010213334445361605 2026",       // $
    "0640 0010110100 3545463635",          // %
    "4613112031320405162644",              // &
    "2021",                                // '
    "30212536",                            // (
    "10212516",                            // )
    "1135 1531 0343",                      // *
    "0343 2125",                           // +
    "252617",                              // ,
    "0343",                                // -
    "26",                                  // .
    "0640",                                // /
    "103041453616050110 0541",             // 0
    "112026 1636",                         // 1
    "01103041420646",                      // 2
    "01103041423313 334445361605",         // 3
    "36300444",                            // 4
    "400002324345361605",                  // 5
    "30100105163645443303",                // 6
    "00404126",                            // 7
    "103041423313020110 3344453616050413", // 8
    "43130201103041453616",                // 9
    "22 25",                               // :
    "22 252617",                           // ;
    "400346",                              // <
    "0242 0444",                           // =
    "004306",                              // >
    "01103041422324 26",                   // ?
    "343212144441301001051646",            // @
    "0602204246 0444",                     // A
    "06003041423303 3344453606",           // B
    "4130100105163645",                    // C
    "00304145360600",                      // D
    "40000646 0333",                       // E
    "400006 0333",                         // F
    "41301001051636454323",                // G
    "0006 4046 0343",                      // H
    "1030 2026 1636",                      // I
    "204045361605",                        // J
    "0006 4004 1346",                      // K
    "000646",                              // L
    "0600234046",                          // M
    "06004640",                            // N
    "103041453616050110",                  // O
    "06003041423303",                      // P
    "103041453616050110 2446",             // Q
    "06003041423303 2346",                 // R
    "413010010213334445361605",            // S
    "0040 2026",                           // T
    "000516364540",                        // U
    "002640",                              // V
    "0016233640",                          // W
    "0046 4006",                           // X
    "002340 2326",                         // Y
    "00400646",                            // Z
    "30101636",                            // [
    "0046",                                // backslash
    "10303616",                            // ]
    "022042",                              // ^
    "0747",                                // _
    "1021",                                // `
    "12324346 441405163645",               // a
    "00063645433202",                      // b
    "421203051646",                        // c
    "40461605031242",                      // d
    "044443321203051646",                  // e
    "4130201116 0232",                     // f
    "4247381807 421203041545",             // g
    "0006 02324346",                       // h
    "122226 1636 20",                      // i
    "3237281807 30",                       // j
    "0006 4205 2446",                      // k
    "10202536",                            // l
    "0602122326 23324346",                 // m
    "0602324346",                          // n
    "123243453616050312",                  // o
    "08023243443505",                      // p
    "48421203041545",                      // q
    "0602 03123243",                       // r
    "4212031434453606",                    // s
    "10152636 0232",                       // t
    "02051646 4246",                       // u
    "022642",                              // v
    "0216243642",                          // w
    "0246 4206",                           // x
    "0225 421808",                         // y
    "02420646",                            // z
    "30212213242536",                      // {
    "2027",                                // |
    "10212233242516",                      // }
    "03123342",                            // ~
};

// The open box of a byte we have no shape for.
constexpr const char* kNoShape = "0040460600";

// The drawing state for one glyph. left and top are where grid point (0, 0) lands, spanX and spanY
// the distance in dots from there to the last grid column and row, and pen the side of the square
// stamped at each position. RasterGlyph must size the glyph and set pen before the spans, which
// depend on both.
struct Raster {
    GlyphBitmap glyph;
    int left = 1;
    int top = 1;
    int spanX = 1;
    int spanY = 1;
    int pen = 1;

    // (x, y) is the pen's top left dot, so a wide pen grows to the right and down. The spans leave
    // room for that growth.
    void stamp(int x, int y)
    {
        for (int dy = 0; dy < pen; ++dy)
            for (int dx = 0; dx < pen; ++dx) {
                const int px = x + dx;
                const int py = y + dy;
                // In very small cells the spans are held at 1 and points can fall outside: in a
                // cell one dot wide even grid x 0 maps to column 1. Such dots are dropped here
                // instead of being written past the vector.
                if (px >= 0 && py >= 0 && px < glyph.width && py < glyph.height)
                    glyph.dots[static_cast<std::size_t>(py * glyph.width + px)] = 1;
            }
    }
    // Grid point to cell dot, rounded to the nearest.
    [[nodiscard]] int cellX(int gx) const { return left + (2 * gx * spanX + kGridWidth) / (2 * kGridWidth); }
    // Adding half the divisor before the integer division does the rounding. In a cell 24 high
    // with a pen of 2, spanY is 21, so the baseline y 6 gives (2 * 6 * 21 + 8) / 16 = 16 and lands
    // on row 17.
    [[nodiscard]] int cellY(int gy) const { return top + (2 * gy * spanY + kGridHeight) / (2 * kGridHeight); }

    // Bresenham's line for every direction, both ends stamped. dy is kept negative so that one
    // error term serves both axes. From (0, 0) to (2, 1) err starts at 1, the first pass steps
    // both x and y, the second only x, and the dots are (0, 0), (1, 1), (2, 1).
    void line(int x0, int y0, int x1, int y1)
    {
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            stamp(x0, y0);
            if (x0 == x1 && y0 == y1)
                return;
            // Taken once, before either test, because the x step changes err and the y test must
            // still see the value from before it.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    // have tells whether a point of the current stroke is already placed. In "2024 26" the first
    // pair is stamped, the second joined to it by a line, and the blank lifts the pen so that 26
    // becomes a separate dot. The digits are not range checked, so table strings must be made of
    // whole digit pairs.
    void strokes(const char* text)
    {
        bool have = false;
        int px = 0;
        int py = 0;
        for (const char* p = text; *p;) {
            if (*p == ' ') {
                have = false;
                ++p;
                continue;
            }
            // A lone last character has the terminator after it; stopping here keeps p += 2 from
            // stepping over the end of the string.
            if (!p[1])
                return;
            const int x = cellX(p[0] - '0');
            const int y = cellY(p[1] - '0');
            if (have)
                line(px, py, x, y);
            else
                stamp(x, y);
            px = x;
            py = y;
            have = true;
            p += 2;
        }
    }
};

// The table holds 7Eh - 20h + 1 = 95 entries in byte order, so an entry added or removed in the
// middle shifts every later character. 7Fh passes both tests and is treated like the control
// bytes.
const char* strokesOf(unsigned char byte)
{
    if (byte >= 0x20 && byte <= 0x7E)
        return kStrokes[byte - 0x20];
    if (byte >= 0x80)
        return kNoShape;
    return "";
}

// Each dot also sets the `extra` dots to its right: the heavier line widths.
void embolden(GlyphBitmap& g, int extra)
{
    // x runs from right to left so that the dots read on the left are still the original ones.
    // With extra 2, a lone dot in column 3 fills columns 4 and 5; from left to right each new dot
    // would spread again, up to the edge of the cell. Widening stops at the cell's right edge.
    for (int y = 0; y < g.height; ++y)
        for (int x = g.width - 1; x >= 0; --x)
            for (int k = 1; k <= extra && x - k >= 0; ++k)
                if (g.dots[static_cast<std::size_t>(y * g.width + x - k)])
                    g.dots[static_cast<std::size_t>(y * g.width + x)] = 1;
}

using AnkSet = std::array<GlyphBitmap, 256>;

// Builds all 256 byte values, shapeless ones included, so that AnkGlyph can index a set with any
// unsigned char without a check. lineWidth goes to embolden as the number of extra dots.
AnkSet buildSet(int dots, int lineWidth)
{
    AnkSet set;
    const int width = dots / 2;
    const int pen = dots >= 24 ? 2 : 1;
    for (int b = 0; b < 256; ++b) {
        GlyphBitmap g = RasterGlyph(static_cast<unsigned char>(b), width, dots, pen);
        embolden(g, lineWidth);
        set[static_cast<std::size_t>(b)] = std::move(g);
    }
    return set;
}

} // namespace

GlyphBitmap RasterGlyph(unsigned char byte, int cellWidth, int cellHeight, int pen)
{
    Raster r;
    // Sizes and pen are raised to at least 1, so the dot vector is never empty and its length
    // matches width times height.
    r.glyph.width = std::max(1, cellWidth);
    r.glyph.height = std::max(1, cellHeight);
    r.glyph.dots.assign(static_cast<std::size_t>(r.glyph.width * r.glyph.height), 0);
    r.pen = std::max(1, pen);
    // Keeps one column clear on each side and one row at the top; the pen may reach the bottom
    // row. For 12 x 24 with pen 2, spanX is 8 and spanY 21: the last grid column covers dots 9 and
    // 10, leaving 11 clear, and the last grid row covers rows 22 and 23.
    r.spanX = std::max(1, r.glyph.width - 2 - r.pen);
    r.spanY = std::max(1, r.glyph.height - 1 - r.pen);
    r.strokes(strokesOf(byte));
    return r.glyph;
}

const GlyphBitmap& AnkGlyph(unsigned char byte, int dots, int lineWidth)
{
    // Six sets of 256 glyphs, each built on first use.
    static std::array<AnkSet, 6> sets;
    // One flag per set, so a caller builds only the set it asks for, and threads wanting the same
    // one wait until it is complete. If building throws, the flag stays unset and the next call
    // tries again.
    static std::array<std::once_flag, 6> built;
    // Any dots value below 24 selects the 16 dot set and any other the 24 dot set; lineWidth is
    // clamped to 0 to 2. The index k therefore stays within 0 to 5: 24 dots with weight 2 gives 1
    // * 3 + 2 = 5.
    const int size = dots >= 24 ? 1 : 0;
    const int weight = lineWidth < 0 ? 0 : lineWidth > 2 ? 2 : lineWidth;
    const int k = size * 3 + weight;
    std::call_once(built[static_cast<std::size_t>(k)],
                   [&] { sets[static_cast<std::size_t>(k)] = buildSet(size ? 24 : 16, weight); });
    return sets[static_cast<std::size_t>(k)][byte];
}

} // namespace pelmora

namespace pelmora {

// Takes no character code, since every two-byte character gets the same box; one glyph per size
// and weight is enough. Sizes and weights are chosen as in AnkGlyph.
const GlyphBitmap& TwoByteGlyph(int dots, int lineWidth)
{
    static std::array<GlyphBitmap, 6> glyphs;
    static std::array<std::once_flag, 6> built;
    const int size = dots >= 24 ? 1 : 0;
    const int weight = lineWidth < 0 ? 0 : lineWidth > 2 ? 2 : lineWidth;
    const int k = size * 3 + weight;
    std::call_once(built[static_cast<std::size_t>(k)], [&] {
        const int cell = size ? 24 : 16;
        // 80h is passed only because strokesOf answers it with the open box. The box ends at grid
        // y 6, so it stands on the baseline of the one-byte characters beside it: rows 17 and 18
        // in the 24 dot cell, with the rows below left clear.
        GlyphBitmap g = RasterGlyph(0x80, cell, cell, size ? 2 : 1);
        embolden(g, weight);
        glyphs[static_cast<std::size_t>(k)] = std::move(g);
    });
    return glyphs[static_cast<std::size_t>(k)];
}

} // namespace pelmora
