// A well-formed answer frame around fuzzed status and data, its block check fixed up, arriving in
// arbitrary pieces: the transaction must end complete and show exactly that status and data.
#include "codec.h"
#include "commands.h"
#include "receive_reference.h"
#include "response.h"
#include "transaction.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // Mostly the catalogue's commands, so the labelled answers are reached as often as the others.
    const auto& table = CommandTable();
    const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, table.size());
    const std::uint8_t command = pick < table.size() ? table[pick].code : in.ConsumeIntegral<std::uint8_t>();
    const QString request = FramePacket(HexByte(command), QString());
    const auto status = in.ConsumeIntegral<std::uint8_t>();
    const auto dataLength = in.ConsumeIntegralInRange<std::size_t>(0, 512);
    const QByteArray answerData = QByteArray::fromStdString(in.ConsumeBytesAsString(dataLength));

    QByteArray body;
    body.append('\x02').append(char(command)).append(char(status)).append(answerData).append('\x03');
    std::uint8_t bcc = 0;
    for (int i = 1; i < body.size(); ++i)
        bcc ^= static_cast<std::uint8_t>(body.at(i));
    const QByteArray frame = QByteArray(1, '\x06') + body + QByteArray(1, char(bcc));
    FUZZ_CHECK(CalcBcc(BytesToHex(body)) == HexByte(bcc));

    QString receivedHex;
    QByteArray received;
    ReceivedAnswer answer;
    int offset = 0;
    ReceiveVerdict verdict = ReceiveVerdict::Waiting;
    while (offset < frame.size()) {
        const int length = in.remaining_bytes() > 0
                               ? in.ConsumeIntegralInRange<int>(1, int(frame.size()) - offset)
                               : int(frame.size()) - offset;
        const QByteArray piece = frame.mid(offset, length);
        offset += length;
        receivedHex += BytesToHex(piece);
        received += piece;
        answer.append(piece);
        verdict = answer.verdict(command);
        FUZZ_CHECK(verdict == fuzz::referenceVerdict(received, command));
        FUZZ_CHECK(verdict == JudgeReceived(receivedHex, request));
        FUZZ_CHECK(verdict == ReceiveVerdict::Waiting || verdict == ReceiveVerdict::Complete);
        // Data holding ETX and a matching byte completes early, which the rules allow.
        if (verdict == ReceiveVerdict::Complete)
            break;
    }
    FUZZ_CHECK(verdict == ReceiveVerdict::Complete);
    if (offset < frame.size())
        return 0;

    const QString label = AnswerLabel(command);
    QString expected = QStringLiteral("\r\n") + label;
    if (!(status == 0x20 && !label.isEmpty()))
        expected += StatusText(status);
    if (status != 0x22)
        expected += Charset::system().decodeForDisplay(answerData);
    FUZZ_CHECK(DecodeResponseLine(receivedHex, label) == expected);
    FUZZ_CHECK(SpacedHex(receivedHex.mid(2)) == SpacedHex(BytesToHex(frame.mid(1))));
    return 0;
}
