// The simulated unit on a fuzzed line: raw bytes and well-formed request frames in arbitrary pieces
// through its frame reader, operator actions and console lines in between, every answer laid out with a
// fuzzed set of line faults. Every framed answer must be one the console takes as complete.
#include "codec.h"
#include "commands.h"
#include "frame_reader.h"
#include "line_faults.h"
#include "receive_reference.h"
#include "transaction.h"
#include "unit_console.h"
#include "unit_model.h"
#include "unit_report.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace pelmora;
using namespace pelmora::sim;

namespace {

// The answer as the console's transaction judges it, against the request that caused it.
void checkAnswer(const Reply& reply, std::uint8_t requestCode)
{
    // The reply is encoded without line faults here, so what is judged is the unit's own framing.
    const QByteArray bytes = EncodeReply(reply);
    if (reply.reject) {
        FUZZ_CHECK(bytes == QByteArray(1, kReject));
        return;
    }
    // The six bytes around the data are the leading 06h, STX, the code and the status in front,
    // and ETX and the check byte behind.
    FUZZ_CHECK(bytes.size() == reply.data.size() + 6);
    // A reply marked afterCancel carries a code of its own, so it is judged against a request with
    // that code instead of the one that caused it.
    const QString request = FramePacket(HexByte(reply.afterCancel ? reply.code : requestCode), QString());
    // A reply with another code is left unjudged, because the console keeps waiting when the code
    // is not the one it asked for.
    if (reply.code == requestCode || reply.afterCancel)
        FUZZ_CHECK(JudgeReceived(BytesToHex(bytes), request) == ReceiveVerdict::Complete);
}

// Checks each reply in its plain form first, then lays it out with the faults. The faults may
// shorten or alter an answer, but may lengthen it by no more than the configured noise.
void send(const LineFaults& faults, const std::vector<Reply>& replies, std::uint8_t requestCode)
{
    for (const Reply& r : replies) {
        checkAnswer(r, requestCode);
        const QByteArray onLine = faults.answerBytes(r);
        FUZZ_CHECK(onLine.size() <= EncodeReply(r).size() + faults.options().noiseBytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    UnitSettings settings;
    settings.corlis = in.ConsumeBool();
    settings.caseAccessory = in.ConsumeBool();
    settings.cardInside = in.ConsumeBool();
    FaultOptions options;
    options.rejectEvery = in.ConsumeIntegralInRange<int>(0, 3);
    options.resendTimes = in.ConsumeIntegralInRange<int>(0, 2);
    options.garbageFirst = in.ConsumeBool();
    options.badBcc = in.ConsumeBool();
    options.wrongCode = in.ConsumeBool();
    options.noiseBytes = in.ConsumeIntegralInRange<int>(0, 16);
    // The faults, the model and the reader live for the whole input, so a card inserted or half a
    // frame fed in one step still counts in later ones.
    LineFaults faults(options);
    UnitModel model(settings);
    UnitConsole console(model);
    FrameReader reader;
    const auto& table = CommandTable();

    const auto feed = [&](const QByteArray& bytes) {
        for (const FrameEvent& e : reader.feed(bytes)) {
            // A frame with a bad check byte reaches neither the fault counting nor the model.
            if (e.kind == FrameEvent::Kind::BadBcc)
                continue;
            // Asked once for each good frame. On any verdict but Execute the model never sees the
            // request, so its state stays as it was.
            if (faults.onRequest() != LineFaults::Verdict::Execute)
                continue;
            send(faults, model.request(e.code, e.data).replies, e.code);
        }
    };

    while (in.remaining_bytes() > 0) {
        switch (in.ConsumeIntegralInRange<int>(0, 9)) {
        case 0:
            feed(QByteArray::fromStdString(in.ConsumeRandomLengthString(64)));
            break;
        case 1:
        case 2:
        case 3: {
            // A request the console could have built, so the handlers behind the frame reader are reached.
            const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, table.size());
            // The range above includes table.size(), one past the last entry, and that pick stands
            // for an arbitrary code, so codes outside the table are tried too.
            const std::uint8_t code =
                pick < table.size() ? table[pick].code : in.ConsumeIntegral<std::uint8_t>();
            const QByteArray body = QByteArray::fromStdString(in.ConsumeRandomLengthString(600));
            const QByteArray frame = HexToBytes(FramePacket(HexByte(code), BytesToHex(body)));
            int offset = 0;
            while (offset < frame.size()) {
                // The piece is at least one byte and at most what is left, so offset ends exactly
                // at the frame's size. Once the fuzzed input runs out the provider returns the
                // minimum, and the rest goes in byte by byte.
                const int length = in.ConsumeIntegralInRange<int>(1, int(frame.size()) - offset);
                feed(frame.mid(offset, length));
                offset += length;
            }
            break;
        }
        case 4:
            // No frame is at hand for an operator action, so the request code comes from the
            // model's waiting command.
            send(faults, model.insertCard().replies, model.waitingCommand());
            break;
        case 5:
            send(faults, model.removeCard().replies, model.waitingCommand());
            break;
        case 6:
            send(faults, (in.ConsumeBool() ? model.openCover() : model.closeCover()).replies,
                 model.waitingCommand());
            break;
        case 7:
            send(faults, (in.ConsumeBool() ? model.jam() : model.giveUpWait()).replies,
                 model.waitingCommand());
            break;
        case 8: {
            const ConsoleResult r = console.execute(
                QString::fromUtf8(QByteArray::fromStdString(in.ConsumeRandomLengthString(40))));
            // Replies to console lines are only laid out with the faults; they do not go through
            // checkAnswer.
            for (const Reply& reply : r.replies)
                (void)faults.answerBytes(reply);
            break;
        }
        default:
            (void)StatusReport(model);
            (void)model.sensorStatus();
            break;
        }
    }
    return 0;
}
