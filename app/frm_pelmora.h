// The main window: the command buttons, the request and answer boxes, the transaction and the port.
#pragma once

#include "commands.h"
#include "common.h"
#include "transaction_record.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace pelmora {

class DialogService;
class RawPacketDialog;
class SerialPortService;
class TransactionEngine;
class TransactionLogWindow;
struct TransactionOutcome;

// A command button: keeps its caption as its text and draws it wrapped onto as many lines as it needs,
// in a font small enough to show it whole.
class CommandButton final : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& caption, const QString& tag, QWidget* parent);
    [[nodiscard]] QString tag() const { return m_tag; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont fittedFont(const QRect& area, int flags);

    QString m_tag;
    // The last caption font fitted, and what it was fitted to.
    bool m_fitted = false;
    QString m_fitText;
    QSize m_fitArea;
    QFont m_fitBase;
    QFont m_fitFont;
};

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
    [[nodiscard]] const QString& receivedHex() const;
    [[nodiscard]] TransactionEngine& engine() { return *m_engine; }
    [[nodiscard]] SerialPortService& port() { return m_port; }
    [[nodiscard]] DialogService& dialogs() { return m_dialogs; }
    [[nodiscard]] CommandButton* commandButton(std::uint8_t code) const;
    // Device that a port item (1 or 2) stands for.
    [[nodiscard]] QString deviceForPort(int portNumber) const;
    [[nodiscard]] bool transactionRunning() const;
    // Extra windows reached from the View and Tools menus.
    void showTransactionLog();
    void showRawPacket();

Q_SIGNALS:
    void transactionStarted();
    void transactionFinished(const pelmora::TransactionRecord& record);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildWindow();
    void buildMenus();
    void buildExtraMenus();
    void refreshDeviceMenu();
    void runCommand(const CommandInfo& command);
    // The common pattern: the hint (nine leading blanks unless plain) and the two panels.
    void showHint(const CommandInfo& command, bool withBlanks = true);
    void setPanels(const QString& panel1, const QString& panel2);
    [[nodiscard]] QString panelText(int panel) const;
    void sendWithData(std::uint8_t code, const QString& dataHex, int timeoutMs);
    // Runs a composer the way the print-buffer commands do: main window hidden meanwhile.
    void showComposer(QDialog* composer, bool hideMain);
    // The print-buffer commands: hint and panels, then the composed data framed and sent.
    void startComposerCommand(std::uint8_t code);
    void sendComposed(std::uint8_t code);
    // Shared bodies of the handlers that differ only in their command code.
    void writeTrack(std::uint8_t code);
    void setTrackData(std::uint8_t code);
    void dischargeCard(std::uint8_t code);

    void onTransactionBegun(int depth);
    void onRequestShown(const QString& request);
    void onTransactionEnded(const TransactionOutcome& outcome);
    void onPortLost(const QString& reason);
    void selectPort(int portNumber, const QString& device);
    void selectSpeed(QAction* item, const QString& settingsText);
    void openPort();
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
    QElapsedTimer m_sincePaint;     // since the window last repainted
    QTimer* m_paintTimer = nullptr; // a repaint held back until the interval has passed
    TransactionLogWindow* m_logWindow = nullptr;
    RawPacketDialog* m_rawDialog = nullptr;

    QLineEdit* m_txtCommand = nullptr;
    QLineEdit* m_txtSyntax = nullptr;
    QLineEdit* m_txtResponse = nullptr;
    QLabel* m_lblHints = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    std::map<std::uint8_t, CommandButton*> m_buttons;
    CommandButton* m_exitButton = nullptr;

    QMenu* m_portMenu = nullptr;
    QAction* m_com1 = nullptr;
    QAction* m_com2 = nullptr;
    QActionGroup* m_portItems = nullptr;
    QList<QAction*> m_speedItems;
    int m_portNumber = 1;
};

// Text shown when a command is sent while the port is closed.
[[nodiscard]] QString PortClosedText(const QString& device);
// Text shown when the device goes away.
[[nodiscard]] QString PortLostText(const QString& reason);

} // namespace pelmora
