// The whole pelmora-cli process for one 58h transaction against pelmora-unit, from its launch to its
// exit, beside the smallest program that does the same exchange (cli_reference.cpp), launched alike.
// Then the rate of a session: 1,000 58h transactions through one `pelmora-cli run -` driven as a
// co-process (a line written, its answer read, the next written), beside the C loop of the transaction
// figure, in alternating rounds.
#include "bench_report.h"
#include "pty_pair.h"
#include "raw_loop.h"
#include "unit_process.h"

#include <QCoreApplication>

#include <algorithm>

#include <cstdio>
#include <cstring>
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

constexpr int kLaunches = 41;
constexpr int kWarmUpLaunches = 3;
constexpr double kTargetMs = 30;
constexpr double kTargetRatio = 3;
constexpr int kSessionTransactions = 1000;
constexpr int kSessionWarmUp = 20;
constexpr int kSessionRounds = 5;
constexpr double kSessionTargetRatio = 0.5;

// One session: kSessionWarmUp lines, then kSessionTransactions timed, each answer read before the next
// line is written. The rate per second; 0 when a line went wrong.
double sessionRate(const QByteArray& device, QString* firstOther)
{
    int toCli[2];
    int fromCli[2];
    if (::pipe(toCli) != 0 || ::pipe(fromCli) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toCli[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromCli[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toCli[1]);
    posix_spawn_file_actions_addclose(&actions, fromCli[0]);
    const QByteArray program = PELMORA_CLI_PATH;
    std::vector<char*> args = {const_cast<char*>(program.constData()),
                               const_cast<char*>("--port"),
                               const_cast<char*>(device.constData()),
                               const_cast<char*>("run"),
                               const_cast<char*>("-"),
                               nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args.front(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toCli[0]);
    ::close(fromCli[1]);
    if (rc != 0)
        return 0;
    FILE* answers = ::fdopen(fromCli[0], "r");
    char line[512];
    bool failed = false;
    std::int64_t t0 = 0;
    for (int i = 0; i < kSessionWarmUp + kSessionTransactions && !failed; ++i) {
        if (i == kSessionWarmUp)
            t0 = nowNs();
        failed = !writeAll(toCli[1], "58\n", 3) || !std::fgets(line, sizeof line, answers);
        if (!failed && std::strncmp(line, "ROM Version: ", 13) != 0) {
            failed = true;
            *firstOther = QString::fromUtf8(line).trimmed();
        }
    }
    const std::int64_t t1 = nowNs();
    ::close(toCli[1]);
    std::fclose(answers);
    int status = 0;
    waitpid(pid, &status, 0);
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return 0;
    return kSessionTransactions / (static_cast<double>(t1 - t0) / 1e9);
}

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
        for (auto [args, into] : {std::pair{&cli, &cliNs}, std::pair{&reference, &referenceNs},
                                  std::pair{&emptyCore, &emptyCoreNs}}) {
            const double ns = launchOnce(*args);
            if (ns < 0)
                ++failures;
            else if (i >= kWarmUpLaunches)
                into->push_back(ns);
        }
    }
    // The session and the C loop take the device in turn, so neither reads the other's answers.
    std::vector<double> sessionRates;
    std::vector<double> loopRates;
    QString firstOther;
    for (int r = 0; r < kSessionRounds; ++r) {
        sessionRates.push_back(sessionRate(device, &firstOther));
        loopRates.push_back(rawRate(unit.devicePath(), 0, kSessionTransactions));
    }
    unit.stop();
    const double sessionMedian = median(sessionRates);
    const double loopMedian = median(loopRates);
    const bool sessionClean = *std::min_element(sessionRates.begin(), sessionRates.end()) > 0 &&
                              *std::min_element(loopRates.begin(), loopRates.end()) > 0;
    const auto rateText = [](double perSecond) { return QStringLiteral("%1/s").arg(perSecond, 0, 'f', 0); };
    printRow(QStringLiteral("pelmora-cli run - session, 1,000 58h as a co-process, median"),
             rateText(sessionMedian), rateText(loopMedian) + QStringLiteral(" C loop"),
             formatRatio(loopMedian > 0 ? sessionMedian / loopMedian : 0),
             QStringLiteral(">= 0.5 x C loop, every answer"),
             sessionClean && sessionMedian >= kSessionTargetRatio * loopMedian);
    printNote(
        QStringLiteral("Session: %1 rounds of %2 transactions (after %3 warm-up lines) through one "
                       "pelmora-cli run - each, a line written and its answer read before the next, "
                       "alternating with %2 exchanges of the C loop%4.")
            .arg(kSessionRounds)
            .arg(kSessionTransactions)
            .arg(kSessionWarmUp)
            .arg(firstOther.isEmpty() ? QString() : QStringLiteral("; first other line: ") + firstOther));
    if (cliNs.empty() || referenceNs.empty()) {
        printRow(figure, QStringLiteral("failed"), QStringLiteral("-"), QStringLiteral("-"),
                 QStringLiteral("< 30 ms, within 3x"), false);
        return 1;
    }
    const double pel = median(cliNs);
    const double ref = median(referenceNs);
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
