// The whole pelmora-cli process for one 58h transaction against pelmora-unit, from its launch to its
// exit, beside the smallest program that does the same exchange (cli_reference.cpp), launched alike.
#include "bench_report.h"
#include "unit_process.h"

#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program; passing it on gives the launched programs the
// benchmark's own environment.
extern char** environ;

using namespace pelmora;
using namespace pelmora::bench;

namespace {

// Three programs in each of 44 rounds make 132 launches. The first three rounds are not kept, as
// they may still be reading programs and libraries from disk.
constexpr int kLaunches = 41;
constexpr int kWarmUpLaunches = 3;
constexpr double kTargetMs = 30;
// Both limits have to hold: 20 ms beside a minimal program of 5 ms is under 30 ms, but at 4x it
// fails.
constexpr double kTargetRatio = 3;

// Launch to exit in ns; negative when the program failed or its exit status was not 0.
double launchOnce(const std::vector<QByteArray>& argv)
{
    // These pointers lead into the caller's byte arrays, which outlive the call. The cast is there
    // because posix_spawn takes char* const[], though it does not change the strings.
    std::vector<char*> args;
    for (const QByteArray& a : argv)
        args.push_back(const_cast<char*>(a.constData()));
    // The argument list must end with a null pointer, which is how the launched program's argc is
    // found.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's output would otherwise land among the report rows; its error output still
    // reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // Read after the arguments and file actions are ready, so that preparing them is not counted.
    const std::int64_t t0 = nowNs();
    // The first argument is used as a path, with no search through PATH. Errors come back as the
    // return value, not through errno.
    const int rc = posix_spawn(&pid, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    // Waiting here also keeps launches strictly one after another, so two programs never share the
    // device.
    waitpid(pid, &status, 0);
    const std::int64_t t1 = nowNs();
    // A program ended by a signal has no exit status and counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? static_cast<double>(t1 - t0) : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString figure = QStringLiteral("pelmora-cli 58, whole process, median");
    test::UnitProcess unit;
    if (!unit.start()) {
        std::fprintf(stderr, "bench_cli: pelmora-unit did not start\n");
        printRow(figure, QStringLiteral("no unit"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("< 30 ms, within 3x"), false);
        return 1;
    }
    const QByteArray device = unit.devicePath().toLocal8Bit();
    const std::vector<QByteArray> cli = {PELMORA_CLI_PATH, "--port", device, "58"};
    const std::vector<QByteArray> reference = {PELMORA_CLI_REFERENCE_PATH, device};
    const std::vector<QByteArray> emptyCore = {PELMORA_EMPTY_CORE_PATH};

    // The two alternate, so a busy moment of the machine falls on both.
    std::vector<double> cliNs;
    std::vector<double> referenceNs;
    std::vector<double> emptyCoreNs;
    int failures = 0;
    for (int i = 0; i < kLaunches + kWarmUpLaunches; ++i) {
        // Each round launches all three programs once and pairs each argument list with the vector
        // that takes its times.
        for (auto [args, into] : {std::pair{&cli, &cliNs}, std::pair{&reference, &referenceNs},
                                  std::pair{&emptyCore, &emptyCoreNs}}) {
            const double ns = launchOnce(*args);
            // A failure counts even during warm-up, and a single one is enough to fail the row
            // below, however good the times are.
            if (ns < 0)
                ++failures;
            else if (i >= kWarmUpLaunches)
                into->push_back(ns);
        }
    }
    unit.stop();
    if (cliNs.empty() || referenceNs.empty()) {
        printRow(figure, QStringLiteral("failed"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("< 30 ms, within 3x"), false);
        return 1;
    }
    const double pel = median(cliNs);
    const double ref = median(referenceNs);
    // For example, 24 ms against 10 ms gives 2.4x and passes if no launch failed; exactly 3x still
    // passes, exactly 30 ms does not.
    printRow(figure, formatMs(pel), formatMs(ref) + QStringLiteral(" minimal program"),
             formatRatio(pel / ref), QStringLiteral("< 30 ms, within 3x"),
             pel / 1e6 < kTargetMs && pel / ref <= kTargetRatio && failures == 0);
    printNote(
        QStringLiteral("pelmora-cli 58: %1 launches each after %2 warm-up, alternating with the minimal "
                       "program; slowest %3 (minimal %4); %5 failed. An empty QtCore program takes %6 to "
                       "launch and end, most of it loading the Qt libraries.")
            .arg(cliNs.size())
            .arg(kWarmUpLaunches)
            .arg(formatMs(percentile(cliNs, 1.0)), formatMs(percentile(referenceNs, 1.0)))
            .arg(failures)
            .arg(formatMs(median(emptyCoreNs))));
    return 0;
}
