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

// Writes the printed face as a PNG picture, as "face FILE.png" and --face-png do; a file already there
// is replaced only once the new picture is wholly written.
bool SaveFacePicture(const UnitModel& model, const QString& path, QString* error = nullptr);

enum class SizeFault { None, NotASize, TooLarge };

// "1048576", "64K", "64KiB", "1M", "1MiB": a byte count of at most kMaxNoiseBytes; -1 when it is not
// one or is larger (fault, when given, says which).
[[nodiscard]] qint64 ParseByteSize(const QString& text, SizeFault* fault = nullptr);
// "64MiB": the limit, as the refusals name it.
[[nodiscard]] QString MaxNoiseText();

} // namespace pelmora::sim
