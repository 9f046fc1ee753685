// What pelmora-cli prints about itself and the machine rather than the unit: the commands (list), the
// serial devices (list-ports) and the completion scripts of the shells, all from the same tables the
// parser reads.
#pragma once

#include <QString>
#include <QStringList>

namespace pelmora::cli {

// One line a command: code, caption and parameters.
[[nodiscard]] QString ListText();

// The devices the window's port menu offers (COM 1, COM 2, then the serial devices the system reports),
// one a line, with the stable names of /dev/serial/by-id that lead to them; JSON v1 objects with json.
[[nodiscard]] QStringList PortLines(bool json);

// COMMAND --help (and raw --help): the command's words, what the window's hint says it sends and answers, the
// fixed values of its options and how long it waits. Empty when the word names no command.
[[nodiscard]] QString CommandHelpText(const QString& word);

// "bash", "zsh", "fish".
[[nodiscard]] QStringList CompletionShells();
// The completion script for a shell; empty for a shell not in CompletionShells().
[[nodiscard]] QString CompletionScript(const QString& shell);

} // namespace pelmora::cli
