// The operator's prompt at the simulated unit: one line of standard input is one console command.
#pragma once

#include "unit_model.h"

#include <QString>

namespace pelmora::sim {

// The console commands, as --help and the help command show them.
[[nodiscard]] QString ConsoleHelpText();

struct ConsoleResult {
    QString text;               // what the operator reads
    std::vector<Reply> replies; // answers that the action released (a waiting command going on)
    qint64 noiseBytes = 0;      // a noise burst to send now
    bool quit = false;
};

class UnitConsole {
public:
    explicit UnitConsole(UnitModel& model) : m_model(model) {}
    ConsoleResult execute(const QString& line);

private:
    UnitModel& m_model;
};

// "1048576", "64K", "64KiB", "1M", "1MiB": a byte count; -1 when it is not one.
[[nodiscard]] qint64 ParseByteSize(const QString& text);

} // namespace pelmora::sim
