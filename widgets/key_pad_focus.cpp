/*
 * Keeps a roving Tab stop over a pad of buttons. One key holds StrongFocus and the rest
 * ClickFocus, so Tab finds a single key while a click can focus the others. The pad filters its
 * keys' events: an arrow press looks for a usable neighbour and focuses it, and the resulting
 * FocusIn moves the Tab stop there. The keys are held as bare pointers, so they must outlive their
 * use here.
 */
#include "key_pad_focus.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace pelmora {

KeyPadFocus::KeyPadFocus(std::vector<QPushButton*> keys, int columns, QObject* parent)
    : QObject(parent), m_keys(std::move(keys)), m_columns(std::max(1, columns))
{
    for (QPushButton* key : m_keys) {
        key->setFocusPolicy(Qt::ClickFocus);
        key->installEventFilter(this);
    }
    if (!m_keys.empty())
        makeCurrent(0);
}

bool KeyPadFocus::usable(std::size_t index) const
{
    const QPushButton* key = m_keys.at(index);
    // isHidden() rather than isVisible(): a key in a window not yet shown still counts.
    return !key->isHidden() && key->isEnabled();
}

void KeyPadFocus::makeCurrent(std::size_t index)
{
    if (index != m_current)
        m_keys.at(m_current)->setFocusPolicy(Qt::ClickFocus);
    m_current = index;
    m_keys.at(m_current)->setFocusPolicy(Qt::StrongFocus);
}

// Skips unusable keys on the way. With 10 columns, Right from 12 tries 13 to 19 and gives up at
// 20, as 20 / 10 is another row, returning 12. The index is signed so that a step below 0 ends the
// loop.
std::size_t KeyPadFocus::neighbour(std::size_t from, int step) const
{
    const auto count = static_cast<long>(m_keys.size());
    for (long i = static_cast<long>(from) + step; i >= 0 && i < count; i += step) {
        // Left and right stay in the row.
        if (std::abs(step) == 1 && i / m_columns != static_cast<long>(from) / m_columns)
            break;
        if (usable(static_cast<std::size_t>(i)))
            return static_cast<std::size_t>(i);
    }
    return from;
}

bool KeyPadFocus::eventFilter(QObject* watched, QEvent* event)
{
    auto* key = qobject_cast<QPushButton*>(watched);
    if (!key)
        return false;
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    if (found == m_keys.end())
        return false;
    const auto index = static_cast<std::size_t>(found - m_keys.begin());
    if (event->type() == QEvent::FocusIn) {
        makeCurrent(index);
    } else if (event->type() == QEvent::KeyPress) {
        int step = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -m_columns;
            break;
        case Qt::Key_Down:
            step = m_columns;
            break;
        default:
            return false;
        }
        const std::size_t next = neighbour(index, step);
        if (next != index)
            m_keys.at(next)->setFocus(Qt::OtherFocusReason);
        // Taken even at the edge of the pad, as QAbstractButton would otherwise move the focus by
        // its own arrow key rules.
        return true;
    } else if (event->type() == QEvent::HideToParent || event->type() == QEvent::EnabledChange) {
        // The key Tab reaches must be one that can take the focus.
        if (index == m_current && !usable(index))
            for (std::size_t i = 0; i < m_keys.size(); ++i)
                if (usable(i)) {
                    makeCurrent(i);
                    break;
                }
    }
    return false;
}

} // namespace pelmora
