// Keeps the keyboard in the menu bar when the Right or Left arrow has walked from an open menu onto an
// item of the bar that has no menu of its own (About): on X11 the closing menu hands the keys back to the
// window, and the next arrow would move among the window's buttons instead of on to the next menu.
#pragma once

#include <QObject>
#include <QPointer>

class QMenuBar;

namespace pelmora {

class MenuBarKeys final : public QObject {
    Q_OBJECT
public:
    explicit MenuBarKeys(QMenuBar* bar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMenuBar> m_bar;
};

} // namespace pelmora
