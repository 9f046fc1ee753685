// The simulated unit's commands as one table: per command what it needs, whether it waits for a card,
// how its data is checked first, what refuses it on this build of the unit, how it changes the unit's
// state and what its answer carries. The model runs every request through its row.
#pragma once

#include "unit_types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pelmora::sim {

class UnitModel;
struct UnitCommand;

// What a command needs before it runs, checked in this order; a need not met is answered at once.
namespace need {
constexpr unsigned kIdle = 1;        // no other command waits for a card (else the bare reject)
constexpr unsigned kCoverClosed = 2; // else 40h
constexpr unsigned kNoJam = 4;       // else 38h
constexpr unsigned kTargetCard = 8;  // a card at a process position (front idle, inside, rear idle); else 22h
constexpr unsigned kAll = kIdle | kCoverClosed | kNoJam;
} // namespace need

// What a command does without a target card.
enum class CardWait {
    None,
    ForCard, // waits for one to be inserted, for a discharged card to be pulled out first
};

// How a command's state change ended: the answer's status, or the bare reject.
struct Verdict {
    std::uint8_t status = status::kNormal;
    bool reject = false;
};

// The data check done before anything else looks at the data: empty when the data can be taken, else
// what is wrong, as the end of a sentence that begins with the command code (" takes no data.").
using DataCheck = QString (*)(const QByteArray& data);
// The unit's build refuses the command (a Corlis-style unit, case accessory parts).
using Refusal = std::optional<Verdict> (UnitModel::*)(const QByteArray& data) const;
using Change = Verdict (UnitModel::*)(const UnitCommand& command, const QByteArray& data);
using Answer = QByteArray (UnitModel::*)(const UnitCommand& command) const;

struct UnitCommand {
    std::uint8_t code;
    unsigned needs;
    CardWait wait;
    DataCheck checkData; // null: the change reads the data
    Refusal refusal;     // null: never refused
    Change change;       // null: the state stays as it is
    Answer answer;       // the data of a normal answer; null: none
    // 59h: the answer's data goes also with 40h and 38h.
    bool answersWhenStopped = false;
    // 54h, 55h, 5Fh: a command waiting for a card answers 22h after this command's own answer.
    bool cancelsWait = false;
    int track = 0;              // 1 to 3: the track a read command reads
    const char* name = nullptr; // how the operator's notes name it; null: by its code
};

[[nodiscard]] const std::vector<UnitCommand>& UnitCommands();
// Null when the unit has no such command.
[[nodiscard]] const UnitCommand* FindUnitCommand(std::uint8_t code);
[[nodiscard]] QString CommandName(const UnitCommand& command);

} // namespace pelmora::sim
