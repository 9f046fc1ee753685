// Arbitrary bytes in arbitrary pieces, taken in as the window takes them: appended to the received hex
// text, judged after every piece, decoded when complete, and shown the way each exit shows them.
#include "codec.h"
#include "receive_reference.h"
#include "response.h"
#include "transaction.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace pelmora;

namespace {

// A display text never carries a raw control character: those bytes show as placeholders.
bool printable(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

void checkComplete(const QString& receivedHex, const QByteArray& received, std::uint8_t command)
{
    const qsizetype n = received.size();
    const auto code = static_cast<std::uint8_t>(receivedHex.mid(4, 2).toUInt(nullptr, 16));
    FUZZ_CHECK(code == command);
    const QString label = AnswerLabel(code);
    const QString line = DecodeResponseLine(receivedHex, label);
    const auto status = static_cast<std::uint8_t>(received.at(3));
    QString expected = QStringLiteral("\r\n") + label;
    if (!(status == 0x20 && !label.isEmpty()))
        expected += StatusText(status);
    if (status != 0x22 && n > 6) {
        const QString shown = Charset::system().decodeForDisplay(received.mid(4, n - 6));
        FUZZ_CHECK(printable(shown));
        expected += shown;
    }
    FUZZ_CHECK(line == expected);
    // TxtResponse: every byte from STX on, two digits and a blank each.
    FUZZ_CHECK(SpacedHex(receivedHex.mid(2)).size() == 3 * (n - 1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto command = in.ConsumeIntegral<std::uint8_t>();
    const QByteArray requestData = QByteArray::fromStdString(in.ConsumeRandomLengthString(8));
    const QString request = FramePacket(HexByte(command), BytesToHex(requestData));
    FUZZ_CHECK(HexToBytes(request).size() == requestData.size() + 4);
    const auto& sets = fuzz::charsets();
    const Charset& other = *sets[in.ConsumeIntegralInRange<std::size_t>(0, sets.size() - 1)];

    QString receivedHex;
    QByteArray received;
    // As the transaction engine judges: each piece folded in once, the verdict read after it.
    ReceivedAnswer answer;
    while (in.remaining_bytes() > 0) {
        const auto length = in.ConsumeIntegralInRange<std::size_t>(1, 300);
        const QByteArray piece = QByteArray::fromStdString(in.ConsumeBytesAsString(length));
        receivedHex += BytesToHex(piece);
        received += piece;
        answer.append(piece);
        FUZZ_CHECK(receivedHex.size() == 2 * received.size());
        FUZZ_CHECK(HexToBytes(receivedHex) == received);
        FUZZ_CHECK(answer.bytes() == received);

        const ReceiveVerdict verdict = answer.verdict(command);
        FUZZ_CHECK(verdict == fuzz::referenceVerdict(received, command));
        FUZZ_CHECK(verdict == JudgeReceived(receivedHex, request));
        switch (verdict) {
        case ReceiveVerdict::Waiting:
            continue;
        case ReceiveVerdict::Resend:
            // The request goes out again and the wait goes on with nothing received.
            receivedHex.clear();
            received.clear();
            answer.clear();
            continue;
        case ReceiveVerdict::Reject:
            break;
        case ReceiveVerdict::Unexpected: {
            const QString text = QLatin1String(kUnknownControlText) + receivedHex;
            FUZZ_CHECK(text.size() == int(sizeof kUnknownControlText) - 1 + receivedHex.size());
            break;
        }
        case ReceiveVerdict::Complete:
            checkComplete(receivedHex, received, command);
            break;
        }
        // The answer's data as the operator would see it under another code page.
        if (received.size() > 4) {
            const QString shown = other.decodeForDisplay(received.mid(4));
            FUZZ_CHECK(printable(shown));
            (void)other.encode(shown);
        }
        // The next transaction starts with nothing received.
        receivedHex.clear();
        received.clear();
        answer.clear();
    }
    return 0;
}
