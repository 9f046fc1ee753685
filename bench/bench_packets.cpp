// Large packets: a 41h request with 4 KiB of print text, from the typed text to the request on screen,
// and the codec alone against a plain loop that reads and writes the same bytes.
#include "bench_report.h"
#include "codec.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "qt_serial_port.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kPrintTextChars = 4096;
constexpr int kRepetitions = 15;

QString printText(char variant)
{
    // Printable text of every kind the composer produces: letters, digits, blanks, punctuation.
    QString text;
    text.reserve(kPrintTextChars);
    const QString pattern =
        QStringLiteral("Card holder: J. Sample %1 / valid 12-2031; No. 0042 * ").arg(variant);
    while (text.size() < kPrintTextChars)
        text += pattern;
    text.truncate(kPrintTextChars);
    return text;
}

const QString& textA()
{
    static const QString t = printText('A');
    return t;
}
const QString& textB()
{
    static const QString t = printText('B');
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

QLineEdit* g_syntax = nullptr;

// Text to request on screen, as the handler and SendCommand do it.
void BM_EndToEnd(benchmark::State& state)
{
    bool flip = false;
    for (auto _ : state) {
        const QString request = buildRequest(flip ? textB() : textA());
        g_syntax->setText(SpacedHex(request));
        g_syntax->setCursorPosition(0);
        flip = !flip;
    }
}

void BM_SpacedHexAndSetText(benchmark::State& state)
{
    const QString a = buildRequest(textA());
    const QString b = buildRequest(textB());
    bool flip = false;
    for (auto _ : state) {
        g_syntax->setText(SpacedHex(flip ? b : a));
        g_syntax->setCursorPosition(0);
        flip = !flip;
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
    QApplication app(argc, argv);
    // The request box of the real main window, shown, on a line that is not open.
    QtSerialPortService port;
    QtDialogService dialogs;
    StartOptions options;
    options.port1Device = QStringLiteral("/dev/pelmora-bench-no-line");
    FrmPelmora window(port, dialogs, options);
    window.show();
    QApplication::processEvents();
    g_syntax = window.findChild<QLineEdit*>(QStringLiteral("TxtSyntax"));

    benchmark::RegisterBenchmark("codec", BM_Codec)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("copy_loop", BM_CopyLoop)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("end_to_end", BM_EndToEnd)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("display", BM_SpacedHexAndSetText)->Unit(benchmark::kNanosecond);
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
    const double e2e = collector.medianNs["end_to_end"];
    const double display = collector.medianNs["display"];
    printRow(QStringLiteral("Large packet 41h, 4 KiB text -> request shown, median"), formatUs(e2e),
             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("< 1 ms"), e2e > 0 && e2e < 1e6);
    printRow(QStringLiteral("Large packet codec (AsciiToHex + CalcBcc), median"), formatUs(codec),
             formatUs(copy) + QStringLiteral(" copy loop"), formatRatio(codec / copy),
             QStringLiteral("<= 4 x copy loop"), codec > 0 && copy > 0 && codec <= 4 * copy);
    printNote(
        QStringLiteral("Large packet: the display (SpacedHex + setText of TxtSyntax) takes %1 of the %2.")
            .arg(formatUs(display), formatUs(e2e)));
    return 0;
}
