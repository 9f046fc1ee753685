// The window's side of a transaction: the engine runs it; the window locks and unlocks its buttons, shows
// the request, the answer and the decoded line, gives the keyboard focus back and logs the outcome.
#include "frm_pelmora.h"

#include "codec.h"
#include "long_line_box.h"
#include "response.h"
#include "serial_port.h"
#include "transaction_engine.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace pelmora {

QString PortClosedText(const QString& device)
{
    return QStringLiteral("Port %1 is closed: choose a line speed under Setting > Baud Rate to open it.")
        .arg(device);
}

QString PortLostText(const QString& reason)
{
    return QStringLiteral("Port lost (%1). Choose a line speed under Setting > Baud Rate to reopen it.")
        .arg(reason);
}

QString ShownAnswerText(const QString& text, qsizetype maxChars, qsizetype receivedBytes)
{
    // Only a text made long by what was received: a port's message names its device in full.
    if (text.size() <= maxChars || receivedBytes <= maxChars / 3)
        return text;
    return text.left(maxChars) +
           QStringLiteral(" ... (%1 bytes received in all; View > Transaction Log copies or saves the whole)")
               .arg(receivedBytes);
}

void FrmPelmora::connectEngine()
{
    m_engine->setPortTexts([](const QString& device) { return PortClosedText(device); },
                           [](const QString& reason) { return PortLostText(reason); });
    connect(m_engine, &TransactionEngine::begun, this, &FrmPelmora::onTransactionBegun);
    connect(m_engine, &TransactionEngine::requestShown, this, &FrmPelmora::onRequestShown);
    // Laying out megabytes of an answer froze the window for seconds: the boxes show its start.
    connect(m_engine, &TransactionEngine::responseChanged, this, [this](const QString& text) {
        m_txtResponse->setText(ShownAnswerText(text, kShownResponseChars, m_engine->received().size()));
    });
    connect(m_engine, &TransactionEngine::answerDecoded, this, [this](const QString& line) {
        m_lblHints->setText(m_lblHints->text() +
                            ShownAnswerText(line, kShownHintChars, m_engine->received().size()));
    });
    connect(m_engine, &TransactionEngine::ended, this, &FrmPelmora::onTransactionEnded);
    connect(&m_port, &SerialPortService::lost, this, &FrmPelmora::onPortLost);
}

QString FrmPelmora::receivedHex() const
{
    return m_engine->receivedHex();
}

bool FrmPelmora::transactionRunning() const
{
    return m_engine->running();
}

void FrmPelmora::onPortLost(const QString& reason)
{
    // A waiting transaction reports it itself, through the engine.
    if (!m_engine->running())
        reportPortState(PortLostText(reason));
}

void FrmPelmora::WaitMilliseconds(int ms)
{
    m_engine->waitMilliseconds(ms);
}

void FrmPelmora::LockCommandButtons(bool lock)
{
    // The main window's buttons directly: offscreen there may be no active window.
    // The button with the keyboard focus is locked last. A disabled widget passes its focus on to the next
    // enabled one in the focus chain: locked first, the focus would go to the next button to be locked,
    // and from there to the next, through every one of them, each move repainting two buttons and telling
    // assistive technology of a focus it never keeps. Locked last, its focus goes in one move to the first
    // control after it that stays usable, where the moves through the others would have ended.
    QWidget* focused = lock ? focusWidget() : nullptr;
    CommandButton* focusedButton = nullptr;
    for (CommandButton* button : m_lockable) {
        if (button == focused)
            focusedButton = button;
        else
            button->setLocked(lock);
    }
    if (focusedButton)
        focusedButton->setLocked(lock);
    if (lock) {
        // Left running between transactions: when it fires it looks at the one running then.
        if (!m_lockedLookTimer->isActive())
            m_lockedLookTimer->start(kLockedLookMs);
    } else {
        setPanels(QString(), QString());
    }
}

void FrmPelmora::DecodeResponse(const QString& label)
{
    m_lblHints->setText(m_lblHints->text() +
                        ShownAnswerText(DecodeResponseLine(m_engine->receivedHex(), label), kShownHintChars,
                                        m_engine->received().size()));
}

void FrmPelmora::SendCommand(const QString& request, int timeoutMs)
{
    (void)m_engine->run(request, timeoutMs);
}

void FrmPelmora::onTransactionBegun(int depth)
{
    if (depth == 1)
        m_sinceBegun.start();
    // From here the transaction holds the paint back until its answer or a frame.
    m_clickHeld = false;
    Q_EMIT transactionStarted();
    // Locking moves the keyboard focus off the clicked button onto a cancel button, where a later Space
    // or Enter would send a cancel: give it back once the buttons are unlocked.
    // A window the window system has not made active yet (the first click, without a window manager)
    // has no application focus widget, but the clicked button is already its own focus widget.
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        focused = focusWidget();
    m_focusBefore.append(depth > 1 ? nullptr : focused);
    LockCommandButtons(true);
}

void FrmPelmora::onRequestShown(const QString& request)
{
    // Emptied and filled again in one go, before anything is painted: a box that would show the same
    // request as before is left as it is, so it is neither laid out nor repainted again.
    const QString shown = SpacedHex(request);
    if (m_txtSyntax->text() != shown) {
        m_txtSyntax->setText(shown);
        m_txtSyntax->setCursorPosition(0);
    } else if (m_txtSyntax->cursorPosition() != 0) {
        m_txtSyntax->setCursorPosition(0);
    }
    const QString code = request.mid(2, 2);
    if (m_txtCommand->text() != code)
        m_txtCommand->setText(code);
}

void FrmPelmora::onTransactionEnded(const TransactionOutcome& outcome)
{
    if (outcome.end == TransactionEnd::PortClosed || outcome.end == TransactionEnd::PortLost)
        m_portNote = outcome.exitText;
    m_txtResponse->setCursorPosition(0);
    LockCommandButtons(false);
    if (!m_engine->running() && !m_portNotice.isEmpty()) {
        setPanels(QString(), m_portNotice);
        m_portNotice.clear();
    }
    const QPointer<QWidget> focusBefore = m_focusBefore.isEmpty() ? nullptr : m_focusBefore.takeLast();
    if (focusBefore && focusBefore->isEnabled() && focusBefore->isVisible() &&
        focusBefore->window() == window())
        focusBefore->setFocus(Qt::OtherFocusReason);
    // The answer is on screen as soon as it has been decoded, unless the window repainted less than a
    // frame ago: then with the next frame.
    m_endedSincePaint = true;
    paintHeldBack();
    Q_EMIT transactionFinished(MakeTransactionRecord(outcome));
}

} // namespace pelmora
