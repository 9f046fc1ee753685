/*
 * Paints a label's text itself, in the largest font size that fits the panel. paintEvent gets font
 * and flags from fittedFont and fittedFlags, which both run fit first. fit keeps its result
 * together with the text, area and font it was made for, so a repaint with these unchanged does
 * not search again.
 */
#include "status_panel.h"

#include "wrapping_label.h"

#include <QEvent>
#include <QPainter>

namespace pelmora {

namespace {
constexpr int kOneLine = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
constexpr int kTwoLines = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
constexpr qreal kStepPt = 0.5;
} // namespace

StatusPanel::StatusPanel(const QString& objectName, const QString& whatItIs, int widthPx, QWidget* parent)
    : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
    setFixedWidth(widthPx);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setMinimumHeight(twoLinesHeight(font()));
    ReadableByAssistiveTechnology(this, whatItIs);
}

int StatusPanel::twoLinesHeight(const QFont& base)
{
    QFont smallest = base;
    smallest.setPointSizeF(kReadablePointSize);
    // Two pixels each at top and bottom: a line height of 11 gives 2 * 11 + 4 = 26.
    constexpr int kFramePx = 2 * 2;
    return 2 * QFontMetrics(smallest).height() + kFramePx;
}

QFont StatusPanel::fittedFont() const
{
    fit();
    return m_fitFont;
}

int StatusPanel::fittedFlags() const
{
    fit();
    return m_fitFlags;
}

void StatusPanel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_fitted = false;
}

void StatusPanel::fit() const
{
    // The same inset as in paintEvent; if the two differed, the measured fit would not hold for
    // the drawn text.
    const QRect area = contentsRect().adjusted(2, 0, -2, 0);
    const QFont base = font();
    if (m_fitted && m_fitText == text() && m_fitArea == area.size() && m_fitBase == base)
        return;
    m_fitted = true;
    m_fitText = text();
    m_fitArea = area.size();
    m_fitBase = base;
    // A font sized in pixels reports a point size of -1, so the search then starts at 9.
    const qreal largest = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    QFont f = base;
    // Measures with f as it stands at the call, so the size must be set first.
    const auto fits = [&](int flags) {
        const QRect need = QFontMetrics(f).boundingRect(area, flags, text());
        return need.width() <= area.width() && need.height() <= area.height();
    };
    // All sizes are tried on one line before wrapping: from 9 points that is 9, 8.5, 8, 7.5 and 7,
    // then 9 again on two lines. A small single line thus wins over larger wrapped text.
    for (const int flags : {kOneLine, kTwoLines}) {
        for (qreal size = largest; size >= kReadablePointSize; size -= kStepPt) {
            f.setPointSizeF(size);
            if (fits(flags)) {
                m_fitFont = f;
                m_fitFlags = flags;
                return;
            }
        }
    }
    // Too long even on two lines at the smallest readable size: those two lines, and the tool tip.
    f.setPointSizeF(kReadablePointSize);
    m_fitFont = f;
    m_fitFlags = kTwoLines;
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(fittedFont());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect().adjusted(2, 0, -2, 0), fittedFlags(), text());
}

} // namespace pelmora
