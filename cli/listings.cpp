#include "listings.h"

#include "codec.h"
#include "command_line.h"
#include "command_syntax.h"
#include "commands.h"
#include "device_schemes.h"
#include "invocation.h"
#include "line_record.h"
#include "serial_devices.h"
#include "serial_port.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace pelmora::cli {

namespace {

constexpr int kMenuPorts = 2; // the window's "COM 1" and "COM 2"
const char* const kSubcommandWords[] = {"raw",        "run",    "list",   "list-ports",
                                        "completion", "decode", "monitor"};

// /dev/serial/by-id/NAME -> the device it leads to.
QStringList byIdNames(const QString& device)
{
    QStringList names;
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QDir dir(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link :
         dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (!canonical.isEmpty() && link.canonicalFilePath() == canonical)
            names << link.absoluteFilePath();
    return names;
}

// A word as a shell reads it back: in single quotes when it holds anything but plain characters.
QString shellWord(const QString& word)
{
    for (const QChar c : word)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') ||
              c == QLatin1Char('.')))
            return QLatin1Char('\'') + QString(word).replace(QLatin1String("'"), QLatin1String("'\\''")) +
                   QLatin1Char('\'');
    return word;
}

QStringList commandCodes()
{
    QStringList codes;
    for (const CommandInfo& c : CommandTable())
        codes << HexByte(c.code);
    return codes;
}

// A code as it may be typed: "5A" and "5a" name the same command.
QStringList codeSpellings(const CommandInfo& command)
{
    const QString code = HexByte(command.code);
    return code == code.toLower() ? QStringList{code} : QStringList{code, code.toLower()};
}

QStringList subcommandWords()
{
    QStringList words;
    for (const char* w : kSubcommandWords)
        words << QLatin1String(w);
    return words;
}

QStringList programOptionNames(bool takingValue)
{
    QStringList names;
    for (const ProgramOption& o : ProgramOptions())
        if ((o.value != nullptr) == takingValue)
            names << QLatin1String(o.name);
    return names;
}

QStringList lineSpeedWords()
{
    QStringList words;
    for (const int bps : kLineSpeedsBps)
        words << QString::number(bps);
    return words;
}

// "tcp://", "rfc2217://": what a network device text starts with.
QStringList networkPrefixes()
{
    QStringList prefixes;
    for (const DeviceScheme& s : DeviceSchemes())
        if (s.kind != PortKind::SerialDevice)
            prefixes << QLatin1String(s.prefix);
    return prefixes;
}

QString bashScript()
{
    QString cases;
    for (const CommandInfo& c : CommandTable()) {
        const std::vector<OptionSpec> specs = CommandOptionSpecs(c);
        QStringList names;
        QString valueCases;
        for (const OptionSpec& s : specs) {
            names << QStringLiteral("--") + QLatin1String(s.name);
            const QStringList values = OptionValues(c, s.name);
            if (values.isEmpty())
                continue;
            QStringList quoted;
            for (const QString& v : values)
                quoted << shellWord(v);
            valueCases += QStringLiteral("            --%1) _pelmora_cli_words %2; return ;;\n")
                              .arg(QLatin1String(s.name), quoted.join(QLatin1Char(' ')));
        }
        const QString values =
            valueCases.isEmpty() ? QString()
                                 : QStringLiteral("        case $prev in\n%1        esac\n").arg(valueCases);
        // Both cases by name: zsh's bash emulation has no ${cmd^^}.
        cases += QStringLiteral("    %1)\n%2        _pelmora_cli_words %3 ;;\n")
                     .arg(codeSpellings(c).join(QLatin1Char('|')), values, names.join(QLatin1Char(' ')));
    }
    const QStringList first =
        programOptionNames(false) + programOptionNames(true) + commandCodes() + subcommandWords();
    return QStringLiteral(
               "# bash completion for pelmora-cli (made by pelmora-cli completion bash)\n"
               "_pelmora_cli_words() {\n"
               "    local word\n"
               "    COMPREPLY=()\n"
               "    for word in \"$@\"; do\n"
               "        [[ $word == \"$cur\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$word\")\")\n"
               "    done\n"
               "}\n"
               "_pelmora_cli() {\n"
               "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i=1 cmd=\n"
               "    while (( i < COMP_CWORD )); do\n"
               "        case ${COMP_WORDS[i]} in\n"
               "            %1) (( i += 2 )) ;;\n"
               "            -*) (( i += 1 )) ;;\n"
               "            *) cmd=${COMP_WORDS[i]}; break ;;\n"
               "        esac\n"
               "    done\n"
               "    if [[ -z $cmd ]]; then\n"
               "        case $prev in\n"
               "            --baud) _pelmora_cli_words %5; return ;;\n"
               "            --port) COMPREPLY=($(compgen -f -- \"$cur\") $(compgen -W \"%6\" -- \"$cur\")); "
               "return ;;\n"
               "            %1) return ;;\n"
               "        esac\n"
               "        _pelmora_cli_words %2\n"
               "        return\n"
               "    fi\n"
               "    case $cmd in\n"
               "%3"
               "    raw) _pelmora_cli_words --hex --text ;;\n"
               "    run|decode) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
               "    completion) _pelmora_cli_words %4 ;;\n"
               "    monitor) _pelmora_cli_words --port --link --listen --baud --json --pcap --record ;;\n"
               "    esac\n"
               "}\n"
               "complete -o default -F _pelmora_cli pelmora-cli\n")
        .arg(programOptionNames(true).join(QLatin1Char('|')), first.join(QLatin1Char(' ')), cases,
             CompletionShells().join(QLatin1Char(' ')), lineSpeedWords().join(QLatin1Char(' ')),
             networkPrefixes().join(QLatin1Char(' ')));
}

QString fishScript()
{
    QString s = QStringLiteral("# fish completion for pelmora-cli (made by pelmora-cli completion fish)\n"
                               "complete -c pelmora-cli -f\n");
    QStringList words = subcommandWords();
    for (const CommandInfo& c : CommandTable())
        words += codeSpellings(c);
    const QString noCommand =
        QStringLiteral("not __fish_seen_subcommand_from %1").arg(words.join(QLatin1Char(' ')));
    for (const ProgramOption& o : ProgramOptions()) {
        const bool baud = qstrcmp(o.name, "--baud") == 0;
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -l %2%3\n")
                 .arg(noCommand, QLatin1String(o.name + 2),
                      baud      ? QStringLiteral(" -x -a '%1'").arg(lineSpeedWords().join(QLatin1Char(' ')))
                      : o.value ? QStringLiteral(" -r")
                                : QString());
    }
    for (const CommandInfo& c : CommandTable()) {
        const QString code = HexByte(c.code);
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -a %2 -d %3\n")
                 .arg(noCommand, code, shellWord(CaptionWithoutCode(c)));
        for (const OptionSpec& o : CommandOptionSpecs(c)) {
            QStringList quoted;
            for (const QString& v : OptionValues(c, o.name))
                quoted << shellWord(v);
            s += QStringLiteral("complete -c pelmora-cli -n '__fish_seen_subcommand_from %1' -l %2%3\n")
                     .arg(codeSpellings(c).join(QLatin1Char(' ')), QLatin1String(o.name),
                          !o.takesValue ? QString()
                          : quoted.isEmpty()
                              ? QStringLiteral(" -r -F")
                              : QStringLiteral(" -x -a %1").arg(shellWord(quoted.join(QLatin1Char(' ')))));
        }
    }
    for (const QString& w : subcommandWords())
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -a %2\n").arg(noCommand, w);
    s += QStringLiteral("complete -c pelmora-cli -n '__fish_seen_subcommand_from run decode' -F\n");
    return s;
}

} // namespace

QString ListText()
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

QString CommandHelpText(const QString& word)
{
    if (word == QLatin1String("raw"))
        return QStringLiteral("Usage: pelmora-cli [OPTIONS] raw CODE [--hex HEX | --text TEXT]\n"
                              "Sends any packet: the command code as hex digits and its data as hex digits "
                              "(blanks allowed)\nor as text (with the escapes of --help), up to 1 MiB. "
                              "It waits as the command's row does (5 s\nfor a code the table does not "
                              "have); a card wait is cancelled on Ctrl+C as for the command.");
    const auto row = std::find_if(CommandTable().begin(), CommandTable().end(), [&](const CommandInfo& c) {
        return word.compare(HexByte(c.code), Qt::CaseInsensitive) == 0;
    });
    if (row == CommandTable().end())
        return {};
    const CommandInfo& c = *row;
    const QString code = HexByte(c.code);
    QString text =
        QStringLiteral("Usage: pelmora-cli [OPTIONS] %1\n%2\n\n%3\n%4\n")
            .arg((code + QLatin1Char(' ') + ParameterSyntax(c)).trimmed(), CaptionWithoutCode(c),
                 QString::fromLatin1(c.sendLine).trimmed(), QString::fromLatin1(c.responseLine).trimmed());
    // The window's first prompt says what the unit expects of the operator ("Please insert your card...").
    if (*c.panel1)
        text += QLatin1String(c.panel1) + QLatin1Char('\n');
    for (const OptionSpec& o : CommandOptionSpecs(c)) {
        const QStringList values = OptionValues(c, o.name);
        if (!values.isEmpty())
            text +=
                QStringLiteral("  --%1  %2\n").arg(QLatin1String(o.name), values.join(QStringLiteral(", ")));
    }
    if (c.kind == ParamKind::WriteTrack)
        text += QStringLiteral("  (as in the window, 1 to 32767 are taken and only the first digit is sent: "
                               "12 sends what 1 sends)\n");
    text += QStringLiteral("\nWaits up to %1 s for the answer").arg(c.timeoutMs / 1000);
    if (WaitsForCard(c))
        text += QStringLiteral(" (a card wait: Ctrl+C sends the unit the cancel of that wait)");
    text += QLatin1Char('.');
    if (c.writesMemory)
        text +=
            QStringLiteral("\nWrites the unit's memory, which lasts about a million writes: needs --yes.");
    return text;
}

QStringList PortLines(bool json)
{
    struct Entry {
        QString device;
        QString menu;
        QString description;
    };
    std::vector<Entry> entries;
    for (int n = 1; n <= kMenuPorts; ++n)
        entries.push_back({DefaultSerialDevice(n), QStringLiteral("COM %1").arg(n), QString()});
    for (const SerialDeviceInfo& info : AvailableSerialDevices()) {
        auto same = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.device == info.device; });
        if (same != entries.end())
            same->description = info.description;
        else
            entries.push_back({info.device, QString(), info.description});
    }
    QStringList lines;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const Entry& e : entries) {
        const QStringList byId = byIdNames(e.device);
        if (json) {
            QJsonObject o;
            o.insert(QStringLiteral("v"), kRecordVersion);
            o.insert(QStringLiteral("type"), QStringLiteral("port"));
            o.insert(QStringLiteral("time"), IsoTimeUtc(now));
            o.insert(QStringLiteral("device"), e.device);
            o.insert(QStringLiteral("menu"), e.menu.isEmpty() ? QJsonValue() : QJsonValue(e.menu));
            o.insert(QStringLiteral("description"), e.description);
            o.insert(QStringLiteral("byId"), QJsonArray::fromStringList(byId));
            o.insert(QStringLiteral("present"), QFileInfo::exists(e.device));
            lines << QString::fromUtf8(pelmora::JsonLine(o));
            continue;
        }
        QString line = e.device;
        if (!e.menu.isEmpty())
            line += QStringLiteral("  (%1)").arg(e.menu);
        if (!e.description.isEmpty())
            line += QStringLiteral("  ") + e.description;
        for (const QString& id : byId)
            line += QStringLiteral("\n    ") + id;
        lines << line;
    }
    return lines;
}

QStringList CompletionShells()
{
    return {QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("fish")};
}

QString CompletionScript(const QString& shell)
{
    if (shell == QLatin1String("bash"))
        return bashScript();
    // zsh runs the bash script through its own bash emulation.
    if (shell == QLatin1String("zsh"))
        // Loaded as an autoloaded #compdef file, this runs at the first TAB: it answers that TAB too,
        // not only the ones after it.
        return QStringLiteral("#compdef pelmora-cli\nautoload -U +X bashcompinit && bashcompinit\n") +
               bashScript() +
               QStringLiteral("[[ ${zsh_eval_context[-1]} == loadautofunc ]] && "
                              "_bash_complete -o default -F _pelmora_cli\n");
    if (shell == QLatin1String("fish"))
        return fishScript();
    return {};
}

} // namespace pelmora::cli
