// pelmora-cli monitor: the line monitor from the command line.
#pragma once

#include <QStringList>

namespace pelmora::cli {

// Runs "monitor" with the words after it until Ctrl+C or a lost device; the exit status.
int RunMonitor(const QStringList& args);

} // namespace pelmora::cli
