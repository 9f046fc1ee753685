// Answer latency over the network kinds of port: a 58h request from the transaction engine to its decoded
// answer through ser2net on loopback, raw TCP and RFC 2217, against the same exchange on a local
// pseudo-terminal. Each kind has its own pseudo-terminal and a peer thread that answers at once; the
// kinds are sampled in alternating rounds.
#include "bench_report.h"
#include "codec.h"
#include "pty_pair.h"
#include "qt_serial_port.h"
#include "serial_server.h"
#include "transaction_engine.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

using namespace pelmora;
using namespace pelmora::bench;
using pelmora::test::SerialServer;

namespace {

// Ten rounds of 30 give 300 timed exchanges per kind; the warm-up of 10 is run but not kept.
constexpr int kRounds = 10;
constexpr int kPerRound = 30;
constexpr int kWarmUp = 10;
constexpr int kAnswerTimeoutMs = 5000;
// What a network kind may take on top of the local median: with 100 µs locally, its median must
// stay below 5.1 ms.
constexpr double kSlackNs = 5e6;

// The unit's side of one pseudo-terminal: every 4-byte request gets the answer at once.
class Peer {
public:
    [[nodiscard]] QString device() const { return m_pty.slavePath(); }

private:
    // Declared before m_answering, whose initialiser takes the master descriptor. Destruction runs
    // the other way round, so the answering side ends while the descriptor is still there.
    PtyPair m_pty;
    AnswerAtOnce m_answering{m_pty.master(), RomVersionAnswer()};
};

struct Kind {
    Peer peer;
    SerialServer server;
    QtSerialPortService port;
    // Built by open() once the port is ready, so measure() must not be called before open() has
    // returned true. Declared after port, it is also destroyed before it.
    std::unique_ptr<TransactionEngine> engine;
    std::vector<double> samples;
    int failures = 0;

    bool open(const QString& device)
    {
        port.setPortName(device);
        if (!port.open() || !port.waitUntilReady()) {
            std::fprintf(stderr, "bench_network: %s\n", qPrintable(port.errorText()));
            return false;
        }
        engine = std::make_unique<TransactionEngine>(port);
        return true;
    }
    void measure(int count, bool keep)
    {
        // Framed once, ahead of the loop, so that building the request is not part of the timed
        // stretch.
        const QString request = FramePacket(QStringLiteral("58"), QString());
        for (int i = 0; i < count; ++i) {
            const std::int64_t t0 = nowNs();
            const TransactionOutcome outcome = engine->run(request, kAnswerTimeoutMs);
            const std::int64_t t1 = nowNs();
            // Counted whether or not samples are kept, so a failed warm-up exchange also makes the
            // row miss its target. A failed exchange adds no sample, which keeps the timeout out
            // of the median.
            if (outcome.end != TransactionEnd::Complete)
                ++failures;
            else if (keep)
                samples.push_back(static_cast<double>(t1 - t0));
        }
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString figure = QStringLiteral("Answer latency over %1 (ser2net on loopback), median");
    if (SerialServer::program().isEmpty()) {
        printNote(QStringLiteral("Network latency left out: ser2net is not installed (scripts/setup.sh)."));
        return 0;
    }
    Kind local;
    Kind raw;
    Kind rfc2217;
    // Only the two network kinds start a server; it must be running on the peer's device before
    // its URL is opened below.
    if (!raw.server.start(SerialServer::Mode::Raw, raw.peer.device()) ||
        !rfc2217.server.start(SerialServer::Mode::Rfc2217, rfc2217.peer.device())) {
        std::fprintf(stderr, "bench_network: ser2net did not start\n");
        return 1;
    }
    if (!local.open(local.peer.device()) || !raw.open(raw.server.url()) ||
        !rfc2217.open(rfc2217.server.url()))
        return 1;
    Kind* kinds[] = {&local, &raw, &rfc2217};
    for (Kind* k : kinds)
        k->measure(kWarmUp, false);
    // Taking the kinds in turn spreads any drift in the machine's load over all three, instead of
    // letting it fall on one.
    for (int round = 0; round < kRounds; ++round)
        for (Kind* k : kinds)
            k->measure(kPerRound, true);

    const double localNs = median(local.samples);
    const auto row = [&](const QString& name, Kind& k) {
        const double ns = median(k.samples);
        // The verdict also needs the local line to be free of failures, since both rows are
        // measured against it.
        printRow(figure.arg(name), formatUs(ns), formatUs(localNs) + QStringLiteral(" local pty"),
                 formatRatio(ns / localNs), QStringLiteral("< local + 5 ms, no failures"),
                 k.failures == 0 && local.failures == 0 && ns < localNs + kSlackNs);
    };
    row(QStringLiteral("raw TCP"), raw);
    row(QStringLiteral("RFC 2217"), rfc2217);
    printNote(
        QStringLiteral("Network latency: ser2net's default chardelay holds the unit's bytes for about two "
                       "character times (at least 1 ms) before passing them on, so most of the "
                       "difference to the local line is the server's, not the console's."));
    return 0;
}
