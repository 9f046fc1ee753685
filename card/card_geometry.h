// The card's coordinate spaces. The face is held as the unit's image area sees it: 480 dot columns by
// 320 dot rows (40 bands of eight), origin at the top left. A print header's arrangement direction picks
// a space of its own: horizontal is the face itself; vertical is the card turned a quarter, 320 wide and
// 480 high, whose origin lies at the face's top right.
#pragma once

#include "unit_data.h"

#include <QPoint>
#include <QRect>

namespace pelmora {

constexpr int kFaceWidthDots = kCardLongDots;
constexpr int kFaceHeightDots = kCardShortDots;
constexpr int kBandDots = kDotsPerBand;

enum class Orientation { Vertical, Horizontal };

[[nodiscard]] constexpr Orientation ArrangementOrientation(int arrangement)
{
    return ArrangementVertical(arrangement) ? Orientation::Vertical : Orientation::Horizontal;
}
[[nodiscard]] constexpr int SpaceWidth(Orientation o)
{
    return o == Orientation::Vertical ? kFaceHeightDots : kFaceWidthDots;
}
[[nodiscard]] constexpr int SpaceHeight(Orientation o)
{
    return o == Orientation::Vertical ? kFaceWidthDots : kFaceHeightDots;
}

// The face dot of a point of the space.
[[nodiscard]] constexpr QPoint ToFace(Orientation o, int x, int y)
{
    return o == Orientation::Vertical ? QPoint(kFaceWidthDots - 1 - y, x) : QPoint(x, y);
}
// The point of the space that a face dot is.
[[nodiscard]] constexpr QPoint FromFace(Orientation o, int faceX, int faceY)
{
    return o == Orientation::Vertical ? QPoint(faceY, kFaceWidthDots - 1 - faceX) : QPoint(faceX, faceY);
}
// The face rectangle that a rectangle of the space covers.
[[nodiscard]] QRect RectToFace(Orientation o, const QRect& r);

} // namespace pelmora
