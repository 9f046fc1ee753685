// The print language as the unit reads it. Positions follow the header's reference point: (X, Y) is the
// bottom left dot of the next character cell, Y growing down the card. A one-byte character is half as
// wide as it is high (8 x 16 or 12 x 24 dots), a two-byte character (a lead byte of the double-byte
// character set and the byte after it) square; ESC W, ESC V and ESC E
// double either side; the dot spaces of ESC d and ESC D go to the right of each character; a line is a
// cell height plus the ESC M spacing. What cannot be read (an unknown letter after ESC, a parameter
// that is not digits) is skipped with its ESC and letter, and the text goes on.
#include "print_text.h"

#include "card_geometry.h"
#include "charset.h"
#include "glyph_font.h"
#include "space_canvas.h"

#include <algorithm>

namespace pelmora {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;
// Far enough off the card that nothing placed there can come back, small enough never to overflow.
constexpr int kPositionLimit = 1 << 20;

class TextExpander {
public:
    TextExpander(DotBitmap& layer, const PrintHeaderFields& header, const RegisteredCharacters& characters,
                 const Charset& charset)
        : m_canvas(layer, ArrangementOrientation(header.arrangement)), m_characters(characters),
          m_charset(charset), m_overwrite(ArrangementOverwrites(header.arrangement)), m_x(header.x),
          m_y(header.y), m_lineX(header.x)
    {
    }

    void run(const QByteArray& text)
    {
        m_text = reinterpret_cast<const unsigned char*>(text.constData());
        m_size = static_cast<int>(text.size());
        while (m_pos < m_size) {
            const unsigned char c = m_text[m_pos++];
            if (c == kEsc)
                sequence();
            else if (c == kCr)
                m_x = m_lineX;
            else if (c == kLf)
                moveY(linePitch());
            else if (c >= 0x20 && c != 0x7F && twoByte(c))
                kanji();
            else if (c >= 0x20 && c != 0x7F)
                ank(c);
        }
    }

    [[nodiscard]] QRect cells() const
    {
        return RectToFace(m_canvas.orientation(), m_cells & m_canvas.space());
    }

private:
    [[nodiscard]] int ankWidth() const { return m_ankDots / 2; }
    [[nodiscard]] int ankAdvance() const { return ankWidth() * m_scaleX + m_ankSpace; }
    [[nodiscard]] int kanjiAdvance() const { return m_ankDots * m_scaleX + m_kanjiSpace; }
    [[nodiscard]] int linePitch() const { return m_ankDots * m_scaleY + m_lineSpace; }

    static int clampPosition(long long v)
    {
        return static_cast<int>(std::clamp<long long>(v, -kPositionLimit, kPositionLimit));
    }
    void moveX(long long by) { m_x = clampPosition(m_x + by); }
    void moveY(long long by) { m_y = clampPosition(m_y + by); }

    // The next `count` bytes as decimal digits; -1 (and nothing consumed) when they are not.
    int decimal(int count)
    {
        if (m_pos + count > m_size)
            return -1;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned char c = m_text[m_pos + i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        m_pos += count;
        return value;
    }
    int hex()
    {
        if (m_pos >= m_size)
            return -1;
        const int v = HexDigitValue(static_cast<char>(m_text[m_pos]));
        if (v >= 0)
            ++m_pos;
        return v;
    }
    // One digit from low to high; -1 (nothing consumed) otherwise.
    int choice(int low, int high)
    {
        if (m_pos >= m_size)
            return -1;
        const int v = m_text[m_pos] - '0';
        if (v < low || v > high)
            return -1;
        ++m_pos;
        return v;
    }

    void sequence()
    {
        if (m_pos >= m_size)
            return;
        const unsigned char letter = m_text[m_pos++];
        int n = -1;
        switch (letter) {
        case 'E':
        case 'e': {
            const int save = m_pos;
            n = decimal(2);
            if (n == 11 || n == 12 || n == 21 || n == 22) {
                m_scaleY = n / 10;
                m_scaleX = n % 10;
            } else {
                m_pos = save;
            }
            break;
        }
        case 'W':
        case 'w':
            if ((n = choice(1, 2)) > 0)
                m_scaleX = n;
            break;
        case 'V':
        case 'v':
            if ((n = choice(1, 2)) > 0)
                m_scaleY = n;
            break;
        case 'B':
        case 'b':
            if ((n = choice(0, 2)) >= 0)
                m_lineWidth = n;
            break;
        case 'F':
        case 'f':
            if ((n = choice(0, 1)) >= 0)
                m_ankDots = n ? 24 : 16;
            break;
        case 'J':
        case 'j': // one- or two-byte gothic for ANK: a Japanese model's choice, with no shape of its own here
            choice(0, 1);
            break;
        case 'd':
            if ((n = hex()) >= 0)
                m_ankSpace = n;
            break;
        case 'D':
            if ((n = hex()) >= 0)
                m_kanjiSpace = n;
            break;
        case 'M':
        case 'm':
            if ((n = hex()) >= 0)
                m_lineSpace = n;
            break;
        case 's':
            if ((n = decimal(2)) >= 0)
                moveX(static_cast<long long>(n) * ankAdvance());
            break;
        case 'S':
            if ((n = decimal(2)) >= 0)
                moveX(static_cast<long long>(n) * kanjiAdvance());
            break;
        case 'L':
        case 'l':
            if ((n = decimal(2)) >= 0)
                moveY(static_cast<long long>(n) * linePitch());
            break;
        case 'X':
        case 'x':
            if ((n = decimal(3)) >= 0)
                m_x = m_lineX = n;
            break;
        case 'Y':
        case 'y':
            if ((n = decimal(3)) >= 0)
                m_y = n;
            break;
        case 'G':
            external(CharacterKind::Double24);
            break;
        case 'I':
            external(CharacterKind::Double16);
            break;
        case 'g':
            external(CharacterKind::Single24);
            break;
        case 'i':
            external(CharacterKind::Single16);
            break;
        default:
            break;
        }
    }

    void note(const QRect& cell) { m_cells |= cell & m_canvas.space(); }

    void ank(unsigned char c)
    {
        const GlyphBitmap& g = AnkGlyph(c, m_ankDots, m_lineWidth);
        note(QRect(m_x, m_y - g.height * m_scaleY + 1, g.width * m_scaleX, g.height * m_scaleY));
        m_canvas.cell(m_x, m_y, g.width, g.height, m_scaleX, m_scaleY, m_overwrite,
                      [&g](int gx, int gy) { return g.dot(gx, gy); });
        moveX(ankAdvance());
    }

    // A lead byte with a second byte after it that can end a two-byte character (no control byte):
    // both are taken.
    bool twoByte(unsigned char lead)
    {
        if (m_pos >= m_size || m_text[m_pos] < 0x40 || m_text[m_pos] == 0x7F || !m_charset.isLeadByte(lead))
            return false;
        ++m_pos;
        return true;
    }

    void kanji()
    {
        const GlyphBitmap& g = TwoByteGlyph(m_ankDots, m_lineWidth);
        note(QRect(m_x, m_y - g.height * m_scaleY + 1, g.width * m_scaleX, g.height * m_scaleY));
        m_canvas.cell(m_x, m_y, g.width, g.height, m_scaleX, m_scaleY, m_overwrite,
                      [&g](int gx, int gy) { return g.dot(gx, gy); });
        moveX(kanjiAdvance());
    }

    void external(CharacterKind kind)
    {
        const int digit = hex();
        if (digit < 0)
            return;
        const FontSize& size = FontSizeFor(KindDoubleByte(kind), KindSize24(kind));
        const int columns = size.columns;
        const int rows = size.rows;
        const int bands = size.bands;
        const QByteArray number(1, kFontNumbers[digit]);
        const QByteArray* dots = m_characters.find(kind, number);
        const int advance = columns * m_scaleX + (KindDoubleByte(kind) ? m_kanjiSpace : m_ankSpace);
        if (dots) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(dots->constData());
            note(QRect(m_x, m_y - rows * m_scaleY + 1, columns * m_scaleX, rows * m_scaleY));
            m_canvas.cell(m_x, m_y, columns, rows, m_scaleX, m_scaleY, m_overwrite, [&](int gx, int gy) {
                return ((bytes[gx * bands + gy / kBandDots] >> (gy % kBandDots)) & 1) != 0;
            });
        }
        moveX(advance);
    }

    SpaceCanvas m_canvas;
    const RegisteredCharacters& m_characters;
    const Charset& m_charset;
    const unsigned char* m_text = nullptr;
    int m_size = 0;
    int m_pos = 0;
    bool m_overwrite;
    int m_x;
    int m_y;
    int m_lineX;
    int m_ankDots = kDefaultAnkDots;
    int m_scaleX = 1;
    int m_scaleY = 1;
    int m_lineWidth = 0;
    int m_ankSpace = 0;
    int m_kanjiSpace = 0;
    int m_lineSpace = 0;
    QRect m_cells;
};

} // namespace

void RegisteredCharacters::set(CharacterKind kind, const QByteArray& number, const QByteArray& dots)
{
    m_dots[{static_cast<int>(kind), number.toUpper()}] = dots;
}

const QByteArray* RegisteredCharacters::find(CharacterKind kind, const QByteArray& number) const
{
    const auto it = m_dots.find({static_cast<int>(kind), number.toUpper()});
    return it == m_dots.end() ? nullptr : &it->second;
}

QRect ExpandPrintText(DotBitmap& layer, const PrintHeaderFields& header,
                      const RegisteredCharacters& characters, const Charset& charset)
{
    TextExpander expander(layer, header, characters, charset);
    expander.run(header.rest);
    return expander.cells();
}

void DrawLabel(DotBitmap& layer, Orientation orientation, int x, int y, const QByteArray& text, int dots)
{
    SpaceCanvas canvas(layer, orientation);
    for (const char ch : text) {
        const GlyphBitmap& g = AnkGlyph(static_cast<unsigned char>(ch), dots, 0);
        canvas.cell(x, y, g.width, g.height, 1, 1, false, [&g](int gx, int gy) { return g.dot(gx, gy); });
        x += g.width;
        if (x > kPositionLimit)
            return;
    }
}

} // namespace pelmora
