// The command line of pelmora-unit.
#pragma once

#include "line_faults.h"
#include "unit_model.h"

#include <QString>
#include <QStringList>

namespace pelmora::sim {

struct UnitOptions {
    UnitSettings unit;
    FaultOptions faults;
    int autoInsertMs = -1; // a card goes in (a discharged one out) this long after a command waits; -1: never
    int lineSpeed = 0;     // answers paced as on a line at this many bit/s; 0: at once
    int cancelGapMs = 100; // between a cancel's answer and the cancelled command's 22h
    int waitLimitMs = -1;  // a card wait ends with 22h after this long; -1: the command's time-out; 0: never
    QString codepage;      // the unit's character set; empty for Windows-1252
    QString link;          // a symbolic link to the device, made at start and removed at exit
    QString facePng;       // the printed face as PNG, written at start and after each change of the face
    bool exitOnEof = false;
    bool quiet = false;     // no traffic log on standard error
    QString replay;         // a recorded session whose unit side is played back instead of the simulated unit
    double replaySpeed = 1; // the recorded pauses are multiplied by this; 0 answers at once
};

struct ParsedOptions {
    enum class Action { Run, Help, Version, Error } action = Action::Run;
    UnitOptions options;
    QString text; // the help text, or the error
};

// arguments include the program name first, as QCoreApplication::arguments() gives them.
[[nodiscard]] ParsedOptions ParseUnitOptions(const QStringList& arguments);

// What the unit answers and the layout of its 59h sensor status, as --help shows them.
[[nodiscard]] QString AnswersHelpText();

// "0-9,100,250-260" as a set of numbers; false when it is not such a list.
[[nodiscard]] bool ParseNumberList(const QString& text, std::set<int>* numbers);

} // namespace pelmora::sim
