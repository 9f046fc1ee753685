// pelmora-cli: the unit's commands from a shell or a script, through the same transaction engine and
// the same command data as the window.
#include "charset.h"
#include "codec.h"
#include "command_data.h"
#include "command_line.h"
#include "commands.h"
#include "device_schemes.h"
#include "qt_serial_port.h"
#include "report.h"
#include "serial_devices.h"
#include "transaction_engine.h"
#include "words.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace pelmora;
using namespace pelmora::cli;

namespace {

constexpr int kCardWaitAboveMs = 5000; // the rows that wait for a card have the longer time-outs
constexpr int kMsPerSecond = 1000;

struct Invocation {
    QString port;
    int baud = kDefaultLineSpeedBps;
    QString codepage;
    CommandContext context;
    bool json = false;
    bool keepGoing = false;
    QStringList words; // the command, or list / run FILE
};

void printErr(const QString& text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

void printOut(const QString& text)
{
    QTextStream out(stdout);
    out << text << '\n';
    out.flush();
}

int usageError(const QString& text)
{
    printErr(QStringLiteral("pelmora-cli: ") + text);
    return kExitUsage;
}

// What the window's "COM 1" stands for.
QString defaultDevice()
{
    return DefaultSerialDevice(1);
}

// The one place the line is made: a local device, or a serial device server (tcp://, rfc2217://), whose
// connection is made while the first request waits.
std::unique_ptr<SerialPortService> openPort(const QString& device, int baud, QString* error)
{
    auto port = std::make_unique<QtSerialPortService>();
    // A raw network line keeps the server's own settings: said once, on standard error.
    QObject::connect(port.get(), &SerialPortService::notice,
                     [](const QString& text) { printErr(QStringLiteral("pelmora-cli: ") + text); });
    port->setPortName(device);
    port->setSettings(UnitLineSettings(baud));
    if (!port->open() || !port->waitUntilReady()) {
        *error = port->errorText();
        return nullptr;
    }
    return port;
}

// "2400, 4800, 9600, 19200 or 38400": the speeds the unit takes, the last after lastSeparator.
QString lineSpeeds(const QString& lastSeparator)
{
    QString text;
    const int count = static_cast<int>(std::size(kLineSpeedsBps));
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += i == count - 1 ? lastSeparator : QStringLiteral(", ");
        text += QString::number(kLineSpeedsBps[i]);
    }
    return text;
}

// "tcp://HOST:PORT (raw) or rfc2217://HOST:PORT (takes --baud)".
QString networkDeviceForms()
{
    QStringList forms;
    for (const DeviceScheme& s : DeviceSchemes())
        if (s.kind != PortKind::SerialDevice)
            forms << QStringLiteral("%1 (%2)").arg(QLatin1String(s.form), QLatin1String(s.note));
    return forms.join(QStringLiteral(" or "));
}

QString helpText()
{
    return QStringLiteral(
               "Usage: pelmora-cli [OPTIONS] COMMAND [PARAMETERS]\n"
               "       pelmora-cli [OPTIONS] raw CODE [--hex HEX | --text TEXT]\n"
               "       pelmora-cli [OPTIONS] run FILE|-\n"
               "       pelmora-cli list\n"
               "\n"
               "Runs commands of a Trelko rewritable-card unit on a serial line, one transaction each, "
               "through the\n"
               "same transaction and command data as the pelmora window. COMMAND is the code of a command "
               "(58, 21,\n"
               "4E); list shows them with their parameters. Parameters are checked as the window's dialogs "
               "check\n"
               "them; a command left without a parameter takes the value the dialog offers.\n"
               "\n"
               "Options:\n"
               "  --port DEVICE     the serial device (default %1, as the window's \"COM 1\"), or a "
               "serial device\n"
               "                    server: %2\n"
               "  --baud RATE       %3 bit/s (default %4); always 8,N,1\n"
               "  --codepage NAME   character set of the unit's text (default Windows-1252; Shift_JIS, GBK, "
               "...)\n"
               "  --timeout MS      wait up to MS ms (1 to 65535) for each answer instead of the command's "
               "time-out\n"
               "  --json            print one JSON object per transaction\n"
               "  --keep-going      run: go on after a failed transaction\n"
               "  --yes             send 5B and 91, which wear the unit's memory\n"
               "  -h, --help        show this help\n"
               "  -v, --version     show the version\n"
               "\n"
               "Texts (--text, --setting, --data, raw --text) may hold \\e (ESC), \\r, \\n, \\t, \\0, \\\\ "
               "and \\xHH.\n"
               "Pictures (43, 4D, 44, 45) are PNG, PBM or other files; a pixel darker than half is a dot.\n"
               "A run FILE holds one command a line in the same words; # starts a comment. Every line is "
               "checked\n"
               "first; the exit status is that of the first failed transaction.\n"
               "\n"
               "Output: the answer decoded as the window shows it (\"ROM Version: V1.0\"), or the "
               "transaction's\n"
               "message (\"Time up!\"); with --json, command, request, answer, status, statusText, decoded, "
               "outcome,\n"
               "response, resends and durationMs.\n"
               "\n"
               "Exit status:\n"
               "  0  every transaction ended with an answer whose status is 20h or that carries data\n"
               "  1  an answer carried another status\n"
               "  2  bad usage; nothing was sent\n"
               "  3  the port could not be opened, or was lost\n"
               "  4  time-up, reject (10h) or an unexpected control character\n"
               "  130  interrupted (Ctrl+C); nothing further was sent\n")
        .arg(defaultDevice(), networkDeviceForms(), lineSpeeds(QStringLiteral(" or ")))
        .arg(kDefaultLineSpeedBps);
}

QString listText()
{
    QString text;
    for (const CommandInfo& c : CommandTable()) {
        const QString syntax = ParameterSyntax(c);
        text += QStringLiteral("%1  %2").arg(HexByte(c.code), CaptionWithoutCode(c));
        if (!syntax.isEmpty())
            text += QStringLiteral("  ") + syntax;
        text += QLatin1Char('\n');
    }
    text.chop(1);
    return text;
}

// The options before the command; false (message printed, exit status set) to end at once.
bool parseInvocation(const QStringList& args, Invocation* inv, int* exitStatus)
{
    int i = 0;
    const auto value = [&](const QString& name, QString* out) {
        if (i + 1 >= args.size()) {
            *exitStatus = usageError(QStringLiteral("%1 needs a value").arg(name));
            return false;
        }
        *out = args.at(++i);
        return true;
    };
    for (; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            break;
        QString v;
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            printOut(helpText());
            *exitStatus = kExitOk;
            return false;
        } else if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            printOut(QStringLiteral("pelmora-cli ") + QLatin1String(PELMORA_VERSION));
            *exitStatus = kExitOk;
            return false;
        } else if (a == QLatin1String("--json")) {
            inv->json = true;
        } else if (a == QLatin1String("--keep-going")) {
            inv->keepGoing = true;
        } else if (a == QLatin1String("--yes")) {
            inv->context.yes = true;
        } else if (a == QLatin1String("--port")) {
            if (!value(a, &inv->port))
                return false;
        } else if (a == QLatin1String("--codepage")) {
            if (!value(a, &inv->codepage))
                return false;
        } else if (a == QLatin1String("--baud")) {
            if (!value(a, &v))
                return false;
            const std::optional<int> baud = ParseWholeNumber(v);
            if (!baud || !IsLineSpeed(*baud)) {
                *exitStatus = usageError(
                    QStringLiteral("--baud: \"%1\" is none of %2").arg(v, lineSpeeds(QStringLiteral(", "))));
                return false;
            }
            inv->baud = *baud;
        } else if (a == QLatin1String("--timeout")) {
            if (!value(a, &v))
                return false;
            const std::optional<int> ms = ParseWholeNumber(v);
            if (!ms || *ms < 1 || *ms > 65535) {
                *exitStatus =
                    usageError(QStringLiteral("--timeout: \"%1\" is not a time-out of 1 to 65535 ms").arg(v));
                return false;
            }
            inv->context.timeoutMs = *ms;
        } else {
            *exitStatus = usageError(QStringLiteral("%1: unknown option (see --help)").arg(a));
            return false;
        }
    }
    inv->words = args.mid(i);
    if (inv->words.isEmpty()) {
        *exitStatus = usageError(QStringLiteral("no command given (see --help, or list for the commands)"));
        return false;
    }
    if (inv->port.isEmpty())
        inv->port = defaultDevice();
    if (!inv->codepage.isEmpty()) {
        QString error;
        if (!Charset::selectSystem(inv->codepage, &error)) {
            *exitStatus = usageError(QStringLiteral("--codepage: ") + error);
            return false;
        }
    }
    return true;
}

// The requests of a run file, every line checked before anything is sent.
bool readRunFile(const QString& path, const CommandContext& context, std::vector<Request>* requests,
                 int* exitStatus)
{
    QFile file;
    const bool fromStdin = path == QLatin1String("-");
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *exitStatus = usageError(QStringLiteral("run: %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString name = fromStdin ? QStringLiteral("standard input") : path;
    for (int n = 0; n < lines.size(); ++n) {
        QStringList words;
        QString error;
        Request request;
        if (!SplitLine(lines.at(n), &words, &error) ||
            (!words.isEmpty() && !ParseCommand(words, context, &request, &error))) {
            *exitStatus = usageError(QStringLiteral("%1:%2: %3").arg(name).arg(n + 1).arg(error));
            return false;
        }
        if (!words.isEmpty())
            requests->push_back(request);
    }
    return true;
}

#ifdef Q_OS_UNIX
int g_interruptPipe[2] = {-1, -1};
void onInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_interruptPipe[1], &byte, 1);
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(PELMORA_VERSION));

    Invocation inv;
    int exitStatus = kExitOk;
    if (!parseInvocation(app.arguments().mid(1), &inv, &exitStatus))
        return exitStatus;

    std::vector<Request> requests;
    const QString& first = inv.words.constFirst();
    if (first == QLatin1String("list")) {
        if (inv.words.size() > 1)
            return usageError(QStringLiteral("list takes nothing more"));
        printOut(listText());
        return kExitOk;
    }
    if (first == QLatin1String("run")) {
        if (inv.words.size() != 2)
            return usageError(QStringLiteral("run takes one FILE, or - for standard input"));
        if (!readRunFile(inv.words.at(1), inv.context, &requests, &exitStatus))
            return exitStatus;
    } else {
        Request request;
        QString error;
        if (!ParseCommand(inv.words, inv.context, &request, &error)) {
            if (error.contains(QLatin1String("add --yes")))
                printErr(MemoryWriteWarning(HexByte(request.code))
                             .replace(QLatin1String("\r\n"), QLatin1String("\n")));
            return usageError(error);
        }
        requests.push_back(request);
    }

    QString error;
    std::unique_ptr<SerialPortService> port = openPort(inv.port, inv.baud, &error);
    if (!port) {
        printErr(QStringLiteral("pelmora-cli: %1: %2").arg(inv.port, error));
        return kExitPort;
    }
    TransactionEngine engine(*port);

    bool interrupted = false;
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> interruptNotifier;
    if (::pipe(g_interruptPipe) == 0) {
        ::fcntl(g_interruptPipe[1], F_SETFL, O_NONBLOCK);
        interruptNotifier = std::make_unique<QSocketNotifier>(g_interruptPipe[0], QSocketNotifier::Read);
        QObject::connect(interruptNotifier.get(), &QSocketNotifier::activated, [&] {
            char byte = 0;
            [[maybe_unused]] const ssize_t n = ::read(g_interruptPipe[0], &byte, 1);
            interrupted = true;
            engine.abandon();
        });
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    const bool stderrIsTerminal = ::isatty(STDERR_FILENO) != 0;
#else
    const bool stderrIsTerminal = false;
#endif

    exitStatus = kExitOk;
    for (const Request& request : requests) {
        QCoreApplication::processEvents();
        if (interrupted)
            break;
        if (stderrIsTerminal && FindCommand(request.code) &&
            FindCommand(request.code)->timeoutMs > kCardWaitAboveMs)
            printErr(QStringLiteral("waiting for a card (up to %1 s)")
                         .arg((request.timeoutMs + kMsPerSecond - 1) / kMsPerSecond));
        const TransactionOutcome outcome = engine.run(request.packetHex, request.timeoutMs);
        if (outcome.end == TransactionEnd::Abandoned || interrupted) {
            interrupted = true;
            break;
        }
        printOut(inv.json ? JsonLine(outcome) : TextLine(outcome));
        const int status = ExitStatusOf(outcome);
        if (request.notice && status == kExitOk)
            printErr(QLatin1String(kResetPrinterNotice));
        if (status != kExitOk && exitStatus == kExitOk)
            exitStatus = status;
        if (status != kExitOk && (!inv.keepGoing || status == kExitPort))
            break;
    }
    port->close();
    if (interrupted) {
        printErr(QStringLiteral("pelmora-cli: interrupted; nothing further was sent"));
        return kExitInterrupted;
    }
    return exitStatus;
}
