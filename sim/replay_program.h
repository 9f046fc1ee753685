// pelmora-unit --replay FILE: the unit's side of a recorded session played back on a pseudo-terminal.
// Each request equal to the recording's next is answered with the recorded bytes after the recorded
// pause (scaled); one that differs is told on standard output with the recorded one and not answered.
// The replay ends when the host closes the line with the recording played (or in the middle of a
// session), on quit or at the end of the console input (--exit-on-eof), or on SIGTERM; it then says how
// much was replayed and exits 0 only when all of it was and no request differed.
#pragma once

#include "line_program.h"
#include "replay_script.h"

#include <QElapsedTimer>

#include <memory>

class QTimer;

namespace pelmora::sim {

class ReplayProgram final : public LineProgram {
    Q_OBJECT
public:
    explicit ReplayProgram(UnitOptions options, QObject* parent = nullptr);

    // Reads the recording, opens the line and prints the device path as the first line of output. 0, or
    // the exit status with the reason: 2 for a recording that cannot be read, 1 for the line or its link.
    int start(QString* error);

private:
    void onBytes(const QByteArray& bytes);
    void onHostClosed();
    void onTerminationSignal() override;
    void onConsoleReadable() override;
    void answerWhatIsDue();
    void report(const std::vector<ReplayDifference>& differences);
    void finish(const QString& why);
    [[nodiscard]] QString progressText() const;
    void say(const QString& text);

    std::unique_ptr<ReplayMatcher> m_matcher;
    int m_sessions = 0;
    int m_transactions = 0;
    QTimer* m_quiet = nullptr; // a packet of the host left open this long is taken as it is
    QElapsedTimer m_clock;
    qint64 m_lastAnswerAtMs = 0; // when the last answer was due to go out
    QByteArray m_consoleLine;
    bool m_consoleSkipping = false; // the rest of an overlong console line is not read
    int m_differencesBefore = 0;    // differences told before the current host opened the line
    bool m_finished = false;
};

} // namespace pelmora::sim
