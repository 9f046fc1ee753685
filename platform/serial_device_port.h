// A local serial device (a USB adapter, a built-in port, a pseudo-terminal) over QSerialPort.
#pragma once

#include "serial_port.h"

class QSerialPort;

namespace pelmora {

class SerialDevicePort final : public SerialPortService {
    Q_OBJECT
public:
    explicit SerialDevicePort(QObject* parent = nullptr);
    ~SerialDevicePort() override;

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

private:
    void applySettings();
    void onError(int error);

    QSerialPort* m_port = nullptr;
    QString m_name;
    QString m_settingsText = QLatin1String(kDefaultLineSettings);
    LineSettings m_settings;
    QString m_errorText;
    bool m_failing = false; // set from the first error until the next open, so a storm reports once
};

} // namespace pelmora
