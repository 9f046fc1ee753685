// What pelmora-cli prints: a line for a transaction, the errors (also as JSON objects under --json),
// and the exit status it ends with.
#pragma once

#include <QJsonObject>
#include <QString>

namespace pelmora {
struct TransactionOutcome;
}

namespace pelmora::cli {

// The exit statuses, as --help and the manual page list them.
enum ExitStatus {
    kExitOk = 0,            // every answer had status 20h
    kExitStatus = 1,        // an answer carried another status
    kExitUsage = 2,         // bad usage; nothing was sent
    kExitPort = 3,          // the port could not be opened, or was lost
    kExitNoAnswer = 4,      // time-up, reject, an unexpected control character or an answer too long
    kExitInterrupted = 130, // Ctrl+C: nothing further was sent but the cancel of a card wait
};

[[nodiscard]] int ExitStatusOf(const TransactionOutcome& outcome);

// The decoded line as the hints label shows it ("ROM Version: V1.0"); for a transaction that got no
// complete answer, the text the Response box shows ("Time up!", "&H10: Reject Response").
[[nodiscard]] QString TextLine(const TransactionOutcome& outcome);
// The transaction's JSON v1 record on one line.
[[nodiscard]] QString JsonLine(const TransactionOutcome& outcome);

// One line on standard output or standard error, written at once (a program may be waiting for it).
void PrintOut(const QString& text);
void PrintOut(const QByteArray& utf8);
void PrintErr(const QString& text);

// How errors are told: "pelmora-cli: MESSAGE" on standard error, and with --json also an error object
// on standard output, so a program reading the records learns why they end.
class ErrorReport {
public:
    void setJson(bool json) { m_json = json; }
    [[nodiscard]] bool json() const { return m_json; }
    // kind: "usage", "port", "interrupted"; extra members (a run line's "line") go into the object.
    // Returns status, for `return report.fail(...)`.
    int fail(int status, const QString& kind, const QString& message, const QJsonObject& extra = {}) const;

private:
    bool m_json = false;
};
// What the operator gave, fit to be quoted in a message on a terminal: every control character (a NUL,
// ESC, a line feed, DEL, the C1 controls) as the unit's bytes are shown, "<1B>", so none acts on the
// terminal or cuts the message short.
[[nodiscard]] QString EscapeControls(const QString& text);

} // namespace pelmora::cli
