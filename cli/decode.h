// pelmora-cli decode FILE: a recorded session shown again, one line per chunk and per transaction.
#pragma once

namespace pelmora::cli {

struct Invocation;
class ErrorReport;

// inv.words: "decode", FILE (and --json, also taken after it). Returns the exit status: 0 shown, 2 bad
// usage or a file that cannot be read.
int RunDecode(const Invocation& inv, const ErrorReport& report);

} // namespace pelmora::cli
