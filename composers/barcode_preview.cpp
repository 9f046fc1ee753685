/*
 * Draws a barcode from a string of modules in which 1 is a bar. setBarcode() stores the rendered
 * image and asks for a repaint; paintEvent() works from that image alone and, when it has no
 * modules, shows its error text if there is one.
 */
#include "barcode_preview.h"

#include <QPainter>

namespace pelmora {

BarcodePreview::BarcodePreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarcodePreview"));
    setAccessibleName(QStringLiteral("Barcode preview"));
    setMinimumHeight(60);
}

void BarcodePreview::setBarcode(int type, char codeSet, const QString& startStop, const QString& data)
{
    m_image = RenderBarcode(type, codeSet, startStop, data);
    setToolTip(m_image.error);
    update();
}

void BarcodePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int quiet = 10;
    const int n = m_image.modules.size();
    if (n == 0) {
        if (!m_image.error.isEmpty()) {
            p.setPen(Qt::darkRed);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_image.error);
        }
        return;
    }
    const int textHeight = m_image.humanReadable.isEmpty() ? 0 : fontMetrics().height() + 2;
    // Unless the minimum of one pixel applies, the 20 extra modules leave ten blank on each side.
    // At width 300 with 80 modules, a module is 280 / 100 = 2.8 wide and the bars start at (300 -
    // 224) / 2 = 38.
    const qreal module = std::max<qreal>(1.0, qreal(width() - 2 * quiet) / (n + 20));
    const qreal total = module * n;
    const qreal left = (width() - total) / 2;
    const QRectF bars(left, 4, total, height() - 8 - textHeight);
    for (int i = 0; i < n; ++i)
        if (m_image.modules.at(i) == QLatin1Char('1'))
            p.fillRect(QRectF(left + i * module, bars.top(), module, bars.height()), Qt::black);
    if (textHeight) {
        p.setPen(Qt::black);
        p.drawText(QRectF(0, bars.bottom() + 1, width(), textHeight), Qt::AlignHCenter | Qt::AlignTop,
                   m_image.humanReadable);
    }
}

} // namespace pelmora
