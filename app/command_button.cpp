#include "command_button.h"

#include "window_background.h"
#include "window_scale.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionButton>

#include <algorithm>

namespace pelmora {

namespace {
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

// The caption as drawn: a line may also break after an opening parenthesis inside a word, so that a long word
// such as "Expand(BlockMode)" does not keep the whole caption small. The caption itself stays as it is.
QString DrawnCaption(const QString& caption)
{
    static const QRegularExpression kInWord(QStringLiteral("(?<=\\S)\\("));
    QString drawn = caption;
    return drawn.replace(kInWord, QStringLiteral("(\u200B"));
}
} // namespace

CommandButton::CommandButton(const QString& caption, const QString& tag, QWidget* parent)
    : QPushButton(caption, parent), m_tag(tag)
{
    setProperty("tag", tag);
    // Its pictures hold the window's background around the bevel: the window need not paint under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(caption);
    setToolTip(caption);
}

void CommandButton::setLocked(bool locked)
{
    m_keepLook = locked && m_looksEnabled;
    setEnabled(!locked);
}

void CommandButton::showLockedLook()
{
    m_keepLook = false;
    if (!isEnabled())
        setLook(false);
}

void CommandButton::setLook(bool enabled)
{
    if (m_looksEnabled == enabled)
        return;
    m_looksEnabled = enabled;
    update();
}

void CommandButton::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange: {
        // In place of the base class, which would repaint whatever the look: a pressed button lets go,
        // assistive technology hears of the new state, and the look follows unless it is kept.
        if (!isEnabled() && isDown())
            setDown(false);
        // Only a listening assistive technology needs the notice; it asks the state itself anyway, and
        // building the notice's accessible interface was most of what locking 40 buttons cost.
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent notice(this, changed);
            QAccessible::updateAccessibility(&notice);
        }
        if (isEnabled()) {
            m_keepLook = false;
            setLook(true);
        } else if (!m_keepLook) {
            setLook(false);
        }
        return;
    }
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        m_looks.clear();
        m_fitArea = QSize();
        break;
    default:
        break;
    }
    QPushButton::changeEvent(event);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    if (m_looksEnabled)
        opt.state |= QStyle::State_Enabled;
    else
        opt.state &= ~QStyle::State_Enabled;
    if (m_looksText != text()) {
        m_looks.clear();
        m_fitArea = QSize();
        m_looksText = text();
    }
    const qreal dpr = devicePixelRatioF();
    auto look = std::find_if(m_looks.begin(), m_looks.end(), [&](const Look& l) {
        return l.state == int(opt.state) && l.features == int(opt.features) && l.size == size() &&
               l.dpr == dpr;
    });
    if (look == m_looks.end()) {
        m_looks.push_back({int(opt.state), int(opt.features), size(), dpr, drawLook(opt)});
        look = m_looks.end() - 1;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, look->picture);
}

QPixmap CommandButton::drawLook(const QStyleOptionButton& opt)
{
    return DrawOnWindowBackground(this, [&](QPainter& p) {
        style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
        const QRect area = rect().adjusted(3, 2, -3, -2);
        p.setFont(fittedFont(area, kCaptionFlags));
        p.setPen(
            palette().color(m_looksEnabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(area, kCaptionFlags, DrawnCaption(text()));
    });
}

QFont CommandButton::fittedFont(const QRect& area, int flags)
{
    // Measuring the wrapped caption at every size is dear: once per caption, size and font.
    if (m_fitArea == area.size())
        return m_fitFont;
    // Largest size at which the whole caption fits, words wrapped; never smaller than a share of the
    // window's font, for which the window grows instead.
    QFont f = font();
    const qreal full = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
    const qreal smallest = std::max<qreal>(5.0, kSmallestCaptionShare * full);
    for (qreal size = full; size >= smallest; size -= 0.5) {
        f.setPointSizeF(size);
        const QRect need = QFontMetrics(f).boundingRect(area, flags, DrawnCaption(text()));
        if (need.height() <= area.height() && need.width() <= area.width())
            break;
    }
    m_fitArea = area.size();
    m_fitFont = f;
    return f;
}

} // namespace pelmora
