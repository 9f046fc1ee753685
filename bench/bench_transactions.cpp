// Transaction rate: back-to-back 58h transactions through the 58h button (its handler and SendCommand)
// against pelmora-unit on a pseudo-terminal, with and without the transaction log window open; the
// reference is a C loop exchanging the same request and answer with the same unit through a plain
// descriptor. The three run in alternating rounds of about a second each. Offscreen, a long run also
// follows the resident memory until the log is full and beyond.
#include "bench_console.h"
#include "bench_report.h"
#include "command_button.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "raw_loop.h"
#include "unit_process.h"

#include "screen_probe.h"
#include "transaction_log.h"

#include <QApplication>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kWarmUp = 200;
constexpr int kRounds = 5;
constexpr double kRoundSeconds = 1.0;
constexpr double kTargetRatio = 0.5;
constexpr double kTargetRatioWithLog = 0.3;
// The transaction log keeps its newest 10000 rows: memory may rise until it is full, then must stay.
constexpr int kLogFullAt = 12000;
constexpr double kFlatToleranceMiB = 2.0;

// Filled by the transactionFinished handler in main; firstOther keeps one unexpected response for
// the note.
struct Counts {
    int complete = 0;
    int timeUps = 0;
    int other = 0;
    QString firstOther;
};

// Clicks the button back to back for about kRoundSeconds; the rate per second.
double clickRate(CommandButton* button)
{
    int done = 0;
    const std::int64_t t0 = nowNs();
    const std::int64_t until = t0 + static_cast<std::int64_t>(kRoundSeconds * 1e9);
    // Counts clicks whatever their outcome; time-ups and other answers are told apart by the
    // handler in main and turn the rows to missed there.
    while (nowNs() < until) {
        button->click();
        ++done;
    }
    return done / (static_cast<double>(nowNs() - t0) / 1e9);
}

// Looks among the top-level windows, as main holds no pointer to the log; null when there is none,
// so callers check.
TransactionLogWindow* logWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* log = qobject_cast<TransactionLogWindow*>(w))
            return log;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    // "--transactions N" for a shorter memory run while profiling; "--memory" runs it on any platform.
    const QStringList args = QCoreApplication::arguments();
    const auto at = args.indexOf(QLatin1String("--transactions"));
    const int transactions =
        at > 0 && at + 1 < args.size() ? std::max(1, args.at(at + 1).toInt()) : kDefaultTransactions;
    const bool memoryRun = args.contains(QLatin1String("--memory")) ||
                           BenchApplication::platform() == QLatin1String("offscreen");
    const QString figure = QStringLiteral("Transaction rate, 58h back to back via pelmora-unit, median");
    const QString figureLog = QStringLiteral("Transaction rate, the same with View > Transaction Log open");

    test::UnitProcess unit;
    if (!unit.start()) {
        std::fprintf(stderr, "bench_transactions: pelmora-unit did not start\n");
        printRow(figure, QStringLiteral("no unit"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral(">= 0.5 x C loop"), false);
        return 1;
    }

    QtSerialPortService port;
    BenchConsole console(port, unit.devicePath());
    if (!console.opened("bench_transactions"))
        return 1;
    FrmPelmora& window = console.window;
    Counts counts;
    QObject::connect(&window, &FrmPelmora::transactionFinished, &window, [&](const TransactionRecord& r) {
        const QString response = r.responseText();
        if (response.startsWith(QLatin1String("02 58 ")))
            ++counts.complete;
        else if (response.startsWith(QLatin1String("Time up!")))
            ++counts.timeUps;
        else if (counts.other++ == 0)
            counts.firstOther = response;
    });
    CommandButton* rom = window.commandButton(0x58);
    for (int i = 0; i < kWarmUp; ++i)
        rom->click();

    // The console closes its line while the C loop has the device, so neither reads the other's answers.
    std::vector<double> raw;
    std::vector<double> plain;
    std::vector<double> withLog;
    bool rawFailed = false;
    for (int r = 0; r < kRounds; ++r) {
        port.close();
        const double rawNow = rawRate(unit.devicePath(), kRoundSeconds);
        rawFailed = rawFailed || rawNow <= 0;
        raw.push_back(rawNow);
        (void)port.open();
        port.discardInput();
        plain.push_back(clickRate(rom));
        window.showTransactionLog();
        if (TransactionLogWindow* log = logWindow())
            (void)QTest::qWaitForWindowExposed(log);
        withLog.push_back(clickRate(rom));
        if (TransactionLogWindow* log = logWindow())
            log->hide();
        window.activateWindow();
        QTest::qWait(20);
    }
    const double rawMedian = median(raw);
    const double plainMedian = median(plain);
    const double logMedian = median(withLog);
    const bool clean = counts.timeUps == 0 && counts.other == 0 && !rawFailed;
    const auto rateText = [](double perSecond) { return QStringLiteral("%1/s").arg(perSecond, 0, 'f', 0); };
    printRow(figure, rateText(plainMedian), rateText(rawMedian) + QStringLiteral(" C loop"),
             formatRatio(plainMedian / rawMedian), QStringLiteral(">= 0.5 x C loop, no time-outs"),
             plainMedian >= kTargetRatio * rawMedian && clean);
    printRow(figureLog, rateText(logMedian), rateText(rawMedian) + QStringLiteral(" C loop"),
             formatRatio(logMedian / rawMedian), QStringLiteral(">= 0.3 x C loop, no time-outs"),
             logMedian >= kTargetRatioWithLog * rawMedian && clean);
    printNote(
        QStringLiteral("Rate (%1): %2 rounds of %3 s each for the C loop, the window and the window with "
                       "the log open, alternating; %4 complete, %5 time-ups, %6 other%7.")
            .arg(BenchApplication::platform())
            .arg(kRounds)
            .arg(kRoundSeconds)
            .arg(counts.complete)
            .arg(counts.timeUps)
            .arg(counts.other)
            .arg(counts.other ? QStringLiteral(" (first: %1)").arg(counts.firstOther) : QString()));

    if (memoryRun) {
        const long rssStart = residentKiB();
        long rssLogFull = 0;
        for (int i = 0; i < transactions; ++i) {
            rom->click();
            if (i + 1 == kLogFullAt)
                rssLogFull = residentKiB();
        }
        const long rssEnd = residentKiB();
        if (rssLogFull == 0)
            rssLogFull = rssStart;
        const double growthMiB = static_cast<double>(rssEnd - rssLogFull) / 1024.0;
        printRow(QStringLiteral("Memory over %1 transactions (RSS start / log full / end)").arg(transactions),
                 QStringLiteral("%1 / %2 / %3 MiB")
                     .arg(rssStart / 1024.0, 0, 'f', 1)
                     .arg(rssLogFull / 1024.0, 0, 'f', 1)
                     .arg(rssEnd / 1024.0, 0, 'f', 1),
                 QStringLiteral("-"),
                 QStringLiteral("%1%2 MiB").arg(growthMiB >= 0 ? "+" : "").arg(growthMiB, 0, 'f', 1),
                 QStringLiteral("flat once the log is full (< 2 MiB)"), growthMiB < kFlatToleranceMiB);
        printNote(
            QStringLiteral("Memory: %1 transactions after the rate rounds (the log keeps 10000 rows, full "
                           "after %2 transactions in all).")
                .arg(transactions)
                .arg(kLogFullAt));
    }
    unit.stop();
    return 0;
}
