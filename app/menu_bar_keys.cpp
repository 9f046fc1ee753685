#include "menu_bar_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pelmora {

MenuBarKeys::MenuBarKeys(QMenuBar* bar) : QObject(bar), m_bar(bar)
{
    qApp->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_bar || !watched->isWidgetType())
        return false;
    QAction* active = m_bar->activeAction();
    // Only the state this is for: an item without a menu highlighted, no menu open, and the keys gone to
    // another widget of the bar's window.
    if (!active || active->menu() || QApplication::activePopupWidget() || m_bar->hasFocus() ||
        static_cast<QWidget*>(watched)->window() != m_bar->window())
        return false;
    const QList<QAction*> items = m_bar->actions();
    const auto at = items.indexOf(active);
    const auto step = [&](int by) {
        for (qsizetype i = 1; i <= items.size(); ++i) {
            QAction* next = items.at((at + by * i + items.size() * 2) % items.size());
            if (next->isVisible() && next->isEnabled() && !next->isSeparator()) {
                m_bar->setActiveAction(next);
                return;
            }
        }
    };
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Right:
        step(1);
        return true;
    case Qt::Key_Left:
        step(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_bar->setActiveAction(nullptr);
        active->trigger();
        return true;
    case Qt::Key_Escape:
        m_bar->setActiveAction(nullptr);
        return true;
    default:
        return false;
    }
}

} // namespace pelmora
