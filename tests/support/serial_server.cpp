// Starting ser2net from a test: its whole configuration on the command line, no file, no lock files.
#include "serial_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

namespace pelmora::test {

namespace {

quint16 freeLoopbackPort()
{
    // Port 0 lets the kernel choose a free port. The probe stops listening when it is destroyed on
    // return, which leaves the number for ser2net to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

SerialServer::~SerialServer()
{
    kill();
}

QString SerialServer::program()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    // The sbin directories are searched as well, since an ordinary user's PATH often leaves them
    // out.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")});
    return found;
}

QString SerialServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_mode == Mode::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp"))
        .arg(m_port);
}

bool SerialServer::start(Mode mode, const QString& device, quint16 port, int timeoutMs)
{
    // The old server has to be gone first: restart() binds the same port again, and a QProcess
    // cannot start while it is running.
    kill();
    const QString ser2net = program();
    if (ser2net.isEmpty())
        return false;
    m_mode = mode;
    m_device = device;
    m_port = port != 0 ? port : freeLoopbackPort();
    if (m_port == 0)
        return false;
    const QString accepter = mode == Mode::Rfc2217 ? QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1")
                                                   : QStringLiteral("tcp,127.0.0.1,%1");
    // -Y lines: "#" starts a new line. A new connection takes over from one not yet seen to close.
    const QStringList config{
        QStringLiteral("connection: &pelmora#  accepter: ") + accepter.arg(m_port),
        QStringLiteral("  connector: serialdev,%1,9600n81,local").arg(device),
        QStringLiteral("  options:#    kickolduser: true"),
    };
    // -n keeps ser2net in the foreground, so that m_process is the server itself and kill()
    // reaches it; -u turns the lock files off.
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-u")};
    for (const QString& line : config)
        arguments << QStringLiteral("-Y") << line;
    m_process.setProgram(ser2net);
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    // A started process has not bound its port yet, so the table is polled. This wait has a
    // timeoutMs of its own, on top of the one for starting.
    QDeadlineTimer deadline(timeoutMs);
    while (!listening()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return false;
        QThread::msleep(5);
    }
    return true;
}

bool SerialServer::listening() const
{
    // Read from the kernel's table, since a probing connection would open the device behind the server.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(m_port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address and field 3 the state, where 0A is LISTEN; a connection
        // already open on the port has another state and does not count.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

void SerialServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting reaps the child and brings the state back to NotRunning, which the next start()
    // needs.
    m_process.waitForFinished(3000);
}

} // namespace pelmora::test
