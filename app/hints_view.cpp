#include "hints_view.h"

#include "wrapping_label.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace pelmora {

HintsView::HintsView(const QRect& room, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("HintsView"));
    setGeometry(room);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    // The label reads as part of the window, not as a box of its own.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    m_label = new WrappingLabel;
    m_label->setObjectName(QStringLiteral("LblHints"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setAutoFillBackground(false);
    // Neither the view nor its viewport fills a background: the label shows the window's.
    m_label->setOpaqueOnWindow(true);
    QFont hintFont = m_label->font();
    hintFont.setPointSizeF(std::max<qreal>(7.0, hintFont.pointSizeF() - 1.0));
    m_label->setFont(hintFont);
    ReadableByAssistiveTechnology(m_label, QStringLiteral("Hints"));
    setWidget(m_label);
    setAccessibleName(QStringLiteral("Hints"));
    setFocusPolicy(Qt::NoFocus);
    fit();
}

bool HintsView::viewportEvent(QEvent* event)
{
    // A new text asks the label's parent for a new layout. A label that keeps its size needs no more; the
    // scroll area's own answer (the label's size hints, its text laid out at two more widths, the scroll
    // bars placed again) comes only when the size changed.
    if (event->type() == QEvent::LayoutRequest && !fit())
        return true;
    return QScrollArea::viewportEvent(event);
}

void HintsView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    fit();
}

bool HintsView::fit()
{
    const QString text = m_label->text();
    int width = this->width();
    int height = m_label->heightForWidth(width);
    const bool scrolls = height > this->height();
    if (scrolls) {
        width -= verticalScrollBar()->sizeHint().width();
        height = m_label->heightForWidth(width);
    }
    // Reached by Tab, and scrolled by the arrow and page keys, only while there is something to scroll.
    setFocusPolicy(scrolls ? Qt::TabFocus : Qt::NoFocus);
    const QSize before = m_label->size();
    m_label->resize(width, std::max(height, scrolls ? height : this->height()));
    const bool resized = m_label->size() != before;
    if (text == m_fittedText)
        return resized;
    // An answer added to the hint shows its end; a new hint shows its start.
    const bool appended = !m_fittedText.isEmpty() && text.startsWith(m_fittedText);
    m_fittedText = text;
    verticalScrollBar()->setValue(appended ? verticalScrollBar()->maximum() : 0);
    return resized;
}

} // namespace pelmora
