// pelmora-cli decode FILE: a recorded session shown again, one line per chunk and per transaction.
#pragma once

#include <QStringList>

namespace pelmora::cli {

// words: what follows "decode" (FILE, and --json); json: --json was given before the command. Returns
// the exit status: 0 shown, 2 bad usage or a file that cannot be read.
int RunDecode(const QStringList& words, bool json);

} // namespace pelmora::cli
