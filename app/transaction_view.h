// What the main window shows of a transaction: the Command, Syntax and Response boxes, the hints, the two
// status panels, and when the window repaints while transactions run.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QStatusBar;
class QTimer;
class QWidget;

namespace pelmora {

class HintsView;
class LongLineBox;
class TransactionEngine;
struct CommandInfo;
struct TransactionOutcome;

// The one rule for long texts in the window: a box shows whole what the console made (a request, a port
// note), and of what came from the line (the answer in the Response box, its decoded line in the hints)
// the part made from its first kShownAnswerBytes, with how many bytes were received in all. An answer of
// the unit is short; a longer one shows whole in the transaction log.
constexpr qsizetype kShownAnswerBytes = 1024;
constexpr qsizetype kShownResponseChars = 3 * kShownAnswerBytes; // as spaced hex
constexpr qsizetype kShownHintChars = kShownAnswerBytes;
[[nodiscard]] QString ShownAnswerText(const QString& text, qsizetype maxChars, qsizetype receivedBytes);
// Text shown when a command is sent while the port is closed.
[[nodiscard]] QString PortClosedText(const QString& device);
// Text shown when the device goes away.
[[nodiscard]] QString PortLostText(const QString& reason);

class TransactionView final : public QObject {
    Q_OBJECT
public:
    // The boxes and the hints go onto client, the panels into bar; the engine's transactions are shown.
    TransactionView(QWidget& client, QStatusBar& bar, TransactionEngine& engine);

    // The common pattern: the hint (nine leading blanks unless plain) and the two panels.
    void showHint(const CommandInfo& command, bool withBlanks = true);
    void showRowPanels(const CommandInfo& command);
    void setHints(const QString& text);
    void setPanels(const QString& panel1, const QString& panel2);
    [[nodiscard]] QString panelText(int panel) const;
    // The window that shows the transaction, hidden while a composer takes its place.
    [[nodiscard]] QWidget* window() const;
    // The buttons on client, let go by a person, start transactions: their own repaint waits for the
    // request.
    void holdPaintsOfClicksOn(QWidget& client);

    // A note of the port (failure, closed, lost) in the Response box; it goes once the port opens.
    void reportPortState(const QString& text);
    void portOpened();
    // A notice of the port: shown at once, or once the running transaction has ended.
    void portNotice(const QString& text);
    void portLost(const QString& reason);

    // The steps of a transaction the window takes in its order.
    void transactionBegun(int depth);
    void answerSettled(const TransactionOutcome& outcome);
    void showHeldNotice();
    // The answer is on screen as soon as it has been decoded, unless an answer was painted less than a
    // frame ago: then with the next frame.
    void transactionShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBoxes(QWidget& client);
    void onRequestShown(const QString& request);
    // Repaints wait while a person's click on a button is delivered, from a transaction's start until its
    // end or a frame later, whichever comes first, and an answer comes on screen at most once a frame:
    // back-to-back transactions are painted as often as a screen shows them, the answer after a pause at
    // once. The hints and the panels wait with the paint for their new layout.
    [[nodiscard]] qint64 paintWaitNs() const;
    void armFrameTimer(qint64 waitNs);
    void paintHeldBack();
    void fitHeldLayout();
    void clickReleasing();

    TransactionEngine& m_engine;
    QWidget* m_window = nullptr;
    QLineEdit* m_txtCommand = nullptr;
    LongLineBox* m_txtSyntax = nullptr;
    LongLineBox* m_txtResponse = nullptr;
    HintsView* m_hintsView = nullptr;
    QLabel* m_lblHints = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    QStatusBar* m_bar = nullptr;

    // The port failure or closed-port text last put into TxtResponse; cleared once the port opens.
    QString m_portNote;
    QString m_portNotice;             // a note of the port that came while a transaction waited
    QString m_lossDuring;             // the port lost while a transaction waited, its answer come whole
    bool m_paintPending = false;      // a repaint was held back
    bool m_endedSincePaint = false;   // a transaction ended after the last repaint
    bool m_clickHeld = false;         // a person's click on a button is being delivered
    QList<QObject*> m_layoutHeld;     // whose new layout waits for the held-back repaint
    QElapsedTimer m_sinceBegun;       // since the outermost running transaction began
    QElapsedTimer m_sinceAnswerPaint; // since the window last painted a transaction's end
    QTimer* m_frameTimer = nullptr;   // lets a held-back repaint through once its wait is over
};

} // namespace pelmora
