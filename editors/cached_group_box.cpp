// The picture is taken over the window's own background, so it is opaque and the text keeps the
// antialiasing it gets on the screen; where the box does not sit on a plain window background, or can be
// checked (its look follows the mouse), the style draws it every time as usual.
#include "cached_group_box.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace pelmora {

void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    const QWidget* behind = parentWidget();
    const QBrush background = behind ? behind->palette().brush(behind->backgroundRole()) : QBrush();
    if (isCheckable() || !behind || !behind->isWindow() || background.style() != Qt::SolidPattern ||
        !background.isOpaque()) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    // Everything the style reads from the option and the widget.
    QString key;
    for (const qint64 n : {qint64(width()), qint64(height()), qint64(ratio * 100), qint64(option.state),
                           qint64(option.subControls), qint64(option.textAlignment), qint64(option.features),
                           qint64(option.lineWidth), palette().cacheKey(), qint64(background.color().rgba()),
                           qint64(reinterpret_cast<quintptr>(style()))})
        key += QString::number(n) + QLatin1Char(':');
    key += font().key() + QLatin1Char(':') + option.text;
    if (key != m_pictureKey || m_picture.isNull()) {
        m_picture = QPixmap(size() * ratio);
        m_picture.setDevicePixelRatio(ratio);
        m_picture.fill(background.color());
        // As QGroupBox paints itself (a style painter draws pixmaps smoothly), with what painting on the
        // widget starts with.
        QStylePainter p(&m_picture, this);
        p.setFont(font());
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        p.drawComplexControl(QStyle::CC_GroupBox, option);
        p.end();
        m_pictureKey = key;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace pelmora
