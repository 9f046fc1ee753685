// The port the console opens: the device text picks the kind when the port opens (see device_schemes.h),
// so the window and pelmora-cli hold one service whatever the unit hangs on. "tcp://HOST:PORT" and
// "rfc2217://HOST:PORT" reach a serial device server through the network module, loaded then; any other
// text names a local serial device.
#pragma once

#include "port_line.h"
#include "serial_port.h"

#include <memory>

class QEventLoop;

namespace pelmora {

class QtSerialPortService final : public SerialPortService, private port_line::Events {
    Q_OBJECT
public:
    explicit QtSerialPortService(QObject* parent = nullptr);
    ~QtSerialPortService() override;

    void setPortName(const QString& name) override;
    [[nodiscard]] QString portName() const override;
    bool setSettings(const QString& settingsText) override;
    [[nodiscard]] QString settings() const override;
    // A network kind starts connecting and returns at once (see NetworkPort); false when the network
    // module cannot be loaded, with the reason, as for a device that cannot be opened.
    bool open() override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] QString errorText() const override;
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    [[nodiscard]] qint64 bytesToWrite() const override;

    // The port carries data: open, and a network connection made (for rfc2217, the settings agreed).
    [[nodiscard]] bool isReady() const override;
    // Waits, processing events, until an opened network port carries data (true) or has failed (false,
    // errorText() says why); a local device answers at once. For programs without a window, where a
    // refused connection is best told as a port that could not be opened.
    bool waitUntilReady();
    // The network kinds wait this long for a connection (and an rfc2217 server's answers), from the
    // next open on.
    void setConnectTimeoutMs(int ms);

private:
    // The kind of line the device text names, made (or the network module loaded) when it differs
    // from the last one's; false, m_errorText saying why, when the module cannot be used.
    bool chooseLine();
    void lineReceived() override;
    void lineLost(const QString& reason) override;
    void lineNotice(const QString& text) override;
    void lineReady() override;

    std::unique_ptr<port_line::Line> m_line;
    bool m_lineIsNetwork = false;
    QEventLoop* m_waiting = nullptr; // waitUntilReady's loop, while it runs
    QString m_name;
    QString m_settingsText = QLatin1String(kDefaultLineSettings);
    QString m_errorText;        // why the network module could not be used
    int m_connectTimeoutMs = 0; // 0: the network line's own
};

} // namespace pelmora
