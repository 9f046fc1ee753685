// The network kinds of port as the programs hold them: a serial port service whose line lives in the
// network module, loaded when such a port first opens, so a program that only opens local devices never
// loads QtNetwork. Without the module, opening fails with the reason, as for a device that cannot be opened.
#pragma once

#include "network_line.h"
#include "serial_port.h"

#include <memory>

namespace pelmora {

class NetworkModulePort final : public SerialPortService, private network_line::LineEvents {
    Q_OBJECT
public:
    explicit NetworkModulePort(QObject* parent = nullptr);
    ~NetworkModulePort() override;

    void setPortName(const QString& name) override;
    [[nodiscard]] QString portName() const override;
    bool setSettings(const QString& settingsText) override;
    [[nodiscard]] QString settings() const override;
    // Starts connecting and returns at once (see NetworkPort); false when the module cannot be loaded.
    bool open() override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] QString errorText() const override;
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;

    // Connecting, and an rfc2217 server's answers to the settings, may take this long.
    void setConnectTimeoutMs(int ms);
    // The connection carries data (connected, and for rfc2217 the settings agreed).
    [[nodiscard]] bool isReady() const;

Q_SIGNALS:
    // The connection carries data from now on.
    void readyForData();

private:
    void lineReceived() override;
    void lineLost(const QString& reason) override;
    void lineNotice(const QString& text) override;
    void lineReady() override;

    std::unique_ptr<network_line::Line> m_line; // from the module's first successful open on
    QString m_name;
    QString m_settingsText = QLatin1String(kDefaultLineSettings);
    QString m_errorText; // why the module could not be loaded
    int m_connectTimeoutMs = 0; // 0: the line's own
};

} // namespace pelmora
