// What the waiting transaction makes of the bytes received so far.
#pragma once

#include <QString>

namespace pelmora {

enum class ReceiveVerdict {
    Waiting,    // nothing yet, or an answer that has not fully arrived
    Complete,   // ACK STX cmd status data ETX BCC with the request's command and a correct BCC
    Reject,     // first byte 10h
    Resend,     // first byte 15h
    Unexpected, // any other first byte
};

// receivedHex: every byte received, as hex text; requestHex: the request packet (command at characters 3-4).
[[nodiscard]] ReceiveVerdict JudgeReceived(const QString& receivedHex, const QString& requestHex);
// The completeness test of an answer that begins with ACK.
[[nodiscard]] bool IsCompleteAnswer(const QString& receivedHex, const QString& requestHex);

// Exit texts of the transaction.
constexpr char kResendText[] = "&H15: Resend Request";
constexpr char kRejectText[] = "&H10: Reject Response";
constexpr char kTimeUpText[] = "Time up! ";
constexpr char kUnknownControlText[] = "Unknown Control Character code: ";

} // namespace pelmora
