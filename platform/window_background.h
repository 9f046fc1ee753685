// The main window's plain background, drawn by a widget under itself: a widget that draws it is opaque
// to the repaint, so the window does not fill the same pixels first, and pictures it keeps are copied
// rather than blended.
#pragma once

#include <QPainter>
#include <QWidget>

namespace pelmora {

inline void FillWithWindowBackground(QPainter& painter, const QWidget* widget, const QRect& rect)
{
    const QWidget* window = widget->window();
    painter.save();
    // A patterned background lines up with the window's own.
    painter.setBrushOrigin(-widget->mapTo(window, QPoint(0, 0)));
    painter.fillRect(rect, window->palette().brush(QPalette::Window));
    painter.restore();
}

} // namespace pelmora
