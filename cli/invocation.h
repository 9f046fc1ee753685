// pelmora-cli's own options (those before the command), with the defaults the environment gives, and
// the help text that lists them.
#pragma once

#include "command_line.h"
#include "report.h"
#include "serial_port.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pelmora::cli {

struct ProgramOption {
    const char* name;  // with its dashes: "--port"
    const char* value; // what it takes ("DEVICE"), nullptr for a flag
    const char* help;  // its lines of --help, "\n" between them
};

// Every option of the program itself, in the order --help lists them.
[[nodiscard]] const std::vector<ProgramOption>& ProgramOptions();
// True when --name is one of them (name without the dashes): a word the commands refuse with a hint.
[[nodiscard]] bool IsProgramOption(const QString& name);

struct Invocation {
    QString port;
    // Where the port came from: "--port", "PELMORA_PORT", or empty for the default device.
    QString portFrom;
    int baud = kDefaultLineSpeedBps;
    QString codepage;
    CommandContext context;
    bool json = false;
    bool keepGoing = false;
    bool dryRun = false;
    QString recordPath; // --record: the session is appended there
    QStringList words;  // the command, or a subcommand and its words
};

// The options before the command, then PELMORA_PORT and PELMORA_BAUD for those not given (environment
// read through env). Nothing when the program goes on; otherwise the status it ends with, its message
// printed (--help and --version end here with 0).
[[nodiscard]] std::optional<int> ParseInvocation(const QStringList& args,
                                                 const std::function<QString(const char*)>& env,
                                                 Invocation* inv, ErrorReport* report);

// What --help prints, after the usage lines (one per subcommand).
[[nodiscard]] QString HelpText(const QStringList& usageLines);
// What a time-up or a port error adds when the port was neither given nor in the environment.
[[nodiscard]] QString DefaultPortHint(const Invocation& inv);

} // namespace pelmora::cli
