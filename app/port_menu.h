// The "Setting" menu of the main window: which device the port opens, and at which line speed.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;

namespace pelmora {

class DialogService;
class SerialPortService;

class PortMenu final : public QObject {
    Q_OBJECT
public:
    // Adds "Setting" to the bar. port1Device: what "COM 1" stands for; empty for the platform's default.
    PortMenu(QMenuBar& bar, SerialPortService& port, DialogService& dialogs, QString port1Device,
             QObject* parent = nullptr);

    // Window load: port 1 at 9600,N,8,1, opened with its buffers emptied.
    void openAtStart();
    // Device that a port item (1 or 2) stands for.
    [[nodiscard]] QString deviceForPort(int portNumber) const;
    [[nodiscard]] QMenu* settingMenu() const { return m_setting; }
    // The device in use and whether it is open, as the menu bar's corner shows it: "Port:
    // tcp://192.168.1.20:4000", "Port: /dev/ttyS0 (closed)".
    [[nodiscard]] QString lineText() const;

Q_SIGNALS:
    // The port opened: a note that it could not is no longer true.
    void portOpened();
    // The port could not be opened; text says why, for the operator.
    void portFailed(const QString& text);
    // Another device was chosen, or the port opened, closed or was lost: lineText() changed.
    void lineChanged();

private:
    // Below "COM 1" and "COM 2": the machine's serial devices (when listDevices) and "Other device...".
    void refreshDeviceMenu(bool listDevices);
    // "Network device...": HOST:PORT and the kind, as a device text; empty when cancelled or malformed.
    [[nodiscard]] QString askNetworkDevice();
    void selectPort(int portNumber, const QString& device);
    void selectSpeed(QAction* item, const QString& settingsText);
    void openPort();
    // Checks the one item that stands for the device in use: a network device under "Network device...",
    // whichever item chose it.
    void checkItemInUse();

    SerialPortService& m_port;
    DialogService& m_dialogs;
    QString m_port1Device;
    void showLine();

    QMenu* m_setting = nullptr;
    QLabel* m_line = nullptr;
    QMenu* m_portMenu = nullptr;
    QAction* m_com1 = nullptr;
    QAction* m_com2 = nullptr;
    QActionGroup* m_portItems = nullptr;
    QList<QAction*> m_speedItems;
    // 1 or 2 for the COM items, 0 for a listed device, -1 for "Other device...", -2 for "Network device...".
    int m_portNumber = 1;
};

} // namespace pelmora
