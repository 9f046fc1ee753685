// How much larger than its design the main window is laid out for its font. The design's sizes hold the
// captions of a font whose lines are up to kDesignLinePx high (about 10 pt on a 96 dpi screen); a larger
// font (a person who reads large print) scales every position and size with it, so the grid, the groups
// and the order stay as they are and nothing is cut.
#pragma once

#include <QFont>
#include <QRect>

class QMainWindow;

namespace pelmora {

constexpr qreal kDesignLinePx = 16.0;
// Captions shrink to fit their place, but never below this share of the window's font.
constexpr qreal kSmallestCaptionShare = 0.8;

[[nodiscard]] qreal LayoutScale(const QFont& font);
[[nodiscard]] inline int ScaledPx(int px, qreal scale)
{
    return qRound(px * scale);
}
[[nodiscard]] inline QRect ScaledRect(int x, int y, int w, int h, qreal scale)
{
    return {ScaledPx(x, scale), ScaledPx(y, scale), ScaledPx(w, scale), ScaledPx(h, scale)};
}

// A window laid out larger than its screen (a large font, a scale factor on a small screen) shows its
// central widget in a scroll area, at the size the screen has room for.
void ScrollWhenLargerThanScreen(QMainWindow* window);

} // namespace pelmora
