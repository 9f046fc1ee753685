// The main window: it composes the command panel, the transaction view, the port menu and the dispatcher
// of the command buttons, and owns the extra windows of the View and Tools menus.
#pragma once

#include "card_face.h"
#include "common.h"
#include "transaction_record.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pelmora {

class Announcer;
class CardFaceWindow;
class CommandButton;
class CommandDispatcher;
class CommandPanel;
class DialogService;
class PortMenu;
class RawPacketDialog;
class SerialPortService;
class TransactionEngine;
class TransactionLogWindow;
class TransactionView;
struct CommandInfo;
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

    // Runs a transaction as a command button would, shown in the window.
    void SendCommand(const QString& request, int timeoutMs);
    // A click: the handler of the row's parameter kind runs with the row. False, and nothing sent, when
    // the kind has no handler.
    bool runCommand(const CommandInfo& command);
    void CmdExit_Click();

    [[nodiscard]] Common& common() { return m_common; }
    [[nodiscard]] QString receivedHex() const;
    [[nodiscard]] TransactionEngine& engine() { return *m_engine; }
    // The locked look of the buttons waits until a transaction has lasted long enough to be seen.
    static constexpr int kLockedLookMs = 100;
    [[nodiscard]] SerialPortService& port() { return m_port; }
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

private:
    void buildWindow();
    void buildMenus();
    void buildExtraMenus();
    void onTransactionBegun(int depth);
    void onTransactionEnded(const TransactionOutcome& outcome);
    void showDraft(const std::optional<QString>& data41);

    SerialPortService& m_port;
    DialogService& m_dialogs;
    StartOptions m_options;
    Common m_common;

    TransactionEngine* m_engine = nullptr;
    CommandPanel* m_panel = nullptr;
    TransactionView* m_view = nullptr;
    PortMenu* m_portMenu = nullptr;
    // Speaks each transaction's result, wherever the keyboard focus is.
    Announcer* m_announcer = nullptr;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    TransactionLogWindow* m_logWindow = nullptr; // built when first needed
    RawPacketDialog* m_rawDialog = nullptr;
    CardFace m_cardFaceModel;
    CardFaceWindow* m_cardFace = nullptr; // built when first needed
    // The 41h data of the print data composer while it is open, for a card face window built meanwhile.
    std::optional<QString> m_cardFaceDraft;
};

} // namespace pelmora
