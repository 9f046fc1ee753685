// Transaction log memory: 10 000 rows of 41h requests with 64 KiB of print text, each made from a
// transaction's outcome as the window makes it (the request as hex text, the answer's bytes, the Response
// box's text) and appended to the log, once with its window closed and once with it open (rows then wait
// in a batch until the next flush); the resident memory the log then holds.
#include "bench_report.h"
#include "codec.h"
#include "transaction_log.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <memory>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kPrintTextBytes = 64 * 1024;
constexpr double kTargetMiB = 64;
// The run stops early past this, so a log without a size cap does not take the machine's memory.
constexpr double kGiveUpMiB = 1024;

// A 41h transaction with its answer as the engine ends it; the text differs from row to row, as it
// would, so no two rows share their bytes.
TransactionOutcome largeOutcome(int row)
{
    QString text(kPrintTextBytes, QLatin1Char('A' + row % 26));
    text.replace(0, 8, QString::number(row).rightJustified(8, QLatin1Char('0')));
    TransactionOutcome outcome;
    outcome.end = TransactionEnd::Complete;
    outcome.request = FramePacket(HexByte(0x41), AsciiToHex(text));
    const QString answer = QStringLiteral("02412003") + CalcBcc(QStringLiteral("02412003"));
    outcome.received = HexToBytes(QStringLiteral("06") + answer);
    outcome.exitText = SpacedHex(answer);
    outcome.decoded = QStringLiteral("20h: Normal Status");
    outcome.startedMsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    outcome.durationMs = 12;
    return outcome;
}

struct Run {
    int rows = 0;
    double grownMiB = 0;
    int kept = 0;
    qsizetype heldBytes = 0;
};

// Appends the rows to a new log window, shown or not, and measures the memory it has grown by.
Run appendRows(bool shown)
{
    // What an earlier run gave back is returned to the system first, so it is not counted as free here.
    malloc_trim(0);
    auto log = std::make_unique<TransactionLogWindow>();
    if (shown) {
        log->show();
        (void)QTest::qWaitForWindowExposed(log.get());
    }
    const long before = residentKiB();
    Run run;
    for (; run.rows < kRows; ++run.rows) {
        log->append(MakeTransactionRecord(largeOutcome(run.rows)));
        // The window processes events between transactions: the batch is flushed as it would be.
        if (shown)
            QCoreApplication::processEvents();
        if (run.rows % 100 == 99 && static_cast<double>(residentKiB() - before) / 1024.0 > kGiveUpMiB) {
            ++run.rows;
            break;
        }
    }
    run.grownMiB = static_cast<double>(residentKiB() - before) / 1024.0;
    run.kept = log->model().rowCount();
    run.heldBytes = log->model().heldBytes();
    return run;
}

void report(const QString& figure, const Run& run, const QString& how)
{
    const bool complete = run.rows == kRows;
    printRow(figure,
             complete ? QStringLiteral("%1 MiB").arg(run.grownMiB, 0, 'f', 1)
                      : QStringLiteral("> %1 MiB after %2 rows").arg(run.grownMiB, 0, 'f', 0).arg(run.rows),
             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("<= 64 MiB, oldest rows dropped first"),
             complete && run.grownMiB <= kTargetMiB);
    printNote(QStringLiteral("Log memory (%1): %2 rows appended, %3 kept, holding %4 MiB by the log's count.")
                  .arg(how)
                  .arg(run.rows)
                  .arg(run.kept)
                  .arg(static_cast<double>(run.heldBytes) / (1024.0 * 1024.0), 0, 'f', 1));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Run closed = appendRows(false);
    const Run open = appendRows(true);
    report(QStringLiteral("Log memory, 10000 rows of 41h with 64 KiB print text (RSS growth)"), closed,
           QStringLiteral("window closed"));
    report(QStringLiteral("Log memory, the same with the log window open"), open,
           QStringLiteral("window open"));
    return 0;
}
