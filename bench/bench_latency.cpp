// Answer latency as the program sees it (bench_screen takes it from outside, through the X server): from
// the console writing a 58h request, clicked from code, to the answer decoded, and to the Response box
// painted and its picture handed to the window system, through the real serial port service and main
// window, against the same bytes going round a pseudo-terminal between two plain descriptors. A peer thread
// plays the unit and answers at once; raw and console samples are taken in alternating rounds, each sample
// after the same pause (a person's clicks are never back to back): after a pause the threads and the X server
// that take part are asleep, and waking them is part of every round trip then, the raw one included.
// Back-to-back raw round trips are noted beside it.
#include "bench_console.h"
#include "bench_report.h"
#include "codec.h"
#include "command_button.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "screen_probe.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kRounds = 10;
constexpr int kRawPerRound = 30;
constexpr int kHotRawSamples = 300;
constexpr int kConsolePerRound = 30;
constexpr int kWarmUp = 20;
constexpr int kIoTimeoutMs = 5000;
// A person's clicks are this far apart at the very least; the window is idle in between.
constexpr int kGapMs = 25;
// Both slacks are in ns, like the samples: 0.1 ms and 0.5 ms on top of twice the raw median.
constexpr double kDecodedSlackNs = 100e3;
constexpr double kShownSlackNs = 500e3;

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    const QByteArray answer = RomVersionAnswer();
    const QString expectedLine = QStringLiteral("\r\nROM Version: V1.0");
    const QString expectedResponse = SpacedHex(BytesToHex(answer.mid(1)));

    RawEcho raw(answer);
    PtyPair line;
    AnswerAtOnce unit(line.master(), answer);
    QtSerialPortService qtPort;
    TimedPort port(qtPort);
    BenchConsole console(port, line.slavePath());
    if (!console.opened("bench_latency"))
        return 1;
    FrmPelmora& window = console.window;
    auto* hints = window.findChild<QLabel*>(QStringLiteral("LblHints"));
    auto* response = window.findChild<LongLineBox*>(QStringLiteral("TxtResponse"));
    std::int64_t decodedAt = 0;
    // The answer bytes reach TxtResponse right after DecodeResponse has appended its line.
    QObject::connect(response, &LongLineBox::textChanged, response, [&](const QString& text) {
        if (decodedAt == 0 && text == expectedResponse && hints->text().endsWith(expectedLine))
            decodedAt = nowNs();
    });
    PaintProbe shown(response, [&] { return response->text() == expectedResponse; });
    CommandButton* rom = window.commandButton(0x58);

    std::vector<double> rawNs;
    std::vector<double> decodedNs;
    std::vector<double> shownNs;
    int failures = 0;
    const auto consoleSamples = [&](int count, bool keep) {
        for (int i = 0; i < count; ++i) {
            QTest::qWait(kGapMs);
            decodedAt = 0;
            shown.arm();
            rom->click();
            const bool onScreen = shown.wait(1000);
            const std::int64_t t0 = port.lastWriteNs();
            if (!onScreen || decodedAt == 0 || decodedAt < t0) {
                ++failures;
                continue;
            }
            if (keep) {
                decodedNs.push_back(static_cast<double>(decodedAt - t0));
                shownNs.push_back(static_cast<double>(shown.shownAtNs() - t0));
            }
        }
    };
    std::vector<double> warm;
    raw.measure(kWarmUp, warm);
    std::vector<double> hotNs;
    raw.measure(kHotRawSamples, hotNs);
    consoleSamples(kWarmUp, false);
    failures = 0;
    for (int r = 0; r < kRounds; ++r) {
        raw.measure(kRawPerRound, rawNs, kGapMs);
        consoleSamples(kConsolePerRound, true);
    }
    if (rawNs.empty() || decodedNs.empty()) {
        std::fprintf(stderr, "bench_latency: no samples (raw %zu, console %zu, failures %d)\n", rawNs.size(),
                     decodedNs.size(), failures);
        printRow(QStringLiteral("In-process answer on screen (median)"), QStringLiteral("no samples"),
                 QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("< 2 x raw + 0.5 ms"), false);
        return 1;
    }
    const double rt = median(rawNs);
    const double decoded = median(decodedNs);
    const double onScreen = median(shownNs);
    const double decodedLimit = 2 * rt + kDecodedSlackNs;
    const double shownLimit = 2 * rt + kShownSlackNs;
    int shownWithin = 0;
    for (const double v : shownNs)
        shownWithin += v < shownLimit ? 1 : 0;
    printRow(QStringLiteral("In-process, click() from code: request written -> decoded line, median"),
             formatUs(decoded), formatUs(rt) + QStringLiteral(" raw round trip"), formatRatio(decoded / rt),
             QStringLiteral("< 2 x raw + 0.1 ms = ") + formatUs(decodedLimit),
             decoded < decodedLimit && failures == 0);
    printRow(
        QStringLiteral(
            "In-process, click() from code: request written -> Response box painted and flushed, median"),
        formatUs(onScreen), formatUs(rt) + QStringLiteral(" raw round trip"), formatRatio(onScreen / rt),
        QStringLiteral("< 2 x raw + 0.5 ms = ") + formatUs(shownLimit),
        onScreen < shownLimit && failures == 0);
    printNote(
        QStringLiteral(
            "In-process answer (%1): %2 samples in %3 rounds alternating with %4 raw round trips, clicks "
            "and raw round trips each %5 ms after the last; on screen p90 %6, p99 %7, %8 % of "
            "samples within target; decoded p90 %9; raw round trip p90 %10, back to back "
            "median %12; failed samples %11.")
            .arg(BenchApplication::platform())
            .arg(shownNs.size())
            .arg(kRounds)
            .arg(kRawPerRound)
            .arg(kGapMs)
            .arg(formatUs(percentile(shownNs, 0.9)), formatUs(percentile(shownNs, 0.99)))
            .arg(100 * shownWithin / static_cast<int>(shownNs.size()))
            .arg(formatUs(percentile(decodedNs, 0.9)), formatUs(percentile(rawNs, 0.9)))
            .arg(failures)
            .arg(formatUs(median(hotNs))));
    return 0;
}
