// The window's side of a transaction's text: the engine runs it; the view shows the request, the answer
// and the decoded line, the notes of the port, and holds repaints back while an answer is due.
#include "transaction_view.h"

#include "codec.h"
#include "commands.h"
#include "hints_view.h"
#include "long_line_box.h"
#include "response.h"
#include "status_panel.h"
#include "transaction_engine.h"
#include "window_scale.h"
#include "wrapping_label.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace pelmora {

namespace {

constexpr char kNineBlanks[] = "         ";
// The window repaints at most this often: more than a screen shows, far less than a transaction rate.
// A transaction's first changes are painted together with its answer when the answer comes within a
// frame; a longer wait shows them after the frame.
constexpr int kFrameMs = 16;
constexpr qsizetype kMaxResponseToolTipChars = 400;

QLabel* makeLabel(QWidget& client, const char* name, const char* text, int x, int y, qreal k)
{
    auto* l = new QLabel(QString::fromLatin1(text), &client);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(ScaledRect(x, y, 81, 25, k));
    // A font the scale does not follow exactly still shows the whole caption: the label grows to the
    // left, towards the window's edge.
    const int need = l->fontMetrics().horizontalAdvance(l->text()) + 2;
    if (need > l->width()) {
        const int right = l->geometry().right();
        l->setGeometry(std::max(0, right + 1 - need), l->y(), std::min(need, right + 1),
                       std::max(l->height(), l->fontMetrics().height()));
    }
    return l;
}

// Laid out only where it is in view and drawn without shaping (which only adds kerning to hex digits and
// short messages): the boxes are rewritten at every transaction.
LongLineBox* makeLongBox(QWidget& client, const char* name, const char* accessible, int y, qreal k)
{
    auto* box = new LongLineBox(&client);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(ScaledRect(120, y, 553, 28, k));
    box->setAccessibleName(QString::fromLatin1(accessible));
    box->setOpaqueOnWindow(true);
    QFont unshaped = box->font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    box->setFont(unshaped);
    return box;
}

} // namespace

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

TransactionView::TransactionView(QWidget& client, QStatusBar& bar, TransactionEngine& engine)
    : QObject(&client), m_engine(engine), m_window(client.window()), m_bar(&bar)
{
    buildBoxes(client);
    const qreal k = LayoutScale(client.font());
    m_panel1 = new StatusPanel(QStringLiteral("StatusPanel1"), QStringLiteral("Status panel 1"),
                               ScaledPx(380, k), &bar);
    m_panel2 = new StatusPanel(QStringLiteral("StatusPanel2"), QStringLiteral("Status panel 2"),
                               ScaledPx(300, k), &bar);
    for (QLabel* panel : {m_panel1, m_panel2})
        bar.addWidget(panel);

    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &TransactionView::paintHeldBack);
    m_window->installEventFilter(this);
    m_hintsView->viewport()->installEventFilter(this);
    bar.installEventFilter(this);

    m_engine.setPortTexts([](const QString& device) { return PortClosedText(device); },
                          [](const QString& reason) { return PortLostText(reason); });
    connect(&m_engine, &TransactionEngine::requestShown, this, &TransactionView::onRequestShown);
    // Laying out megabytes of an answer froze the window for seconds: the boxes show its start.
    connect(&m_engine, &TransactionEngine::responseChanged, this, [this](const QString& text) {
        m_txtResponse->setText(ShownAnswerText(text, kShownResponseChars, m_engine.received().size()));
    });
    connect(&m_engine, &TransactionEngine::answerDecoded, this, [this](const QString& line) {
        m_lblHints->setText(m_lblHints->text() +
                            ShownAnswerText(line, kShownHintChars, m_engine.received().size()));
    });
}

void TransactionView::buildBoxes(QWidget& client)
{
    const qreal k = LayoutScale(client.font());
    QLabel* lblCommand = makeLabel(client, "lblCommand", "Command :", 24, 528, k);
    m_txtCommand = new QLineEdit(&client);
    m_txtCommand->setObjectName(QStringLiteral("TxtCommand"));
    m_txtCommand->setGeometry(ScaledRect(120, 528, 33, 28, k));
    m_txtCommand->setReadOnly(true);
    m_txtCommand->setMaxLength(std::numeric_limits<int>::max());
    m_txtCommand->setAccessibleName(QStringLiteral("Command"));
    QLabel* lblSyntax = makeLabel(client, "LblSyntax", "Syntax :", 24, 596, k);
    // The request is hex digits only, 200 000 characters for a 41h packet with 64 KiB of text.
    m_txtSyntax = makeLongBox(client, "TxtSyntax", "Syntax", 592, k);
    QLabel* lblResponse = makeLabel(client, "LblResponse", "Response :", 24, 640, k);
    m_txtResponse = makeLongBox(client, "TxtResponse", "Response", 632, k);
    // A port message is longer than the box: the tool tip shows it whole, however long the device's name
    // (answers, when they are short; a long one is shown whole by the log). It is made when asked for,
    // not at every answer. The box scrolls with the keyboard, and assistive technology reads its whole
    // text as its value.
    m_txtResponse->setToolTipMaker([this] {
        const QString text = m_txtResponse->text();
        return text.size() <= kMaxResponseToolTipChars || text == m_portNote ? text : QString();
    });
    lblCommand->setBuddy(m_txtCommand);
    lblSyntax->setBuddy(m_txtSyntax);
    lblResponse->setBuddy(m_txtResponse);
    // Down the boxes, from top to bottom.
    QWidget::setTabOrder(m_txtCommand, m_txtSyntax);
    QWidget::setTabOrder(m_txtSyntax, m_txtResponse);

    // From its place down to just above the Syntax box; a taller text scrolls there.
    m_hintsView = new HintsView(ScaledRect(168, 528, 672 - 168, 592 - 528, k), &client);
    m_lblHints = m_hintsView->label();
}

QWidget* TransactionView::window() const
{
    return m_window;
}

void TransactionView::holdPaintsOfClicksOn(QWidget& client)
{
    for (QAbstractButton* button : client.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        button->installEventFilter(this);
}

void TransactionView::showHint(const CommandInfo& command, bool withBlanks)
{
    m_lblHints->setText((withBlanks ? QLatin1String(kNineBlanks) : QLatin1String()) +
                        QString::fromLatin1(command.sendLine) + QStringLiteral("\r\n") +
                        QString::fromLatin1(command.responseLine));
}

void TransactionView::showRowPanels(const CommandInfo& command)
{
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
}

void TransactionView::setHints(const QString& text)
{
    m_lblHints->setText(text);
}

void TransactionView::setPanels(const QString& panel1, const QString& panel2)
{
    // The panels keep their widths and fit their prompts; the tool tip holds the whole text. They are
    // emptied at the end of every transaction: a label ignores the text it has, a tool tip would be set
    // (and announced) again.
    const auto show = [](QLabel* panel, const QString& text) {
        panel->setText(text);
        if (panel->toolTip() != text)
            panel->setToolTip(text);
    };
    show(m_panel1, panel1);
    show(m_panel2, panel2);
}

QString TransactionView::panelText(int panel) const
{
    return (panel == 1 ? m_panel1 : m_panel2)->text();
}

void TransactionView::reportPortState(const QString& text)
{
    m_portNote = text;
    m_txtResponse->setText(text);
    m_txtResponse->setCursorPosition(0);
}

void TransactionView::portOpened()
{
    // A note on the port that no longer holds goes; the last answer stays.
    if (!m_engine.running() && !m_portNote.isEmpty() && m_txtResponse->text() == m_portNote)
        m_txtResponse->clear();
    m_portNote.clear();
}

void TransactionView::portNotice(const QString& text)
{
    // In the middle of a transaction it waits for its end, then takes the status bar, the answer staying.
    if (m_engine.running())
        m_portNotice = text;
    else
        reportPortState(text);
}

void TransactionView::portLost(const QString& reason)
{
    // A waiting transaction reports it itself, through the engine, unless its answer had come whole:
    // then the loss is told once the answer is decoded, as one told between transactions is.
    if (!m_engine.running())
        reportPortState(PortLostText(reason));
    else
        m_lossDuring = PortLostText(reason);
}

void TransactionView::transactionBegun(int depth)
{
    if (depth == 1)
        m_sinceBegun.start();
    // From here the transaction holds the paint back until its answer or a frame.
    m_clickHeld = false;
}

void TransactionView::onRequestShown(const QString& request)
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

void TransactionView::answerSettled(const TransactionOutcome& outcome)
{
    const bool endedByThePort =
        outcome.end == TransactionEnd::PortClosed || outcome.end == TransactionEnd::PortLost;
    if (endedByThePort)
        m_portNote = outcome.exitText;
    if (endedByThePort || !m_engine.running()) {
        const QString loss = std::exchange(m_lossDuring, {});
        if (!endedByThePort && !loss.isEmpty()) {
            reportPortState(loss);
            return;
        }
    }
    m_txtResponse->setCursorPosition(0);
}

void TransactionView::showHeldNotice()
{
    if (!m_engine.running() && !m_portNotice.isEmpty()) {
        setPanels(QString(), m_portNotice);
        m_portNotice.clear();
    }
}

void TransactionView::transactionShown()
{
    m_endedSincePaint = true;
    paintHeldBack();
}

bool TransactionView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest: {
        if (watched != m_window)
            break;
        const qint64 waitNs = paintWaitNs();
        if (waitNs > 0) {
            m_paintPending = true;
            armFrameTimer(waitNs);
            return true;
        }
        m_paintPending = false;
        // Only an answer's paint paces the next answer: the clicked button's own repaint, a moment before
        // the request, would otherwise hold back every answer that follows a real click.
        if (m_endedSincePaint)
            m_sinceAnswerPaint.start();
        m_endedSincePaint = false;
        fitHeldLayout();
        break;
    }
    case QEvent::LayoutRequest:
        // The hint's and the panels' new texts are laid out with the paint, after the request has gone out.
        if ((watched == m_hintsView->viewport() || watched == m_bar) && paintWaitNs() > 0) {
            if (!m_layoutHeld.contains(watched))
                m_layoutHeld.append(watched);
            return true;
        }
        break;
    // A button let go by mouse or Space repaints itself at once and only then reports the click, whose
    // transaction writes the request: that repaint waits, so the request goes out first.
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isDown())
                clickReleasing();
        break;
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isDown())
                clickReleasing();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TransactionView::clickReleasing()
{
    if (m_clickHeld)
        return;
    m_clickHeld = true;
    // A click that starts no transaction (let go outside, a composer opening) lets the paint through as
    // soon as the events run again.
    QTimer::singleShot(0, this, [this] {
        if (!m_clickHeld)
            return;
        m_clickHeld = false;
        paintHeldBack();
    });
}

qint64 TransactionView::paintWaitNs() const
{
    constexpr qint64 kFrameNs = qint64(kFrameMs) * 1000000;
    if (m_clickHeld)
        return kFrameNs;
    // A transaction's first changes wait for its answer, its request being written before any paint.
    if (m_engine.running())
        return kFrameNs - m_sinceBegun.nsecsElapsed();
    if (m_endedSincePaint && m_sinceAnswerPaint.isValid())
        return kFrameNs - m_sinceAnswerPaint.nsecsElapsed();
    return 0;
}

void TransactionView::armFrameTimer(qint64 waitNs)
{
    // Started again only for an earlier end: back to back, transactions would restart it every time.
    const int waitMs = static_cast<int>((waitNs + 999999) / 1000000);
    if (!m_frameTimer->isActive() || m_frameTimer->remainingTime() > waitMs)
        m_frameTimer->start(waitMs);
}

void TransactionView::fitHeldLayout()
{
    const QList<QObject*> held = std::exchange(m_layoutHeld, {});
    for (QObject* target : held) {
        QCoreApplication::postEvent(target, new QEvent(QEvent::LayoutRequest));
        QCoreApplication::sendPostedEvents(target, QEvent::LayoutRequest);
    }
}

void TransactionView::paintHeldBack()
{
    if (!m_paintPending) {
        if (paintWaitNs() <= 0)
            fitHeldLayout();
        return;
    }
    const qint64 waitNs = paintWaitNs();
    if (waitNs > 0) {
        // A transaction began meanwhile, or the last answer was painted less than a frame ago.
        armFrameTimer(waitNs);
        return;
    }
    m_frameTimer->stop();
    // Laid out first, as the event loop would: the hints fit their new text before they are drawn.
    fitHeldLayout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
}

} // namespace pelmora
