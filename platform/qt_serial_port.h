// The port the console opens: the device text picks the kind when the port opens, so the window and
// pelmora-cli hold one service whatever the unit hangs on. "tcp://HOST:PORT" and "rfc2217://HOST:PORT"
// reach a serial device server; any other text names a local serial device.
#pragma once

#include "serial_port.h"

namespace pelmora {

class NetworkModulePort;
class SerialDevicePort;

class QtSerialPortService final : public SerialPortService {
    Q_OBJECT
public:
    explicit QtSerialPortService(QObject* parent = nullptr);
    ~QtSerialPortService() override;

    void setPortName(const QString& name) override;
    [[nodiscard]] QString portName() const override;
    bool setSettings(const QString& settingsText) override;
    [[nodiscard]] QString settings() const override;
    bool open() override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] QString errorText() const override;
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    [[nodiscard]] qint64 bytesToWrite() const override;

    // Waits, processing events, until an opened network port carries data (true) or has failed (false,
    // errorText() says why); a local device answers at once. For programs without a window, where a
    // refused connection is best told as a port that could not be opened.
    bool waitUntilReady();
    // The network kinds wait this long for a connection (and an rfc2217 server's answers).
    void setConnectTimeoutMs(int ms);

private:
    [[nodiscard]] SerialPortService* chosen() const;
    void forward(SerialPortService* kind);

    SerialDevicePort* m_device = nullptr;
    NetworkModulePort* m_network = nullptr;
    SerialPortService* m_open = nullptr; // the kind last opened
    QString m_name;
    QString m_settingsText = QLatin1String(kDefaultLineSettings);
    int m_connectTimeoutMs = 0; // 0: the network port's own
};

} // namespace pelmora
