// The replaying unit: the recording's answers on the line, the host's requests checked against it.
#include "replay_program.h"

#include "codec.h"
#include "console_output.h"
#include "pty_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <unistd.h>

namespace pelmora::sim {

namespace {

constexpr int kQuietMs = 200;
constexpr qint64 kApartMs = 50; // five polls of the console's transaction: time to take the first
constexpr qsizetype kMaxConsoleLineBytes = 1024;

} // namespace

ReplayProgram::ReplayProgram(UnitOptions options, QObject* parent) : LineProgram(std::move(options), parent)
{
    connect(m_line, &PtyLine::received, this, &ReplayProgram::onBytes);
    connect(m_line, &PtyLine::hostClosed, this, &ReplayProgram::onHostClosed);
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    connect(m_quiet, &QTimer::timeout, this, [this] {
        report(m_matcher->flush());
        answerWhatIsDue();
    });
    m_clock.start();
}

int ReplayProgram::start(QString* error)
{
    SessionContents contents;
    QString reason;
    if (!ReadSessionFile(m_options.replay, &contents, &reason)) {
        *error = QStringLiteral("Cannot read %1: %2").arg(m_options.replay, reason);
        return 2;
    }
    // Not one record in it (another kind of file, the unit's own log): there is nothing whose replay
    // could pass.
    if (contents.sessions.empty()) {
        *error = QStringLiteral("%1 holds no recorded session").arg(m_options.replay);
        return 2;
    }
    m_sessions = static_cast<int>(contents.sessions.size());
    for (const RecordedSession& session : contents.sessions)
        m_transactions += static_cast<int>(session.transactions.size());
    m_matcher = std::make_unique<ReplayMatcher>(BuildReplaySteps(contents));

    if (!openLine(error))
        return 1;

    say(QStringLiteral("Replaying %1 on %2: %3 answers to %4 bytes from the host, %5 transactions in %6 "
                       "sessions, at speed %7.")
            .arg(m_options.replay, m_line->devicePath())
            .arg(m_matcher->answersTotal())
            .arg(m_matcher->hostBytesTotal())
            .arg(m_transactions)
            .arg(m_sessions)
            .arg(m_options.replaySpeed));
    if (contents.cutAtEnd)
        say(QStringLiteral("The last line of the recording was cut; it is left out."));
    if (contents.skippedLines > 0)
        say(QStringLiteral("%1 lines of the recording are not records and are left out.")
                .arg(contents.skippedLines));
    // A recording that begins with the unit's own chunk sends it at once.
    answerWhatIsDue();
    return 0;
}

void ReplayProgram::onBytes(const QByteArray& bytes)
{
    if (m_finished)
        return;
    log(QStringLiteral("<- %1").arg(bytesForLog(bytes)));
    report(m_matcher->feed(bytes));
    answerWhatIsDue();
    if (m_matcher->holdsUnmatched())
        m_quiet->start(kQuietMs);
    else
        m_quiet->stop();
}

void ReplayProgram::answerWhatIsDue()
{
    while (const ReplayStep* step = m_matcher->due()) {
        // After the host's bytes the pause runs from now; between two chunks of the unit, from the last.
        const qint64 nowMs = m_clock.elapsed();
        qint64 gapMs = std::llround(static_cast<double>(step->gapUs) * m_options.replaySpeed / 1000.0);
        const qint64 from = step->expect.empty() ? std::max(nowMs, m_lastAnswerAtMs) : nowMs;
        // Chunks the unit sent one after the other reach the host apart, however fast the replay: merged,
        // they would be one answer of another shape (a late 22h joined to the cancel's answer).
        if (step->expect.empty())
            gapMs = std::max(gapMs, std::min<qint64>(kApartMs, step->gapUs / 1000));
        m_lastAnswerAtMs = from + gapMs;
        log(QStringLiteral("-> %1").arg(bytesForLog(step->answer)));
        m_line->send(step->answer, static_cast<int>(m_lastAnswerAtMs - nowMs));
        report(m_matcher->answered());
    }
}

void ReplayProgram::report(const std::vector<ReplayDifference>& differences)
{
    for (const ReplayDifference& d : differences) {
        if (d.expected.isEmpty())
            say(QStringLiteral("Not answered: %1 came after the end of the recording.")
                    .arg(bytesForLog(d.received)));
        else
            say(QStringLiteral("Not answered: the host sent %1 where the recording has %2.")
                    .arg(bytesForLog(d.received), bytesForLog(d.expected)));
    }
}

void ReplayProgram::onHostClosed()
{
    if (m_finished)
        return;
    log(QStringLiteral("-- the host closed the line"));
    if (m_matcher->exhausted()) {
        report(m_matcher->flush());
        finish(QStringLiteral("The host closed the line after the end of the recording."));
    } else if (m_matcher->atSessionStart() && m_matcher->differences() == m_differencesBefore) {
        // Each recorded session was a host of its own: the next one opens the line again.
        say(QStringLiteral("The host closed the line between two sessions; waiting for the next."));
        m_differencesBefore = m_matcher->differences();
    } else {
        report(m_matcher->flush());
        finish(QStringLiteral("The host closed the line before the end of the recording."));
    }
}

void ReplayProgram::onTerminationSignal()
{
    finish(QStringLiteral("Stopped."));
}

void ReplayProgram::onConsoleReadable()
{
    char buf[1024];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        m_consoleLine.append(buf, static_cast<int>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        if (consoleInputEnded(n == 0) && m_options.exitOnEof) {
            finish(QStringLiteral("The console input ended."));
            return;
        }
    }
    qsizetype newline = 0;
    while ((newline = m_consoleLine.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_consoleLine.left(newline)).trimmed();
        m_consoleLine.remove(0, newline + 1);
        if (m_consoleSkipping) {
            m_consoleSkipping = false; // the end of an overlong line
            continue;
        }
        if (line == QLatin1String("quit")) {
            finish(QStringLiteral("Quit."));
            return;
        }
        if (line == QLatin1String("status"))
            say(progressText());
        else if (!line.isEmpty())
            say(QStringLiteral("While replaying the unit knows: status, quit."));
    }
    // No command is this long: a stream without line feeds must not fill memory.
    if (m_consoleLine.size() > kMaxConsoleLineBytes) {
        m_consoleLine.clear();
        m_consoleSkipping = true;
    }
}

QString ReplayProgram::progressText() const
{
    QString text =
        QStringLiteral("Replayed %1 of %2 answers and %3 of %4 bytes from the host; %5 requests differed.")
            .arg(m_matcher->answersSent())
            .arg(m_matcher->answersTotal())
            .arg(m_matcher->hostBytesMatched())
            .arg(m_matcher->hostBytesTotal())
            .arg(m_matcher->differences());
    if (!m_matcher->exhausted()) {
        const QByteArray next = m_matcher->expectedNext();
        text += next.isEmpty() ? QStringLiteral(" Next: an answer of the unit.")
                               : QStringLiteral(" Next expected from the host: %1.").arg(bytesForLog(next));
    }
    return text;
}

void ReplayProgram::finish(const QString& why)
{
    if (m_finished)
        return;
    m_finished = true;
    say(why);
    say(progressText());
    const bool whole = m_matcher->exhausted() && m_matcher->differences() == 0;
    if (whole)
        say(QStringLiteral("The whole recording was replayed."));
    else if (m_matcher->exhausted())
        say(QStringLiteral("The whole recording was replayed, but the host sent a request that differed."));
    else
        say(QStringLiteral("The recording was not replayed whole."));
    QTimer::singleShot(0, qApp, [whole] { QCoreApplication::exit(whole ? 0 : 1); });
}

void ReplayProgram::say(const QString& text)
{
    m_out->write(text.toLocal8Bit() + '\n');
}

} // namespace pelmora::sim
