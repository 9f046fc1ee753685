// Soak: transactions through the real serial port against a peer that meets every request it gets, at
// any rate, with one of the fault shapes (rejects, noise, resend floods, silence, wrong block checks,
// answers without end, floods of 03h, huge and ordinary valid answers), the transaction log open. Each
// shape must end as it is defined to in at least 95 % of its transactions, and memory must level off:
// resident memory at the end within 20 % of its value after the first 10,000 transactions, when the log
// is already full. Prints a row per shape with its counts.
//   soak_faults [transactions]
#include "bench_report.h"
#include "command_button.h"
#include "frm_pelmora.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "screen_probe.h"
#include "scripted_dialogs.h"
#include "transaction_engine.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

using namespace pelmora;
using namespace pelmora::bench;
using pelmora::test::HostilePeer;

namespace {

constexpr int kDefaultTransactions = 20000;
constexpr int kSettledAfter = 10000;
constexpr double kMaxGrowth = 1.20;
// 5000 ms waits 50 ms: the time-outs of the fault shapes would otherwise be the whole run. Shorter, an
// answer without end would often not have brought the most a transaction keeps before its time is up.
constexpr int kTimeDivisor = 100;
// Beyond the most a waiting transaction keeps, so every one of these ends on that bound.
constexpr qint64 kStreamBytes = 1536 * 1024;
constexpr qint64 kLargeAnswerBytes = 64 * 1024;
constexpr qint64 kHugeFrameBytes = qint64(64) * 1024 * 1024;
constexpr int kHugeFrameEvery = 10000;

const QByteArray kAckStx58("\x06\x02\x58\x20", 4);
constexpr double kMinShare = 0.95;

// A fault shape, the end it must come to, and whether the console resent the request on the way.
struct Kind {
    const char* name;
    HostilePeer::Shape shape;
    TransactionEnd end;
    bool resends = false;
};

std::vector<Kind> kinds()
{
    return {
        {"sound answer", HostilePeer::sound(), TransactionEnd::Complete},
        {"reject (10h)", HostilePeer::stream("\x10", 0, 0), TransactionEnd::Rejected},
        {"noise, 4 KiB of 'Z'", HostilePeer::stream({}, 'Z', 4096), TransactionEnd::Unexpected},
        {"resend requests, 1 KiB of 15h", HostilePeer::stream({}, '\x15', 1024), TransactionEnd::TimeUp,
         true},
        {"answer without end, 1.5 MiB", HostilePeer::stream(kAckStx58, 'A', kStreamBytes),
         TransactionEnd::TooLong},
        {"flood of 03h, 1.5 MiB", HostilePeer::stream(kAckStx58, '\x03', kStreamBytes),
         TransactionEnd::TooLong},
        {"silence", [](const QByteArray&, const HostilePeer::Send&) {}, TransactionEnd::TimeUp},
        {"wrong block check", HostilePeer::stream(QByteArray("\x06\x02\x58\x20\x03\x00", 6), 0, 0),
         TransactionEnd::TimeUp},
        {"valid answer, 64 KiB", HostilePeer::validFrame(0x20, kLargeAnswerBytes), TransactionEnd::Complete},
        {"valid answer, 64 MiB", HostilePeer::validFrame(0x20, kHugeFrameBytes), TransactionEnd::TooLong},
    };
}

// One cycle of twenty requests: most answered soundly, one of each fault between them; the huge frame
// once every 10,000.
int kindFor(int transaction)
{
    if (transaction % kHugeFrameEvery == kHugeFrameEvery / 2)
        return 9;
    const int step = transaction % 20;
    return step >= 12 && step <= 19 ? step - 11 : 0;
}

struct Tally {
    int expected = 0;
    std::map<QString, int> ends; // what each transaction of the shape came to
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int transactions = argc > 1 ? std::max(kSettledAfter + 1, atoi(argv[1])) : kDefaultTransactions;

    const std::vector<Kind> shapes = kinds();
    std::atomic<int> current{0};
    // The console is in one transaction at a time: whatever it sends meets that transaction's shape.
    HostilePeer peer{HostilePeer::Script([&](int) { return shapes[size_t(current.load())].shape; }),
                     HostilePeer::Hearing::EveryRequest};
    if (!peer.isValid()) {
        std::fprintf(stderr, "soak_faults: no pseudo-terminal\n");
        return 1;
    }
    QtSerialPortService port;
    test::ScriptedDialogs dialogs;
    StartOptions options;
    options.port1Device = peer.devicePath();
    options.timeDivisor = kTimeDivisor;
    options.endProgram = [] {};
    FrmPelmora window(port, dialogs, options);
    if (!port.isOpen()) {
        std::fprintf(stderr, "soak_faults: %s\n", qPrintable(port.errorText()));
        return 1;
    }
    window.show();
    if (QAction* log = window.findChild<QAction*>(QStringLiteral("Mnu_TransactionLog")))
        log->trigger();

    std::vector<Tally> tallies(shapes.size());
    int kind = 0;
    QObject::connect(&window, &FrmPelmora::transactionFinished, &window, [&](const TransactionRecord& r) {
        const Kind& k = shapes[size_t(kind)];
        const bool asDefined = r.end == k.end && (!k.resends || r.resends > 0);
        Tally& t = tallies[size_t(kind)];
        t.expected += asDefined ? 1 : 0;
        ++t.ends[QString::fromLatin1(TransactionEndName(r.end)) +
                 (r.resends > 0 ? QStringLiteral(" after resends") : QString())];
    });

    QElapsedTimer clock;
    clock.start();
    long settledKiB = 0;
    long peakKiB = 0;
    int unsettled = 0;
    for (int i = 0; i < transactions; ++i) {
        kind = kindFor(i);
        current = kind;
        window.commandButton(0x58)->click();
        // The rest of a shape the transaction no longer waited for is sent and read before the next
        // request: it belongs to this transaction, not to the next one.
        const auto quiet = [&] {
            if (!peer.idle())
                return false;
            QTest::qWait(1);
            return peer.idle();
        };
        if (!processUntil(quiet, 20000))
            ++unsettled;
        peakKiB = std::max(peakKiB, residentKiB());
        if (i + 1 == kSettledAfter)
            settledKiB = residentKiB();
        if ((i + 1) % 10000 == 0)
            std::fprintf(stderr, "%d transactions, %ld KiB resident, %.0f s\n", i + 1, residentKiB(),
                         clock.elapsed() / 1000.0);
    }
    const long endKiB = residentKiB();
    const double ratio = settledKiB > 0 ? double(endKiB) / double(settledKiB) : 0;

    printRow(QStringLiteral("resident memory after %1 faulty transactions").arg(transactions),
             QStringLiteral("%1 MiB").arg(endKiB / 1024.0, 0, 'f', 1),
             QStringLiteral("%1 MiB after %2").arg(settledKiB / 1024.0, 0, 'f', 1).arg(kSettledAfter),
             formatRatio(ratio), QStringLiteral("<= 1.20 x"), ratio > 0 && ratio <= kMaxGrowth);
    bool allAsDefined = unsettled == 0;
    int seen = 0;
    for (size_t k = 0; k < shapes.size(); ++k) {
        const Tally& t = tallies[k];
        int total = 0;
        QStringList counts;
        for (const auto& [end, n] : t.ends) {
            total += n;
            counts << QStringLiteral("%1 %2").arg(n).arg(end);
        }
        seen += total;
        const bool met = total > 0 && t.expected >= kMinShare * total;
        allAsDefined = allAsDefined && met;
        printRow(QStringLiteral("Soak, %1: ends as defined").arg(QLatin1String(shapes[k].name)),
                 QStringLiteral("%1 of %2").arg(t.expected).arg(total), counts.join(QStringLiteral(", ")),
                 total > 0 ? QStringLiteral("%1 %").arg(100.0 * t.expected / total, 0, 'f', 1)
                           : QStringLiteral("-"),
                 QStringLiteral(">= 95 % %1%2")
                     .arg(QLatin1String(TransactionEndName(shapes[k].end)),
                          shapes[k].resends ? QStringLiteral(" after resends") : QString()),
                 met);
    }
    printNote(QStringLiteral("Soak: %1 transactions (%2 ended) in %3 s, peak %4 MiB resident; the peer meets "
                             "every request, resends included, with the shape of the transaction it "
                             "belongs to; %5 transactions whose line did not fall quiet within 20 s.")
                  .arg(transactions)
                  .arg(seen)
                  .arg(clock.elapsed() / 1000.0, 0, 'f', 0)
                  .arg(peakKiB / 1024.0, 0, 'f', 1)
                  .arg(unsettled));
    return ratio > 0 && ratio <= kMaxGrowth && allAsDefined && seen == transactions ? 0 : 1;
}
