/*
 * Sets up what a unit needs to run: its line, its output streams and its way of being stopped. The
 * constructor only makes the objects; openLine then opens the device, connects signals and
 * standard input to the event loop and prints the path. A signal travels as a byte through a pipe
 * to a notifier, which calls the derived class's onTerminationSignal.
 */
#include "line_program.h"

#include "codec.h"
#include "console_output.h"
#include "pty_line.h"
#include "unit_link.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pelmora::sim {

namespace {

int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where few calls are allowed; write is one of them, so the rest of the
// work waits for the event loop. SIGTERM travels as the byte 15.
void onSignal(int signalNumber)
{
    const char b = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &b, 1);
}

constexpr int kLoggedBytes = 64;

} // namespace

LineProgram::LineProgram(UnitOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    m_out = new ConsoleOutput(STDOUT_FILENO, this);
    m_err = new ConsoleOutput(STDERR_FILENO, this);
    m_line = new PtyLine(this);
}

LineProgram::~LineProgram()
{
    RemoveUnitLink(m_options.link, m_line->devicePath());
}

bool LineProgram::openLine(QString* error)
{
    if (!m_line->open(error))
        return false;
    if (!m_options.link.isEmpty() && !MakeUnitLink(m_options.link, m_line->devicePath(), error)) {
        // The destructor hands this name to RemoveUnitLink; once cleared, it no longer names a
        // link that this object failed to make.
        m_options.link.clear();
        return false;
    }
    if (::pipe(g_signalPipe) == 0) {
        ::fcntl(g_signalPipe[0], F_SETFD, FD_CLOEXEC);
        ::fcntl(g_signalPipe[1], F_SETFD, FD_CLOEXEC);
        ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
        m_signals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(m_signals, &QSocketNotifier::activated, this, [this] {
            char b = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &b, 1);
            onTerminationSignal();
        });
    }
    m_out->write(m_line->devicePath().toLocal8Bit() + '\n');
    // A reader of the output that goes away must not end the unit.
    ::signal(SIGPIPE, SIG_IGN);
    m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_stdin, &QSocketNotifier::activated, this, [this] { onConsoleReadable(); });
    return true;
}

bool LineProgram::consoleInputEnded(bool endOfFile)
{
    if (endOfFile && !m_options.exitOnEof && ::isatty(STDIN_FILENO)) {
        // A terminal that has gone away reads as an end too, for ever: that one has ended.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) == 0 || !(input.revents & (POLLHUP | POLLERR | POLLNVAL)))
            return false;
    }
    // An input at its end stays readable, so a notifier left enabled would fire without pause.
    m_stdin->setEnabled(false);
    return true;
}

void LineProgram::log(const QString& text)
{
    if (!m_options.quiet)
        m_err->write(text.toLocal8Bit() + '\n');
}

QString LineProgram::bytesForLog(const QByteArray& bytes)
{
    // Cut before the conversion, so a huge chunk costs no more than 64 bytes of hex: 100 bytes
    // give the first 64 and " ... (100 bytes)".
    QString text = SpacedHex(BytesToHex(bytes.left(kLoggedBytes))).trimmed();
    if (bytes.size() > kLoggedBytes)
        text += QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
    return text;
}

} // namespace pelmora::sim
