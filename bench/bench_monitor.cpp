// The line monitor as a relay: what a byte's round trip gains through pelmora-cli monitor against socat
// as a plain pseudo-terminal relay, in alternating rounds of the same run; and a long relay at 115200
// bit/s both ways at once with nothing lost (an hour by default; --seconds N for less).
#include "bench_report.h"
#include "pty_pair.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace pelmora::bench;

namespace {

// Trips per relay before recording starts. Their times are dropped, but a failed one still counts
// in failures and so fails the row.
constexpr int kWarmUp = 50;
constexpr int kRounds = 10;
constexpr int kPerRound = 100;
constexpr int kBaud = 115200;
constexpr int kBitsPerByte = 10;
constexpr double kCharacterNs = 1e9 * kBitsPerByte / kBaud; // 86.8 us
constexpr int kPaceMs = 10;
constexpr int kDefaultSeconds = 3600;

// Raw mode keeps the terminal from echoing, translating or line-buffering bytes, which would spoil
// both the timing and the byte check. O_NONBLOCK makes a read with nothing to fetch return at
// once, so callers poll first. The result is negative when the open fails; otherwise the caller
// must close it.
int openRaw(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && tcgetattr(fd, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// True also when poll reports only a hang-up or an error, so the read that follows may still
// return 0 or -1 and callers must check its count.
bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

// The unit's side: every byte read from the master is sent back at once, on a thread of its own.
class EchoUnit {
public:
    explicit EchoUnit(int master) : m_master(master), m_thread([this] { run(); }) {}
    ~EchoUnit()
    {
        // The thread looks at the flag at least every 50 ms while idle, so the join is short. It
        // has to come before m_thread is destroyed, as destroying a joinable thread ends the
        // program.
        m_stop = true;
        m_thread.join();
    }

private:
    void run()
    {
        char buf[256];
        while (!m_stop) {
            if (!waitReadable(m_master, 50))
                continue;
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                writeAll(m_master, buf, static_cast<int>(n));
        }
    }
    int m_master;
    std::atomic<bool> m_stop{false};
    // Declared last so that m_master and m_stop are initialised before the thread starts using
    // them.
    std::thread m_thread;
};

// One path under test with its own samples. The direct path uses only host and the samples: its
// process is never started, and main opens and closes its descriptor.
struct Relay {
    QString name;
    QProcess process;
    QString link;
    int host = -1;
    std::vector<double> samples;
    int failures = 0;

    bool start(const QString& program, const QStringList& args, const QString& linkPath)
    {
        link = linkPath;
        process.setProgram(program);
        process.setArguments(args);
        // Output goes to the null device because nobody reads it here, and a full pipe could stall
        // the relay.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        // Waits up to 500 x 10 ms = 5 s for the link. exists() follows symbolic links, so the
        // terminal behind it must be there too. If it never appears, openRaw fails and start
        // returns false.
        for (int i = 0; i < 500 && !QFileInfo(link).exists(); ++i)
            QThread::msleep(10);
        host = openRaw(link);
        return host >= 0;
    }
    void stop()
    {
        if (host >= 0)
            ::close(host);
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
    // One byte out, the same byte back.
    void measure(int count, bool keep)
    {
        for (int i = 0; i < count; ++i) {
            // The value changes with each trip, so a late echo of an earlier byte counts as a
            // failure and not as a very fast sample.
            const char out = static_cast<char>(i);
            char in = 0;
            const std::int64_t t0 = nowNs();
            writeAll(host, &out, 1);
            if (!readExactly(host, &in, 1, 1000) || in != out) {
                ++failures;
                continue;
            }
            if (keep)
                samples.push_back(static_cast<double>(nowNs() - t0));
            // The pause lies outside the timed span.
            QThread::usleep(200);
        }
    }
};

// Both ways at once at the line's pace for the given time: the host's stream to the unit and the unit's
// to the host, each checked byte for byte at its far end. Returns the bytes lost or changed.
qint64 longRelay(int host, int unit, int seconds, qint64* carried)
{
    // Multiplied before dividing to keep precision: 11520 x 10 / 1000 gives 115 bytes per 10 ms
    // step, just under the line's full rate.
    const qint64 perPace = qint64(kBaud) / kBitsPerByte * kPaceMs / 1000;
    std::atomic<qint64> wrong{0};
    std::atomic<bool> sending{true};
    const auto stream = [&](int from, int to, unsigned seed) {
        // Both generators start from one seed and step once per byte, so the receiver can rebuild
        // the expected stream without sharing data, however the reads are split.
        std::mt19937 outGen(seed);
        std::mt19937 inGen(seed);
        qint64 sent = 0;
        qint64 got = 0;
        const std::int64_t start = nowNs();
        char buf[4096];
        while (sending || got < sent) {
            // Whole steps elapsed times bytes per step: at 25 ms, 2 x 115 = 230 bytes are due. A
            // thread that woke late catches up in the next pass. Once sending ends, due equals
            // sent and the loop only drains.
            const qint64 due = sending ? (nowNs() - start) / (kPaceMs * 1000000LL) * perPace : sent;
            while (sent < due) {
                const int n = static_cast<int>(std::min<qint64>(due - sent, sizeof buf));
                for (int i = 0; i < n; ++i)
                    buf[i] = static_cast<char>(outGen());
                writeAll(from, buf, n);
                sent += n;
            }
            if (!waitReadable(to, 2)) {
                // Counted from the start of the stream, this leaves about 5 s after sending stops
                // for the last bytes to arrive.
                if (!sending && nowNs() - start > (seconds + 5) * 1000000000LL)
                    break; // what never came is lost
                continue;
            }
            const ssize_t n = ::read(to, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i, ++got)
                if (buf[i] != static_cast<char>(inGen()))
                    ++wrong;
        }
        wrong += sent - got;
        *carried += got;
    };
    // Different seeds make a stream that is echoed back to its own sender show up as wrong bytes.
    std::thread toUnit(stream, host, unit, 1u);
    std::thread fromUnit(stream, unit, host, 2u);
    QThread::sleep(static_cast<unsigned long>(seconds));
    sending = false;
    toUnit.join();
    fromUnit.join();
    return wrong;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int seconds = kDefaultSeconds;
    const QStringList args = app.arguments();
    // Index 0 is the program's name, hence > 0. A missing or non-numeric value reads as 0.
    if (args.indexOf(QStringLiteral("--seconds")) > 0)
        seconds = args.value(args.indexOf(QStringLiteral("--seconds")) + 1).toInt();
    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty()) {
        printNote(QStringLiteral("Line monitor figures left out: socat is not installed."));
        return 0;
    }
    // Declared before the relays so that it outlives them, since their links are inside it.
    QTemporaryDir dir;
    PtyPair monitorLine;
    PtyPair socatLine;
    PtyPair directLine;
    Relay monitor;
    Relay plain;
    Relay direct;
    if (!monitor.start(QStringLiteral(PELMORA_CLI_PATH),
                       {QStringLiteral("monitor"), QStringLiteral("--port"), monitorLine.slavePath(),
                        QStringLiteral("--baud"), QString::number(kBaud), QStringLiteral("--link"),
                        dir.filePath(QStringLiteral("monitor"))},
                       dir.filePath(QStringLiteral("monitor"))) ||
        !plain.start(socat,
                     {QStringLiteral("PTY,link=%1,raw,echo=0").arg(dir.filePath(QStringLiteral("socat"))),
                      QStringLiteral("%1,raw,echo=0").arg(socatLine.slavePath())},
                     dir.filePath(QStringLiteral("socat")))) {
        std::fprintf(stderr, "bench_monitor: a relay did not start\n");
        return 1;
    }
    direct.host = openRaw(directLine.slavePath());
    {
        // The echo threads must be gone before longRelay, which reads the same monitor master: a
        // running one would take bytes from it and send them back. The end of this block joins
        // them.
        EchoUnit a(monitorLine.master());
        EchoUnit b(socatLine.master());
        EchoUnit c(directLine.master());
        Relay* relays[] = {&monitor, &plain, &direct};
        for (Relay* r : relays)
            r->measure(kWarmUp, false);
        for (int round = 0; round < kRounds; ++round)
            for (Relay* r : relays)
                r->measure(kPerRound, true);
    }
    const double directNs = median(direct.samples);
    // Subtracting the direct pair's median removes the cost of the terminal, the echo thread and
    // the wake-ups, leaving what the relay itself adds.
    const double monitorGain = median(monitor.samples) - directNs;
    const double socatGain = median(plain.samples) - directNs;
    // A round trip passes the relay twice; each pass may add about one character time at 115200.
    printRow(QStringLiteral("Line monitor: a byte's round trip through the relay, gain over a direct "
                            "pty, median"),
             formatUs(monitorGain), formatUs(socatGain) + QStringLiteral(" socat"),
             formatRatio(monitorGain / socatGain), QStringLiteral("< 2 x one character at 115200 = 174 us"),
             monitor.failures == 0 && monitorGain < 2 * kCharacterNs);

    qint64 carried = 0;
    const qint64 lost = longRelay(monitor.host, monitorLine.master(), seconds, &carried);
    printRow(QStringLiteral("Line monitor: %1 s relay at 115200 bit/s both ways, bytes lost or changed")
                 .arg(seconds),
             QString::number(lost), QStringLiteral("%1 bytes carried").arg(carried), QStringLiteral("-"),
             QStringLiteral("0"), lost == 0 && carried > 0);
    monitor.stop();
    plain.stop();
    ::close(direct.host);
    // A missed target shows only in its printed row; the exit status is 0 either way.
    return 0;
}
