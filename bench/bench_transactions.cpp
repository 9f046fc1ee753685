// Transaction rate: back-to-back 58h transactions through the 58h button (its handler and SendCommand)
// against pelmora-unit on a pseudo-terminal, with the resident memory along the way; the reference is the
// same request and answer exchanged with the same unit through a plain descriptor.
#include "bench_report.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "unit_process.h"

#include <QApplication>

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
constexpr int kRawExchanges = 20000;
constexpr int kIoTimeoutMs = 5000;
constexpr double kTargetPerSecond = 2000;
// The transaction log keeps its newest 10000 rows: memory may rise until it is full, then must stay.
constexpr int kLogFullAt = 12000;
constexpr double kFlatToleranceMiB = 2.0;

// The unit's answer to 58h, read to its BCC: ACK STX 58 status data... ETX BCC, whatever the pieces.
bool readAnswer(int fd)
{
    char got[512];
    int n = 0;
    while (n < static_cast<int>(sizeof got)) {
        const ssize_t r = ::read(fd, got + n, sizeof got - static_cast<size_t>(n));
        if (r < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (r <= 0) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, kIoTimeoutMs) <= 0)
                return false;
            continue;
        }
        n += static_cast<int>(r);
        if (n >= 5 && got[n - 2] == '\x03') {
            unsigned bcc = 0;
            for (int i = 2; i < n - 1; ++i)
                bcc ^= static_cast<unsigned char>(got[i]);
            if (static_cast<char>(bcc) == got[n - 1])
                return true;
        }
    }
    return false;
}

double rawRate(const QString& device, int exchanges)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    static const char request[] = {'\x02', '\x58', '\x03', '\x5B'};
    int done = 0;
    const std::int64_t t0 = nowNs();
    for (; done < exchanges; ++done)
        if (!writeAll(fd, request, 4) || !readAnswer(fd))
            break;
    const std::int64_t t1 = nowNs();
    ::close(fd);
    return done == exchanges ? done / (static_cast<double>(t1 - t0) / 1e9) : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--transactions N" and "--raw N" for shorter runs while profiling.
    const QStringList args = QCoreApplication::arguments();
    const auto countOption = [&args](const char* name, int fallback) {
        const auto at = args.indexOf(QLatin1String(name));
        return at > 0 && at + 1 < args.size() ? std::max(1, args.at(at + 1).toInt()) : fallback;
    };
    const int transactions = countOption("--transactions", kDefaultTransactions);
    const int rawExchanges = countOption("--raw", kRawExchanges);
    const QString figure = QStringLiteral("Transaction rate, 58h back to back via pelmora-unit");

    test::UnitProcess unit;
    if (!unit.start()) {
        std::fprintf(stderr, "bench_transactions: pelmora-unit did not start\n");
        printRow(figure, QStringLiteral("no unit"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral(">= 2000/s"), false);
        return 1;
    }
    const double raw = rawRate(unit.devicePath(), rawExchanges);

    QtSerialPortService port;
    QtDialogService dialogs;
    StartOptions options;
    options.port1Device = unit.devicePath();
    FrmPelmora window(port, dialogs, options);
    window.show();
    QApplication::processEvents();
    if (!port.isOpen()) {
        std::fprintf(stderr, "bench_transactions: %s\n", qPrintable(port.errorText()));
        return 1;
    }
    int complete = 0;
    int timeUps = 0;
    int other = 0;
    QString firstOther;
    QObject::connect(&window, &FrmPelmora::transactionFinished, &window, [&](const TransactionRecord& r) {
        if (r.response.startsWith(QLatin1String("02 58 ")))
            ++complete;
        else if (r.response.startsWith(QLatin1String("Time up!")))
            ++timeUps;
        else if (other++ == 0)
            firstOther = r.response;
    });
    CommandButton* rom = window.commandButton(0x58);
    for (int i = 0; i < kWarmUp; ++i)
        rom->click();
    const long rssStart = residentKiB();
    long rssLogFull = 0;
    const std::int64_t t0 = nowNs();
    for (int i = 0; i < transactions; ++i) {
        rom->click();
        if (i + 1 == kLogFullAt)
            rssLogFull = residentKiB();
    }
    const std::int64_t t1 = nowNs();
    const long rssEnd = residentKiB();
    if (rssLogFull == 0)
        rssLogFull = rssStart;
    const double rate = transactions / (static_cast<double>(t1 - t0) / 1e9);
    const bool clean = timeUps == 0 && other == 0 && complete == transactions + kWarmUp;
    const double growthMiB = static_cast<double>(rssEnd - rssLogFull) / 1024.0;

    printRow(figure, QStringLiteral("%1/s").arg(rate, 0, 'f', 0),
             raw > 0 ? QStringLiteral("%1/s raw descriptor").arg(raw, 0, 'f', 0) : QStringLiteral("-"),
             raw > 0 ? formatRatio(rate / raw) : QStringLiteral("-"),
             QStringLiteral(">= 2000/s, no time-outs"), rate >= kTargetPerSecond && clean);
    printRow(QStringLiteral("Memory over %1 transactions (RSS start / log full / end)").arg(transactions),
             QStringLiteral("%1 / %2 / %3 MiB")
                 .arg(rssStart / 1024.0, 0, 'f', 1)
                 .arg(rssLogFull / 1024.0, 0, 'f', 1)
                 .arg(rssEnd / 1024.0, 0, 'f', 1),
             QStringLiteral("-"),
             QStringLiteral("%1%2 MiB").arg(growthMiB >= 0 ? "+" : "").arg(growthMiB, 0, 'f', 1),
             QStringLiteral("flat once the log is full (< 2 MiB)"), growthMiB < kFlatToleranceMiB);
    printNote(QStringLiteral("Transactions: %1 complete, %2 time-ups, %3 other%4 (the log window keeps 10000 "
                             "rows, full after %5 transactions).")
                  .arg(complete)
                  .arg(timeUps)
                  .arg(other)
                  .arg(other ? QStringLiteral(" (first: %1)").arg(firstOther) : QString())
                  .arg(kLogFullAt));
    unit.stop();
    return 0;
}
