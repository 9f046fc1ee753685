/*
 * Turns rectangles of either space into face rectangles and keeps a picture's dots row by row in
 * one array, which merging, counting and measuring walk from end to end.
 */
#include "dot_bitmap.h"

#include "card_geometry.h"

#include <algorithm>

namespace pelmora {

QRect RectToFace(Orientation o, const QRect& r)
{
    if (r.isEmpty())
        return {};
    const QPoint a = ToFace(o, r.left(), r.top());
    const QPoint b = ToFace(o, r.right(), r.bottom());
    // The quarter turn swaps left and right ends, so the corners are sorted again: vertical
    // columns 0 to 19, rows 10 to 14 become face columns 465 to 469, rows 0 to 19.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

DotBitmap::DotBitmap(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_dots(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0)
{
}

DotBitmap::DotBitmap() : DotBitmap(kFaceWidthDots, kFaceHeightDots) {}

void DotBitmap::clear()
{
    std::fill(m_dots.begin(), m_dots.end(), std::uint8_t{0});
}

void DotBitmap::orWith(const DotBitmap& other)
{
    // Pictures of unequal size are left unmerged, as the same index would mean another dot.
    if (other.m_width != m_width || other.m_height != m_height)
        return;
    for (std::size_t i = 0; i < m_dots.size(); ++i)
        m_dots[i] |= other.m_dots[i];
}

bool DotBitmap::isEmpty() const
{
    return std::all_of(m_dots.begin(), m_dots.end(), [](std::uint8_t d) { return d == 0; });
}

int DotBitmap::count() const
{
    return static_cast<int>(
        std::count_if(m_dots.begin(), m_dots.end(), [](std::uint8_t d) { return d != 0; }));
}

QRect DotBitmap::bounds() const
{
    // Start values outside the picture let the first dot set all four; right staying at -1 means
    // no dot was found.
    int left = m_width;
    int right = -1;
    int top = m_height;
    int bottom = -1;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* r = row(y);
        for (int x = 0; x < m_width; ++x) {
            if (!r[x])
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace pelmora
