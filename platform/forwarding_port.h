// A serial port service that passes every call and signal to another one: the base of the ports that
// watch a line (record it, time it) and change nothing on it. A subclass overrides what it watches.
#pragma once

#include "serial_port.h"

namespace pelmora {

class ForwardingPort : public SerialPortService {
public:
    // The inner port must outlive this one.
    explicit ForwardingPort(SerialPortService& inner, QObject* parent = nullptr)
        : SerialPortService(parent), m_inner(inner)
    {
        connect(&m_inner, &SerialPortService::received, this, &SerialPortService::received);
        connect(&m_inner, &SerialPortService::lost, this, &SerialPortService::lost);
        connect(&m_inner, &SerialPortService::notice, this, &SerialPortService::notice);
        connect(&m_inner, &SerialPortService::ready, this, &SerialPortService::ready);
    }

    [[nodiscard]] SerialPortService& inner() { return m_inner; }

    void setPortName(const QString& name) override { m_inner.setPortName(name); }
    [[nodiscard]] QString portName() const override { return m_inner.portName(); }
    bool setSettings(const QString& settingsText) override { return m_inner.setSettings(settingsText); }
    [[nodiscard]] QString settings() const override { return m_inner.settings(); }
    bool open() override { return m_inner.open(); }
    void close() override { m_inner.close(); }
    [[nodiscard]] bool isOpen() const override { return m_inner.isOpen(); }
    [[nodiscard]] QString errorText() const override { return m_inner.errorText(); }
    [[nodiscard]] bool isReady() const override { return m_inner.isReady(); }
    void discardInput() override { m_inner.discardInput(); }
    void discardOutput() override { m_inner.discardOutput(); }
    bool write(const QByteArray& bytes) override { return m_inner.write(bytes); }
    QByteArray readAll() override { return m_inner.readAll(); }
    [[nodiscard]] qint64 bytesToWrite() const override { return m_inner.bytesToWrite(); }

private:
    SerialPortService& m_inner;
};

} // namespace pelmora
