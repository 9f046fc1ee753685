// A unit behind a serial device server: tcp://HOST:PORT carries the bytes as they are (the server's own
// line settings apply), rfc2217://HOST:PORT speaks Telnet and sends the line settings along.
#pragma once

#include "network_device.h"
#include "port_line.h"
#include "serial_port.h"
#include "telnet_codec.h"

#include <memory>

class QTcpSocket;
class QTimer;

namespace pelmora {

class NetworkPort final : public port_line::Line {
public:
    static constexpr int kConnectTimeoutMs = kNetworkConnectTimeoutMs;
    // What may wait to be sent once the system takes no more: beyond it the server is taken to read
    // nothing, and the port is lost. While the system still takes bytes, any amount may wait for the
    // socket's next turn (a large request, or its resend byte by byte).
    static constexpr qint64 kMaxUnsentBytes = 64 * 1024;

    explicit NetworkPort(port_line::Events* events);
    ~NetworkPort() override;

    // Starts connecting and returns at once: the port counts as open, and what is written meanwhile goes
    // out once the connection (and, for rfc2217, the server's agreement to the settings) is there. A
    // connection that fails, or settings the server refuses, come as a lost line.
    bool open(const QString& device, const QString& settingsText, int connectTimeoutMs) override;
    void changeSettings(const QString& settingsText) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override { return m_open; }
    // The connection carries data (connected, and for rfc2217 the settings agreed).
    [[nodiscard]] bool isReady() const override { return m_ready; }
    [[nodiscard]] QString errorText() const override { return m_errorText; }
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;

private:
    void useSettings(const QString& settingsText);
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onTimeout();
    void sendSession();
    // True (and the port on its way to be lost) when more waits to be sent than a reading server leaves.
    bool serverStoppedReading();
    void becomeReady();
    void fail(const QString& what);

    port_line::Events* m_events;
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<QTimer> m_timer; // connecting, or an rfc2217 server's answers to the settings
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
    bool m_failing = false; // a failure is on its way to be reported as lost
    bool m_ready = false;
};

} // namespace pelmora
