// pelmora-unit as a child process: started with options, its device read from the first line of its
// output, its console fed through its standard input, and stopped at the end of the test.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Skips the test case where pelmora-unit is not part of the build (a QSKIP, so in a test slot only).
#ifdef PELMORA_UNIT_PATH
#define PELMORA_SKIP_WITHOUT_UNIT() static_cast<void>(0)
#else
#define PELMORA_SKIP_WITHOUT_UNIT() QSKIP("pelmora-unit is not built here.")
#endif

namespace pelmora::test {

class UnitProcess {
public:
    UnitProcess() = default;
    ~UnitProcess();
    UnitProcess(const UnitProcess&) = delete;
    UnitProcess& operator=(const UnitProcess&) = delete;

    // Starts the built pelmora-unit (--quiet is added) and waits for its device path.
    bool start(const QStringList& options = {}, int timeoutMs = 5000);
    [[nodiscard]] QString devicePath() const { return m_device; }

    // One console command, as typed at the unit's prompt.
    void console(const QString& line);
    // Waits until the unit's output (after the device line) holds text; true when it does.
    bool waitForOutput(const QString& text, int timeoutMs = 5000);
    // One console command, then waits, running the event loop (a window may be up), until what the unit
    // prints after it holds note; true when it does.
    bool consoleUntil(const QString& line, const QString& note, int timeoutMs = 5000);
    // Everything the unit printed after the device line so far.
    [[nodiscard]] QString output();
    // Closes the unit's standard input.
    void closeConsole();

    // SIGTERM, then a kill if it does not end; returns the exit code (-1 when it had to be killed).
    int stop(int timeoutMs = 3000);
    [[nodiscard]] bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    [[nodiscard]] QProcess& process() { return m_process; }

private:
    void collect();

    QProcess m_process;
    QString m_device;
    QByteArray m_stdout;
};

} // namespace pelmora::test
