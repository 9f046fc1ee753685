#include "port_menu.h"

#include "dialogs.h"
#include "network_port.h"
#include "serial_devices.h"
#include "serial_port.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>

namespace pelmora {

PortMenu::PortMenu(QMenuBar& bar, SerialPortService& port, DialogService& dialogs, QString port1Device,
                   QObject* parent)
    : QObject(parent), m_port(port), m_dialogs(dialogs), m_port1Device(std::move(port1Device))
{
    m_setting = bar.addMenu(QStringLiteral("&Setting"));
    m_setting->setObjectName(QStringLiteral("Mnu_Setting"));
    m_portMenu = m_setting->addMenu(QStringLiteral("&Port"));
    m_portMenu->setObjectName(QStringLiteral("Mnu_Port"));
    m_portItems = new QActionGroup(this);
    m_portItems->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
    m_com1 = m_portMenu->addAction(QStringLiteral("COM &1"));
    m_com1->setObjectName(QStringLiteral("Mnu_COM1"));
    m_com2 = m_portMenu->addAction(QStringLiteral("COM &2"));
    m_com2->setObjectName(QStringLiteral("Mnu_COM2"));
    for (QAction* a : {m_com1, m_com2}) {
        a->setCheckable(true);
        m_portItems->addAction(a);
    }
    m_com1->setChecked(true);
    connect(m_com1, &QAction::triggered, this, [this] { selectPort(1, deviceForPort(1)); });
    connect(m_com2, &QAction::triggered, this, [this] { selectPort(2, deviceForPort(2)); });
    // Listing the machine's devices reads the system's device tree: done when the menu opens, not at
    // start-up, so the window shows sooner and the list is current.
    connect(m_portMenu, &QMenu::aboutToShow, this, [this] { refreshDeviceMenu(true); });
    refreshDeviceMenu(false);
    // The device in use, beside the menus: the window's title is the console's own, and "COM 1" may stand
    // for an adapter or a network device.
    m_line = new QLabel(&bar);
    m_line->setObjectName(QStringLiteral("LblPortInUse"));
    m_line->setTextFormat(Qt::PlainText);
    m_line->setContentsMargins(8, 0, 8, 0);
    bar.setCornerWidget(m_line, Qt::TopRightCorner);
    connect(this, &PortMenu::lineChanged, this, &PortMenu::showLine);
    connect(&m_port, &SerialPortService::lost, this, &PortMenu::lineChanged);
    connect(&m_port, &SerialPortService::ready, this, &PortMenu::lineChanged);

    QMenu* speed = m_setting->addMenu(QStringLiteral("&Baud Rate"));
    speed->setObjectName(QStringLiteral("Mnu_BaudRate"));
    for (const int bps : kLineSpeedsBps) {
        QAction* item = speed->addAction(QStringLiteral("&%1bps").arg(bps));
        item->setObjectName(QStringLiteral("Mnu_%1").arg(bps));
        item->setCheckable(true);
        const QString text = UnitLineSettings(bps);
        connect(item, &QAction::triggered, this, [this, item, text] { selectSpeed(item, text); });
        m_speedItems.append(item);
    }
}

void PortMenu::openAtStart()
{
    m_port.setPortName(deviceForPort(1));
    (void)m_port.setSettings(QLatin1String(kDefaultLineSettings));
    checkItemInUse();
    openPort();
}

QString PortMenu::lineText() const
{
    const QString device = m_port.portName();
    // A network server can take seconds to take the connection and answer the settings: until then a
    // command waits, and the corner says why.
    if (m_port.isOpen() && !m_port.isReady())
        return QStringLiteral("Port: %1 (connecting)").arg(device);
    return m_port.isOpen() ? QStringLiteral("Port: %1").arg(device)
                           : QStringLiteral("Port: %1 (closed)").arg(device);
}

void PortMenu::showLine()
{
    // A long device path (a by-id name) is cut in its middle; the whole text is the tool tip and what a
    // screen reader reads.
    constexpr int kMaxWidthPx = 360;
    const QString text = lineText();
    m_line->setText(m_line->fontMetrics().elidedText(text, Qt::ElideMiddle, kMaxWidthPx));
    m_line->setToolTip(text);
    m_line->setAccessibleName(text);
    // The bar places its corner widget only when it is resized or its items change, not when the
    // widget's text grows: without this a longer text ("... (closed)") would be cut off at the right.
    if (auto* bar = qobject_cast<QMenuBar*>(m_line->parentWidget())) {
        QResizeEvent relayout(bar->size(), bar->size());
        QCoreApplication::sendEvent(bar, &relayout);
    }
}

void PortMenu::checkItemInUse()
{
    const QString device = m_port.portName();
    const bool network = IsNetworkDevice(device);
    for (QAction* a : m_portItems->actions()) {
        const QString name = a->objectName();
        bool inUse = false;
        if (network)
            inUse = name == QLatin1String("Mnu_NetworkDevice");
        else if (m_portNumber == 1 || m_portNumber == 2)
            inUse = a == (m_portNumber == 1 ? m_com1 : m_com2);
        else if (m_portNumber == -1)
            inUse = name == QLatin1String("Mnu_OtherDevice");
        else
            inUse = a->data().toString() == device;
        a->setChecked(inUse);
    }
}

QString PortMenu::deviceForPort(int portNumber) const
{
    // The override replaces port 1 alone; port 2 takes the platform's default.
    if (portNumber == 1 && !m_port1Device.isEmpty())
        return m_port1Device;
    return DefaultSerialDevice(portNumber);
}

void PortMenu::refreshDeviceMenu(bool listDevices)
{
    for (QAction* a : m_portMenu->actions())
        if (a != m_com1 && a != m_com2) {
            m_portItems->removeAction(a);
            m_portMenu->removeAction(a);
            a->deleteLater();
        }
    m_portMenu->addSeparator();
    const std::vector<SerialDeviceInfo> devices =
        listDevices ? AvailableSerialDevices() : std::vector<SerialDeviceInfo>{};
    for (const SerialDeviceInfo& info : devices) {
        const QString device = info.device;
        QString label = device;
        if (!info.description.isEmpty())
            label += QStringLiteral(" (%1)").arg(info.description);
        QAction* a = m_portMenu->addAction(label);
        a->setCheckable(true);
        a->setData(device);
        m_portItems->addAction(a);
        connect(a, &QAction::triggered, this, [this, device] { selectPort(0, device); });
    }
    QAction* other = m_portMenu->addAction(QStringLiteral("&Other device..."));
    other->setObjectName(QStringLiteral("Mnu_OtherDevice"));
    other->setCheckable(true);
    m_portItems->addAction(other);
    connect(other, &QAction::triggered, this, [this] {
        const QString device =
            m_dialogs.inputBox(QStringLiteral("Device path of the serial port (for example /dev/ttyUSB0):"),
                               QStringLiteral("Other device"), m_port.portName());
        if (device.trimmed().isEmpty()) {
            checkItemInUse();
            return;
        }
        selectPort(-1, device.trimmed());
    });
    QAction* network = m_portMenu->addAction(QStringLiteral("&Network device..."));
    network->setObjectName(QStringLiteral("Mnu_NetworkDevice"));
    network->setCheckable(true);
    m_portItems->addAction(network);
    connect(network, &QAction::triggered, this, [this] {
        const QString device = askNetworkDevice();
        if (device.isEmpty()) {
            checkItemInUse();
            return;
        }
        selectPort(-2, device);
    });
    checkItemInUse();
}

QString PortMenu::askNetworkDevice()
{
    const QString title = QStringLiteral("Network device");
    NetworkAddress current;
    const bool onNetwork = ParseNetworkDevice(m_port.portName(), &current);
    const QString typed =
        m_dialogs
            .inputBox(QStringLiteral("Host and TCP port of the serial device server (for example "
                                     "192.168.1.20:4001):"),
                      title,
                      onNetwork ? m_port.portName().section(QStringLiteral("://"), 1).trimmed() : QString())
            .trimmed();
    if (typed.isEmpty())
        return {};
    // A full device text ("rfc2217://host:4001") names its kind itself.
    QString device = typed;
    if (!IsNetworkDevice(typed)) {
        const int kind = m_dialogs.msgBox(
            QStringLiteral("Does the server take the line settings over RFC 2217 (Telnet)?\n\n"
                           "Yes: rfc2217, the Baud Rate menu reaches the unit.\n"
                           "No: raw TCP, the server's own line settings apply."),
            MsgBoxStyle::YesNoCancel, title);
        if (kind != MsgBoxResult::Yes && kind != MsgBoxResult::No)
            return {};
        device =
            QLatin1String(SchemeOf(kind == MsgBoxResult::Yes ? PortKind::Rfc2217 : PortKind::Tcp).prefix) +
            typed;
    }
    if (!ParseNetworkDevice(device, nullptr)) {
        m_dialogs.msgBox(QStringLiteral("\"%1\" is no network device: give the host and the TCP port as "
                                        "HOST:PORT (port 1 to 65535), an IPv6 host in brackets.")
                             .arg(typed),
                         MsgBoxStyle::OkOnly, title);
        return {};
    }
    return device;
}

void PortMenu::selectPort(int portNumber, const QString& device)
{
    // A port item closes the port; a line speed opens it again.
    if (m_port.isOpen())
        m_port.close();
    m_portNumber = portNumber;
    // The boxes keep the last request and answer; a command sent now says the port is closed.
    m_port.setPortName(device);
    checkItemInUse();
    Q_EMIT lineChanged();
}

void PortMenu::selectSpeed(QAction* item, const QString& settingsText)
{
    // Clicking the marked speed toggles it off; the comparison marks it again and clears the
    // others.
    for (QAction* a : m_speedItems)
        a->setChecked(a == item);
    (void)m_port.setSettings(settingsText);
    // An open port stays open with the new settings, and no signal is sent. A closed one, as
    // selectPort leaves it, is opened here.
    if (!m_port.isOpen())
        openPort();
}

void PortMenu::openPort()
{
    if (m_port.open()) {
        m_port.discardInput();
        m_port.discardOutput();
        Q_EMIT lineChanged();
        Q_EMIT portOpened();
        return;
    }
    Q_EMIT lineChanged();
    Q_EMIT portFailed(m_port.errorText());
}

} // namespace pelmora
