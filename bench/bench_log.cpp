// Transaction log memory: 10 000 rows of 41h requests with 64 KiB of print text appended to the log as
// the window appends them, and the resident memory that the log then holds.
#include "bench_report.h"
#include "codec.h"
#include "frm_pelmora.h"
#include "transaction_log.h"

#include <QApplication>
#include <QDateTime>

#include <cstdio>

using namespace pelmora;
using namespace pelmora::bench;

namespace {

constexpr int kRows = 10000;
constexpr int kPrintTextBytes = 64 * 1024;
constexpr double kTargetMiB = 64;
// The run stops early past this, so a log without a size cap does not take the machine's memory.
constexpr double kGiveUpMiB = 1024;

// A row as the window records a 41h transaction with its answer; the data differs from row to row, as
// it would, so no two rows share their text.
TransactionRecord largeRecord(int row)
{
    QString text(kPrintTextBytes, QLatin1Char('A' + row % 26));
    text.replace(0, 8, QString::number(row).rightJustified(8, QLatin1Char('0')));
    const QString request = FramePacket(HexByte(0x41), AsciiToHex(text));
    const QString answer = QStringLiteral("0602412003") + CalcBcc(QStringLiteral("02412003"));
    TransactionRecord r;
    r.startedMsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    r.command = QStringLiteral("41");
    r.end = TransactionEnd::Complete;
    r.request = HexToBytes(request);
    r.requestBytes = r.request.size();
    r.received = HexToBytes(answer);
    r.receivedBytes = r.received.size();
    r.decoded = QStringLiteral("20h: Normal Status");
    r.durationMs = 12;
    return r;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TransactionLogWindow log;
    const long before = residentKiB();
    int rows = 0;
    double grownMiB = 0;
    for (; rows < kRows; ++rows) {
        log.append(largeRecord(rows));
        if (rows % 100 == 99) {
            grownMiB = static_cast<double>(residentKiB() - before) / 1024.0;
            if (grownMiB > kGiveUpMiB) {
                ++rows;
                break;
            }
        }
    }
    grownMiB = static_cast<double>(residentKiB() - before) / 1024.0;
    const bool complete = rows == kRows;
    printRow(QStringLiteral("Log memory, 10000 rows of 41h with 64 KiB print text (RSS growth)"),
             complete ? QStringLiteral("%1 MiB").arg(grownMiB, 0, 'f', 1)
                      : QStringLiteral("> %1 MiB after %2 rows").arg(grownMiB, 0, 'f', 0).arg(rows),
             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("<= 64 MiB, oldest rows dropped first"),
             complete && grownMiB <= kTargetMiB);
    printNote(QStringLiteral("Log memory: %1 rows appended, %2 KiB per row on average, %3 rows kept.")
                  .arg(rows)
                  .arg(grownMiB * 1024.0 / rows, 0, 'f', 1)
                  .arg(log.model().rowCount()));
    return 0;
}
