// A local serial device (a USB adapter, a built-in port, a pseudo-terminal) over QSerialPort.
#pragma once

#include "port_line.h"
#include "serial_port.h"

#include <memory>

class QSerialPort;

namespace pelmora {

class SerialDevicePort final : public port_line::Line {
public:
    explicit SerialDevicePort(port_line::Events* events);
    ~SerialDevicePort() override;

    // Ready as soon as it is open; a local device has no connection time-out.
    bool open(const QString& device, const QString& settingsText, int connectTimeoutMs) override;
    void changeSettings(const QString& settingsText) override;
    void close() override;
    [[nodiscard]] bool isOpen() const override;
    [[nodiscard]] bool isReady() const override { return isOpen(); }
    [[nodiscard]] QString errorText() const override { return m_errorText; }
    void discardInput() override;
    void discardOutput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    [[nodiscard]] qint64 bytesToWrite() const override;

private:
    void applySettings(const QString& settingsText);
    void onError(int error);

    port_line::Events* m_events;
    std::unique_ptr<QSerialPort> m_port;
    QString m_name;
    QString m_errorText;
    bool m_failing = false; // set from the first error until the next open, so a storm reports once
};

} // namespace pelmora
