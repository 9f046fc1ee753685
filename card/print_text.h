// The 41h print text: the header's position and arrangement, then the characters with every control
// sequence of the print language, expanded into the print buffer as the unit places them. Also the
// registered external characters that ESC G, ESC I, ESC g and ESC i draw.
#pragma once

#include "card_geometry.h"
#include "charset.h"
#include "command_fields.h"
#include "dot_bitmap.h"

#include <QByteArray>
#include <QRect>

#include <map>
#include <utility>

namespace pelmora {

enum class CharacterKind { Double24, Double16, Single24, Single16 };

[[nodiscard]] constexpr bool KindDoubleByte(CharacterKind k)
{
    return k == CharacterKind::Double24 || k == CharacterKind::Double16;
}
[[nodiscard]] constexpr bool KindSize24(CharacterKind k)
{
    return k == CharacterKind::Double24 || k == CharacterKind::Single24;
}
[[nodiscard]] constexpr CharacterKind KindOf(bool doubleByte, bool size24)
{
    return doubleByte ? (size24 ? CharacterKind::Double24 : CharacterKind::Double16)
                      : (size24 ? CharacterKind::Single24 : CharacterKind::Single16);
}

// External characters by kind and registration number (as typed, upper case): their dot bytes, column
// by column, each column's bands from the top, top dot of a band = bit 0.
class RegisteredCharacters {
public:
    void set(CharacterKind kind, const QByteArray& number, const QByteArray& dots);
    [[nodiscard]] const QByteArray* find(CharacterKind kind, const QByteArray& number) const;
    [[nodiscard]] int size() const { return static_cast<int>(m_dots.size()); }
    void clear() { m_dots.clear(); }

private:
    std::map<std::pair<int, QByteArray>, QByteArray> m_dots;
};

// The font and spacing the unit starts every 41h text with.
constexpr int kDefaultAnkDots = 24;

// Expands a 41h text into the layer; returns the face rectangle of every character cell it placed
// (null when none), clipped to the card. The character set tells which bytes start two-byte characters.
QRect ExpandPrintText(DotBitmap& layer, const PrintHeaderFields& header,
                      const RegisteredCharacters& characters, const Charset& charset = Charset::system());

// Draws text in a one-byte font of 16 or 24 dots along a line of the space whose bottom left is (x, y):
// labels such as a barcode's line of text.
void DrawLabel(DotBitmap& layer, Orientation orientation, int x, int y, const QByteArray& text, int dots);

} // namespace pelmora
