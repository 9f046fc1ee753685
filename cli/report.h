// What pelmora-cli prints for a transaction and the exit status it ends with.
#pragma once

#include <QString>

namespace pelmora {
struct TransactionOutcome;
}

namespace pelmora::cli {

// The exit statuses, as --help and the manual page list them.
enum ExitStatus {
    kExitOk = 0,            // every answer had status 20h or carried data
    kExitStatus = 1,        // an answer carried another status
    kExitUsage = 2,         // bad usage; nothing was sent
    kExitPort = 3,          // the port could not be opened, or was lost
    kExitNoAnswer = 4,      // time-up, reject or an unexpected control character
    kExitInterrupted = 130, // Ctrl+C: nothing further was sent
};

[[nodiscard]] int ExitStatusOf(const TransactionOutcome& outcome);

// The decoded line as the hints label shows it ("ROM Version: V1.0"); for a transaction that got no
// complete answer, the text the Response box shows ("Time up!", "&H10: Reject Response").
[[nodiscard]] QString TextLine(const TransactionOutcome& outcome);
// One JSON object on one line: command, request and answer hex, status code and text, decoded line,
// outcome, resends and duration in ms.
[[nodiscard]] QString JsonLine(const TransactionOutcome& outcome);

// What the operator gave, fit to be quoted in a message on a terminal: every control character (a NUL,
// ESC, a line feed, DEL, the C1 controls) as the unit's bytes are shown, "<1B>", so none acts on the
// terminal or cuts the message short.
[[nodiscard]] QString EscapeControls(const QString& text);

} // namespace pelmora::cli
