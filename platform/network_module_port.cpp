/*
 * Forwards a serial port's calls to a line object made by a factory that is looked up at run time.
 * Name, settings and time-out are stored here because they can be set before the line exists: the
 * first open() that obtains a line copies them into it, and later setters store and pass on. Until
 * then the calls act as on a closed port, returning false or empty. The factory receives this
 * object as its event sink, so the line's events arrive in the private overrides and leave as Qt
 * signals.
 */
#include "network_module_port.h"

#include "module_loader.h"

namespace pelmora {

namespace {

// The module's factory, looked for again after a failure (the file may have been installed meanwhile).
network_line::Factory loadFactory(QString* error)
{
    // Shared by all ports for the rest of the process; once it is set, later calls return it and
    // leave error untouched.
    static network_line::Factory factory = nullptr;
    if (!factory)
        factory = reinterpret_cast<network_line::Factory>(
            ResolveModuleFunction(QLatin1String(network_line::kModuleName), "PELMORA_NETWORK_MODULE",
                                  network_line::kFactoryName, error));
    return factory;
}

} // namespace

NetworkModulePort::NetworkModulePort(QObject* parent) : SerialPortService(parent) {}

NetworkModulePort::~NetworkModulePort() = default;

void NetworkModulePort::setPortName(const QString& name)
{
    m_name = name;
    if (m_line)
        m_line->setPortName(name);
}

QString NetworkModulePort::portName() const
{
    return m_name;
}

bool NetworkModulePort::setSettings(const QString& settingsText)
{
    if (!ParseLineSettings(settingsText, nullptr))
        return false;
    m_settingsText = settingsText;
    // Without a line, true only means that the text is well formed; open() hands it over later.
    return !m_line || m_line->setSettings(settingsText);
}

QString NetworkModulePort::settings() const
{
    return m_settingsText;
}

bool NetworkModulePort::open()
{
    if (!m_line) {
        QString why;
        const network_line::Factory factory = loadFactory(&why);
        network_line::Line* line = factory ? factory(network_line::kInterfaceVersion, this) : nullptr;
        if (!line) {
            if (factory)
                why = QStringLiteral("the module %1 is of another build").arg(QLatin1String(network_line::kModuleName));
            m_errorText = QStringLiteral("Cannot open %1: %2").arg(m_name.trimmed(), why);
            return false;
        }
        m_line.reset(line);
        m_line->setPortName(m_name);
        (void)m_line->setSettings(m_settingsText);
        // Zero is not passed on, so the line keeps its own time-out.
        if (m_connectTimeoutMs > 0)
            m_line->setConnectTimeoutMs(m_connectTimeoutMs);
    }
    m_errorText.clear();
    return m_line->open();
}

void NetworkModulePort::close()
{
    if (m_line)
        m_line->close();
}

bool NetworkModulePort::isOpen() const
{
    return m_line && m_line->isOpen();
}

QString NetworkModulePort::errorText() const
{
    // A load failure's text takes precedence; open() clears it once a line exists, and from then
    // on the line's text is returned.
    return m_line && m_errorText.isEmpty() ? m_line->errorText() : m_errorText;
}

void NetworkModulePort::discardInput()
{
    if (m_line)
        m_line->discardInput();
}

void NetworkModulePort::discardOutput()
{
    if (m_line)
        m_line->discardOutput();
}

bool NetworkModulePort::write(const QByteArray& bytes)
{
    return m_line && m_line->write(bytes);
}

QByteArray NetworkModulePort::readAll()
{
    return m_line ? m_line->readAll() : QByteArray();
}

void NetworkModulePort::setConnectTimeoutMs(int ms)
{
    m_connectTimeoutMs = ms;
    if (m_line)
        m_line->setConnectTimeoutMs(ms);
}

bool NetworkModulePort::isReady() const
{
    return m_line && m_line->isReady();
}

void NetworkModulePort::lineReceived()
{
    Q_EMIT received();
}

void NetworkModulePort::lineLost(const QString& reason)
{
    Q_EMIT lost(reason);
}

void NetworkModulePort::lineNotice(const QString& text)
{
    Q_EMIT notice(text);
}

void NetworkModulePort::lineReady()
{
    Q_EMIT readyForData();
}

} // namespace pelmora
