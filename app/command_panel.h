// The command buttons of the main window: the grid built from the catalogue, their locking during a
// transaction, and the keyboard focus that locking moves.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QTimer;
class QWidget;

namespace pelmora {

class CommandButton;
class TransactionEngine;
struct CommandInfo;

class CommandPanel final : public QObject {
    Q_OBJECT
public:
    // The locked look of the buttons waits until a transaction has lasted long enough to be seen.
    static constexpr int kLockedLookMs = 100;

    // The buttons go onto client; a click runs clicked with the button's row, Exit runs exit.
    CommandPanel(QWidget& client, const TransactionEngine& engine,
                 std::function<void(const CommandInfo&)> clicked, std::function<void()> exit);

    [[nodiscard]] CommandButton* commandButton(std::uint8_t code) const;
    // Exit, the last button in the Tab order.
    [[nodiscard]] QWidget* lastInTabOrder() const { return m_lastInTabOrder; }
    // Where the focus rests while a command that waits for no card runs: a control that sends nothing.
    void setRestWhileWaiting(QWidget* control) { m_restWhileWaiting = control; }
    void LockCommandButtons(bool lock);

    // Locking moves the keyboard focus off the clicked button (see wait_focus.h): it is given back once
    // the buttons are unlocked.
    void transactionBegun(int depth);
    void giveFocusBack();

private:
    void showLockedLookOnceSeen();

    const TransactionEngine& m_engine;
    QWidget& m_client;
    std::map<std::uint8_t, CommandButton*> m_buttons;
    std::vector<CommandButton*> m_lockable; // the buttons tagged "1", in the order of m_buttons
    QWidget* m_lastInTabOrder = nullptr;
    QPointer<QWidget> m_restWhileWaiting;
    // Where the keyboard focus was when each running transaction started, innermost last.
    QList<QPointer<QWidget>> m_focusBefore;
    // The window's own focus widget while the keyboard is in another window (the raw packet dialog):
    // locking it would hand the window's focus on to the next usable button.
    QPointer<QWidget> m_windowFocusBefore;
    QElapsedTimer m_sinceBegun;          // since the outermost running transaction began
    QTimer* m_lockedLookTimer = nullptr; // shows the locked look once a transaction has lasted a while
};

} // namespace pelmora
