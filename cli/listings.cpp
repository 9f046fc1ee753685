#include "listings.h"

#include "codec.h"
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
const char* const kSubcommandWords[] = {"raw", "run", "list", "list-ports", "completion"};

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
        cases += QStringLiteral("    %1)\n%2        _pelmora_cli_words %3 ;;\n")
                     .arg(HexByte(c.code), values, names.join(QLatin1Char(' ')));
    }
    QStringList first = programOptionNames(false) + programOptionNames(true) + commandCodes();
    for (const char* w : kSubcommandWords)
        first << QLatin1String(w);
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
               "    case ${cmd^^} in\n"
               "%3"
               "    RAW) _pelmora_cli_words --hex --text ;;\n"
               "    RUN) COMPREPLY=($(compgen -f -- \"$cur\")) ;;\n"
               "    COMPLETION) _pelmora_cli_words %4 ;;\n"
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
    const QString noCommand =
        QStringLiteral("not __fish_seen_subcommand_from %1")
            .arg((commandCodes() + QStringList{QStringLiteral("raw"), QStringLiteral("run"),
                                               QStringLiteral("list"), QStringLiteral("list-ports"),
                                               QStringLiteral("completion")})
                     .join(QLatin1Char(' ')));
    for (const ProgramOption& o : ProgramOptions())
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -l %2%3\n")
                 .arg(noCommand, QLatin1String(o.name + 2), o.value ? QStringLiteral(" -r") : QString());
    for (const CommandInfo& c : CommandTable()) {
        const QString code = HexByte(c.code);
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -a %2 -d %3\n")
                 .arg(noCommand, code, shellWord(CaptionWithoutCode(c)));
        for (const OptionSpec& o : CommandOptionSpecs(c)) {
            QStringList quoted;
            for (const QString& v : OptionValues(c, o.name))
                quoted << shellWord(v);
            s += QStringLiteral("complete -c pelmora-cli -n '__fish_seen_subcommand_from %1' -l %2%3\n")
                     .arg(code, QLatin1String(o.name),
                          !o.takesValue ? QString()
                          : quoted.isEmpty()
                              ? QStringLiteral(" -r -F")
                              : QStringLiteral(" -x -a %1").arg(shellWord(quoted.join(QLatin1Char(' ')))));
        }
    }
    for (const char* w : kSubcommandWords)
        s += QStringLiteral("complete -c pelmora-cli -n '%1' -a %2\n").arg(noCommand, QLatin1String(w));
    s += QStringLiteral("complete -c pelmora-cli -n '__fish_seen_subcommand_from run' -F\n");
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
        return QStringLiteral("#compdef pelmora-cli\nautoload -U +X bashcompinit && bashcompinit\n") +
               bashScript();
    if (shell == QLatin1String("fish"))
        return fishScript();
    return {};
}

} // namespace pelmora::cli
