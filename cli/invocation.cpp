/*
 * Turns the program's arguments and environment into an Invocation, and builds the help text from
 * the same option table. Parsing goes over the arguments twice: first to learn whether errors are
 * to be told as JSON, then to read the options up to the first command word. The environment and
 * the defaults fill in what was not given, and the character set is selected last. The table tells
 * the first pass which options take a value, but the second pass names each option itself, so a
 * new option belongs in both.
 */
#include "invocation.h"

#include "charset.h"
#include "device_schemes.h"
#include "record.h"
#include "serial_devices.h"
#include "serial_port.h"
#include "words.h"

#include <algorithm>
#include <iterator>

namespace pelmora::cli {

namespace {

// The refusal message and the help text spell out 65535 themselves, so a new limit has to be
// changed there too.
constexpr int kMaxTimeoutMs = 65535;

// What the window's "COM 1" stands for.
QString defaultDevice()
{
    return DefaultSerialDevice(1);
}

std::optional<int> lineSpeed(const QString& text)
{
    // Text that is no number and a number that is no line speed give the same empty result, and
    // callers answer both with speedsRefused.
    const std::optional<int> baud = ParseWholeNumber(text);
    if (!baud || !IsLineSpeed(*baud))
        return std::nullopt;
    return baud;
}

// "2400, 4800, 9600, 19200 or 38400": the speeds the unit takes, the last after lastSeparator.
QString lineSpeeds(const QString& lastSeparator)
{
    QString text;
    const int count = static_cast<int>(std::size(kLineSpeedsBps));
    for (int i = 0; i < count; ++i) {
        // No separator goes before the first speed, and lastSeparator goes before the last one: "
        // or " for the help, a plain comma for the refusal.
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
    // Serial devices are left out, as the help describes them in its own words.
    for (const DeviceScheme& s : DeviceSchemes())
        if (s.kind != PortKind::SerialDevice)
            forms << QStringLiteral("%1 (%2)").arg(QLatin1String(s.form), QLatin1String(s.note));
    return forms.join(QStringLiteral(" or "));
}

// where names the source of the bad value, --baud or PELMORA_BAUD. The texts are filled in by one
// arg call, so a percent sign in what was typed is not read as a marker.
QString speedsRefused(const QString& where, const QString& text)
{
    return QStringLiteral("%1: \"%2\" is none of %3")
        .arg(where, Excerpt(text), lineSpeeds(QStringLiteral(", ")));
}

} // namespace

// The markers %1 to %4 are filled in by HelpText when the help is shown. A null value marks a
// flag; the first pass of ParseInvocation relies on this to step over values.
const std::vector<ProgramOption>& ProgramOptions()
{
    static const std::vector<ProgramOption> options = {
        {"--port", "DEVICE",
         "the serial device (default $PELMORA_PORT, else %1, as the window's \"COM 1\"),\n"
         "or a serial device server: %2"},
        {"--baud", "RATE", "%3 bit/s (default $PELMORA_BAUD, else %4); 8,N,1"},
        {"--codepage", "NAME",
         "character set of the unit's text (default Windows-1252; Shift_JIS, GBK, ...)"},
        {"--timeout", "MS",
         "wait up to MS ms (1 to 65535) for each answer instead of the command's time-out"},
        {"--json", nullptr, "print one JSON object per transaction (and per error)"},
        {"--dry-run", nullptr, "print the packet each command would send, as hex with its BCC; open nothing"},
        {"--keep-going", nullptr, "run: go on after a failed line or transaction"},
        {"--record", "FILE",
         "append the session to FILE: every chunk of bytes on the line and every transaction,\n"
         "as JSON Lines (decode FILE shows it again; pelmora-unit --replay FILE plays it back)"},
        {"--yes", nullptr, "send 5B and 91, which wear the unit's memory"},
        {"--help", nullptr, "show this help (also -h); COMMAND --help shows one command's"},
        {"--version", nullptr, "show the version (also -v)"},
    };
    return options;
}

bool IsProgramOption(const QString& name)
{
    // The table holds the long names, so the short forms -h and -v are not found here.
    const QString dashed = QStringLiteral("--") + name;
    return std::any_of(ProgramOptions().begin(), ProgramOptions().end(),
                       [&](const ProgramOption& o) { return dashed == QLatin1String(o.name); });
}

// An empty result means go on with inv filled in. Otherwise the program ends with the number
// returned, except for -1, which is no exit status but asks the caller to print the help.
std::optional<int> ParseInvocation(const QStringList& args, const std::function<QString(const char*)>& env,
                                   Invocation* inv, ErrorReport* report)
{
    // --json decides how the errors before it are told too.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // The same stop as in the second pass: the first word without a dash begins the command,
        // and a lone "-" counts as such a word. A --json after it belongs to the command.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            break;
        if (a == QLatin1String("--json"))
            report->setJson(true);
        // An option's value must be skipped, or "--record --json" would switch on JSON errors
        // although --json is the file name there. An unknown option is passed over here and
        // refused in the second pass.
        const auto option = std::find_if(ProgramOptions().begin(), ProgramOptions().end(),
                                         [&](const ProgramOption& o) { return a == QLatin1String(o.name); });
        if (option != ProgramOptions().end() && option->value)
            ++i; // its value
    }
    const auto usage = [&](const QString& text) {
        return std::optional<int>(report->fail(kExitUsage, QStringLiteral("usage"), text));
    };
    // inv->baud starts out with the default speed, so its value cannot show whether --baud was
    // given.
    bool baudGiven = false;
    // Declared outside the loop because it marks the first command word afterwards.
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            // Ends at once, so options after --help are not checked, while a bad one before it has
            // already been refused.
            return -1; // the caller prints the help: it knows the subcommands
        } else if (a == QLatin1String("-v") || a == QLatin1String("--version")) {
            PrintOut(QStringLiteral("pelmora-cli ") + QLatin1String(PELMORA_VERSION));
            return kExitOk;
        } else if (a == QLatin1String("--json")) {
            inv->json = true;
        } else if (a == QLatin1String("--dry-run")) {
            inv->dryRun = true;
        } else if (a == QLatin1String("--keep-going")) {
            inv->keepGoing = true;
        } else if (a == QLatin1String("--yes")) {
            inv->context.yes = true;
        } else if (a == QLatin1String("--port") || a == QLatin1String("--codepage") ||
                   a == QLatin1String("--baud") || a == QLatin1String("--timeout") ||
                   a == QLatin1String("--record")) {
            // Checked before the index moves on, so the read below stays inside the list. The next
            // word is the value even when it begins with a dash.
            if (i + 1 >= args.size())
                return usage(QStringLiteral("%1 needs a value").arg(a));
            const QString v = args.at(++i);
            if (a == QLatin1String("--port")) {
                inv->port = v;
                // Remembered for DefaultPortHint, which stays silent when the user chose the port.
                inv->portFrom = a;
            } else if (a == QLatin1String("--codepage")) {
                inv->codepage = v;
            } else if (a == QLatin1String("--record")) {
                // An empty text means the path will do. A bad path is refused here, before any
                // command runs.
                if (const QString problem = RecordPathProblem(v); !problem.isEmpty())
                    return usage(problem);
                inv->recordPath = v;
            } else if (a == QLatin1String("--baud")) {
                const std::optional<int> baud = lineSpeed(v);
                if (!baud)
                    return usage(speedsRefused(a, v));
                inv->baud = *baud;
                baudGiven = true;
            } else {
                // The range is checked on the parsed number: 0 and 65536 are refused, 1 and 65535
                // accepted.
                const std::optional<int> ms = ParseWholeNumber(v);
                if (!ms || *ms < 1 || *ms > kMaxTimeoutMs)
                    return usage(QStringLiteral("--timeout: \"%1\" is not a time-out of 1 to 65535 ms")
                                     .arg(Excerpt(v)));
                inv->context.timeoutMs = *ms;
            }
        } else {
            return usage(QStringLiteral("%1: unknown option (see --help)").arg(Excerpt(a)));
        }
    }
    // Everything from the first command word on is passed along unread, so later options are left
    // to the command.
    inv->words = args.mid(i);
    if (inv->words.isEmpty())
        return usage(QStringLiteral("no command given (see --help, or list for the commands)"));
    // The order is --port, then PELMORA_PORT, then the default device. An empty --port value
    // counts as not given. For the default device portFrom ends up empty, which is what
    // DefaultPortHint tests.
    if (inv->port.isEmpty()) {
        inv->port = env("PELMORA_PORT");
        inv->portFrom = inv->port.isEmpty() ? QString() : QStringLiteral("PELMORA_PORT");
        if (inv->port.isEmpty())
            inv->port = defaultDevice();
    }
    // The variable is read only without --baud, so a bad value in it does no harm when the option
    // is given. An empty variable counts as unset.
    if (!baudGiven && !env("PELMORA_BAUD").isEmpty()) {
        const std::optional<int> baud = lineSpeed(env("PELMORA_BAUD"));
        if (!baud)
            return usage(speedsRefused(QStringLiteral("PELMORA_BAUD"), env("PELMORA_BAUD")));
        inv->baud = *baud;
    }
    // Without --codepage the character set is left as it is. The selection is not stored in inv
    // but made in Charset, so it comes after the other checks have passed.
    if (!inv->codepage.isEmpty()) {
        QString error;
        if (!Charset::selectSystem(inv->codepage, &error))
            return usage(QStringLiteral("--codepage: ") +
                         error.replace(inv->codepage, Excerpt(inv->codepage)));
    }
    return std::nullopt;
}

QString DefaultPortHint(const Invocation& inv)
{
    // portFrom is tested and not port, because by now port holds the default device.
    if (!inv.portFrom.isEmpty())
        return {};
    return QStringLiteral("%1 is the default port; choose one with --port DEVICE or PELMORA_PORT "
                          "(pelmora-cli list-ports shows the serial devices)")
        .arg(inv.port);
}

QString HelpText(const QStringList& usageLines)
{
    QString text;
    // "Usage: " is seven characters, and the later lines get seven blanks to line up below it.
    for (int i = 0; i < usageLines.size(); ++i)
        text += (i == 0 ? QStringLiteral("Usage: ") : QStringLiteral("       ")) + usageLines.at(i) +
                QLatin1Char('\n');
    text += QStringLiteral(
        "\n"
        "Runs commands of a Trelko rewritable-card unit on a serial line, one transaction each, through the\n"
        "same transaction and command data as the pelmora window. COMMAND is the code of a command (58, 21,\n"
        "4E); list shows them with their parameters. Parameters are checked as the window's dialogs check\n"
        "them; a command left without a parameter takes the value the dialog offers.\n"
        "\n"
        "Options (before the command):\n");
    for (const ProgramOption& o : ProgramOptions()) {
        QString head = QStringLiteral("  ") + QLatin1String(o.name);
        if (o.value)
            head += QLatin1Char(' ') + QLatin1String(o.value);
        // Uses replace and not arg, because arg fills the lowest marker present: on the --baud
        // line, which has just %3 and %4, the device would land in %3. The split comes last, after
        // the markers are filled.
        const QStringList lines = QString::fromLatin1(o.help)
                                      .replace(QLatin1String("%1"), defaultDevice())
                                      .replace(QLatin1String("%2"), networkDeviceForms())
                                      .replace(QLatin1String("%3"), lineSpeeds(QStringLiteral(" or ")))
                                      .replace(QLatin1String("%4"), QString::number(kDefaultLineSpeedBps))
                                      .split(QLatin1Char('\n'));
        for (int l = 0; l < lines.size(); ++l) {
            // Help texts begin at column 20: "  --baud RATE" is 13 characters and gets 7 blanks.
            // leftJustified does not cut, so a head of 20 or more would run into its text.
            text += (l == 0 ? head.leftJustified(20) : QString(20, QLatin1Char(' '))) + lines.at(l) +
                    QLatin1Char('\n');
        }
    }
    // Nothing is filled in here, so the limits and exit statuses in this text have to be kept in
    // step by hand with the code that sets them. The last line has no line break.
    text += QStringLiteral(
        "\n"
        "Texts (--text, --setting, --data, raw --text) may hold \\e (ESC), \\r, \\n, \\t, \\0, \\\\ and "
        "\\xHH.\n"
        "Pictures (43, 4D, 44, 45) are PNG, PBM or other files; a pixel darker than half is a dot.\n"
        "raw takes up to 1 MiB of data.\n"
        "\n"
        "run FILE checks every line of FILE (at most 16 MiB) before it sends anything. run - is a session:\n"
        "each line of standard input is checked and run as it arrives and its result printed when its\n"
        "transaction ends, so a program can write a command and read its answer. One command a line, in the\n"
        "same words; # starts a comment. A run stops at the first failed line unless --keep-going.\n"
        "\n"
        "Output: the answer decoded as the window shows it (\"ROM Version: V1.0\"), or the transaction's\n"
        "message (\"Time up!\"). With --json one object a line, \"v\": 1: a transaction has type, time,\n"
        "command, request, answer, status, statusText, decoded, outcome, response, resends, durationMs and\n"
        "nested; an error has type \"error\", time, error (usage, port, interrupted) and message.\n"
        "\n"
        "Ctrl+C while a command waits for a card sends the cancel the window offers (54, or 55 while the\n"
        "discharged card waits to be pulled out), takes its answer and ends; elsewhere it sends nothing.\n"
        "\n"
        "Exit status:\n"
        "  0  every transaction ended with an answer whose status is 20h (or --dry-run, list, help)\n"
        "  1  an answer carried another status\n"
        "  2  bad usage; nothing was sent (in a session: that line was not sent)\n"
        "  3  the port could not be opened, or was lost\n"
        "  4  time-up, reject (10h), an unexpected control character or an answer too long\n"
        "  130  interrupted (Ctrl+C)\n"
        "The first failure's status is the one the program ends with.");
    return text;
}

} // namespace pelmora::cli
