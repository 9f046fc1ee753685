// The main window: its layout, its menus and its lifecycle, and the order in which its parts take a
// transaction's start and end.
#include "frm_pelmora.h"

#include "announcer.h"
#include "card_face_window.h"
#include "command_dispatcher.h"
#include "command_panel.h"
#include "commands.h"
#include "dialogs.h"
#include "line_monitor_window.h"
#include "menu_bar_keys.h"
#include "port_menu.h"
#include "raw_packet_dialog.h"
#include "recording_port.h"
#include "serial_port.h"
#include "session_recording.h"
#include "status_panel.h"
#include "transaction_engine.h"
#include "transaction_log.h"
#include "transaction_view.h"
#include "window_placement.h"
#include "window_scale.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include <algorithm>

namespace pelmora {

namespace {

constexpr int kSeparatorYPx[] = {200, 352, 408, 464, 520};
constexpr int kClientWidthPx = 680;
constexpr int kClientHeightPx = 689;
constexpr int kStatusBarHeightPx = 22;
// Bottom edge of the Response box, the lowest control of the client area.
constexpr int kLowestControlPx = 632 + 28;
constexpr char kAboutTitle[] = "Trelko Vantel/Corlis series Command Demonstration - Version 1.01";

} // namespace

FrmPelmora::FrmPelmora(SerialPortService& port, DialogService& dialogs, StartOptions options, QWidget* parent)
    : QMainWindow(parent), m_port(port), m_dialogs(dialogs), m_options(std::move(options))
{
    static_assert(kLockedLookMs == CommandPanel::kLockedLookMs);
    setObjectName(QStringLiteral("FrmPelmora"));
    setWindowTitle(QStringLiteral("Trelko Rewrite Card Command"));
    if (m_options.timeDivisor < 1)
        m_options.timeDivisor = 1;
    m_dialogs.setParentWidget(this);

    // The engine talks through a recording port, so Tools > Record Session... sees every byte it moves.
    auto* recordingPort = new RecordingPort(m_port);
    m_engine = new TransactionEngine(*recordingPort, this);
    recordingPort->setParent(m_engine); // goes after the engine that uses it
    recordingPort->recordTransactionsOf(*m_engine);
    m_engine->setTimeDivisor(m_options.timeDivisor);

    buildWindow();
    m_dispatcher = std::make_unique<CommandDispatcher>(
        HandlerContext{m_dialogs, *m_engine, *m_view, m_common,
                       [this](const std::optional<QString>& data41) { showDraft(data41); },
                       [this](QDialog& composer) {
                           // The card face follows what is composed: the composer opens beside it, not over
                           // it.
                           if (m_cardFace && m_cardFace->isVisible())
                               MoveBeside(composer, *m_cardFace);
                       }});
    buildMenus();
    buildExtraMenus();
    new SessionRecordingItem(*findChild<QMenu*>(QStringLiteral("Mnu_Tools")), *recordingPort, m_dialogs,
                             this);
    ScrollWhenLargerThanScreen(this);
    connect(m_engine, &TransactionEngine::begun, this, &FrmPelmora::onTransactionBegun);
    connect(m_engine, &TransactionEngine::ended, this, &FrmPelmora::onTransactionEnded);
    connect(&m_port, &SerialPortService::lost, m_view, &TransactionView::portLost);
    // The log records from the first transaction on, whether or not its window is open; the window is
    // built when the first transaction ends or the operator opens it, not at start-up.
    connect(this, &FrmPelmora::transactionFinished, this,
            [this](const TransactionRecord& record) { transactionLog().append(record); });
    // So does the card face: its model from the first transaction on, its window once the operator opens it.
    connect(this, &FrmPelmora::transactionFinished, this, [this](const TransactionRecord& record) {
        if (TakeAcceptedTransaction(m_cardFaceModel, record) && m_cardFace)
            m_cardFace->modelChanged();
    });

    // Window load: port 1 at 9600,N,8,1, binary, buffers emptied.
    m_portMenu->openAtStart();
}

FrmPelmora::~FrmPelmora()
{
    // Window unload closes the port.
    m_port.close();
}

void FrmPelmora::closeEvent(QCloseEvent* event)
{
    m_port.close();
    // A waiting transaction would otherwise keep the program running, without a window, for the rest
    // of its time-out (a minute for 52h).
    m_engine->abandon();
    QMainWindow::closeEvent(event);
}

void FrmPelmora::buildWindow()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);
    const qreal k = LayoutScale(font());

    m_panel = new CommandPanel(
        *client, *m_engine, [this](const CommandInfo& row) { runCommand(row); }, [this] { CmdExit_Click(); });

    int lineNo = 1;
    for (const int y : kSeparatorYPx) {
        auto* line = new QFrame(client);
        line->setObjectName(QStringLiteral("Line%1").arg(lineNo++));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(ScaledPx(8, k), ScaledPx(y, k) - 1, ScaledPx(672 - 8, k), 3);
    }

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarFrmMain"));
    bar->setSizeGripEnabled(false);
    // Tall enough for a prompt on two lines at the smallest readable size.
    const int barHeight =
        std::max(ScaledPx(kStatusBarHeightPx, k), StatusPanel::twoLinesHeight(bar->font()) + 4);
    bar->setFixedHeight(barHeight);
    // The bar takes its height from the client area, which keeps room for the Response box.
    client->setFixedSize(ScaledPx(kClientWidthPx, k),
                         std::max(ScaledPx(kClientHeightPx, k) - barHeight, ScaledPx(kLowestControlPx, k)));
    m_view = new TransactionView(*client, *bar, *m_engine);
    m_view->holdPaintsOfClicksOn(*client);
    auto* response = client->findChild<QWidget*>(QStringLiteral("TxtResponse"));
    m_panel->setRestWhileWaiting(response);
    // After the grid (Exit its last cell), the boxes.
    QWidget::setTabOrder(m_panel->lastInTabOrder(),
                         client->findChild<QWidget*>(QStringLiteral("TxtCommand")));
    m_announcer = new Announcer(client);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmPelmora::buildMenus()
{
    m_portMenu = new PortMenu(*menuBar(), m_port, m_dialogs, m_options.port1Device, this);
    connect(m_portMenu, &PortMenu::portOpened, m_view, &TransactionView::portOpened);
    connect(m_portMenu, &PortMenu::portFailed, m_view, &TransactionView::reportPortState);
    // A note of the port (a raw network line keeps the server's settings) goes where the port's notes go.
    connect(&m_port, &SerialPortService::notice, m_view, &TransactionView::portNotice);
    QMenu* setting = m_portMenu->settingMenu();

    // Alt with a menu's underlined letter opens it; F10, as on the common desktops, opens the first.
    auto* openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("OpenMenuBar"));
    openMenus->setShortcut(Qt::Key_F10);
    openMenus->setShortcutContext(Qt::WindowShortcut);
    connect(openMenus, &QAction::triggered, this,
            [this, setting] { menuBar()->setActiveAction(setting->menuAction()); });
    addAction(openMenus);

    new MenuBarKeys(menuBar());
    QAction* about = menuBar()->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("Mnu_About"));
    connect(about, &QAction::triggered, this, [this] {
        m_dialogs.msgBox(QStringLiteral("Pelmora %1\nQt %2\nLicence: MIT\n\nCommand console for Trelko "
                                        "Vantel/Corlis rewritable-card units.")
                             .arg(QStringLiteral(PELMORA_VERSION), QString::fromLatin1(qVersion())),
                         MsgBoxStyle::OkOnly, QString::fromLatin1(kAboutTitle));
    });
}

void FrmPelmora::buildExtraMenus()
{
    // Beside the menus the unit's console always had, between Setting and About: About, an item of the
    // bar without a menu, ends the walk of the Right arrow through the open menus, so it comes last.
    QAction* about = findChild<QAction*>(QStringLiteral("Mnu_About"));
    QMenu* view = new QMenu(QStringLiteral("&View"), menuBar());
    menuBar()->insertMenu(about, view);
    view->setObjectName(QStringLiteral("Mnu_View"));
    QAction* log = view->addAction(QStringLiteral("&Transaction Log"));
    log->setObjectName(QStringLiteral("Mnu_TransactionLog"));
    connect(log, &QAction::triggered, this, &FrmPelmora::showTransactionLog);
    QAction* face = view->addAction(QStringLiteral("&Card Face"));
    face->setObjectName(QStringLiteral("Mnu_CardFace"));
    connect(face, &QAction::triggered, this, &FrmPelmora::showCardFace);
    QMenu* tools = new QMenu(QStringLiteral("&Tools"), menuBar());
    menuBar()->insertMenu(about, tools);
    tools->setObjectName(QStringLiteral("Mnu_Tools"));
    QAction* raw = tools->addAction(QStringLiteral("Send &Raw Packet..."));
    raw->setObjectName(QStringLiteral("Mnu_SendRawPacket"));
    connect(raw, &QAction::triggered, this, &FrmPelmora::showRawPacket);
    QAction* monitor = tools->addAction(QStringLiteral("&Line Monitor..."));
    monitor->setObjectName(QStringLiteral("Mnu_LineMonitor"));
    connect(monitor, &QAction::triggered, this, [this] {
        auto* window = findChild<LineMonitorWindow*>();
        if (!window)
            window = new LineMonitorWindow(this, &m_dialogs);
        window->show();
        window->raise();
    });
}

void FrmPelmora::SendCommand(const QString& request, int timeoutMs)
{
    (void)m_engine->run(request, timeoutMs);
}

bool FrmPelmora::runCommand(const CommandInfo& command)
{
    return m_dispatcher->runCommand(command);
}

void FrmPelmora::CmdExit_Click()
{
    // Ends the program at once, also in the middle of a transaction; the port is closed first.
    m_port.close();
    if (m_options.endProgram)
        m_options.endProgram();
    else
        std::exit(0);
}

void FrmPelmora::onTransactionBegun(int depth)
{
    m_view->transactionBegun(depth);
    Q_EMIT transactionStarted();
    m_panel->transactionBegun(depth);
}

void FrmPelmora::onTransactionEnded(const TransactionOutcome& outcome)
{
    m_view->answerSettled(outcome);
    m_panel->LockCommandButtons(false);
    m_view->setPanels(QString(), QString());
    m_view->showHeldNotice();
    m_panel->giveFocusBack();
    // Spoken once the focus is back, so that the focus's own announcement does not cut it off.
    m_announcer->announce(outcome.end == TransactionEnd::Complete ? outcome.decoded : outcome.exitText);
    m_view->transactionShown();
    Q_EMIT transactionFinished(MakeTransactionRecord(outcome));
}

QString FrmPelmora::receivedHex() const
{
    return m_engine->receivedHex();
}

bool FrmPelmora::transactionRunning() const
{
    return m_engine->running();
}

CommandButton* FrmPelmora::commandButton(std::uint8_t code) const
{
    return m_panel->commandButton(code);
}

QString FrmPelmora::deviceForPort(int portNumber) const
{
    return m_portMenu->deviceForPort(portNumber);
}

TransactionLogWindow& FrmPelmora::transactionLog()
{
    if (!m_logWindow)
        m_logWindow = new TransactionLogWindow(this, &m_dialogs);
    return *m_logWindow;
}

void FrmPelmora::showTransactionLog()
{
    TransactionLogWindow& log = transactionLog();
    log.show();
    log.raise();
    log.activateWindow();
}

void FrmPelmora::showDraft(const std::optional<QString>& data41)
{
    m_cardFaceDraft = data41;
    if (!m_cardFace)
        return;
    if (data41)
        m_cardFace->setDraft(*data41);
    else
        m_cardFace->clearDraft();
}

CardFaceWindow* FrmPelmora::cardFaceWindow()
{
    if (!m_cardFace) {
        m_cardFace = new CardFaceWindow(m_cardFaceModel, m_dialogs, this);
        if (m_cardFaceDraft)
            m_cardFace->setDraft(*m_cardFaceDraft);
    }
    return m_cardFace;
}

void FrmPelmora::showCardFace()
{
    CardFaceWindow* face = cardFaceWindow();
    if (!face->isVisible())
        face->move(frameGeometry().topRight() + QPoint(8, 0));
    face->show();
    face->raise();
    face->activateWindow();
}

void FrmPelmora::showRawPacket()
{
    if (!m_rawDialog) {
        m_rawDialog = new RawPacketDialog(*m_engine, this);
        connect(m_rawDialog, &RawPacketDialog::hintChanged, m_view, &TransactionView::setHints);
    }
    m_rawDialog->show();
    m_rawDialog->raise();
    m_rawDialog->activateWindow();
}

} // namespace pelmora
