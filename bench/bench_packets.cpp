// Large packets: the 41h request box with 1 to 64 KiB of print text, from SendCommand to the request on
// screen; one keystroke in Send Raw Packet with 1 and 64 KiB of data, against the same keystroke in a
// plain text box holding the same text; and (offscreen) the codec alone against a plain loop that reads
// and writes the same bytes.
#include "bench_report.h"
#include "codec.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "qt_serial_port.h"
#include "raw_packet_dialog.h"
#include "screen_probe.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kPrintTextChars = 4096;
constexpr int kRepetitions = 15;
constexpr int kBoxRounds = 15;
constexpr int kKeyRounds = 15;
constexpr int kQuietMs = 20;
constexpr double kBox64TargetNs = 5e6;
constexpr double kKeystrokeTargetNs = 16e6;
// Linear growth with some room for noise: four times the text may take at most this many times as long.
constexpr double kLinearFactor = 4.5;

QString printText(char variant, int chars = kPrintTextChars)
{
    // Printable text of every kind the composer produces: letters, digits, blanks, punctuation.
    QString text;
    text.reserve(chars);
    const QString pattern =
        QStringLiteral("Card holder: J. Sample %1 / valid 12-2031; No. 0042 * ").arg(variant);
    while (text.size() < chars)
        text += pattern;
    text.truncate(chars);
    return text;
}

// Data for the raw packet box as an operator pastes it: a hex dump, 16 bytes to a line.
QString hexDump(int bytes)
{
    QString out;
    out.reserve(bytes * 3 + bytes / 16);
    for (int i = 0; i < bytes; ++i) {
        out += HexByte(static_cast<std::uint8_t>(i * 7));
        out += (i % 16 == 15) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return out;
}

struct Figure {
    QString name;
    std::vector<double> ns;
};

// The 41h request box: SendCommand on a closed line (the request is shown, nothing waits) until the
// request box is painted on screen with it.
std::vector<Figure> requestBox(FrmPelmora& window)
{
    auto* syntax = window.findChild<LongLineBox*>(QStringLiteral("TxtSyntax"));
    const std::vector<int> kib = {1, 4, 16, 64};
    std::vector<QString> requests;
    std::vector<Figure> out;
    for (const int k : kib) {
        requests.push_back(FramePacket(HexByte(0x41), AsciiToHex(printText('A', k * 1024))));
        out.push_back({QStringLiteral("%1 KiB").arg(k), {}});
    }
    qsizetype expected = 0;
    PaintProbe shown(syntax, [&] { return syntax->text().size() == expected; });
    for (int r = 0; r < kBoxRounds + 1; ++r)
        for (size_t i = 0; i < kib.size(); ++i) {
            // A short request in between, so every sample changes the whole box.
            window.SendCommand(QStringLiteral("02580358"), 5000);
            QTest::qWait(kQuietMs);
            expected = SpacedHex(requests[i]).size();
            shown.arm();
            const std::int64_t t0 = nowNs();
            window.SendCommand(requests[i], 5000);
            if (!shown.wait())
                std::fprintf(stderr, "bench_packets: request box not painted\n");
            if (r > 0)
                out[i].ns.push_back(static_cast<double>(shown.shownAtNs() - t0));
        }
    return out;
}

// One keystroke at the end of a text box holding data, until the box is painted on screen; typing a
// digit and taking it back in turn, so the text keeps its size.
double keystroke(QPlainTextEdit* box, PaintProbe& probe, bool type)
{
    QTest::qWait(kQuietMs);
    probe.arm();
    const std::int64_t t0 = nowNs();
    if (type)
        QTest::keyClick(box, Qt::Key_0);
    else
        QTest::keyClick(box, Qt::Key_Backspace);
    if (!probe.wait())
        std::fprintf(stderr, "bench_packets: text box not painted\n");
    return static_cast<double>(probe.shownAtNs() - t0);
}

void fillAndPlaceCursor(QPlainTextEdit* box, const QString& text)
{
    box->setPlainText(text);
    box->moveCursor(QTextCursor::End);
    box->setFocus();
}

struct KeyFigures {
    std::vector<double> dialogNs;
    std::vector<double> plainNs;
};

// Send Raw Packet against a plain text box of the same size, both holding the same data.
KeyFigures rawPacketKeystrokes(FrmPelmora& window, int kib)
{
    KeyFigures out;
    window.showRawPacket();
    auto* dialog = window.findChild<RawPacketDialog*>();
    auto* data = dialog->findChild<QPlainTextEdit*>(QStringLiteral("TxtRawData"));
    (void)QTest::qWaitForWindowExposed(dialog);
    QWidget plainWindow;
    auto* plain = new QPlainTextEdit(&plainWindow);
    plain->setGeometry(0, 0, data->width(), data->height());
    plainWindow.resize(dialog->size());
    plainWindow.show();
    (void)QTest::qWaitForWindowExposed(&plainWindow);
    const QString text = hexDump(kib * 1024);
    PaintProbe dataShown(data->viewport());
    PaintProbe plainShown(plain->viewport());
    for (int r = 0; r < kKeyRounds + 1; ++r) {
        for (const bool type : {true, false}) {
            dialog->activateWindow();
            if (r == 0 && type) {
                fillAndPlaceCursor(data, text);
                QTest::qWait(500);
            }
            const double d = keystroke(data, dataShown, type);
            plainWindow.activateWindow();
            if (r == 0 && type)
                fillAndPlaceCursor(plain, text);
            const double p = keystroke(plain, plainShown, type);
            if (r > 0) {
                out.dialogNs.push_back(d);
                out.plainNs.push_back(p);
            }
        }
    }
    dialog->hide();
    return out;
}

const QString& textA()
{
    static const QString t = printText('A');
    return t;
}

// What the 41h handler does before SendCommand: the data as hex, framed with its block check.
QString buildRequest(const QString& text)
{
    return FramePacket(HexByte(0x41), AsciiToHex(text));
}

void BM_Codec(benchmark::State& state)
{
    for (auto _ : state) {
        QString request = buildRequest(textA());
        benchmark::DoNotOptimize(request.data());
    }
}

// The same traffic with no work per byte: each character of the text is read once and written as two
// bytes into a buffer the size of the hex text, and each character of the packet text is read once and
// XOR-ed, the way a checksum-and-copy loop runs.
void BM_CopyLoop(benchmark::State& state)
{
    const QString& text = textA();
    const QString request = buildRequest(text);
    QString out(text.size() * 2 + 8, Qt::Uninitialized);
    for (auto _ : state) {
        const QChar* in = text.constData();
        QChar* o = out.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            o[2 * i] = in[i];
            o[2 * i + 1] = in[i];
        }
        benchmark::ClobberMemory();
        unsigned x = 0;
        const QChar* r = request.constData();
        for (qsizetype i = 0; i < request.size(); ++i)
            x ^= r[i].unicode();
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(o);
    }
}

// Collects the median of each benchmark's repetitions.
class MedianCollector final : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medianNs[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> medianNs;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    // The real main window, shown, on a line that is not open.
    QtSerialPortService port;
    QtDialogService dialogs;
    StartOptions options;
    options.port1Device = QStringLiteral("/dev/pelmora-bench-no-line");
    FrmPelmora window(port, dialogs, options);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);

    const std::vector<Figure> box = requestBox(window);
    for (size_t i = 0; i < box.size(); ++i) {
        const double t = median(box[i].ns);
        const bool last = i + 1 == box.size();
        if (i == 0) {
            printRow(QStringLiteral(
                         "In-process: 41h request box, %1 print text, SendCommand -> box painted, median")
                         .arg(box[i].name),
                     formatMs(t), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), true);
            continue;
        }
        const double prev = median(box[i - 1].ns);
        const bool linear = t <= kLinearFactor * prev;
        printRow(
            QStringLiteral("In-process: 41h request box, %1 print text, SendCommand -> box painted, median")
                .arg(box[i].name),
            formatMs(t), formatMs(prev) + QStringLiteral(" at ") + box[i - 1].name, formatRatio(t / prev),
            last ? QStringLiteral("<= 4.5 x a quarter of the text, < 5 ms")
                 : QStringLiteral("<= 4.5 x a quarter of the text"),
            linear && (!last || t < kBox64TargetNs));
    }

    for (const int kib : {1, 64}) {
        const KeyFigures k = rawPacketKeystrokes(window, kib);
        const double d = median(k.dialogNs);
        const double p = median(k.plainNs);
        printRow(QStringLiteral("Send Raw Packet, one keystroke with %1 KiB of data -> on screen, median")
                     .arg(kib),
                 formatMs(d), formatMs(p) + QStringLiteral(" plain text box"), formatRatio(d / p),
                 QStringLiteral("< 16 ms"), d < kKeystrokeTargetNs);
    }
    printNote(
        QStringLiteral("Large packets (%1): request box %2 samples per size, sizes alternating; keystrokes "
                       "%3 per size (a digit typed and taken back at the end of a hex dump of 16 bytes to "
                       "a line), alternating with the plain text box.")
            .arg(BenchApplication::platform())
            .arg(kBoxRounds)
            .arg(2 * kKeyRounds));

    // The codec does not depend on the display: measured once, offscreen.
    if (BenchApplication::platform() != QLatin1String("offscreen"))
        return 0;
    benchmark::RegisterBenchmark("codec", BM_Codec)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("copy_loop", BM_CopyLoop)->Unit(benchmark::kNanosecond);
    std::string reps = "--benchmark_repetitions=" + std::to_string(kRepetitions);
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.05";
    std::vector<char*> args = {argv[0], reps.data(), aggregates.data(), minTime.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const double codec = collector.medianNs["codec"];
    const double copy = collector.medianNs["copy_loop"];
    printRow(QStringLiteral("Large packet codec, 4 KiB text (AsciiToHex + CalcBcc), median"), formatUs(codec),
             formatUs(copy) + QStringLiteral(" copy loop"), formatRatio(codec / copy),
             QStringLiteral("<= 4 x copy loop"), codec > 0 && copy > 0 && codec <= 4 * copy);
    return 0;
}
