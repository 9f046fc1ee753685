// One command of pelmora-cli in words ("46 --method 1", "raw 21 --hex 41") as the request to send:
// every check the window's dialogs and composers make is made here, so a request that leaves this
// file is one the window could have sent.
#pragma once

#include "commands.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace pelmora::cli {

struct Request {
    std::uint8_t code = 0;
    QString packetHex; // STX through BCC
    int timeoutMs = 5000;
    // 5Bh and 91h wear the unit's memory: they run only when the operator said --yes.
    bool writesMemory = false;
    // 5Bh enabling the cleaning button: the unit wants a restart afterwards, as the window tells.
    bool notice = false;
    QString words; // the command as given, for messages
};

// The row's time-out, or the one --timeout gave.
struct CommandContext {
    std::optional<int> timeoutMs;
    bool yes = false;
};

// Empty error: request filled in. Otherwise the error is one line naming the command, the option and
// what it accepts ("46 --method: 3 is outside 0 to 2 ...").
[[nodiscard]] bool ParseCommand(const QStringList& words, const CommandContext& context, Request* request,
                                QString* error);

// What the command takes, for `list` and --help: "--method 0|1|2", "" for fixed commands.
[[nodiscard]] QString ParameterSyntax(const CommandInfo& command);
// The button's caption without its code ("ROM Version Request").
[[nodiscard]] QString CaptionWithoutCode(const CommandInfo& command);

} // namespace pelmora::cli
