#include "transaction.h"

#include "codec.h"

namespace pelmora {

bool IsCompleteAnswer(const QString& receivedHex, const QString& requestHex)
{
    const int n = receivedHex.size() / 2;
    if (n < 4) // ACK STX cmd ... ETX BCC needs at least ACK, STX, ETX, BCC
        return false;
    const auto byteAt = [&](int k) { return QStringView(receivedHex).mid((k - 1) * 2, 2); }; // 1-based
    if (byteAt(2) != QLatin1String("02"))
        return false;
    if (byteAt(3).compare(QStringView(requestHex).mid(2, 2), Qt::CaseInsensitive) != 0)
        return false;
    if (byteAt(n - 1) != QLatin1String("03"))
        return false;
    // BCC over bytes 2 .. n-1 (STX through ETX).
    const QString body = receivedHex.mid(2, (n - 2) * 2);
    return byteAt(n) == CalcBcc(body);
}

ReceiveVerdict JudgeReceived(const QString& receivedHex, const QString& requestHex)
{
    if (receivedHex.size() < 2)
        return ReceiveVerdict::Waiting;
    const QStringView first = QStringView(receivedHex).left(2);
    if (first == QLatin1String("06"))
        return receivedHex.size() > 2 && IsCompleteAnswer(receivedHex, requestHex) ? ReceiveVerdict::Complete
                                                                                   : ReceiveVerdict::Waiting;
    if (first == QLatin1String("10"))
        return ReceiveVerdict::Reject;
    if (first == QLatin1String("15"))
        return ReceiveVerdict::Resend;
    return ReceiveVerdict::Unexpected;
}

} // namespace pelmora
