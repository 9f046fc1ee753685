#include "window_placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

constexpr int kGapPx = 8;

QPoint clampTo(QPoint topLeft, QSize size, QRect screen)
{
    const int x =
        std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    const int y =
        std::clamp(topLeft.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

qint64 area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

QPoint PlaceBeside(QSize size, QRect keep, QRect screen)
{
    const std::array<QPoint, 4> wanted = {
        QPoint(keep.left() - kGapPx - size.width(), keep.top()),  // left of it
        QPoint(keep.right() + 1 + kGapPx, keep.top()),            // right of it
        QPoint(keep.left(), keep.bottom() + 1 + kGapPx),          // below
        QPoint(keep.left(), keep.top() - kGapPx - size.height()), // above
    };
    QPoint best;
    qint64 bestCovered = -1;
    for (const QPoint& w : wanted) {
        const QPoint p = clampTo(w, size, screen);
        const qint64 covered = area(QRect(p, size) & keep);
        if (covered == 0)
            return p;
        if (bestCovered < 0 || covered < bestCovered) {
            best = p;
            bestCovered = covered;
        }
    }
    return best;
}

void MoveBeside(QWidget& window, const QWidget& keep)
{
    const QScreen* screen = keep.screen();
    if (!screen)
        return;
    window.ensurePolished();
    // The frame is not known before the window is shown: the decorations of the window that stays in view
    // stand in for the new one's.
    const QRect keepFrame = keep.frameGeometry();
    const QSize decorations = keepFrame.size() - keep.geometry().size();
    const QSize size =
        (window.testAttribute(Qt::WA_Resized) ? window.size() : window.sizeHint()) + decorations;
    const QPoint frameTopLeft = PlaceBeside(size, keepFrame, screen->availableGeometry());
    window.move(frameTopLeft);
}

} // namespace pelmora
