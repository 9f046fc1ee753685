// The picture is taken over the window's own background, so it is opaque and the text keeps the
// antialiasing it gets on the screen; where the box does not sit on a plain window background, or can be
// checked (its look follows the mouse), the style draws it every time as usual.
#include "cached_group_box.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace pelmora {

namespace {

// The largest rectangle around the centre that has the centre's colour throughout; empty when the centre
// row or column does not lead to one.
QRect uniformAroundCentre(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QPoint centre = image.rect().center();
    const QRgb colour = image.pixel(centre);
    int left = centre.x();
    while (left > 0 && image.pixel(left - 1, centre.y()) == colour)
        --left;
    int right = centre.x();
    while (right + 1 < image.width() && image.pixel(right + 1, centre.y()) == colour)
        ++right;
    int top = centre.y();
    while (top > 0 && image.pixel(centre.x(), top - 1) == colour)
        --top;
    int bottom = centre.y();
    while (bottom + 1 < image.height() && image.pixel(centre.x(), bottom + 1) == colour)
        ++bottom;
    for (int y = top; y <= bottom; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line + left, line + right + 1, [colour](QRgb p) { return p == colour; }))
            return {};
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QSize CachedGroupBox::minimumSizeHint() const
{
    // The style measures the title each time it is asked, and the layout asks whenever the window is
    // shown or changes what it shows.
    const QString key = QStringLiteral("%1:%2:%3:%4:")
                            .arg(isCheckable())
                            .arg(isFlat())
                            .arg(reinterpret_cast<quintptr>(style()))
                            .arg(font().key()) +
                        title();
    if (key != m_hintKey) {
        m_minimumSizeHint = QGroupBox::minimumSizeHint();
        m_hintKey = key;
    }
    return m_minimumSizeHint;
}

void CachedGroupBox::paintEvent(QPaintEvent* event)
{
    QWidget* behind = parentWidget();
    const QBrush background = behind ? behind->palette().brush(behind->backgroundRole()) : QBrush();
    const bool cached = !isCheckable() && behind && behind->isWindow() &&
                        background.style() == Qt::SolidPattern && background.isOpaque();
    // The picture covers the whole box, so the window need not paint its background under it first.
    if (testAttribute(Qt::WA_OpaquePaintEvent) != cached) {
        setAttribute(Qt::WA_OpaquePaintEvent, cached);
        if (!cached && behind)
            behind->update(geometry());
    }
    if (!cached) {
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
    if (key != m_pictureKey || m_picture.isNull())
        takePicture(key, background.color(), ratio);

    QPainter painter(this);
    if (m_inside.isEmpty()) {
        painter.drawPixmap(0, 0, m_picture);
        return;
    }
    painter.fillRect(m_inside, m_insideColour);
    const QRect all = rect();
    for (const QRect& part :
         {QRect(all.topLeft(), QPoint(all.right(), m_inside.top() - 1)),
          QRect(QPoint(all.left(), m_inside.bottom() + 1), all.bottomRight()),
          QRect(QPoint(all.left(), m_inside.top()), m_inside.bottomLeft() - QPoint(1, 0)),
          QRect(m_inside.topRight() + QPoint(1, 0), QPoint(all.right(), m_inside.bottom()))})
        if (!part.isEmpty())
            painter.drawPixmap(part, m_picture, part);
}

void CachedGroupBox::takePicture(const QString& key, const QColor& background, qreal ratio)
{
    m_picture = QPixmap(size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(background);
    {
        // As QGroupBox paints itself (a style painter draws pixmaps smoothly), with what painting on the
        // widget starts with.
        QStylePainter p(&m_picture, this);
        p.setFont(font());
        p.setPen(QPen(palette().brush(foregroundRole()), 1));
        p.setBackground(palette().brush(backgroundRole()));
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        p.drawComplexControl(QStyle::CC_GroupBox, option);
    }
    m_pictureKey = key;
    m_inside = {};
    // In device pixels the inside would not fall on whole widget pixels.
    if (ratio == 1.0 && !size().isEmpty()) {
        const QImage image = m_picture.toImage();
        m_inside = uniformAroundCentre(image);
        if (!m_inside.isEmpty())
            m_insideColour = image.pixelColor(m_inside.topLeft());
    }
}

} // namespace pelmora
