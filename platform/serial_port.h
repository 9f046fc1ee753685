// What the console needs of a serial line. The window owns one; tests use the fake in tests/support.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace pelmora {

// The line speeds the unit takes, in the order the Baud Rate menu and pelmora-cli's --baud list them,
// and the one every port starts at; the unit's line is always 8 data bits, no parity, 1 stop bit.
constexpr int kLineSpeedsBps[] = {2400, 4800, 9600, 19200, 38400};
constexpr int kDefaultLineSpeedBps = 9600;
constexpr char kDefaultLineSettings[] = "9600,N,8,1";
// The settings text of the unit's line at a speed: "19200,N,8,1".
[[nodiscard]] QString UnitLineSettings(int bps);
// True for a speed of kLineSpeedsBps.
[[nodiscard]] bool IsLineSpeed(int bps);

// A line settings text such as "9600,N,8,1": speed, parity, data bits, stop bits.
struct LineSettings {
    int baud = kDefaultLineSpeedBps;
    char parity = 'N'; // N, E, O, M or S
    int dataBits = 8;
    int stopBits = 1; // 1 or 2 (15 stands for 1.5)
};

// Parses a settings text; false (and settings untouched) when it is malformed.
[[nodiscard]] bool ParseLineSettings(const QString& text, LineSettings* settings);

class SerialPortService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SerialPortService() override = default;

    // Device name used by the next open ("/dev/ttyS0", "COM1", a pseudo-terminal path).
    virtual void setPortName(const QString& name) = 0;
    [[nodiscard]] virtual QString portName() const = 0;
    // Applies at once to an open port, else at the next open. False for a malformed text.
    virtual bool setSettings(const QString& settingsText) = 0;
    [[nodiscard]] virtual QString settings() const = 0;

    // Opens in binary mode with the input emptied. On failure errorText() says why, for the operator.
    virtual bool open() = 0;
    virtual void close() = 0;
    [[nodiscard]] virtual bool isOpen() const = 0;
    [[nodiscard]] virtual QString errorText() const = 0;
    // Open and carrying data: a network line only once connected and, over RFC 2217, its settings
    // answered; until then it is open and connecting.
    [[nodiscard]] virtual bool isReady() const { return isOpen(); }

    virtual void discardInput() = 0;
    virtual void discardOutput() = 0;
    // All bytes go out in order.
    virtual bool write(const QByteArray& bytes) = 0;
    // Every byte received so far, in arrival order; empties the receive buffer.
    virtual QByteArray readAll() = 0;
    // Bytes written that the device has not taken yet, as far as the port can tell.
    [[nodiscard]] virtual qint64 bytesToWrite() const { return 0; }

Q_SIGNALS:
    // At least one byte is waiting; delivered on the UI thread.
    void received();
    // The device went away or failed; the port has been closed. Emitted once per failure.
    void lost(const QString& reason);
    // Something the operator should know that is no failure, e.g. that the line settings cannot travel.
    void notice(const QString& text);
    // An open line that was connecting carries data now (isReady()).
    void ready();
};

} // namespace pelmora
