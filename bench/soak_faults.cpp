// Soak: 100,000 transactions through the real serial port against a peer that mixes every fault shape
// (rejects, noise, resend floods, silence, wrong block checks, answers without end, floods of 03h, huge
// and ordinary valid answers), the transaction log open. Memory must level off: resident memory at the
// end within 20 % of its value after the first 10,000 transactions, when the log is already full.
//   soak_faults [transactions]
#include "bench_report.h"
#include "command_button.h"
#include "frm_pelmora.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>

using namespace pelmora;
using namespace pelmora::bench;
using pelmora::test::HostilePeer;

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kSettledAfter = 10000;
constexpr double kMaxGrowth = 1.20;
// 5000 ms waits 10 ms: the time-outs of the fault shapes would otherwise be the whole run.
constexpr int kTimeDivisor = 500;
// Beyond the most a waiting transaction keeps, so every one of these ends on that bound.
constexpr qint64 kStreamBytes = 1536 * 1024;
constexpr qint64 kLargeAnswerBytes = 64 * 1024;
constexpr qint64 kHugeFrameBytes = qint64(64) * 1024 * 1024;
constexpr int kHugeFrameEvery = 10000;

const QByteArray kAckStx58("\x06\x02\x58\x20", 4);

// One cycle of twenty requests: most answered soundly, one of each fault between them.
HostilePeer::Shape shapeFor(int request)
{
    if (request % kHugeFrameEvery == kHugeFrameEvery / 2)
        return HostilePeer::validFrame(0x20, kHugeFrameBytes);
    switch (request % 20) {
    case 12:
        return HostilePeer::stream("\x10", 0, 0);
    case 13:
        return HostilePeer::stream({}, 'Z', 4096);
    case 14:
        return HostilePeer::stream({}, '\x15', 1024);
    case 15:
        return HostilePeer::stream(kAckStx58, 'A', kStreamBytes);
    case 16:
        return HostilePeer::stream(kAckStx58, '\x03', kStreamBytes);
    case 17:
        return [](const QByteArray&, const HostilePeer::Send&) {}; // silence
    case 18:
        return HostilePeer::stream(QByteArray("\x06\x02\x58\x20\x03\x00", 6), 0, 0); // wrong BCC
    case 19:
        return HostilePeer::validFrame(0x20, kLargeAnswerBytes);
    default:
        return HostilePeer::sound();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int transactions = argc > 1 ? std::max(kSettledAfter + 1, atoi(argv[1])) : kDefaultTransactions;

    HostilePeer peer{HostilePeer::Script(shapeFor)};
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

    std::map<QString, int> ends;
    QObject::connect(&window, &FrmPelmora::transactionFinished, &window, [&](const TransactionRecord& r) {
        ++ends[QString::fromLatin1(TransactionEndName(r.end))];
    });

    QElapsedTimer clock;
    clock.start();
    long settledKiB = 0;
    long peakKiB = 0;
    for (int i = 0; i < transactions; ++i) {
        window.commandButton(0x58)->click();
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
    QStringList counts;
    for (const auto& [kind, n] : ends)
        counts << QStringLiteral("%1 %2").arg(n).arg(kind);
    printNote(QStringLiteral("Soak: %1 transactions in %2 s, peak %3 MiB resident; ends: %4")
                  .arg(transactions)
                  .arg(clock.elapsed() / 1000.0, 0, 'f', 0)
                  .arg(peakKiB / 1024.0, 0, 'f', 1)
                  .arg(counts.join(QStringLiteral(", "))));
    return ratio > 0 && ratio <= kMaxGrowth ? 0 : 1;
}
