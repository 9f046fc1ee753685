// The main window: the command buttons, the request and answer boxes, the hints and the status bar. Its
// member functions live by job in frm_pelmora.cpp (layout, menus, lifecycle), transaction_shell.cpp,
// command_dispatch.cpp and the handlers_*.cpp of each group of commands.
#pragma once

#include "card_face.h"
#include "command_button.h"
#include "commands.h"
#include "common.h"
#include "transaction_record.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;

namespace pelmora {

class CardFaceWindow;
class DialogService;
class FrmExternalFont;
class FrmExternalImage;
class HintsView;
class LongLineBox;
class PortMenu;
class RawPacketDialog;
class SerialPortService;
class TransactionEngine;
class TransactionLogWindow;
struct TransactionOutcome;

struct StartOptions {
    // Device that "COM 1" stands for; empty: the platform's first serial device.
    QString port1Device;
    // Divides the answer time-out, so tests never wait out 20 s or 60 s.
    int timeDivisor = 1;
    // Called by Exit after the port is closed; ends the process unless a test replaces it.
    std::function<void()> endProgram;
};

class FrmPelmora : public QMainWindow {
    Q_OBJECT
public:
    FrmPelmora(SerialPortService& port, DialogService& dialogs, StartOptions options = {},
               QWidget* parent = nullptr);
    ~FrmPelmora() override;

    // The transaction and what it uses.
    void SendCommand(const QString& request, int timeoutMs);
    void WaitMilliseconds(int ms);
    void LockCommandButtons(bool lock);
    void DecodeResponse(const QString& label);
    QString InputTrackData(const QString& trackName, const QString& charRange, const QString& defaultText);

    // A click: the handler of the row's parameter kind runs with the row. False, and nothing sent, when
    // the kind has no handler.
    bool runCommand(const CommandInfo& command);
    using KindHandler = void (FrmPelmora::*)(const CommandInfo&);
    // Null for a kind without a handler.
    [[nodiscard]] static KindHandler handlerForKind(ParamKind kind);

    // Handlers of the command buttons.
    void FixedCommand_Click(const CommandInfo& command);
    void Cmd31_Click();
    void Cmd32_Click();
    void Cmd35_Click();
    void Cmd36_Click();
    void Cmd37_Click();
    void Cmd38_Click();
    void Cmd39_Click();
    void Cmd3A_Click();
    void Cmd3B_Click();
    void Cmd3C_Click();
    void Cmd3D_Click();
    void Cmd41_Click();
    void Cmd42_Click();
    void Cmd43_Click();
    void Cmd44_Click();
    void Cmd45_Click();
    void Cmd46_Click();
    void Cmd47_Click();
    void Cmd48_Click();
    void Cmd4D_Click();
    void Cmd4E_Click();
    void Cmd50_Click();
    void Cmd5A_Click();
    void Cmd5B_Click();
    void Cmd91_Click();
    void CmdExit_Click();

    [[nodiscard]] Common& common() { return m_common; }
    [[nodiscard]] QString receivedHex() const;
    [[nodiscard]] TransactionEngine& engine() { return *m_engine; }
    // The locked look of the buttons waits until a transaction has lasted long enough to be seen.
    static constexpr int kLockedLookMs = 100;
    [[nodiscard]] SerialPortService& port() { return m_port; }
    [[nodiscard]] DialogService& dialogs() { return m_dialogs; }
    [[nodiscard]] CommandButton* commandButton(std::uint8_t code) const;
    // Device that a port item (1 or 2) stands for.
    [[nodiscard]] QString deviceForPort(int portNumber) const;
    [[nodiscard]] bool transactionRunning() const;
    // Extra windows reached from the View and Tools menus.
    void showTransactionLog();
    void showRawPacket();
    // The log window, built on first use; it keeps every transaction whether shown or not.
    [[nodiscard]] TransactionLogWindow& transactionLog();
    void showCardFace();
    // The card face window, built on first use; its model follows every transaction from start-up on.
    [[nodiscard]] CardFaceWindow* cardFaceWindow();

Q_SIGNALS:
    void transactionStarted();
    void transactionFinished(const pelmora::TransactionRecord& record);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildExtraMenus();
    void connectEngine();
    // The common pattern: the hint (nine leading blanks unless plain) and the two panels.
    void showHint(const CommandInfo& command, bool withBlanks = true);
    void setPanels(const QString& panel1, const QString& panel2);
    [[nodiscard]] QString panelText(int panel) const;
    // The row's packet with this data, sent with the row's time-out.
    void sendWithData(const CommandInfo& command, const QString& dataHex);
    // Runs a composer the way the print-buffer commands do: main window hidden meanwhile.
    void showComposer(QDialog* composer, bool hideMain);
    // The print-buffer commands: hint and panels, then the composed data framed and sent.
    void startComposerCommand(const CommandInfo& command);
    void sendComposed(const CommandInfo& command);

    // One handler per parameter kind, each taking its command's row.
    void writeTrack(const CommandInfo& command);
    void setTrackData(const CommandInfo& command);
    void dischargeCard(const CommandInfo& command);
    void chooseDischarge(const CommandInfo& command);
    void composeLedBuzzer(const CommandInfo& command);
    void setCleaningButton(const CommandInfo& command);
    void writeSetting(const CommandInfo& command);
    void composePrintBuffer(const CommandInfo& command);
    void drawExternalImage(const CommandInfo& command);
    void drawExternalFont(const CommandInfo& command);
    void composeBarcode(const CommandInfo& command);

    // Repaints wait while a person's click on a command button is delivered, from a transaction's start
    // until its end or a frame later, whichever comes first, and an answer comes on screen at most once a
    // frame: back-to-back transactions are painted as often as a screen shows them, the answer after a
    // pause at once. The hints wait with the paint for their new layout.
    [[nodiscard]] qint64 paintWaitNs() const;
    void armFrameTimer(qint64 waitNs);
    void paintHeldBack();
    void fitHeldLayout();
    void onTransactionBegun(int depth);
    void onRequestShown(const QString& request);
    void onTransactionEnded(const TransactionOutcome& outcome);
    void onPortLost(const QString& reason);
    void reportPortState(const QString& text);

    SerialPortService& m_port;
    DialogService& m_dialogs;
    StartOptions m_options;
    Common m_common;

    // Window-level fields of the transaction.
    QString StxText;
    QString EtxText;
    TransactionEngine* m_engine = nullptr;
    // Where the keyboard focus was when each running transaction started, innermost last.
    QList<QPointer<QWidget>> m_focusBefore;
    // The port failure or closed-port text last put into TxtResponse; cleared once the port opens.
    QString m_portNote;
    QString m_portNotice;                // a note of the port that came while a transaction waited
    bool m_paintPending = false;         // a repaint was held back
    bool m_endedSincePaint = false;      // a transaction ended after the last repaint
    bool m_clickHeld = false;            // a person's click on a command button is being delivered
    QList<QObject*> m_layoutHeld;        // whose new layout waits for the held-back repaint
    QElapsedTimer m_sinceBegun;          // since the outermost running transaction began
    QElapsedTimer m_sinceAnswerPaint;    // since the window last painted a transaction's end
    QTimer* m_frameTimer = nullptr;      // lets a held-back repaint through once its wait is over
    QTimer* m_lockedLookTimer = nullptr; // shows the locked look once a transaction has lasted a while
    TransactionLogWindow* m_logWindow = nullptr; // built when first needed
    RawPacketDialog* m_rawDialog = nullptr;
    CardFace m_cardFaceModel;
    CardFaceWindow* m_cardFace = nullptr; // built when first needed
    // The 41h data of the print data composer while it is open, for a card face window built meanwhile.
    std::optional<QString> m_cardFaceDraft;
    // The dot editors are built at their first opening and kept: building one costs more than the rest
    // of its opening.
    QPointer<FrmExternalImage> m_imageEditor;
    QPointer<FrmExternalFont> m_fontEditor;

    QLineEdit* m_txtCommand = nullptr;
    LongLineBox* m_txtSyntax = nullptr;
    LongLineBox* m_txtResponse = nullptr;
    HintsView* m_hintsView = nullptr;
    QLabel* m_lblHints = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::map<std::uint8_t, CommandButton*> m_buttons;
    std::vector<CommandButton*> m_lockable; // the buttons tagged "1", in the order of m_buttons
    CommandButton* m_exitButton = nullptr;

    PortMenu* m_portMenu = nullptr;
};

// Text shown when a command is sent while the port is closed.
// What the Response box and the hints show of a long text: its first maxChars and how many bytes were
// received in all. An answer of the unit is short; a longer one shows whole in the transaction log.
constexpr qsizetype kShownResponseChars = 3 * 1024; // 1 KiB of answer bytes as spaced hex
constexpr qsizetype kShownHintChars = 1024;
[[nodiscard]] QString ShownAnswerText(const QString& text, qsizetype maxChars, qsizetype receivedBytes);
[[nodiscard]] QString PortClosedText(const QString& device);
// Text shown when the device goes away.
[[nodiscard]] QString PortLostText(const QString& reason);

} // namespace pelmora
