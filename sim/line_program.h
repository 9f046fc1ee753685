// What pelmora-unit's two ways of running share: its options, the pseudo-terminal line with the link
// named to it, the console's output and error streams, standard input watched, and SIGTERM and SIGINT
// taken on the event loop.
#pragma once

#include "unit_options.h"

#include <QObject>

class QSocketNotifier;

namespace pelmora::sim {

class ConsoleOutput;
class PtyLine;

class LineProgram : public QObject {
public:
    explicit LineProgram(UnitOptions options, QObject* parent = nullptr);
    ~LineProgram() override;

protected:
    // Opens the line and its link, takes the signals, prints the device path as the first line of
    // standard output (scripts and tests read it before anything else) and watches standard input.
    bool openLine(QString* error);
    // SIGTERM or SIGINT arrived.
    virtual void onTerminationSignal() = 0;
    virtual void onConsoleReadable() = 0;
    // Standard error, unless --quiet.
    void log(const QString& text);
    // After a read of standard input that gave its end (endOfFile) or failed: true when the input has
    // ended for good, and it is then no longer watched. A Ctrl-D typed at a terminal reads as an end,
    // yet the operator goes on typing there, so a terminal ends only with --exit-on-eof.
    bool consoleInputEnded(bool endOfFile);
    // A long chunk (noise) is logged by its start and length.
    [[nodiscard]] static QString bytesForLog(const QByteArray& bytes);

    UnitOptions m_options;
    PtyLine* m_line = nullptr;
    ConsoleOutput* m_out = nullptr;
    ConsoleOutput* m_err = nullptr;
    QSocketNotifier* m_stdin = nullptr;

private:
    QSocketNotifier* m_signals = nullptr;
};

} // namespace pelmora::sim
