/*
 * Fills rectangles and draws outlines in an arrangement's space, an outline being four fills one
 * dot thick.
 */
#include "space_canvas.h"

namespace pelmora {

void SpaceCanvas::fill(const QRect& r, bool on)
{
    const QRect visible = r & space();
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        for (int x = visible.left(); x <= visible.right(); ++x)
            put(x, y, on);
}

void SpaceCanvas::frame(const QRect& r)
{
    // Without this return, a rectangle of zero width but some height would still get its side
    // edges drawn.
    if (r.isEmpty())
        return;
    fill(QRect(r.left(), r.top(), r.width(), 1), true);
    fill(QRect(r.left(), r.bottom(), r.width(), 1), true);
    fill(QRect(r.left(), r.top(), 1, r.height()), true);
    fill(QRect(r.right(), r.top(), 1, r.height()), true);
}

} // namespace pelmora
