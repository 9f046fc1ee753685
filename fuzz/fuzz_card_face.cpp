// The card face under hostile commands: a run of packets (any code, any data) or one 41h text grown to
// 64 KiB by repeating the fuzzed part, so long runs of sequences, moves that nest far off the card and
// every byte value all reach the renderer. It must neither crash nor hang, keep every layer the size of
// the card, and the composer's draft of a text must be exactly what the same 41h puts in the buffer.
#include "card_face.h"
#include "card_picture.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace pelmora;

namespace {

constexpr std::size_t kMaxText = 64 * 1024;
// The codes that touch the face, and now and then any other.
constexpr std::uint8_t kCodes[] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
                                   0x47, 0x48, 0x49, 0x4D, 0x4E, 0x5F};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkLayers(const CardFace& face)
{
    for (const DotBitmap* b : {&face.face(), &face.printBuffer(), &face.imageRegister()})
        check(b->width() == kFaceWidthDots && b->height() == kFaceHeightDots);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    CardFace face;
    if (in.ConsumeBool()) {
        // One long text: a header, then the rest repeated up to 64 KiB.
        const bool vertical = in.ConsumeBool();
        const int arrangement = (vertical ? 0 : 1) + (in.ConsumeBool() ? 2 : 0);
        const int x = in.ConsumeIntegralInRange<int>(0, 9999);
        const int y = in.ConsumeIntegralInRange<int>(0, 9999);
        const std::size_t repeat = in.ConsumeIntegralInRange<std::size_t>(1, kMaxText);
        if (in.ConsumeBool()) {
            // Registered characters for ESC G, I, g and i to draw.
            face.apply(0x44, "0,1," + QByteArray(144, 'F'));
            face.apply(0x44, "1,2," + QByteArray(64, 'A'));
            face.apply(0x45, "0,3," + QByteArray(72, '5'));
            face.apply(0x45, "1,4," + QByteArray(32, 'C'));
        }
        const std::string part = in.ConsumeRemainingBytesAsString();
        QByteArray body;
        if (!part.empty()) {
            const QByteArray piece = QByteArray::fromStdString(part);
            const std::size_t target = std::min<std::size_t>(kMaxText, part.size() * repeat);
            while (static_cast<std::size_t>(body.size()) < target)
                body += piece;
            body.truncate(static_cast<qsizetype>(target));
        }
        const QByteArray data41 = QByteArray::number(arrangement) + ',' + QByteArray::number(x) + ',' +
                                  QByteArray::number(y) + ',' + body;
        QRect cells;
        const DotBitmap draft = face.draft(data41, &cells);
        face.apply(0x41, data41);
        check(draft == face.printBuffer());
        check(cells == face.lastTextCells());
        check(cells.isNull() || QRect(0, 0, kFaceWidthDots, kFaceHeightDots).contains(cells));
        check(draft.isEmpty() || cells.contains(draft.bounds()));
    } else {
        // A run of packets.
        while (in.remaining_bytes() > 0) {
            const std::uint8_t code =
                in.ConsumeBool() ? in.PickValueInArray(kCodes) : in.ConsumeIntegral<std::uint8_t>();
            const std::string bytes = in.ConsumeRandomLengthString(4096);
            face.apply(code, QByteArray::fromStdString(bytes));
        }
    }
    checkLayers(face);
    face.apply(0x47, "0");
    CardPictureLayers layers;
    layers.face = &face.face();
    const DotBitmap pending = face.pending();
    layers.pending = &pending;
    check(CardPicture(layers).size() == CardPictureSize());
    return 0;
}
