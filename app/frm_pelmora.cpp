// The main window: layout, menus, port lifecycle and the command transaction.
#include "frm_pelmora.h"

#include "codec.h"
#include "dialogs.h"
#include "raw_packet_dialog.h"
#include "response.h"
#include "serial_port.h"
#include "transaction_engine.h"
#include "transaction_log.h"

#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QSerialPortInfo>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTimer>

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
// The window repaints at most this often: more than a screen shows, far less than a transaction rate.
constexpr int kMinRepaintIntervalMs = 8;
constexpr char kNineBlanks[] = "         ";
constexpr qsizetype kMaxResponseToolTipChars = 400;
constexpr char kAboutTitle[] = "Trelko Vantel/Corlis series Command Demonstration - Version 1.01";

QString defaultDevice(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
#endif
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

// ---------------------------------------------------------------------------------------------------------
CommandButton::CommandButton(const QString& caption, const QString& tag, QWidget* parent)
    : QPushButton(caption, parent), m_tag(tag)
{
    setProperty("tag", tag);
    setAccessibleName(caption);
    setToolTip(caption);
}

void CommandButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &opt, &p, this);
    const QRect area = rect().adjusted(3, 2, -3, -2);
    constexpr int flags = Qt::AlignCenter | Qt::TextWordWrap;
    p.setFont(fittedFont(area, flags));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(area, flags, text());
}

QFont CommandButton::fittedFont(const QRect& area, int flags)
{
    // Measuring the wrapped caption at every size is the dearest part of a paint, and the buttons
    // repaint whenever a transaction locks and unlocks them: fit once per caption, size and font.
    const QFont base = font();
    if (m_fitted && m_fitText == text() && m_fitArea == area.size() && m_fitBase == base)
        return m_fitFont;
    QFont f = base;
    // Largest size at which the whole caption fits, words wrapped.
    for (qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0; size >= 5.0; size -= 0.5) {
        f.setPointSizeF(size);
        const QRect need = QFontMetrics(f).boundingRect(area, flags, text());
        if (need.height() <= area.height() && need.width() <= area.width())
            break;
    }
    m_fitted = true;
    m_fitText = text();
    m_fitArea = area.size();
    m_fitBase = base;
    m_fitFont = f;
    return f;
}

// ---------------------------------------------------------------------------------------------------------
FrmPelmora::FrmPelmora(SerialPortService& port, DialogService& dialogs, StartOptions options, QWidget* parent)
    : QMainWindow(parent), m_port(port), m_dialogs(dialogs), m_options(std::move(options))
{
    setObjectName(QStringLiteral("FrmPelmora"));
    setWindowTitle(QStringLiteral("Trelko Rewrite Card Command"));
    if (m_options.timeDivisor < 1)
        m_options.timeDivisor = 1;
    m_dialogs.setParentWidget(this);

    m_engine = new TransactionEngine(m_port, this);
    m_engine->setTimeDivisor(m_options.timeDivisor);
    m_engine->setPortTexts([](const QString& device) { return PortClosedText(device); },
                           [](const QString& reason) { return PortLostText(reason); });
    connect(m_engine, &TransactionEngine::begun, this, &FrmPelmora::onTransactionBegun);
    connect(m_engine, &TransactionEngine::requestShown, this, &FrmPelmora::onRequestShown);
    connect(m_engine, &TransactionEngine::responseChanged, this,
            [this](const QString& text) { m_txtResponse->setText(text); });
    connect(m_engine, &TransactionEngine::answerDecoded, this,
            [this](const QString& line) { m_lblHints->setText(m_lblHints->text() + line); });
    connect(m_engine, &TransactionEngine::ended, this, &FrmPelmora::onTransactionEnded);
    m_paintTimer = new QTimer(this);
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setTimerType(Qt::PreciseTimer);
    connect(m_paintTimer, &QTimer::timeout, this, [this] {
        m_sincePaint.start();
        QEvent request(QEvent::UpdateRequest);
        QMainWindow::event(&request);
    });

    buildWindow();
    buildMenus();
    buildExtraMenus();
    // The log records from the first transaction on, whether or not its window is open.
    m_logWindow = new TransactionLogWindow(this);
    connect(this, &FrmPelmora::transactionFinished, m_logWindow, &TransactionLogWindow::append);

    connect(&m_port, &SerialPortService::lost, this, &FrmPelmora::onPortLost);

    // Window load: port 1 at 9600,N,8,1, binary, buffers emptied, framing texts set.
    m_port.setPortName(deviceForPort(1));
    (void)m_port.setSettings(QStringLiteral("9600,N,8,1"));
    openPort();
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
    // Back-to-back transactions change the boxes, the hints and the buttons thousands of times a second,
    // and every pass of the event loop would repaint them: far more often than a screen can show, at many
    // times the cost of the transaction itself. A change after a quiet spell is painted at once; within a
    // burst the window repaints once per interval, the last change included.
    if (event->type() == QEvent::UpdateRequest) {
        if (m_sincePaint.isValid() && m_sincePaint.elapsed() < kMinRepaintIntervalMs) {
            if (!m_paintTimer->isActive())
                m_paintTimer->start(static_cast<int>(kMinRepaintIntervalMs - m_sincePaint.elapsed()));
            return true;
        }
        m_paintTimer->stop();
        m_sincePaint.start();
    }
    return QMainWindow::event(event);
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
    if (portNumber == 1 && !m_options.port1Device.isEmpty())
        return m_options.port1Device;
    return defaultDevice(portNumber);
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
    m_txtSyntax = makeBox("TxtSyntax", "Syntax", 120, 592, 553);
    // The request is hex digits only, 12 000 characters for a 41h packet with 4 KiB of text: laid out
    // without shaping (which only adds kerning here) it shows in half the time.
    QFont unshaped = m_txtSyntax->font();
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    m_txtSyntax->setFont(unshaped);
    QLabel* lblResponse = makeLabel("LblResponse", "Response :", 24, 640);
    m_txtResponse = makeBox("TxtResponse", "Response", 120, 632, 553);
    // A port message is longer than the box: the tool tip shows it whole (answers, when they are short).
    connect(m_txtResponse, &QLineEdit::textChanged, m_txtResponse,
            [box = m_txtResponse](const QString& text) {
                box->setToolTip(text.size() <= kMaxResponseToolTipChars ? text : QString());
            });
    lblCommand->setBuddy(m_txtCommand);
    lblSyntax->setBuddy(m_txtSyntax);
    lblResponse->setBuddy(m_txtResponse);

    m_lblHints = new QLabel(client);
    m_lblHints->setObjectName(QStringLiteral("LblHints"));
    m_lblHints->setTextFormat(Qt::PlainText);
    m_lblHints->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblHints->setWordWrap(true);
    m_lblHints->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_lblHints->setAccessibleName(QStringLiteral("Hints"));
    m_lblHints->setGeometry(168, 528, 672 - 168, 62); // grows down to just above the Syntax box
    QFont hintFont = m_lblHints->font();
    hintFont.setPointSizeF(std::max<qreal>(7.0, hintFont.pointSizeF() - 1.0));
    m_lblHints->setFont(hintFont);

    client->setFixedSize(kClientWidthPx, kClientHeightPx - 22);

    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBarFrmMain"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(22);
    m_panel1 = new QLabel(bar);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setFixedWidth(380);
    m_panel1->setAccessibleName(QStringLiteral("Status panel 1"));
    m_panel2 = new QLabel(bar);
    m_panel2->setObjectName(QStringLiteral("StatusPanel2"));
    m_panel2->setFixedWidth(300);
    m_panel2->setAccessibleName(QStringLiteral("Status panel 2"));
    for (QLabel* panel : {m_panel1, m_panel2}) {
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        bar->addWidget(panel);
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void FrmPelmora::buildMenus()
{
    QMenu* setting = menuBar()->addMenu(QStringLiteral("Setting"));
    setting->setObjectName(QStringLiteral("Mnu_Setting"));
    m_portMenu = setting->addMenu(QStringLiteral("Port"));
    m_portMenu->setObjectName(QStringLiteral("Mnu_Port"));
    m_portItems = new QActionGroup(this);
    m_portItems->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    m_com1 = m_portMenu->addAction(QStringLiteral("COM 1"));
    m_com1->setObjectName(QStringLiteral("Mnu_COM1"));
    m_com2 = m_portMenu->addAction(QStringLiteral("COM 2"));
    m_com2->setObjectName(QStringLiteral("Mnu_COM2"));
    for (QAction* a : {m_com1, m_com2}) {
        a->setCheckable(true);
        m_portItems->addAction(a);
    }
    m_com1->setChecked(true);
    connect(m_com1, &QAction::triggered, this, [this] { selectPort(1, deviceForPort(1)); });
    connect(m_com2, &QAction::triggered, this, [this] { selectPort(2, deviceForPort(2)); });
    connect(m_portMenu, &QMenu::aboutToShow, this, &FrmPelmora::refreshDeviceMenu);
    refreshDeviceMenu();

    QMenu* speed = setting->addMenu(QStringLiteral("Baud Rate"));
    speed->setObjectName(QStringLiteral("Mnu_BaudRate"));
    for (const int bps : {2400, 4800, 9600, 19200, 38400}) {
        QAction* item = speed->addAction(QStringLiteral("%1bps").arg(bps));
        item->setObjectName(QStringLiteral("Mnu_%1").arg(bps));
        item->setCheckable(true);
        const QString text = QStringLiteral("%1,N,8,1").arg(bps);
        connect(item, &QAction::triggered, this, [this, item, text] { selectSpeed(item, text); });
        m_speedItems.append(item);
    }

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
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Mnu_Tools"));
    QAction* raw = tools->addAction(QStringLiteral("Send Raw Packet..."));
    raw->setObjectName(QStringLiteral("Mnu_SendRawPacket"));
    connect(raw, &QAction::triggered, this, &FrmPelmora::showRawPacket);
}

void FrmPelmora::showTransactionLog()
{
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

void FrmPelmora::showRawPacket()
{
    if (!m_rawDialog)
        m_rawDialog = new RawPacketDialog(*m_engine, this);
    m_rawDialog->show();
    m_rawDialog->raise();
    m_rawDialog->activateWindow();
}

void FrmPelmora::refreshDeviceMenu()
{
    // Below "COM 1" and "COM 2": the machine's serial devices and "Other device...".
    for (QAction* a : m_portMenu->actions())
        if (a != m_com1 && a != m_com2) {
            m_portItems->removeAction(a);
            m_portMenu->removeAction(a);
            a->deleteLater();
        }
    m_portMenu->addSeparator();
    const QString current = m_port.portName();
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString device = info.systemLocation();
        QString label = device;
        if (!info.description().isEmpty())
            label += QStringLiteral(" (%1)").arg(info.description());
        QAction* a = m_portMenu->addAction(label);
        a->setCheckable(true);
        a->setData(device);
        m_portItems->addAction(a);
        a->setChecked(m_portNumber == 0 && device == current);
        connect(a, &QAction::triggered, this, [this, device] { selectPort(0, device); });
    }
    QAction* other = m_portMenu->addAction(QStringLiteral("Other device..."));
    other->setObjectName(QStringLiteral("Mnu_OtherDevice"));
    other->setCheckable(true);
    other->setChecked(m_portNumber == -1);
    m_portItems->addAction(other);
    connect(other, &QAction::triggered, this, [this, other] {
        const QString device =
            m_dialogs.inputBox(QStringLiteral("Device path of the serial port (for example /dev/ttyUSB0):"),
                               QStringLiteral("Other device"), m_port.portName());
        if (device.trimmed().isEmpty()) {
            other->setChecked(m_portNumber == -1);
            return;
        }
        selectPort(-1, device.trimmed());
    });
}

void FrmPelmora::selectPort(int portNumber, const QString& device)
{
    // A port item closes the port; a line speed opens it again.
    if (m_port.isOpen())
        m_port.close();
    for (QAction* a : m_portItems->actions())
        a->setChecked(false);
    if (portNumber == 1)
        m_com1->setChecked(true);
    else if (portNumber == 2)
        m_com2->setChecked(true);
    else
        for (QAction* a : m_portItems->actions())
            if ((portNumber == -1 && a->objectName() == QLatin1String("Mnu_OtherDevice")) ||
                (portNumber == 0 && a->data().toString() == device))
                a->setChecked(true);
    m_portNumber = portNumber;
    // The boxes keep the last request and answer; a command sent now says the port is closed.
    m_port.setPortName(device);
}

void FrmPelmora::selectSpeed(QAction* item, const QString& settingsText)
{
    for (QAction* a : m_speedItems)
        a->setChecked(a == item);
    (void)m_port.setSettings(settingsText);
    if (!m_port.isOpen())
        openPort();
}

void FrmPelmora::openPort()
{
    if (m_port.open()) {
        m_port.discardInput();
        m_port.discardOutput();
        // A note on the port that no longer holds goes; the last answer stays.
        if (!m_engine->running() && !m_portNote.isEmpty() && m_txtResponse->text() == m_portNote)
            m_txtResponse->clear();
        m_portNote.clear();
        return;
    }
    reportPortState(m_port.errorText());
}

void FrmPelmora::reportPortState(const QString& text)
{
    m_portNote = text;
    m_txtResponse->setText(text);
    m_txtResponse->setCursorPosition(0);
}

// ---------------------------------------------------------------------------------------------------------
// Receive side and the transaction.

const QString& FrmPelmora::receivedHex() const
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
    for (auto& [code, button] : m_buttons)
        if (button->tag() == QLatin1String("1"))
            button->setEnabled(!lock);
    if (!lock)
        setPanels(QString(), QString());
}

void FrmPelmora::DecodeResponse(const QString& label)
{
    m_lblHints->setText(m_lblHints->text() + DecodeResponseLine(m_engine->receivedHex(), label));
}

void FrmPelmora::SendCommand(const QString& request, int timeoutMs)
{
    (void)m_engine->run(request, timeoutMs);
}

void FrmPelmora::onTransactionBegun(int depth)
{
    Q_EMIT transactionStarted();
    // Locking moves the keyboard focus off the clicked button onto a cancel button, where a later Space
    // or Enter would send a cancel: give it back once the buttons are unlocked.
    m_focusBefore.append(depth > 1 ? nullptr : QApplication::focusWidget());
    LockCommandButtons(true);
}

void FrmPelmora::onRequestShown(const QString& request)
{
    m_txtCommand->clear();
    m_txtSyntax->clear();
    m_txtSyntax->setText(SpacedHex(request));
    m_txtCommand->setText(request.mid(2, 2));
    m_txtSyntax->setCursorPosition(0);
}

void FrmPelmora::onTransactionEnded(const TransactionOutcome& outcome)
{
    if (outcome.end == TransactionEnd::PortClosed || outcome.end == TransactionEnd::PortLost)
        m_portNote = outcome.exitText;
    m_txtResponse->setCursorPosition(0);
    LockCommandButtons(false);
    const QPointer<QWidget> focusBefore = m_focusBefore.isEmpty() ? nullptr : m_focusBefore.takeLast();
    if (focusBefore && focusBefore->isEnabled() && focusBefore->isVisible() &&
        focusBefore->window() == window())
        focusBefore->setFocus(Qt::OtherFocusReason);
    Q_EMIT transactionFinished(MakeTransactionRecord(outcome));
}

// ---------------------------------------------------------------------------------------------------------
// The common pattern of a handler.

CommandButton* FrmPelmora::commandButton(std::uint8_t code) const
{
    const auto it = m_buttons.find(code);
    return it == m_buttons.end() ? nullptr : it->second;
}

void FrmPelmora::showHint(const CommandInfo& command, bool withBlanks)
{
    m_lblHints->setText((withBlanks ? QLatin1String(kNineBlanks) : QLatin1String()) +
                        QString::fromLatin1(command.sendLine) + QStringLiteral("\r\n") +
                        QString::fromLatin1(command.responseLine));
}

void FrmPelmora::setPanels(const QString& panel1, const QString& panel2)
{
    // The panels keep their widths; a text too long for one is there in full as its tool tip.
    m_panel1->setText(panel1);
    m_panel1->setToolTip(panel1);
    m_panel2->setText(panel2);
    m_panel2->setToolTip(panel2);
}

QString FrmPelmora::panelText(int panel) const
{
    return (panel == 1 ? m_panel1 : m_panel2)->text();
}

void FrmPelmora::sendWithData(std::uint8_t code, const QString& dataHex, int timeoutMs)
{
    // Built in place: the data of a print text is 8 KiB of hex and more.
    QString text;
    text.reserve(StxText.size() + 2 + dataHex.size() + EtxText.size() + 2);
    text += StxText;
    text += HexByte(code);
    text += dataHex;
    text += EtxText;
    text += CalcBcc(text);
    SendCommand(text, timeoutMs);
}

void FrmPelmora::FixedCommand_Click(const CommandInfo& command)
{
    showHint(command);
    setPanels(QString::fromLatin1(command.panel1), QString::fromLatin1(command.panel2));
    SendCommand(QString::fromLatin1(command.fixedPacket), command.timeoutMs);
}

void FrmPelmora::runCommand(const CommandInfo& command)
{
    switch (command.code) {
    case 0x31:
        Cmd31_Click();
        return;
    case 0x32:
        Cmd32_Click();
        return;
    case 0x35:
        Cmd35_Click();
        return;
    case 0x36:
        Cmd36_Click();
        return;
    case 0x37:
        Cmd37_Click();
        return;
    case 0x38:
        Cmd38_Click();
        return;
    case 0x39:
        Cmd39_Click();
        return;
    case 0x3A:
        Cmd3A_Click();
        return;
    case 0x3B:
        Cmd3B_Click();
        return;
    case 0x3C:
        Cmd3C_Click();
        return;
    case 0x3D:
        Cmd3D_Click();
        return;
    case 0x41:
        Cmd41_Click();
        return;
    case 0x42:
        Cmd42_Click();
        return;
    case 0x43:
        Cmd43_Click();
        return;
    case 0x44:
        Cmd44_Click();
        return;
    case 0x45:
        Cmd45_Click();
        return;
    case 0x46:
        Cmd46_Click();
        return;
    case 0x47:
        Cmd47_Click();
        return;
    case 0x48:
        Cmd48_Click();
        return;
    case 0x4D:
        Cmd4D_Click();
        return;
    case 0x4E:
        Cmd4E_Click();
        return;
    case 0x50:
        Cmd50_Click();
        return;
    case 0x5A:
        Cmd5A_Click();
        return;
    case 0x5B:
        Cmd5B_Click();
        return;
    case 0x91:
        Cmd91_Click();
        return;
    default:
        FixedCommand_Click(command);
        return;
    }
}

void FrmPelmora::showComposer(QDialog* composer, bool hideMain)
{
    if (hideMain)
        hide();
    m_dialogs.showModal(composer);
    if (hideMain)
        show();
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
