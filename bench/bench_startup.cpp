// Start-up and memory: from the launch of the console to its main window shown (offscreen), and the
// resident memory then, against an empty main window of the same toolkit launched the same way.
#include "bench_report.h"
#include "pty_pair.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace pelmora::bench;

namespace {

constexpr int kLaunches = 21;
constexpr int kWarmUpLaunches = 2;
constexpr int kReadTimeoutMs = 10000;
constexpr double kTargetMs = 300;
constexpr double kTargetMiB = 60;

// ok stays false when the pipe, the spawn or the report fails, and the other fields then mean
// nothing.
struct Launch {
    bool ok = false;
    double wallNs = 0; // spawn -> the report line has arrived
    double sinceMainMs = 0;
    double rssKiB = 0;
};

// Runs the program once with its standard output on a pipe, waits for its report line and then for
// its end, so one launch is over before the next begins.
Launch launchOnce(const QByteArray& program, const QList<QByteArray>& args)
{
    Launch out;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's write end becomes standard output and the read end is closed, as
    // only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // posix_spawn wants pointers to non-const char and a null at the end. They point into the
    // caller's byte arrays, which outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Taken after the arguments and file actions are ready, so their set-up is not in the launch
    // time.
    const std::int64_t t0 = nowNs();
    const int rc = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or a child that exits without a report would not
    // show as end of file and the loop would sit out its full timeout.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return out;
    }
    QByteArray text;
    std::int64_t t1 = 0;
    // The report may come in pieces. The time is taken again after each one, so t1 ends as the
    // arrival of the piece with the line end. The timeout applies to each wait, not to the whole
    // launch.
    while (!text.contains('\n')) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (poll(&p, 1, kReadTimeoutMs) <= 0)
            break;
        char buf[512];
        const ssize_t n = read(pipeFds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, static_cast<int>(n));
        t1 = nowNs();
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // "shown-after-ms N rss-kib M"
    const QList<QByteArray> words = text.simplified().split(' ');
    // In "shown-after-ms 142 rss-kib 51200" the label is at 0 and the values are at 1 and 3.
    // Searching for the label lets other words stand before it; a report cut short of its fourth
    // word is refused.
    const int at = static_cast<int>(words.indexOf("shown-after-ms"));
    if (at < 0 || at + 3 >= words.size())
        return out;
    out.ok = true;
    out.wallNs = static_cast<double>(t1 - t0);
    out.sinceMainMs = words.at(at + 1).toDouble();
    out.rssKiB = words.at(at + 3).toDouble();
    return out;
}

// The three lists grow together, so one index means the same launch in each.
struct Series {
    std::vector<double> wallNs;
    std::vector<double> sinceMainMs;
    std::vector<double> rssKiB;
    int failures = 0;
};

// Failures are counted in the warm-up too; keep only decides whether the times are stored.
void launchInto(Series& s, const QByteArray& program, const QList<QByteArray>& args, bool keep)
{
    const Launch l = launchOnce(program, args);
    if (!l.ok) {
        ++s.failures;
        return;
    }
    if (!keep)
        return;
    s.wallNs.push_back(l.wallNs);
    s.sinceMainMs.push_back(l.sinceMainMs);
    s.rssKiB.push_back(l.rssKiB);
}

} // namespace

int main()
{
    // The display bench/run chose (offscreen unless told).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Both programs get this through environ, which launchOnce hands to posix_spawn.
    setenv("PELMORA_BENCH_EXIT_AFTER_SHOW", "1", 1);
    // The console opens its line at start, as with a unit attached.
    PtyPair line;
    // The pair lives until main ends, so every console launch opens the same device.
    const QByteArray device = line.slavePath().toLocal8Bit();

    // Launches of the two alternate.
    Series empty;
    Series console;
    // 23 passes: the first two warm up both programs, the other 21 are kept.
    for (int i = 0; i < kLaunches + kWarmUpLaunches; ++i) {
        launchInto(empty, PELMORA_EMPTY_WINDOW_PATH, {}, i >= kWarmUpLaunches);
        launchInto(console, PELMORA_APP_PATH, {"--port", device}, i >= kWarmUpLaunches);
    }
    // Both medians are needed, since the empty window's is the divisor of the ratios. A missed row
    // is still printed, so the figure does not vanish from the table.
    if (console.wallNs.empty() || empty.wallNs.empty()) {
        std::fprintf(stderr, "bench_startup: no launches reported (console failures %d, empty %d)\n",
                     console.failures, empty.failures);
        printRow(QStringLiteral("Start-up to main window shown"), QStringLiteral("no report"),
                 QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("< 300 ms"), false);
        return 1;
    }
    const double pelNs = median(console.wallNs);
    const double refNs = median(empty.wallNs);
    // One failed console launch makes this row missed, however good the median of the others.
    printRow(QStringLiteral("Start-up to main window shown, median"), formatMs(pelNs),
             formatMs(refNs) + QStringLiteral(" empty window"), formatRatio(pelNs / refNs),
             QStringLiteral("< 300 ms"), pelNs / 1e6 < kTargetMs && console.failures == 0);
    const double pelMiB = median(console.rssKiB) / 1024.0;
    const double refMiB = median(empty.rssKiB) / 1024.0;
    printRow(QStringLiteral("Resident memory when shown, median"),
             QStringLiteral("%1 MiB").arg(pelMiB, 0, 'f', 1),
             QStringLiteral("%1 MiB empty window").arg(refMiB, 0, 'f', 1), formatRatio(pelMiB / refMiB),
             QStringLiteral("< 60 MiB"), pelMiB < kTargetMiB);
    // Each arg() fills the lowest marker left, so the platform, given last, lands in %6 at the
    // front of the text. The percentile at 1.0 is the slowest launch.
    printNote(QStringLiteral(
                  "Start-up (%6): %1 launches each after %2 warm-up, alternating; from main() to shown %3 ms "
                  "(console) and %4 ms (empty window); slowest launch %5.")
                  .arg(console.wallNs.size())
                  .arg(kWarmUpLaunches)
                  .arg(median(console.sinceMainMs), 0, 'f', 1)
                  .arg(median(empty.sinceMainMs), 0, 'f', 1)
                  .arg(formatMs(percentile(console.wallNs, 1.0)))
                  .arg(QString::fromLatin1(platform)));
    return 0;
}
