// The main window: its layout, its menus and its lifecycle. The port menu, the transaction shell and the
// dispatch of the command buttons live in files of their own.
#include "frm_pelmora.h"

#include "card_face_window.h"
#include "codec.h"
#include "dialogs.h"
#include "hints_view.h"
#include "long_line_box.h"
#include "port_menu.h"
#include "raw_packet_dialog.h"
#include "recording_port.h"
#include "serial_port.h"
#include "session_recording.h"
#include "status_panel.h"
#include "transaction_engine.h"
#include "transaction_log.h"
#include "wrapping_label.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace pelmora {

namespace {

constexpr int kButtonWidthPx = 105;
constexpr int kButtonHeightPx = 41;
constexpr int kColumnLeftPx[kGridColumns] = {8, 120, 232, 344, 456, 568};
constexpr int kRowTopPx[kGridRows] = {8, 56, 104, 152, 208, 256, 304, 360, 416, 472};
constexpr int kSeparatorYPx[] = {200, 352, 408, 464, 520};
constexpr int kClientWidthPx = 680;
constexpr int kClientHeightPx = 689;
constexpr int kStatusBarHeightPx = 22;
// Bottom edge of the Response box, the lowest control of the client area.
constexpr int kLowestControlPx = 632 + 28;
// The window repaints at most this often: more than a screen shows, far less than a transaction rate.
// A transaction's first changes are painted together with its answer when the answer comes within a
// frame; a longer wait shows them after the frame.
constexpr int kFrameMs = 16;
constexpr qsizetype kMaxResponseToolTipChars = 400;
constexpr char kAboutTitle[] = "Trelko Vantel/Corlis series Command Demonstration - Version 1.01";

} // namespace

FrmPelmora::FrmPelmora(SerialPortService& port, DialogService& dialogs, StartOptions options, QWidget* parent)
    : QMainWindow(parent), m_port(port), m_dialogs(dialogs), m_options(std::move(options))
{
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
    m_frameTimer = new QTimer(this);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &FrmPelmora::paintHeldBack);
    m_lockedLookTimer = new QTimer(this);
    m_lockedLookTimer->setSingleShot(true);
    connect(m_lockedLookTimer, &QTimer::timeout, this, [this] {
        if (!m_engine->running())
            return;
        const qint64 lastedMs = m_sinceBegun.elapsed();
        if (lastedMs < kLockedLookMs) {
            m_lockedLookTimer->start(static_cast<int>(kLockedLookMs - lastedMs));
            return;
        }
        for (auto& [code, button] : m_buttons)
            button->showLockedLook();
    });

    buildWindow();
    buildMenus();
    buildExtraMenus();
    new SessionRecordingItem(*findChild<QMenu*>(QStringLiteral("Mnu_Tools")), *recordingPort, m_dialogs, this);
    connectEngine();
    // The log records from the first transaction on, whether or not its window is open; the window is
    // built when the first transaction ends or the operator opens it, not at start-up.
    connect(this, &FrmPelmora::transactionFinished, this,
            [this](const TransactionRecord& record) { transactionLog().append(record); });
    // So does the card face: its model from the first transaction on, its window once the operator opens it.
    connect(this, &FrmPelmora::transactionFinished, this, [this](const TransactionRecord& record) {
        if (TakeAcceptedTransaction(m_cardFaceModel, record) && m_cardFace)
            m_cardFace->modelChanged();
    });

    connect(&m_port, &SerialPortService::lost, this, &FrmPelmora::onPortLost);

    // Window load: port 1 at 9600,N,8,1, binary, buffers emptied, framing texts set.
    m_portMenu->openAtStart();
    StxText = QLatin1String(kStxText);
    EtxText = QLatin1String(kEtxText);
}

FrmPelmora::~FrmPelmora()
{
    // Window unload closes the port.
    m_port.close();
}

bool FrmPelmora::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest) {
        const qint64 waitNs = paintWaitNs();
        if (waitNs > 0) {
            m_paintPending = true;
            armFrameTimer(waitNs);
            return true;
        }
        m_paintPending = false;
        m_endedSincePaint = false;
        m_sincePaint.start();
    }
    return QMainWindow::event(event);
}

qint64 FrmPelmora::paintWaitNs() const
{
    constexpr qint64 kFrameNs = qint64(kFrameMs) * 1000000;
    // A transaction's first changes wait for its answer, its request being written before any paint.
    if (m_engine->running())
        return kFrameNs - m_sinceBegun.nsecsElapsed();
    if (m_endedSincePaint && m_sincePaint.isValid())
        return kFrameNs - m_sincePaint.nsecsElapsed();
    return 0;
}

void FrmPelmora::armFrameTimer(qint64 waitNs)
{
    // Started again only for an earlier end: back to back, transactions would restart it every time.
    const int waitMs = static_cast<int>((waitNs + 999999) / 1000000);
    if (!m_frameTimer->isActive() || m_frameTimer->remainingTime() > waitMs)
        m_frameTimer->start(waitMs);
}

void FrmPelmora::paintHeldBack()
{
    if (!m_paintPending)
        return;
    const qint64 waitNs = paintWaitNs();
    if (waitNs > 0) {
        // A transaction began meanwhile, or the last repaint was less than a frame ago.
        armFrameTimer(waitNs);
        return;
    }
    m_frameTimer->stop();
    // Laid out first, as the event loop would: the hints fit their new text before they are drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(this, &request);
}

void FrmPelmora::closeEvent(QCloseEvent* event)
{
    m_port.close();
    // A waiting transaction would otherwise keep the program running, without a window, for the rest
    // of its time-out (a minute for 52h).
    m_engine->abandon();
    QMainWindow::closeEvent(event);
}

QString FrmPelmora::deviceForPort(int portNumber) const
{
    return m_portMenu->deviceForPort(portNumber);
}

void FrmPelmora::buildWindow()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client);

    for (const CommandInfo& c : CommandTable()) {
        auto* b = new CommandButton(QString::fromLatin1(c.caption), QString::fromLatin1(c.tag), client);
        b->setObjectName(QString::fromLatin1(c.button));
        b->setGeometry(kColumnLeftPx[c.column], kRowTopPx[c.row], kButtonWidthPx, kButtonHeightPx);
        b->setAutoDefault(false);
        const CommandInfo* row = &c;
        connect(b, &QPushButton::clicked, this, [this, row] { runCommand(*row); });
        m_buttons[c.code] = b;
    }
    for (auto& [code, button] : m_buttons)
        if (button->tag() == QLatin1String("1"))
            m_lockable.push_back(button);
    const ExitButtonInfo exitInfo;
    m_exitButton =
        new CommandButton(QString::fromLatin1(exitInfo.caption), QString::fromLatin1(exitInfo.tag), client);
    m_exitButton->setObjectName(QString::fromLatin1(exitInfo.button));
    m_exitButton->setGeometry(kColumnLeftPx[exitInfo.column], kRowTopPx[exitInfo.row], kButtonWidthPx,
                              kButtonHeightPx);
    connect(m_exitButton, &QPushButton::clicked, this, &FrmPelmora::CmdExit_Click);

    int lineNo = 1;
    for (const int y : kSeparatorYPx) {
        auto* line = new QFrame(client);
        line->setObjectName(QStringLiteral("Line%1").arg(lineNo++));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(8, y - 1, 672 - 8, 3);
    }

    const auto makeLabel = [client](const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(QString::fromLatin1(text), client);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, 81, 25);
        return l;
    };
    const auto makeBox = [client](const char* name, const char* accessible, int x, int y, int w) {
        auto* t = new QLineEdit(client);
        t->setObjectName(QString::fromLatin1(name));
        t->setGeometry(x, y, w, 28);
        t->setReadOnly(true);
        // The whole request or answer is shown, however long: a line edit keeps only 32767 characters
        // unless told otherwise.
        t->setMaxLength(std::numeric_limits<int>::max());
        t->setAccessibleName(QString::fromLatin1(accessible));
        return t;
    };
    QLabel* lblCommand = makeLabel("lblCommand", "Command :", 24, 528);
    m_txtCommand = makeBox("TxtCommand", "Command", 120, 528, 33);
    QLabel* lblSyntax = makeLabel("LblSyntax", "Syntax :", 24, 596);
    // The request is hex digits only, 200 000 characters for a 41h packet with 64 KiB of text: a box that
    // lays out only what is in view, its glyphs drawn without shaping (which only adds kerning here).
    m_txtSyntax = new LongLineBox(client);
    m_txtSyntax->setObjectName(QStringLiteral("TxtSyntax"));
    m_txtSyntax->setGeometry(120, 592, 553, 28);
    m_txtSyntax->setAccessibleName(QStringLiteral("Syntax"));
    m_txtSyntax->setOpaqueOnWindow(true);
    QFont unshaped = m_txtSyntax->font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    m_txtSyntax->setFont(unshaped);
    QLabel* lblResponse = makeLabel("LblResponse", "Response :", 24, 640);
    // The answer, rewritten at every transaction: a box that lays out and draws only what is in view.
    m_txtResponse = new LongLineBox(client);
    m_txtResponse->setObjectName(QStringLiteral("TxtResponse"));
    m_txtResponse->setGeometry(120, 632, 553, 28);
    m_txtResponse->setAccessibleName(QStringLiteral("Response"));
    m_txtResponse->setOpaqueOnWindow(true);
    // A port message is longer than the box: the tool tip shows it whole (answers, when they are short).
    // It is made when asked for, not at every answer.
    m_txtResponse->setToolTipMaker([box = m_txtResponse] {
        const QString text = box->text();
        return text.size() <= kMaxResponseToolTipChars ? text : QString();
    });
    // The answer is hex digits or a short message: without shaping it is laid out in a fraction of the
    // time, at every transaction.
    QFont unshapedAnswer = m_txtResponse->font();
    unshapedAnswer.setStyleStrategy(QFont::PreferNoShaping);
    m_txtResponse->setFont(unshapedAnswer);
    lblCommand->setBuddy(m_txtCommand);
    lblSyntax->setBuddy(m_txtSyntax);
    lblResponse->setBuddy(m_txtResponse);

    // From its place down to just above the Syntax box; a taller text scrolls there.
    m_hintsView = new HintsView(QRect(168, 528, 672 - 168, 592 - 528), client);
    m_lblHints = m_hintsView->label();

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarFrmMain"));
    bar->setSizeGripEnabled(false);
    // Tall enough for a prompt on two lines at the smallest readable size.
    const int barHeight = std::max(kStatusBarHeightPx, StatusPanel::twoLinesHeight(bar->font()) + 4);
    bar->setFixedHeight(barHeight);
    // The bar takes its height from the client area, which keeps room for the Response box.
    client->setFixedSize(kClientWidthPx, std::max(kClientHeightPx - barHeight, kLowestControlPx));
    m_panel1 = new StatusPanel(QStringLiteral("StatusPanel1"), QStringLiteral("Status panel 1"), 380, bar);
    m_panel2 = new StatusPanel(QStringLiteral("StatusPanel2"), QStringLiteral("Status panel 2"), 300, bar);
    for (QLabel* panel : {m_panel1, m_panel2})
        bar->addWidget(panel);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmPelmora::buildMenus()
{
    m_portMenu = new PortMenu(*menuBar(), m_port, m_dialogs, m_options.port1Device, this);
    connect(m_portMenu, &PortMenu::portOpened, this, [this] {
        // A note on the port that no longer holds goes; the last answer stays.
        if (!m_engine->running() && !m_portNote.isEmpty() && m_txtResponse->text() == m_portNote)
            m_txtResponse->clear();
        m_portNote.clear();
    });
    connect(m_portMenu, &PortMenu::portFailed, this, &FrmPelmora::reportPortState);
    // A note of the port (a raw network line keeps the server's settings) goes where the port's notes go;
    // in the middle of a transaction it waits for its end, then takes the status bar, the answer staying.
    connect(&m_port, &SerialPortService::notice, this, [this](const QString& text) {
        if (m_engine->running())
            m_portNotice = text;
        else
            reportPortState(text);
    });
    QMenu* setting = m_portMenu->settingMenu();

    // The menu titles carry no shortcut marks and Alt alone highlights nothing in this style: F10, as on
    // the common desktops, opens the first menu.
    auto* openMenus = new QAction(this);
    openMenus->setObjectName(QStringLiteral("OpenMenuBar"));
    openMenus->setShortcut(Qt::Key_F10);
    openMenus->setShortcutContext(Qt::WindowShortcut);
    connect(openMenus, &QAction::triggered, this,
            [this, setting] { menuBar()->setActiveAction(setting->menuAction()); });
    addAction(openMenus);

    QAction* about = menuBar()->addAction(QStringLiteral("About"));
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
    // Beside the menus the unit's console always had, never in their place.
    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("Mnu_View"));
    QAction* log = view->addAction(QStringLiteral("Transaction Log"));
    log->setObjectName(QStringLiteral("Mnu_TransactionLog"));
    connect(log, &QAction::triggered, this, &FrmPelmora::showTransactionLog);
    QAction* face = view->addAction(QStringLiteral("Card Face"));
    face->setObjectName(QStringLiteral("Mnu_CardFace"));
    connect(face, &QAction::triggered, this, &FrmPelmora::showCardFace);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Mnu_Tools"));
    QAction* raw = tools->addAction(QStringLiteral("Send Raw Packet..."));
    raw->setObjectName(QStringLiteral("Mnu_SendRawPacket"));
    connect(raw, &QAction::triggered, this, &FrmPelmora::showRawPacket);
}

TransactionLogWindow& FrmPelmora::transactionLog()
{
    if (!m_logWindow)
        m_logWindow = new TransactionLogWindow(this);
    return *m_logWindow;
}

void FrmPelmora::showTransactionLog()
{
    TransactionLogWindow& log = transactionLog();
    log.show();
    log.raise();
    log.activateWindow();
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
    if (!m_rawDialog)
        m_rawDialog = new RawPacketDialog(*m_engine, this);
    m_rawDialog->show();
    m_rawDialog->raise();
    m_rawDialog->activateWindow();
}

void FrmPelmora::reportPortState(const QString& text)
{
    m_portNote = text;
    m_txtResponse->setText(text);
    m_txtResponse->setCursorPosition(0);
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

} // namespace pelmora
