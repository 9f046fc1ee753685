// Card face speed: a full card (two text sizes with a registered character, a 40 x 40 image, a barcode)
// from its commands to the picture, and what one keystroke in the print data composer costs the live
// outline (the draft of the text and the picture), each against the 5 ms a typist would notice.
#include "bench_report.h"
#include "card_face.h"
#include "card_picture.h"

#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <functional>
#include <vector>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

// With 201 kept samples there is one middle value for the median, and about two samples lie above
// the 99th percentile, so a couple of stray slow runs do not decide the verdict.
constexpr int kRuns = 201;
constexpr int kWarmUpRuns = 10;
constexpr double kTargetMs = 5;

// Kept apart from the literals that follow it: a hex escape takes in every hex digit after it, so
// "\x1b" written directly before E22, F0, d1 or B1 would be read as one longer number.
const QByteArray kEsc("\x1b");

// Forty columns of 5 bytes, 8 dots to the byte, written as 400 hex digits. The pattern flips with
// the parity of c + b: column 0 reads 55AA55AA55 and column 1 reads AA55AA55AA.
QByteArray imageData()
{
    QByteArray hex;
    for (int c = 0; c < 40; ++c)
        for (int b = 0; b < 5; ++b)
            hex += (c + b) % 2 ? "AA" : "55";
    return "420,20,5," + hex;
}

QByteArray textData()
{
    return "3,10,40," + kEsc + "E22PELMORA" + kEsc + "E11\r\n" + kEsc + "G1 Card holder: A. Sample\r\n" +
           kEsc + "F0" + kEsc + "d1Valid to 12/2030  No. 0042-7781-19\r\n" + kEsc + "B1" +
           "Rewritable card, printed by the unit" + kEsc + "B0";
}

// Calls run 211 times and drops the first 10 times, so the result holds 201 durations in ns, in
// the order they were taken.
std::vector<double> timeRuns(const std::function<void()>& run)
{
    std::vector<double> out;
    for (int i = 0; i < kRuns + kWarmUpRuns; ++i) {
        const std::int64_t t0 = nowNs();
        run();
        const double ns = static_cast<double>(nowNs() - t0);
        if (i >= kWarmUpRuns)
            out.push_back(ns);
    }
    return out;
}

} // namespace

int main()
{
    const QByteArray glyph = "0,1," + QByteArray(144, 'F');
    const QByteArray text = textData();
    const QByteArray image = imageData();
    qint64 sink = 0;
    // The picture the card face window draws: the face, the dots a print would add, a draft over both.
    const auto picture = [](const CardFace& face, const DotBitmap& pending, const DotBitmap* draft = nullptr,
                            const QRect& draftCells = {}) {
        CardPictureLayers layers;
        layers.face = &face.face();
        layers.pending = &pending;
        layers.draft = draft;
        layers.draftCells = draftCells;
        return CardPicture(layers);
    };

    const auto fullCard = timeRuns([&] {
        CardFace face;
        face.apply(0x44, glyph);
        face.apply(0x41, text);
        face.apply(0x4D, image);
        face.apply(0x4E, "200,260,1,B,21112233343536");
        face.apply(0x46, "0");
        sink += picture(face, face.pending()).width();
    });

    CardFace printed;
    printed.apply(0x44, glyph);
    printed.apply(0x4D, image);
    printed.apply(0x4E, "200,260,1,B,21112233343536");
    printed.apply(0x46, "0");
    const DotBitmap pending = printed.pending();
    const auto keystroke = timeRuns([&] {
        QRect cells;
        const DotBitmap draft = printed.draft(text, &cells);
        sink += picture(printed, pending, &draft, cells).width();
    });

    const auto row = [](const QString& figure, const std::vector<double>& ns) {
        const double p = median(ns);
        const double worst = percentile(ns, 0.99);
        printRow(figure, formatMs(p) + QStringLiteral(" (p99 ") + formatMs(worst) + QLatin1Char(')'),
                 QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("< 5 ms"), worst / 1e6 < kTargetMs);
    };
    row(QStringLiteral("Card face: full card from its commands to the picture, median"), fullCard);
    row(QStringLiteral("Card face: one keystroke of the live outline (draft and picture), median"),
        keystroke);
    printNote(
        QStringLiteral("Card face: %1 runs each after %2 warm-up; the card holds four text lines in two "
                       "sizes with a registered character, a 40 x 40 image and a Code 128 barcode; the "
                       "target is met when the 99th percentile stays under 5 ms.")
            .arg(kRuns)
            .arg(kWarmUpRuns));
    return sink > 0 ? 0 : 1;
}
