// Starting, feeding and stopping pelmora-unit from a test.
#include "unit_process.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

namespace pelmora::test {

UnitProcess::~UnitProcess()
{
    // Gives a unit that the test left running the chance to end on SIGTERM before QProcess is
    // destroyed.
    if (isRunning())
        stop();
}

bool UnitProcess::start(const QStringList& options, int timeoutMs)
{
#ifdef PELMORA_UNIT_PATH
    m_process.setProgram(QStringLiteral(PELMORA_UNIT_PATH));
#else
    return false;
#endif
    m_process.setArguments(QStringList{QStringLiteral("--quiet")} + options);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Dropped, so that diagnostics cannot be taken for the device line.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs))
        return false;
    QDeadlineTimer deadline(timeoutMs);
    // The first line may arrive in pieces. Output of "/dev/pts/4", a line end and "ready" gives
    // the device "/dev/pts/4" and leaves "ready" for output().
    while (!m_stdout.contains('\n')) {
        if (deadline.hasExpired() || !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
        m_stdout += m_process.readAllStandardOutput();
    }
    const int newline = m_stdout.indexOf('\n');
    m_device = QString::fromLocal8Bit(m_stdout.left(newline));
    m_stdout.remove(0, newline + 1);
    return !m_device.isEmpty();
}

void UnitProcess::collect()
{
    m_stdout += m_process.readAllStandardOutput();
}

void UnitProcess::console(const QString& line)
{
    m_process.write(line.toLocal8Bit() + '\n');
    m_process.waitForBytesWritten(1000);
}

bool UnitProcess::consoleUntil(const QString& line, const QString& note, int timeoutMs)
{
    // Marked before the command is sent, so that the same note printed earlier does not count.
    const int from = output().size();
    console(line);
    QDeadlineTimer deadline(timeoutMs);
    while (!output().mid(from).contains(note)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool UnitProcess::waitForOutput(const QString& text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    collect();
    while (!QString::fromLocal8Bit(m_stdout).contains(text)) {
        if (deadline.hasExpired())
            return false;
        // Waits in slices of at most 50 ms, so that the deadline and the unit's end are noticed
        // soon.
        m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 50)));
        collect();
        // A unit that has ended prints no more, so the answer is given now and not at the
        // deadline.
        if (!isRunning())
            return QString::fromLocal8Bit(m_stdout).contains(text);
    }
    return true;
}

QString UnitProcess::output()
{
    collect();
    return QString::fromLocal8Bit(m_stdout);
}

void UnitProcess::closeConsole()
{
    m_process.closeWriteChannel();
}

int UnitProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return m_process.exitCode();
    m_process.terminate();
    // QProcess reports a unit ended by the signal itself as a crash, so that gives -1 too; a unit
    // that handles SIGTERM and exits gives its own code.
    if (m_process.waitForFinished(timeoutMs))
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.kill();
    m_process.waitForFinished(timeoutMs);
    return -1;
}

} // namespace pelmora::test
