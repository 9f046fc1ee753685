// pelmora-cli: the unit's commands from a shell, a script or another program, through the same
// transaction engine and the same command data as the window.
#include "codec.h"
#include "command_data.h"
#include "command_line.h"
#include "decode.h"
#include "invocation.h"
#include "line_record.h"
#include "line_source.h"
#include "listings.h"
#include "monitor.h"
#include "report.h"
#include "session.h"
#include "words.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonObject>

#include <cstdio>

using namespace pelmora;
using namespace pelmora::cli;

namespace {

// What a command does instead of its transaction under --dry-run: its packet, spaced, BCC last.
void printDryRun(const Invocation& inv, const Request& request)
{
    if (!inv.json) {
        PrintOut(SpacedHex(request.packetHex).trimmed());
        return;
    }
    QJsonObject o;
    o.insert(QStringLiteral("v"), kRecordVersion);
    o.insert(QStringLiteral("type"), QStringLiteral("dry-run"));
    o.insert(QStringLiteral("time"), IsoTimeUtc(QDateTime::currentMSecsSinceEpoch()));
    o.insert(QStringLiteral("command"), HexByte(request.code));
    o.insert(QStringLiteral("request"), request.packetHex);
    PrintOut(pelmora::JsonLine(o));
}

// A command refused: 5B and 91 also show the window's warning about the unit's memory.
int refuse(const ErrorReport& report, const Request& request, const QString& error,
           const QJsonObject& extra = {})
{
    if (error.contains(QLatin1String("add --yes")))
        PrintErr(
            MemoryWriteWarning(HexByte(request.code)).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    return report.fail(kExitUsage, QStringLiteral("usage"), error, extra);
}

// The lines of a run, one transaction each; the status of the first failure.
class LineRun {
public:
    LineRun(const Invocation& inv, const ErrorReport& report, const QString& name)
        : m_inv(inv), m_report(report), m_name(name), m_session(inv, report)
    {
    }

    // Every line parsed, nothing sent: the first refused line's status, else kExitOk.
    int check(LineSource& lines)
    {
        QByteArray text;
        for (LineSource::Next n; (n = lines.next(&text)) != LineSource::Next::End;) {
            Request request;
            QString error;
            if (!parse(n, text, lines.lineNumber(), &request, &error))
                return refuse(m_report, request, error, lineMember(lines.lineNumber()));
        }
        return kExitOk;
    }

    // Each line as it comes: parsed, sent, its result printed before the next line is read.
    int run(LineSource& lines)
    {
        if (!m_inv.dryRun && !m_session.open())
            return m_session.finish(kExitPort);
        int status = kExitOk;
        QByteArray text;
        for (LineSource::Next n; (n = lines.next(&text)) != LineSource::Next::End;) {
            if (n == LineSource::Next::Interrupted)
                break;
            if (n == LineSource::Next::Failed) {
                status = m_report.fail(kExitUsage, QStringLiteral("usage"),
                                       QStringLiteral("run: %1 could not be read").arg(m_name));
                break;
            }
            Request request;
            QString error;
            int lineStatus = kExitOk;
            if (!parse(n, text, lines.lineNumber(), &request, &error))
                lineStatus = refuse(m_report, request, error, lineMember(lines.lineNumber()));
            else if (request.packetHex.isEmpty())
                continue; // a blank line or a comment
            else if (m_inv.dryRun)
                printDryRun(m_inv, request);
            else
                lineStatus = m_session.run(request);
            if (lineStatus != kExitOk && status == kExitOk)
                status = lineStatus;
            if (lineStatus == kExitInterrupted || lineStatus == kExitPort ||
                (lineStatus != kExitOk && !m_inv.keepGoing))
                break;
        }
        return m_session.finish(status);
    }

private:
    // False (error filled in) for a line that is refused; a blank line leaves the packet empty.
    bool parse(LineSource::Next n, const QByteArray& text, qint64 number, Request* request,
               QString* error) const
    {
        const QString where = QStringLiteral("%1:%2: ").arg(m_name).arg(number);
        if (n == LineSource::Next::TooLong) {
            *error = where + QStringLiteral("the line is longer than %1 MiB: \"%2\"")
                                 .arg(LineSource::kMaxLineBytes / (1024 * 1024))
                                 .arg(Excerpt(QString::fromUtf8(text)));
            return false;
        }
        QStringList words;
        if (!SplitLine(QString::fromUtf8(text), &words, error) ||
            (!words.isEmpty() && !ParseCommand(words, m_inv.context, request, error))) {
            *error = where + *error;
            return false;
        }
        return true;
    }

    static QJsonObject lineMember(qint64 number)
    {
        QJsonObject o;
        o.insert(QStringLiteral("line"), number);
        return o;
    }

    const Invocation& m_inv;
    const ErrorReport& m_report;
    QString m_name;
    Session m_session;
};

int runLines(const Invocation& inv, const ErrorReport& report)
{
    if (inv.words.size() != 2)
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("run takes one FILE, or - for standard input"));
    const QString path = inv.words.at(1);
    if (path == QLatin1String("-")) {
        LineRun run(inv, report, QStringLiteral("standard input"));
        LineSource lines(fileno(stdin), &Session::stopRequested());
        return run.run(lines);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("run: %1: %2").arg(path, file.errorString()));
    const QByteArray text = file.read(LineSource::kMaxFileBytes + 1);
    if (text.size() > LineSource::kMaxFileBytes)
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("run: %1 is larger than %2 MiB (run - reads a stream line by line)")
                               .arg(path)
                               .arg(LineSource::kMaxFileBytes / (1024 * 1024)));
    LineRun run(inv, report, path);
    LineSource checked(text);
    if (const int status = run.check(checked); status != kExitOk)
        return status;
    LineSource lines(text);
    return run.run(lines);
}

int runCommand(const Invocation& inv, const ErrorReport& report)
{
    Request request;
    QString error;
    if (!ParseCommand(inv.words, inv.context, &request, &error))
        return refuse(report, request, error);
    if (inv.dryRun) {
        printDryRun(inv, request);
        return kExitOk;
    }
    Session session(inv, report);
    if (!session.open())
        return session.finish(kExitPort);
    return session.finish(session.run(request));
}

int runList(const Invocation& inv, const ErrorReport& report)
{
    if (inv.words.size() > 1)
        return report.fail(kExitUsage, QStringLiteral("usage"), QStringLiteral("list takes nothing more"));
    PrintOut(ListText());
    return kExitOk;
}

int runListPorts(const Invocation& inv, const ErrorReport& report)
{
    if (inv.words.size() > 1)
        return report.fail(kExitUsage, QStringLiteral("usage"),
                           QStringLiteral("list-ports takes nothing more"));
    for (const QString& line : PortLines(inv.json))
        PrintOut(line);
    return kExitOk;
}

int runCompletion(const Invocation& inv, const ErrorReport& report)
{
    const QString shell = inv.words.value(1);
    const QString script = inv.words.size() == 2 ? CompletionScript(shell) : QString();
    if (script.isEmpty())
        return report.fail(
            kExitUsage, QStringLiteral("usage"),
            QStringLiteral("completion takes one of %1").arg(CompletionShells().join(QStringLiteral(", "))));
    std::fputs(script.toUtf8().constData(), stdout);
    return kExitOk;
}

struct Subcommand {
    const char* name;
    const char* usage; // its line of --help
    int (*run)(const Invocation& inv, const ErrorReport& report);
};

// Any other first word is a command code, or raw.
const Subcommand kSubcommands[] = {
    {"run", "pelmora-cli [OPTIONS] run FILE|-", runLines},
    {"list", "pelmora-cli list", runList},
    {"list-ports", "pelmora-cli [--json] list-ports", runListPorts},
    {"completion", "pelmora-cli completion bash|zsh|fish", runCompletion},
    {"decode", "pelmora-cli [--json] decode FILE [--pcap OUT]", RunDecode},
};

QStringList usageLines()
{
    QStringList lines{QStringLiteral("pelmora-cli [OPTIONS] COMMAND [PARAMETERS]"),
                      QStringLiteral("pelmora-cli [OPTIONS] raw CODE [--hex HEX | --text TEXT]")};
    for (const Subcommand& s : kSubcommands)
        lines << QLatin1String(s.usage);
    lines << QStringLiteral("pelmora-cli monitor --port DEVICE --link PATH (see monitor --help)");
    return lines;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pelmora-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(PELMORA_VERSION));
    // The monitor takes options of its own and ends on Ctrl+C by itself.
    if (app.arguments().value(1) == QLatin1String("monitor"))
        return RunMonitor(app.arguments().mid(2));
    Session::WatchInterrupts();

    Invocation inv;
    ErrorReport report;
    const auto env = [](const char* name) { return qEnvironmentVariable(name); };
    if (const std::optional<int> status = ParseInvocation(app.arguments().mid(1), env, &inv, &report)) {
        if (*status >= 0)
            return *status;
        PrintOut(HelpText(usageLines()));
        return kExitOk;
    }
    report.setJson(inv.json);
    for (const Subcommand& s : kSubcommands)
        if (inv.words.constFirst() == QLatin1String(s.name))
            return s.run(inv, report);
    return runCommand(inv, report);
}
