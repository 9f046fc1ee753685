// The command buttons: laid out in the catalogue's grid, locked and unlocked around each transaction.
#include "command_panel.h"

#include "command_button.h"
#include "commands.h"
#include "transaction_engine.h"
#include "wait_focus.h"
#include "window_scale.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace pelmora {

namespace {

constexpr int kButtonWidthPx = 105;
constexpr int kButtonHeightPx = 41;
constexpr int kColumnLeftPx[kGridColumns] = {8, 120, 232, 344, 456, 568};
constexpr int kRowTopPx[kGridRows] = {8, 56, 104, 152, 208, 256, 304, 360, 416, 472};

CommandButton* makeButton(QWidget& client, const char* name, const char* caption, const char* tag, int row,
                          int column)
{
    auto* b = new CommandButton(QString::fromLatin1(caption), QString::fromLatin1(tag), &client);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(ScaledRect(kColumnLeftPx[column], kRowTopPx[row], kButtonWidthPx, kButtonHeightPx,
                              LayoutScale(client.font())));
    return b;
}

} // namespace

CommandPanel::CommandPanel(QWidget& client, const TransactionEngine& engine,
                           std::function<void(const CommandInfo&)> clicked, std::function<void()> exit)
    : QObject(&client), m_engine(engine), m_client(client)
{
    for (const CommandInfo& c : CommandTable()) {
        CommandButton* b = makeButton(client, c.button, c.caption, c.tag, c.row, c.column);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [clicked, row = &c] { clicked(*row); });
        m_buttons[c.code] = b;
    }
    for (auto& [code, button] : m_buttons)
        if (button->tag() == QLatin1String("1"))
            m_lockable.push_back(button);
    const ExitButtonInfo exitInfo;
    CommandButton* exitButton =
        makeButton(client, exitInfo.button, exitInfo.caption, exitInfo.tag, exitInfo.row, exitInfo.column);
    connect(exitButton, &QPushButton::clicked, this, [exit = std::move(exit)] { exit(); });
    // Tab follows the grid, row by row, as the eye reads it, not the order of the command codes.
    std::vector<std::pair<int, QWidget*>> inGridOrder;
    for (const CommandInfo& c : CommandTable())
        inGridOrder.emplace_back(c.row * kGridColumns + c.column, m_buttons.at(c.code));
    inGridOrder.emplace_back(exitInfo.row * kGridColumns + exitInfo.column, exitButton);
    std::sort(inGridOrder.begin(), inGridOrder.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < inGridOrder.size(); ++i)
        QWidget::setTabOrder(inGridOrder[i - 1].second, inGridOrder[i].second);
    m_lastInTabOrder = inGridOrder.back().second;

    m_lockedLookTimer = new QTimer(this);
    m_lockedLookTimer->setSingleShot(true);
    connect(m_lockedLookTimer, &QTimer::timeout, this, &CommandPanel::showLockedLookOnceSeen);
}

CommandButton* CommandPanel::commandButton(std::uint8_t code) const
{
    const auto it = m_buttons.find(code);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CommandPanel::showLockedLookOnceSeen()
{
    if (!m_engine.running())
        return;
    const qint64 lastedMs = m_sinceBegun.elapsed();
    if (lastedMs < kLockedLookMs) {
        m_lockedLookTimer->start(static_cast<int>(kLockedLookMs - lastedMs));
        return;
    }
    for (auto& [code, button] : m_buttons)
        button->showLockedLook();
}

void CommandPanel::LockCommandButtons(bool lock)
{
    // The main window's buttons directly: offscreen there may be no active window.
    // The button with the keyboard focus is locked last. A disabled widget passes its focus on to the next
    // enabled one in the focus chain: locked first, the focus would go to the next button to be locked,
    // and from there to the next, through every one of them, each move repainting two buttons and telling
    // assistive technology of a focus it never keeps. Locked last, its focus goes in one move to the first
    // control after it that stays usable, where the moves through the others would have ended.
    QWidget* focused = lock ? m_client.window()->focusWidget() : nullptr;
    CommandButton* focusedButton = nullptr;
    for (CommandButton* button : m_lockable) {
        if (button == focused)
            focusedButton = button;
        else
            button->setLocked(lock);
    }
    if (focusedButton)
        focusedButton->setLocked(lock);
    // Left running between transactions: when it fires it looks at the one running then.
    if (lock && !m_lockedLookTimer->isActive())
        m_lockedLookTimer->start(kLockedLookMs);
}

void CommandPanel::transactionBegun(int depth)
{
    if (depth == 1)
        m_sinceBegun.start();
    // A window the window system has not made active yet (the first click, without a window manager)
    // has no application focus widget, but the clicked button is already its own focus widget.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = m_client.window()->focusWidget();
    m_focusBefore.append(depth > 1 ? nullptr : focused);
    if (depth == 1)
        m_windowFocusBefore =
            focused && focused->window() == m_client.window() ? nullptr : m_client.window()->focusWidget();
    // While it waits, Space or Enter on the focused control must not send another command (a second Space
    // on a slow command would otherwise reset the unit): the focus rests on the cancel of a card wait or
    // on a control that sends nothing, and comes back afterwards. A nested command leaves it on the
    // cancel pressed.
    if (depth == 1 && focused && focused->window() == m_client.window()) {
        bool known = false;
        const auto code = static_cast<std::uint8_t>(m_engine.request().mid(2, 2).toUInt(&known, 16));
        QWidget* rest = FocusWhileWaiting(known ? code : 0, commandButton(0x54), m_restWhileWaiting);
        if (rest && rest != focused)
            rest->setFocus(Qt::OtherFocusReason);
    }
    LockCommandButtons(true);
}

void CommandPanel::giveFocusBack()
{
    const QPointer<QWidget> focusBefore = m_focusBefore.isEmpty() ? nullptr : m_focusBefore.takeLast();
    if (focusBefore && focusBefore->isEnabled() && focusBefore->isVisible() &&
        focusBefore->window() == m_client.window())
        focusBefore->setFocus(Qt::OtherFocusReason);
    // Given back as the window's focus widget, without taking the keyboard from the other window.
    if (m_focusBefore.isEmpty() && m_windowFocusBefore && m_windowFocusBefore->isEnabled())
        m_windowFocusBefore->setFocus(Qt::OtherFocusReason);
}

} // namespace pelmora
