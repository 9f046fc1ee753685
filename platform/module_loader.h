// The programs' modules (the picture reader of pelmora-cli, the network line), each loaded only when a
// command or a device needs it, so that what most runs never use is never loaded.
#pragma once

#include <QString>

namespace pelmora {

// Loads the module `name` (no suffix) and resolves its function `symbol`. The module is the file that
// the environment variable `overrideVariable` names, when set (tests, a module of another build), or else
// the first found beside the program, or in the installed module folder relative to it. nullptr (error
// saying what was tried and why it failed) when none loads or it lacks the function. A module once
// loaded stays loaded; a failed look-up is tried again next time.
[[nodiscard]] void* ResolveModuleFunction(const QString& name, const char* overrideVariable,
                                          const char* symbol, QString* error);

} // namespace pelmora
