// What each command of pelmora-cli takes on its command line: the options of each kind of command, the
// fixed values some of them have, and the syntax `list` and --help show. The parser, `list` and the
// completion scripts read them here, so an option added once shows everywhere.
#pragma once

#include "commands.h"
#include "words.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace pelmora::cli {

// The options of a command, in the order `list` names them.
[[nodiscard]] std::vector<OptionSpec> CommandOptionSpecs(const CommandInfo& command);
// The values an option takes when they are a fixed few ("Green", "Orange", "Red"), as they are typed;
// empty for an option that takes any text or number.
[[nodiscard]] QStringList OptionValues(const CommandInfo& command, const char* option);

// What the command takes, for `list` and --help: "[--method 0|1|2]", "" for fixed commands.
[[nodiscard]] QString ParameterSyntax(const CommandInfo& command);
// The button's caption without its code ("ROM Version Request").
[[nodiscard]] QString CaptionWithoutCode(const CommandInfo& command);

// The --type words of the barcode families, in the table's order: their names in capitals, no blanks.
[[nodiscard]] QStringList BarcodeFamilyWords();
// The letters of a set of characters, with a separator between them.
[[nodiscard]] QString LettersOf(const char* letters, const QString& separator);
// A character as the prompts name them: 41h, or U+00E9 beyond ASCII.
[[nodiscard]] QString CharCode(QChar c);

} // namespace pelmora::cli
