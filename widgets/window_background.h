// The main window's plain background, drawn by a widget under itself: a widget that draws it is opaque
// to the repaint, so the window does not fill the same pixels first, and pictures it keeps are copied
// rather than blended.
#pragma once

#include <QPainter>
#include <QPixmap>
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

// What a kept picture of a widget depends on besides its content: the widget's size, its palette, the
// window's palette behind it and the screen's scale.
struct PictureFrame {
    QSize size;
    qint64 palette = 0;
    qint64 windowPalette = 0;
    qreal scale = 0;

    [[nodiscard]] static PictureFrame of(const QWidget* widget)
    {
        return {widget->size(), static_cast<qint64>(widget->palette().cacheKey()),
                static_cast<qint64>(widget->window()->palette().cacheKey()), widget->devicePixelRatioF()};
    }
    [[nodiscard]] bool operator==(const PictureFrame& o) const
    {
        return size == o.size && palette == o.palette && windowPalette == o.windowPalette && scale == o.scale;
    }
    [[nodiscard]] bool operator!=(const PictureFrame& o) const { return !(*this == o); }
};

// A picture of the whole widget, at the screen's scale: the window's background, then draw(painter).
template <class Draw> [[nodiscard]] QPixmap DrawOnWindowBackground(const QWidget* widget, Draw draw)
{
    const qreal scale = widget->devicePixelRatioF();
    QPixmap picture(widget->size() * scale);
    picture.setDevicePixelRatio(scale);
    QPainter painter(&picture);
    FillWithWindowBackground(painter, widget, widget->rect());
    draw(painter);
    return picture;
}

} // namespace pelmora
