// The running unit: requests from the line, console lines from standard input, timers and signals.
#include "unit_program.h"

#include "codec.h"
#include "commands.h"
#include "console_output.h"
#include "pty_line.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <unistd.h>

namespace pelmora::sim {

namespace {

// Serves two inputs that act on the one m_model: the host's bytes on the pseudo-terminal and the
// operator's lines on standard input. Both paths give a text for say(), which writes to the
// operator, and replies for sendReplies(), which applies the line faults and sends them to the
// host. afterAction() has to follow whatever may have changed the model, because it refreshes the
// face picture and starts or stops the two wait timers from the new state. start() opens the line
// and settles whether the console shows a prompt.
static_assert(kMaxQueuedBytes > kMaxNoiseBytes + kMaxFrameBytes,
              "a noise burst and its answer fit the queue");

// Far above any console command (a face file name included); a longer line is no command and is not
// kept, so a stream without line feeds cannot fill memory.
constexpr qsizetype kMaxConsoleLineBytes = 64 * 1024;

} // namespace

// The base class has taken the options by move, so the members are built from m_options; the
// parameter is moved-from by then.
UnitProgram::UnitProgram(UnitOptions options, QObject* parent)
    : LineProgram(std::move(options), parent), m_model(m_options.unit), m_faults(m_options.faults)
{
    m_line->setLineSpeed(m_options.lineSpeed);
    connect(m_line, &PtyLine::received, this, &UnitProgram::onBytes);
    connect(m_line, &PtyLine::dropped, this, &UnitProgram::onDropped);
    connect(m_line, &PtyLine::hostClosed, this, &UnitProgram::onHostClosed);
    m_autoInsert = new QTimer(this);
    m_autoInsert->setSingleShot(true);
    connect(m_autoInsert, &QTimer::timeout, this, [this] {
        // One firing does one step. If a command still waits after the removal, afterAction()
        // starts the timer again: with autoInsertMs at 500 the old card leaves after 500 ms and a
        // new one enters 500 ms later.
        const Outcome out =
            m_model.waitKind() == WaitKind::Removal ? m_model.removeCard() : m_model.insertCard();
        say(QStringLiteral("(automatic) ") + out.note);
        sendReplies(out.replies);
        afterAction();
    });
    m_waitLimit = new QTimer(this);
    m_waitLimit->setSingleShot(true);
    connect(m_waitLimit, &QTimer::timeout, this, [this] {
        const Outcome out = m_model.giveUpWait();
        say(out.note);
        sendReplies(out.replies);
        afterAction();
    });
}

bool UnitProgram::start(QString* error)
{
    if (!openLine(error))
        return false;
    // Has to be known before the first say(), which adds its prompt only when input and output are
    // both terminals; output piped into a program stays free of it.
    m_interactive = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);

    say(QStringLiteral("Simulated card unit ready on %1. Type help for the console commands.")
            .arg(m_line->devicePath()));
    if (m_model.cardPosition() != CardPosition::None)
        say(QStringLiteral("A card is inside."));
    // m_faceWritten is still false here, so a blank face is written as well.
    writeFacePng();
    return true;
}

void UnitProgram::onTerminationSignal()
{
    QCoreApplication::quit();
}

void UnitProgram::onConsoleReadable()
{
    // One read per notice: standard input may be the operator's terminal, which stays blocking.
    char buf[1024];
    // A result of 0 is the end of input. EINTR and EAGAIN only mean that nothing came this time;
    // another error is handled like the end.
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
        m_consoleLine.append(buf, static_cast<int>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of input: the last line counts even without its line feed.
        if (!m_consoleLine.isEmpty() && !m_consoleLine.endsWith('\n'))
            m_consoleLine.append('\n');
        // The quit is queued, so the lines still held in m_consoleLine are executed by the loop
        // below before the event loop sees it.
        if (consoleInputEnded(n == 0) && m_options.exitOnEof)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    // Only the bytes not looked at before are searched: a long line arriving in many reads costs its
    // length once.
    qsizetype newline = 0;
    // With "sta" held, m_consoleScanned is 3. When "tus" with a line feed and "he" arrive, the
    // search starts at 3 and finds the feed at 6. "status" is cut off and the count returns to 0,
    // because positions have shifted and "he" may hold another feed.
    while ((newline = m_consoleLine.indexOf('\n', m_consoleScanned)) >= 0) {
        const QByteArray raw = m_consoleLine.left(newline);
        m_consoleLine.remove(0, newline + 1);
        m_consoleScanned = 0;
        // What stands before this line feed is only the tail of a line whose start was discarded,
        // so it must not run as a command.
        if (m_consoleSkipping) {
            m_consoleSkipping = false; // the end of an overlong line
            continue;
        }
        const ConsoleResult result = m_console.execute(QString::fromLocal8Bit(raw).trimmed());
        if (!result.text.isEmpty())
            say(result.text);
        sendReplies(result.replies);
        if (result.noiseBytes > 0)
            sendRaw(Noise(result.noiseBytes), QStringLiteral("noise"));
        afterAction();
        if (result.quit) {
            // Replies and noise of the quitting command have been handed to the line by now; lines
            // typed after it are not executed.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
    }
    m_consoleScanned = m_consoleLine.size();
    // Checked after the loop, so only an unfinished line is measured: 65536 bytes are kept, 65537
    // are discarded. The notice comes once for each such line, however often the buffer fills
    // again.
    if (m_consoleLine.size() > kMaxConsoleLineBytes) {
        if (!m_consoleSkipping)
            say(QStringLiteral(
                    "A console line longer than %1 bytes is no command: ignored up to its line feed.")
                    .arg(kMaxConsoleLineBytes));
        m_consoleSkipping = true;
        m_consoleLine.clear();
        m_consoleScanned = 0;
    }
}

void UnitProgram::onBytes(const QByteArray& bytes)
{
    for (const FrameEvent& frame : m_reader.feed(bytes)) {
        // A damaged frame reaches neither the fault counter nor the model; the host is asked to
        // send it again.
        if (frame.kind == FrameEvent::Kind::BadBcc) {
            log(QStringLiteral("<- frame with a wrong block check"));
            sendRaw(QByteArray(1, kResendRequest), QStringLiteral("resend request"));
            continue;
        }
        handleRequest(frame);
    }
    afterAction();
}

void UnitProgram::handleRequest(const FrameEvent& frame)
{
    log(QStringLiteral("<- %1h %2").arg(HexByte(frame.code), bytesForLog(frame.data)).trimmed());
    // The verdict is taken before the model sees the request, so a request refused by a fault
    // leaves the card, the buffers and the counters as they were.
    switch (m_faults.onRequest()) {
    case LineFaults::Verdict::Resend:
        sendRaw(QByteArray(1, kResendRequest), QStringLiteral("resend request (fault)"));
        return;
    case LineFaults::Verdict::Reject:
        sendRaw(QByteArray(1, kReject), QStringLiteral("reject (fault)"));
        return;
    case LineFaults::Verdict::Execute:
        break;
    }
    const Outcome out = m_model.request(frame.code, frame.data);
    if (!out.note.isEmpty())
        say(out.note);
    sendReplies(out.replies);
}

void UnitProgram::sendReplies(const std::vector<Reply>& replies)
{
    for (const Reply& reply : replies) {
        const QByteArray bytes = m_faults.answerBytes(reply);
        // The cancelled command's answer gets the gap on top of the general delay: with delayMs 20
        // and cancelGapMs 100 it is sent with 120, the cancel's own answer with 20.
        const int delay = m_options.faults.delayMs + (reply.afterCancel ? m_options.cancelGapMs : 0);
        if (bytes.isEmpty()) {
            log(QStringLiteral("-> (silent)"));
            continue;
        }
        log(QStringLiteral("-> %1").arg(bytesForLog(bytes)));
        m_line->send(bytes, delay, m_options.faults.byteByByte ? m_options.faults.byteGapMs : -1);
    }
}

void UnitProgram::sendRaw(const QByteArray& bytes, const QString& what)
{
    // These bytes do not pass through m_faults.answerBytes(), so the silent fault has to be
    // honoured here.
    if (m_options.faults.silent) {
        log(QStringLiteral("-> (silent) %1").arg(what));
        return;
    }
    log(QStringLiteral("-> %1 (%2)").arg(bytesForLog(bytes), what));
    m_line->send(bytes, m_options.faults.delayMs,
                 m_options.faults.byteByByte ? m_options.faults.byteGapMs : -1);
}

void UnitProgram::writeFacePng()
{
    if (m_options.facePng.isEmpty())
        return;
    const DotBitmap& face = m_model.cardFace().face();
    // The print count is compared too, so a print that leaves the same dots still renews the file.
    if (m_faceWritten && face == m_writtenFace && m_model.printCount() == m_writtenPrints)
        return;
    // Noted before saving: a failed write is reported once and tried again only after the next
    // change, not after every action.
    m_faceWritten = true;
    m_writtenFace = face;
    m_writtenPrints = m_model.printCount();
    QString error;
    if (!SaveFacePicture(m_model, m_options.facePng, &error))
        say(QStringLiteral("Cannot write the face to %1: %2").arg(m_options.facePng, error));
}

void UnitProgram::afterAction()
{
    writeFacePng();
    if (m_model.waitKind() == WaitKind::None) {
        m_autoInsert->stop();
        m_waitLimit->stop();
        return;
    }
    // afterAction() also runs for actions that have nothing to do with the wait, such as a status
    // request. Restarting a running timer would push the deadline back each time.
    if (m_options.autoInsertMs >= 0 && !m_autoInsert->isActive())
        m_autoInsert->start(m_options.autoInsertMs);
    if (!m_waitLimit->isActive()) {
        int limit = m_options.waitLimitMs;
        // A negative setting takes the command's own time-out, and a command not found in the
        // table gives 0. With 0 no timer starts, so the wait has no end of its own.
        if (limit < 0) {
            const CommandInfo* command = FindCommand(m_model.waitingCommand());
            limit = command ? command->timeoutMs : 0;
        }
        if (limit > 0)
            m_waitLimit->start(limit);
    }
}

void UnitProgram::say(const QString& text)
{
    m_out->write(text.toLocal8Bit() + (m_interactive ? "\n> " : "\n"));
}

void UnitProgram::onDropped(qint64 bytes)
{
    // Once for each host: one that never reads would otherwise fill the console with these.
    if (m_droppingNoted)
        return;
    m_droppingNoted = true;
    say(QStringLiteral("The host does not read: the oldest %1 bytes of the answers were dropped, as a line "
                       "would lose them.")
            .arg(bytes));
}

void UnitProgram::onHostClosed(qint64 discardedBytes)
{
    // Drops a half-received frame, which would otherwise be joined to the first bytes of the next
    // host. The model is not touched: a card or a waiting command outlives the host.
    m_reader.reset();
    m_droppingNoted = false;
    if (discardedBytes > 0)
        say(QStringLiteral("The host closed the line; %1 bytes it had not read were thrown away.")
                .arg(discardedBytes));
    log(QStringLiteral("-- the host closed the line"));
}

} // namespace pelmora::sim
