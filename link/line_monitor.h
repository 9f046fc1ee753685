// The line monitor: another program talks to the unit through a pseudo-terminal of ours, and every byte
// is passed on unchanged and in order, and framed into records. The line settings the program chooses
// on its end are given to the unit's device. A passive tap instead reads the two ports of a two-port tap
// and sends nothing.
#pragma once

#include "line_decoder.h"
#include "line_record.h"
#include "serial_port.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace pelmora {

class SerialPortService;

class LineMonitor final : public QObject {
    Q_OBJECT
public:
    // What waits for a program that does not read its end; beyond it the oldest bytes are dropped, so
    // the unit's side is never held up and memory stays bounded.
    static constexpr qsizetype kMaxHostQueueBytes = qsizetype(1) * 1024 * 1024;
    // What may wait for a unit's device that does not take bytes; beyond it the program's end is not
    // read until the device has taken them, as a line with flow control holds the sender.
    static constexpr qint64 kMaxDeviceQueueBytes = 64 * 1024;
    // The line settings of the program's end are looked at this often besides when the system tells.
    static constexpr int kSettingsPollMs = 50;

    explicit LineMonitor(QObject* parent = nullptr);
    ~LineMonitor() override;

    // The unit on device (any device text the console takes) at settings ("9600,N,8,1"); the program's
    // end is a new pseudo-terminal, also reachable as linkPath when it is not empty (a link made by us;
    // an existing file is replaced only when it is a link to a pseudo-terminal or to nothing).
    bool openRelay(const QString& device, const QString& settings, const QString& linkPath, QString* error);
    // A two-port tap: toUnitDevice carries what the host sends, fromUnitDevice what the unit sends.
    bool openTap(const QString& toUnitDevice, const QString& fromUnitDevice, const QString& settings,
                 QString* error);
    // Ends the relay; what is still open is framed as it stands, the link is removed.
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }

    // The program's end ("/dev/pts/7"); empty for a tap.
    [[nodiscard]] QString hostDevice() const { return m_hostPath; }
    // The line settings the unit's device has now.
    [[nodiscard]] QString deviceSettings() const { return m_settings; }
    [[nodiscard]] LineDecoder& decoder() { return m_decoder; }
    // Bytes the program did not read in time and that were dropped.
    [[nodiscard]] qint64 droppedBytes() const { return m_dropped; }

Q_SIGNALS:
    // Bytes as they were passed on, after they were passed on.
    void chunkRelayed(const pelmora::LineChunk& chunk);
    void recordsReady(const std::vector<pelmora::LineRecord>& records);
    // The program changed the line settings of its end; the unit's device has them now.
    void settingsChanged(const QString& settings);
    // Something to tell once: a setting the device refused, bytes dropped for a program that does not read.
    void notice(const QString& text);
    // A device went away; the monitor has closed.
    void lost(const QString& reason);

private:
    bool openHost(const QString& linkPath, const LineSettings& settings, QString* error);
    bool openDevice(std::unique_ptr<SerialPortService>& port, const QString& device, const QString& settings,
                    QString* error);
    void onHostReadable();
    void onHostWritable();
    void onDeviceReceived(LineDirection direction, SerialPortService* port);
    void sendToHost(const QByteArray& bytes);
    void checkHostSettings();
    // False (and reading held, to resume on its own) while the device holds too much of the program's.
    bool deviceTakesMore();
    void decode(LineDirection direction, const QByteArray& bytes);
    void flushQuiet();
    void fail(const QString& reason);

    std::unique_ptr<SerialPortService> m_device; // the unit, or a tap's to-unit port
    std::unique_ptr<SerialPortService> m_second; // a tap's from-unit port
    int m_master = -1;
    int m_keeper = -1;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_settingsTimer = nullptr;
    QTimer* m_quietTimer = nullptr;
    QByteArray m_hostQueue;
    qint64 m_dropped = 0;
    bool m_droppingTold = false;
    bool m_holdingTold = false;
    QString m_hostPath;
    QString m_linkPath;
    QString m_settings;
    QString m_hostSettings;
    LineSettings m_base; // as opened; what the program's end cannot show
    QElapsedTimer m_clock;
    LineDecoder m_decoder;
    bool m_open = false;
};

// The line settings text ("19200,O,8,2") of a terminal's attributes; empty when the speed has no number.
// What a pseudo-terminal does not keep (even parity, data bits) is taken from base. Only with termios.
[[nodiscard]] QString TerminalSettingsText(int fd, const LineSettings& base);

} // namespace pelmora
