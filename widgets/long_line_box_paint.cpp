// How the long line box draws itself: the style's panel, kept once drawn, and only the slice of the text
// that is in view, scrolled to keep the cursor in sight; a box on the window's background keeps its last
// picture and copies it while nothing it shows has changed.
#include "long_line_box.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

namespace pelmora {

namespace {

// Drawn beyond each side of the view, for glyphs that reach past their advance.
constexpr int kSliceOverhangPx = 16;

} // namespace

void LongLineBox::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

QSize LongLineBox::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int h = std::max(fm.height(), std::max(14, iconSize - 2)) + 2 * kVerticalMarginPx;
    const int w = fm.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMarginPx;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), this);
}

QSize LongLineBox::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height() + std::max(2 * kVerticalMarginPx, fm.leading());
    const int w = fm.maxWidth() + 2 * kHorizontalMarginPx;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), this);
}

QRect LongLineBox::contentsRectForText() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
}

QRect LongLineBox::characterRect(int offset)
{
    if (offset < 0 || offset >= m_model.size())
        return QRect();
    const QFontMetrics fm = fontMetrics();
    const int w = fm.horizontalAdvance(m_model.text().mid(offset, 1));
    if (w == 0)
        return QRect();
    const QPointF origin = textOrigin();
    return QRect(qRound(origin.x() + m_model.xOf(offset)), lineRect().y(), w, fm.height());
}

QRect LongLineBox::lineRect()
{
    const QRect r = contentsRectForText();
    const QFontMetrics fm = fontMetrics();
    // As QLineEdit: the line is as tall as the font, or as the ink of the text where that is taller.
    const int height = std::max(m_model.inkHeight(), fm.height());
    const int top = r.y() + (r.height() - height + 1) / 2;
    return QRect(r.x() + kHorizontalMarginPx, top, r.width() - 2 * kHorizontalMarginPx, height);
}

void LongLineBox::updateScroll(const QRect& line)
{
    const QFontMetrics fm = fontMetrics();
    const int leftBearing = std::max(0, -fm.minLeftBearing());
    const int rightBearing = std::max(0, -fm.minRightBearing());
    const int cursorX = qRound(m_model.xOf(m_cursor));
    // The text's width matters only up to the view's right edge: beyond, it is not measured to the end.
    const int widthUsed =
        qRound(m_model.naturalWidthUpTo(std::max(line.width(), m_hscroll + line.width()) + 2)) + 1 +
        rightBearing;
    if (leftBearing + widthUsed <= line.width())
        m_hscroll = 0; // the whole text fits: it starts at the left
    else if (cursorX - m_hscroll >= line.width())
        m_hscroll = cursorX - line.width() + 1; // the cursor went past the right edge
    else if (cursorX - m_hscroll < 0 && m_hscroll < widthUsed)
        m_hscroll = cursorX; // the cursor went past the left edge
    else if (widthUsed - m_hscroll < line.width())
        m_hscroll = widthUsed - line.width() + 1; // the end of the text is in view: keep the view full
    else
        m_hscroll = std::max(0, m_hscroll);
}

QPointF LongLineBox::textOrigin()
{
    const QRect line = lineRect();
    updateScroll(line);
    return QPointF(line.x() - m_hscroll, line.y());
}

void LongLineBox::drawPanel(QPainter& p, const QStyleOptionFrame& panel)
{
    const PanelKey key = panelKey(panel);
    if (m_panelCache.isNull() || m_panelKey != key) {
        const qreal scale = devicePixelRatioF();
        QPixmap pixmap(panel.rect.size() * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QStyleOptionFrame at = panel;
        at.rect = QRect(QPoint(0, 0), panel.rect.size());
        {
            QPainter pp(&pixmap);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &at, &pp, this);
        }
        m_panelCache = pixmap;
        m_panelKey = key;
    }
    p.drawPixmap(panel.rect.topLeft(), m_panelCache);
}

LongLineBox::PanelKey LongLineBox::panelKey(const QStyleOptionFrame& panel) const
{
    // Only the state bits the panel can show: the cursor blink or a click in the text leaves it as it is.
    return {panel.rect, static_cast<int>(panel.state), static_cast<qint64>(panel.palette.cacheKey()), style(),
            devicePixelRatioF()};
}

LongLineBox::PictureKey LongLineBox::pictureKey(const QStyleOptionFrame& panel) const
{
    return {m_model.text(),         m_cursor, m_hscroll, m_selStart, m_selEnd, static_cast<int>(panel.state),
            PictureFrame::of(this), font()};
}

void LongLineBox::paintEvent(QPaintEvent*)
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    if (!m_opaque) {
        QPainter p(this);
        drawContents(p, panel);
        return;
    }
    // The scroll offset follows from the text, the cursor and the offset before: a box drawn for the
    // same ones scrolls the same way.
    PictureKey key = pictureKey(panel);
    if (m_picture.pixmap.isNull() || m_picture.key != key) {
        Picture picture;
        picture.key = std::move(key);
        picture.pixmap = DrawOnWindowBackground(this, [&](QPainter& p) { drawContents(p, panel); });
        picture.hscrollAfter = m_hscroll;
        m_picture = std::move(picture);
    }
    m_hscroll = m_picture.hscrollAfter;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture.pixmap);
}

void LongLineBox::drawContents(QPainter& p, const QStyleOptionFrame& panel)
{
    drawPanel(p, panel);
    const QRect clip = contentsRectForText();
    p.setClipRect(clip);
    if (m_model.text().isEmpty())
        return;
    const QPointF origin = textOrigin();
    const QFontMetrics fm = fontMetrics();

    int from = std::max(0, m_model.positionAtX(clip.left() - origin.x() - kSliceOverhangPx) - 1);
    int to = std::min(m_model.size(), m_model.positionAtX(clip.right() - origin.x() + kSliceOverhangPx) + 1);
    std::unique_ptr<QTextLayout> slice;
    QTextLayout* layout = m_model.layoutFor(&from, &to, &slice);
    // The baseline stays where the font puts it, whatever the line's own ascent.
    const int ascent = qRound(layout->lineAt(0).ascent());
    const QPointF topLeft(origin.x() + (slice ? m_model.xOf(from) : 0.0),
                          origin.y() - (ascent - fm.ascent()));

    QList<QTextLayout::FormatRange> selections;
    const int selFrom = std::max(m_selStart, from);
    const int selTo = std::min(m_selEnd, to);
    if (hasSelectedText() && selTo > selFrom) {
        QTextLayout::FormatRange range;
        range.start = selFrom - from;
        range.length = selTo - selFrom;
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    p.setPen(palette().text().color());
    layout->draw(&p, topLeft, selections, clip);
}

} // namespace pelmora
