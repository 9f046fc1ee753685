// Answer latency: from the unit writing the last byte of an answer to the console having decoded it,
// through the real serial port service and the main window, against the same bytes crossing the same
// kind of pseudo-terminal between two plain descriptors.
#include "bench_report.h"
#include "codec.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "pty_pair.h"
#include "qt_serial_port.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kSamples = 1000;
constexpr int kWarmUp = 50;
constexpr int kIoTimeoutMs = 5000;
// Long enough for the console to read the first part of the answer and go back to waiting.
constexpr auto kSettle = std::chrono::microseconds(1500);

QByteArray romAnswer()
{
    QByteArray body("\x02\x58\x20V1.0\x03", 8);
    unsigned bcc = 0;
    for (int i = 1; i < body.size(); ++i)
        bcc ^= static_cast<unsigned char>(body.at(i));
    return QByteArray(1, '\x06') + body + static_cast<char>(bcc);
}

// The same answer written on the master, read by a thread blocked in poll() on the slave: one crossing,
// and the echo back for the round trip.
struct RawFigures {
    std::vector<double> oneWayNs;
    std::vector<double> roundTripNs;
};

RawFigures measureRaw(const QByteArray& answer)
{
    RawFigures out;
    PtyPair pty;
    if (!pty.isValid())
        return out;
    const int n = static_cast<int>(answer.size());
    std::atomic<std::int64_t> arrived{0};
    std::atomic<bool> echo{false};
    std::thread reader([&] {
        std::vector<char> buf(static_cast<size_t>(n));
        for (int i = 0; i < 2 * (kSamples + kWarmUp); ++i) {
            if (!readExactly(pty.slave(), buf.data(), n, kIoTimeoutMs))
                return;
            arrived.store(nowNs(), std::memory_order_release);
            if (echo.load(std::memory_order_acquire))
                writeAll(pty.slave(), buf.data(), n);
        }
    });
    std::vector<char> back(static_cast<size_t>(n));
    // One way, timed from the last byte as in the console figure.
    for (int i = 0; i < kSamples + kWarmUp; ++i) {
        arrived.store(0);
        writeAll(pty.master(), answer.constData(), n - 1);
        std::this_thread::sleep_for(kSettle);
        const std::int64_t t0 = nowNs();
        writeAll(pty.master(), answer.constData() + n - 1, 1);
        while (arrived.load(std::memory_order_acquire) == 0)
            std::this_thread::yield();
        if (i >= kWarmUp)
            out.oneWayNs.push_back(static_cast<double>(arrived.load() - t0));
    }
    echo.store(true);
    for (int i = 0; i < kSamples + kWarmUp; ++i) {
        const std::int64_t t0 = nowNs();
        writeAll(pty.master(), answer.constData(), n);
        if (!readExactly(pty.master(), back.data(), n, kIoTimeoutMs))
            break;
        const std::int64_t t1 = nowNs();
        if (i >= kWarmUp)
            out.roundTripNs.push_back(static_cast<double>(t1 - t0));
        std::this_thread::sleep_for(kSettle);
    }
    reader.join();
    return out;
}

struct ConsoleFigures {
    std::vector<double> decodedNs;  // last byte written -> DecodeResponse has appended its line
    std::vector<double> finishedNs; // last byte written -> the transaction has ended
    int failures = 0;
};

ConsoleFigures measureConsole(const QByteArray& answer)
{
    ConsoleFigures out;
    PtyPair pty;
    if (!pty.isValid())
        return out;
    QtSerialPortService port;
    QtDialogService dialogs;
    StartOptions options;
    options.port1Device = pty.slavePath();
    FrmPelmora window(port, dialogs, options);
    window.show();
    QApplication::processEvents();
    if (!port.isOpen()) {
        std::fprintf(stderr, "bench_latency: %s\n", qPrintable(port.errorText()));
        return out;
    }
    auto* hints = window.findChild<QLabel*>(QStringLiteral("LblHints"));
    auto* response = window.findChild<QLineEdit*>(QStringLiteral("TxtResponse"));
    const QString expectedLine = QStringLiteral("\r\nROM Version: V1.0");
    const QString expectedResponse = SpacedHex(BytesToHex(answer.mid(1)));

    std::atomic<std::int64_t> lastByteAt{0};
    std::int64_t decodedAt = 0;
    std::int64_t finishedAt = 0;
    // The answer bytes reach TxtResponse right after DecodeResponse has appended its line: the first
    // moment the decoded answer is visible, without touching the transaction.
    QObject::connect(response, &QLineEdit::textChanged, response, [&](const QString& text) {
        if (text == expectedResponse && hints->text().endsWith(expectedLine))
            decodedAt = nowNs();
    });
    QObject::connect(&window, &FrmPelmora::transactionFinished, &window,
                     [&](const TransactionRecord&) { finishedAt = nowNs(); });

    const int n = static_cast<int>(answer.size());
    const int total = kSamples + kWarmUp;
    std::atomic<bool> stop{false};
    std::thread unit([&] {
        char request[4];
        for (int i = 0; i < total && !stop.load(); ++i) {
            if (!readExactly(pty.master(), request, 4, kIoTimeoutMs))
                return;
            writeAll(pty.master(), answer.constData(), n - 1);
            std::this_thread::sleep_for(kSettle);
            lastByteAt.store(nowNs(), std::memory_order_release);
            writeAll(pty.master(), answer.constData() + n - 1, 1);
        }
    });
    CommandButton* rom = window.commandButton(0x58);
    for (int i = 0; i < total; ++i) {
        decodedAt = 0;
        finishedAt = 0;
        rom->click();
        const std::int64_t t0 = lastByteAt.load(std::memory_order_acquire);
        if (decodedAt == 0 || t0 == 0 || decodedAt < t0) {
            ++out.failures;
            continue;
        }
        if (i >= kWarmUp) {
            out.decodedNs.push_back(static_cast<double>(decodedAt - t0));
            out.finishedNs.push_back(static_cast<double>(finishedAt - t0));
        }
    }
    stop.store(true);
    unit.join();
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QByteArray answer = romAnswer();

    const RawFigures raw = measureRaw(answer);
    const ConsoleFigures console = measureConsole(answer);
    if (raw.roundTripNs.empty() || console.decodedNs.empty()) {
        std::fprintf(stderr, "bench_latency: no samples (raw %zu, console %zu, failures %d)\n",
                     raw.roundTripNs.size(), console.decodedNs.size(), console.failures);
        printRow(QStringLiteral("Answer latency (median)"), QStringLiteral("no samples"), QStringLiteral("-"),
                 QStringLiteral("-"), QStringLiteral("< 2 x raw + 100 us"), false);
        return 1;
    }
    const double pel = median(console.decodedNs);
    const double rt = median(raw.roundTripNs);
    const double oneWay = median(raw.oneWayNs);
    const double limit = 2 * rt + 100000.0;
    printRow(QStringLiteral("Answer latency, median (last byte -> decoded line)"), formatUs(pel),
             formatUs(rt) + QStringLiteral(" raw round trip"), formatRatio(pel / rt),
             QStringLiteral("< 2 x raw + 100 us = ") + formatUs(limit), pel < limit && console.failures == 0);
    printNote(
        QStringLiteral("Answer latency: %1 samples; p90 %2, p99 %3; to transaction end %4 (median); raw "
                       "one-way crossing %5 (median), raw round trip p90 %6; failed samples %7.")
            .arg(console.decodedNs.size())
            .arg(formatUs(percentile(console.decodedNs, 0.9)), formatUs(percentile(console.decodedNs, 0.99)),
                 formatUs(median(console.finishedNs)), formatUs(oneWay),
                 formatUs(percentile(raw.roundTripNs, 0.9)))
            .arg(console.failures));
    return 0;
}
