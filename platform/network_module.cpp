// The network module: NetworkPort and QtNetwork behind the plain interface of network_line.h, loaded by
// the programs only when a tcp:// or rfc2217:// device is opened, so a local device never pays for
// QtNetwork and the libraries it brings (proxy, Kerberos, compression).
#include "network_line.h"
#include "network_port.h"

namespace pelmora {

namespace {

class ModuleLine final : public network_line::Line {
public:
    explicit ModuleLine(network_line::LineEvents* events)
    {
        QObject::connect(&m_port, &SerialPortService::received, &m_port, [events] { events->lineReceived(); });
        QObject::connect(&m_port, &SerialPortService::lost, &m_port,
                         [events](const QString& reason) { events->lineLost(reason); });
        QObject::connect(&m_port, &SerialPortService::notice, &m_port,
                         [events](const QString& text) { events->lineNotice(text); });
        QObject::connect(&m_port, &NetworkPort::readyForData, &m_port, [events] { events->lineReady(); });
    }

    void setPortName(const QString& name) override { m_port.setPortName(name); }
    bool setSettings(const QString& settingsText) override { return m_port.setSettings(settingsText); }
    bool open() override { return m_port.open(); }
    void close() override { m_port.close(); }
    [[nodiscard]] bool isOpen() const override { return m_port.isOpen(); }
    [[nodiscard]] QString errorText() const override { return m_port.errorText(); }
    void discardInput() override { m_port.discardInput(); }
    void discardOutput() override { m_port.discardOutput(); }
    bool write(const QByteArray& bytes) override { return m_port.write(bytes); }
    QByteArray readAll() override { return m_port.readAll(); }
    [[nodiscard]] bool isReady() const override { return m_port.isReady(); }
    void setConnectTimeoutMs(int ms) override { m_port.setConnectTimeoutMs(ms); }

private:
    NetworkPort m_port;
};

} // namespace

} // namespace pelmora

extern "C" Q_DECL_EXPORT pelmora::network_line::Line* pelmora_network_line_create(
    int interfaceVersion, pelmora::network_line::LineEvents* events)
{
    if (interfaceVersion != pelmora::network_line::kInterfaceVersion || !events)
        return nullptr;
    return new pelmora::ModuleLine(events);
}
