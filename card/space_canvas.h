// Drawing in an arrangement's coordinate space onto the face: every dot is mapped, and clipped to the
// card, here.
#pragma once

#include "card_geometry.h"
#include "dot_bitmap.h"

#include <QRect>

namespace pelmora {

class SpaceCanvas {
public:
    SpaceCanvas(DotBitmap& face, Orientation orientation) : m_face(face), m_orientation(orientation) {}

    [[nodiscard]] Orientation orientation() const { return m_orientation; }
    [[nodiscard]] QRect space() const
    {
        return {0, 0, SpaceWidth(m_orientation), SpaceHeight(m_orientation)};
    }
    void put(int x, int y, bool on)
    {
        const QPoint p = ToFace(m_orientation, x, y);
        m_face.set(p.x(), p.y(), on);
    }
    void fill(const QRect& r, bool on);
    void frame(const QRect& r);

    // A cell of width x height dots, each drawn as scaleX x scaleY dots, whose bottom left dot is at
    // (left, bottom). dot(gx, gy) tells the cell's dots; with overwrite its clear dots clear the face.
    template <class DotOf>
    void cell(int left, int bottom, int width, int height, int scaleX, int scaleY, bool overwrite, DotOf dot)
    {
        const QRect area(left, bottom - height * scaleY + 1, width * scaleX, height * scaleY);
        const QRect visible = area & space();
        for (int y = visible.top(); y <= visible.bottom(); ++y) {
            const int gy = (y - area.top()) / scaleY;
            for (int x = visible.left(); x <= visible.right(); ++x) {
                const bool on = dot((x - area.left()) / scaleX, gy);
                if (on || overwrite)
                    put(x, y, on);
            }
        }
    }

private:
    DotBitmap& m_face;
    Orientation m_orientation;
};

} // namespace pelmora
