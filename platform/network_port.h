// A unit behind a serial device server: tcp://HOST:PORT carries the bytes as they are (the server's own
// line settings apply), rfc2217://HOST:PORT speaks Telnet and sends the line settings along.
#pragma once

#include "network_device.h"
#include "serial_port.h"
#include "telnet_codec.h"

class QTcpSocket;
class QTimer;

namespace pelmora {

class NetworkPort final : public SerialPortService {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = kNetworkConnectTimeoutMs;
    // What may wait to be sent once the system takes no more: beyond it the server is taken to read
    // nothing, and the port is lost. While the system still takes bytes, any amount may wait for the
    // socket's next turn (a large request, or its resend byte by byte).
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;

    explicit NetworkPort(QObject* parent = nullptr);
    ~NetworkPort() override;

    void setPortName(const QString& name) override;
    [[nodiscard]] QString portName() const override;
    bool setSettings(const QString& settingsText) override;
    [[nodiscard]] QString settings() const override;
    // Starts connecting and returns at once: the port counts as open, and what is written meanwhile goes
    // out once the connection (and, for rfc2217, the server's agreement to the settings) is there. A
    // connection that fails, or settings the server refuses, come as lost().
    bool open() override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] QString errorText() const override;
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;

    // Connecting, and an rfc2217 server's answers to the settings, may take this long.
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    // The connection carries data (connected, and for rfc2217 the settings agreed).
    [[nodiscard]] bool isReady() const { return m_ready; }

Q_SIGNALS:
    // The connection carries data from now on.
    void readyForData();

private:
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onTimeout();
    void sendSession();
    // True (and the port on its way to be lost) when more waits to be sent than a reading server leaves.
    bool serverStoppedReading();
    void becomeReady();
    void fail(const QString& what);

    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr; // connecting, or an rfc2217 server's answers to the settings
    QString m_name;
    QString m_settingsText = QLatin1String(kDefaultLineSettings);
    LineSettings m_settings;
    NetworkAddress m_address;
    telnet::ComPortSession m_session;
    QString m_errorText;
    QByteArray m_received;
    QByteArray m_held; // written before the connection carried data
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_generation = 0; // one per open, so a failure reported late never closes a newer connection
    bool m_open = false;
    bool m_failing = false; // a failure is on its way to be reported as lost()
    bool m_ready = false;
};

} // namespace pelmora
