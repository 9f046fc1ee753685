// ser2net as a child process: a real serial device server on a free loopback port in front of a device
// (pelmora-unit's pseudo-terminal, a test's pty peer), raw or with RFC 2217, started, killed, restarted.
#pragma once

#include <QProcess>
#include <QString>

namespace pelmora::test {

class SerialServer {
public:
    enum class Mode { Raw, Rfc2217 };

    SerialServer() = default;
    ~SerialServer();
    SerialServer(const SerialServer&) = delete;
    SerialServer& operator=(const SerialServer&) = delete;

    // The ser2net program, or empty when it is not installed.
    [[nodiscard]] static QString program();
    [[nodiscard]] static Mode modeNamed(const QString& name)
    {
        return name == QLatin1String("rfc2217") ? Mode::Rfc2217 : Mode::Raw;
    }

    // Serves `device` on a free loopback port (or `port`) and waits until it listens.
    bool start(Mode mode, const QString& device, quint16 port = 0, int timeoutMs = 5000);
    // Starts again on the same port, for the same device.
    bool restart(int timeoutMs = 5000) { return start(m_mode, m_device, m_port, timeoutMs); }
    // SIGKILL: the connections drop as when the server's machine goes away.
    void kill();

    [[nodiscard]] quint16 port() const { return m_port; }
    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    [[nodiscard]] QString url() const;
    [[nodiscard]] QString log() { return QString::fromLocal8Bit(m_process.readAll()); }

private:
    [[nodiscard]] bool listening() const;

    QProcess m_process;
    Mode m_mode = Mode::Raw;
    QString m_device;
    quint16 m_port = 0;
};

} // namespace pelmora::test
