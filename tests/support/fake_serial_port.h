// A serial line for tests: records what the console writes and delivers bytes on demand.
#pragma once

#include "serial_port.h"

#include <QList>

#include <functional>

namespace pelmora::test {

class FakeSerialPort final : public SerialPortService {
    Q_OBJECT
public:
    using SerialPortService::SerialPortService;

    void setPortName(const QString& name) override { m_name = name; }
    [[nodiscard]] QString portName() const override { return m_name; }
    bool setSettings(const QString& text) override
    {
        if (!ParseLineSettings(text, nullptr))
            return false;
        m_settings = text;
        return true;
    }
    [[nodiscard]] QString settings() const override { return m_settings; }
    bool open() override
    {
        ++opens;
        if (!openError.isEmpty()) {
            m_error = openError;
            return false;
        }
        m_error.clear();
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    [[nodiscard]] bool isOpen() const override { return m_open; }
    [[nodiscard]] QString errorText() const override { return m_error; }
    void discardInput() override
    {
        ++inputDiscards;
        m_input.clear();
    }
    void discardOutput() override { ++outputDiscards; }
    bool write(const QByteArray& bytes) override
    {
        if (!m_open)
            return false;
        writes.append(bytes);
        written += bytes;
        if (onWrite)
            onWrite(bytes);
        return true;
    }
    QByteArray readAll() override
    {
        const QByteArray out = m_input;
        m_input.clear();
        return out;
    }

    // Bytes arrive from the unit: buffered and announced like a real port.
    void deliver(const QByteArray& bytes)
    {
        m_input += bytes;
        Q_EMIT received();
    }
    // The device vanishes.
    void vanish(const QString& reason = QStringLiteral("device removed"))
    {
        m_open = false;
        Q_EMIT lost(reason);
    }

    QList<QByteArray> writes; // one entry per write call
    QByteArray written;       // everything written, in order
    QString openError;        // when set, open() fails with this text
    int opens = 0;
    int inputDiscards = 0;
    int outputDiscards = 0;
    std::function<void(const QByteArray&)> onWrite; // the "unit": may call deliver()

private:
    QString m_name = QStringLiteral("/dev/ttyS0");
    QString m_settings = QStringLiteral("9600,N,8,1");
    QString m_error;
    QByteArray m_input;
    bool m_open = false;
};

} // namespace pelmora::test
