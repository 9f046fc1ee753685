#include "command_button.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace pelmora {

CommandButton::CommandButton(const QString& caption, const QString& tag, QWidget* parent)
    : QPushButton(caption, parent), m_tag(tag)
{
    setProperty("tag", tag);
    setAccessibleName(caption);
    setToolTip(caption);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    const QRect area = rect().adjusted(3, 2, -3, -2);
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    p.setFont(fittedFont(area, flags));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(area, flags, text());
}

QFont CommandButton::fittedFont(const QRect& area, int flags)
{
    // Measuring the wrapped caption at every size is the dearest part of a paint, and the buttons
    // repaint whenever a transaction locks and unlocks them: fit once per caption, size and font.
    const QFont base = font();
    if (m_fitted && m_fitText == text() && m_fitArea == area.size() && m_fitBase == base)
        return m_fitFont;
    QFont f = base;
    // Largest size at which the whole caption fits, words wrapped.
    for (qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0; size >= 5.0; size -= 0.5) {
        f.setPointSizeF(size);
        const QRect need = QFontMetrics(f).boundingRect(area, flags, text());
        if (need.height() <= area.height() && need.width() <= area.width())
            break;
    }
    m_fitted = true;
    m_fitText = text();
    m_fitArea = area.size();
    m_fitBase = base;
    m_fitFont = f;
    return f;
}

} // namespace pelmora
