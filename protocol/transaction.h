// What the waiting transaction makes of the bytes received so far.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace pelmora {

enum class ReceiveVerdict {
    Waiting,    // nothing yet, or an answer that has not fully arrived
    Complete,   // ACK STX cmd status data ETX BCC with the request's command and a correct BCC
    Reject,     // first byte 10h
    Resend,     // first byte 15h
    Unexpected, // any other first byte
};

// An answer of the unit is a few hundred bytes; a waiting transaction keeps no more than this and ends
// when more arrives without the answer's end, rather than holding whatever a broken line sends.
constexpr qsizetype kMaxAnswerBytes = 1024 * 1024;

// The receive buffer of a transaction, with what the verdict needs kept up to date as bytes arrive: each
// byte is looked at once, so judging after every arrival costs nothing more than the arrival itself.
class ReceivedAnswer {
public:
    void append(QByteArrayView bytes);
    void clear();
    [[nodiscard]] const QByteArray& bytes() const { return m_bytes; }
    [[nodiscard]] qsizetype size() const { return m_bytes.size(); }
    [[nodiscard]] bool isEmpty() const { return m_bytes.isEmpty(); }
    // The verdict on everything received so far, for a request with this command code.
    [[nodiscard]] ReceiveVerdict verdict(std::uint8_t command) const;
    // The completeness test of an answer that begins with ACK.
    [[nodiscard]] bool isCompleteAnswer(std::uint8_t command) const;

private:
    QByteArray m_bytes;
    std::uint8_t m_xorFromThird = 0; // XOR of byte 3 (the command) through the last byte
};

// The same verdicts on hex text. receivedHex: every byte received, as hex text; requestHex: the request
// packet (command at characters 3-4).
[[nodiscard]] ReceiveVerdict JudgeReceived(const QString& receivedHex, const QString& requestHex);
[[nodiscard]] bool IsCompleteAnswer(const QString& receivedHex, const QString& requestHex);

// Exit texts of the transaction.
constexpr char kResendText[] = "&H15: Resend Request";
constexpr char kRejectText[] = "&H10: Reject Response";
constexpr char kTimeUpText[] = "Time up! ";
constexpr char kUnknownControlText[] = "Unknown Control Character code: ";
constexpr char kAnswerTooLongText[] = "Answer too long: more than 1 MiB without its end";

} // namespace pelmora
