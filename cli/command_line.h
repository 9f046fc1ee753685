// One command of pelmora-cli in words ("46 --method 1", "raw 21 --hex 41") as the request to send:
// every check the window's dialogs and composers make is made here, so a request that leaves this
// file is one the window could have sent.
#pragma once

#include "command_syntax.h"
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
    // The command waits for a card: Ctrl+C sends the unit the cancel of that wait.
    bool cardWait = false;
    // A discharge that leaves the card in the slot to be pulled out.
    bool leavesCardInSlot = false;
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

// The rows with a longer time-out than the plain 5 s wait for a card (or run a cleaning cycle on one).
[[nodiscard]] bool WaitsForCard(const CommandInfo& command);

} // namespace pelmora::cli
