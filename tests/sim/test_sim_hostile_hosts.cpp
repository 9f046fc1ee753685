// pelmora-unit against hosts and operators that misbehave: a host that never reads, a host that closes
// in the middle of an answer, a standard output that nobody reads, a console line without end, a link
// path that holds something else. Each time the unit keeps its memory bounded, answers the next host
// with its own answer only, leaves what is not its own alone, and ends on quit.
#include "sanitized.h"

#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

extern char** environ;

using namespace pelmora::test;

namespace {

constexpr char kRomAnswer[] = "\x06\x02\x58\x20RWSIM Ver 1.00\x03";
constexpr char kRomRequest[] = "\x02\x58\x03\x5B";

// What the unit may hold resident at its peak and once the host has gone. Under the sanitizers, with
// their shadow memory and freed blocks held back, the unit's figures say nothing about it: only the
// outcome is checked there.
constexpr qint64 kPeakLimitKiB = 250 * 1024;
constexpr qint64 kAfterLimitKiB = 120 * 1024;
// Requests whose answers (21 bytes each) pass the queue in number: millions of short answers.
constexpr qint64 kFedRequestBytes = qint64(20) * 1024 * 1024;

// The queue holds 80 MiB; the sanitizers keep freed blocks a while, and their own tables.
// Bursts of 48 MiB: six pass the queue well beyond what it holds; under the sanitizers, slow to make
// noise, two still pass it.
#ifdef PELMORA_SANITIZED
constexpr qint64 kResidentLimitKiB = 800 * 1024;
constexpr int kBursts = 2;
#else
constexpr qint64 kResidentLimitKiB = 250 * 1024;
constexpr int kBursts = 6;
#endif

// pelmora-unit with plain pipes on its standard input and output, so a test decides whether and when
// its output is read.
class RawUnit {
public:
    ~RawUnit()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_in, m_out})
            if (fd >= 0)
                ::close(fd);
    }

    // terminalInput: the console reads a terminal, as when pelmora-unit is started from a shell; the test
    // types on its other end.
    bool start(const QStringList& options, bool terminalInput = false)
    {
        int in[2] = {-1, -1};
        int out[2];
        if (terminalInput) {
            in[1] = posix_openpt(O_RDWR | O_NOCTTY);
            if (in[1] < 0 || grantpt(in[1]) != 0 || unlockpt(in[1]) != 0)
                return false;
            in[0] = ::open(ptsname(in[1]), O_RDONLY | O_NOCTTY);
        } else if (::pipe(in) != 0) {
            return false;
        }
        if (in[0] < 0 || ::pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        QList<QByteArray> args{QByteArrayLiteral(PELMORA_UNIT_PATH), QByteArrayLiteral("--quiet")};
        for (const QString& o : options)
            args << o.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv.front(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (rc != 0)
            return false;
        const QByteArray first = readLine(5000);
        m_device = QString::fromLocal8Bit(first.trimmed());
        return !m_device.isEmpty();
    }

    [[nodiscard]] QString device() const { return m_device; }
    [[nodiscard]] pid_t pid() const { return m_pid; }

    void console(const QByteArray& line)
    {
        const QByteArray text = line + '\n';
        QCOMPARE(::write(m_in, text.constData(), static_cast<size_t>(text.size())), ssize_t(text.size()));
    }

    // What the unit wrote to its standard output until it holds text, or the time ran out.
    QByteArray readUntil(const QByteArray& text, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains(text) && clock.elapsed() < timeoutMs)
            readSome(50);
        return m_output;
    }

    // True when the unit ended by itself within the time, with exit status 0.
    bool endsCleanly(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            QTest::qWait(20);
        }
        return false;
    }

    // Resident memory in KiB: now (VmRSS) or at its peak so far (VmHWM).
    [[nodiscard]] qint64 residentKiB() const { return ProcessStatusKiB(QString::number(m_pid), "VmRSS:"); }
    [[nodiscard]] qint64 peakResidentKiB() const
    {
        return ProcessStatusKiB(QString::number(m_pid), "VmHWM:");
    }

    // Writes bytes to the console as fast as the unit takes them, in one piece or in many.
    void consoleBytes(const QByteArray& bytes)
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(m_in, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
            if (n <= 0)
                return;
            at += n;
        }
    }

private:
    QByteArray readLine(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // One byte at a time: nothing beyond the first line is taken from the pipe.
        QByteArray line;
        while (!line.endsWith('\n') && clock.elapsed() < timeoutMs) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char c = 0;
            if (::read(m_out, &c, 1) != 1)
                break;
            line += c;
        }
        return line;
    }

    void readSome(int waitMs)
    {
        pollfd p{m_out, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return;
        char buf[4096];
        const ssize_t n = ::read(m_out, buf, sizeof buf);
        if (n > 0)
            m_output.append(buf, static_cast<int>(n));
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    QString m_device;
    QByteArray m_output;
};

// A host on the unit's device: the raw end of the terminal.
class Host {
public:
    explicit Host(const QString& device)
    {
        m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~Host() { close(); }
    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    void send(const QByteArray& bytes) const
    {
        QCOMPARE(::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size())), ssize_t(bytes.size()));
    }
    // Writes count bytes of the repeated pattern as fast as the unit takes them, reading nothing.
    [[nodiscard]] bool feed(const QByteArray& pattern, qint64 count) const
    {
        const QByteArray block = pattern.repeated(static_cast<int>(65536 / pattern.size()));
        for (qint64 sent = 0; sent < count; sent += block.size()) {
            for (qsizetype at = 0; at < block.size();) {
                const ssize_t n =
                    ::write(m_fd, block.constData() + at, static_cast<size_t>(block.size() - at));
                if (n > 0) {
                    at += n;
                    continue;
                }
                pollfd p{m_fd, POLLOUT, 0};
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || ::poll(&p, 1, 10000) <= 0)
                    return false;
            }
        }
        return true;
    }
    // Everything that arrives until the line has been quiet for quietMs (or maxMs have passed).
    [[nodiscard]] QByteArray receive(int quietMs, int maxMs) const
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < maxMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0) {
                if (!got.isEmpty())
                    break;
                continue;
            }
            char buf[65536];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<int>(n));
        }
        return got;
    }

private:
    int m_fd = -1;
};

// The link at path leads there; empty when path is no symbolic link.
QString linkTarget(const QString& path)
{
    return QFileInfo(path).isSymLink() ? QFile::symLinkTarget(path) : QString();
}

// The 58h answer and nothing else: what a host that asks on a clean line receives.
void expectOnlyTheRomAnswer(const QByteArray& got)
{
    QVERIFY2(got.startsWith(QByteArray(kRomAnswer)), got.left(40).toHex(' ').constData());
    QCOMPARE(got.size(), qsizetype(sizeof kRomAnswer)); // the answer and its block check
}

// A host that asks now gets the 58h answer alone, and the unit then ends cleanly on quit.
void expectTheNextHostAnsweredAndACleanQuit(RawUnit& unit)
{
    Host next(unit.device());
    next.send(kRomRequest);
    expectOnlyTheRomAnswer(next.receive(300, 5000));
    unit.console("quit");
    QVERIFY(unit.endsCleanly(5000));
}

} // namespace

class TestSimHostileHosts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hostThatNeverReadsLosesTheOldestBytes()
    {
        RawUnit unit;
        QVERIFY(unit.start({}));
        Host idle(unit.device());
        QVERIFY(idle.isOpen());
        // GIVEN a host that holds the line open and reads nothing, WHEN more goes out to it than the queue
        // holds
        for (int i = 0; i < kBursts; ++i)
            unit.console("noise 48M");
        // The console's lines run in order: once help has answered, every burst has gone to the line.
        unit.console("help");
        QVERIFY(unit.readUntil("Console commands", 120000).contains("Console commands"));
        QVERIFY(unit.readUntil("The host does not read", 1000).contains("The host does not read"));
        // THEN the unit keeps no more than its queue
        const qint64 rss = unit.residentKiB();
        QVERIFY2(rss > 0 && rss < kResidentLimitKiB, qPrintable(QString::number(rss)));
        // AND once that host has gone, the next one receives its own answer only.
        idle.close();
        QVERIFY(unit.readUntil("The host closed the line", 5000).contains("thrown away"));
        expectTheNextHostAnsweredAndACleanQuit(unit);
    }

    void hostClosingMidAnswerLeavesNothingForTheNext()
    {
        RawUnit unit;
        // At 2400 bit/s a burst of 32 KiB takes over two minutes.
        QVERIFY(unit.start({QStringLiteral("--line-speed"), QStringLiteral("2400")}));
        {
            Host first(unit.device());
            first.send(kRomRequest);
            QVERIFY(!first.receive(100, 2000).isEmpty());
            unit.console("noise 32K");
            QVERIFY(!first.receive(100, 2000).isEmpty());
            // A request cut short belongs to the host that goes.
            first.send(QByteArray("\x02\x58", 2));
        }
        QVERIFY(unit.readUntil("The host closed the line", 5000).contains("thrown away"));
        expectTheNextHostAnsweredAndACleanQuit(unit);
    }

    // GIVEN the console on a terminal, WHEN the operator types Ctrl-D there
    // THEN the unit goes on reading what is typed next, unless --exit-on-eof asks it to end.
    void ctrlDAtATerminal_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("ends");
        QTest::newRow("the console goes on") << QStringList{} << false;
        QTest::newRow("--exit-on-eof ends the unit") << QStringList{QStringLiteral("--exit-on-eof")} << true;
    }
    void ctrlDAtATerminal()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, ends);
        RawUnit unit;
        QVERIFY(unit.start(options, true));
        unit.consoleBytes("\x04");
        QCOMPARE(unit.endsCleanly(ends ? 3000 : 300), ends);
        if (ends)
            return;
        unit.console("status");
        QVERIFY(unit.readUntil("Card: no card", 3000).contains("Card: no card"));
        expectTheNextHostAnsweredAndACleanQuit(unit);
    }

    void outputNobodyReadsNeverStopsTheUnit()
    {
        RawUnit unit;
        QVERIFY(unit.start({}));
        // GIVEN a standard output that nobody reads beyond the device line, WHEN the operator asks for
        // far more text than the pipe holds
        for (int i = 0; i < 300; ++i)
            unit.console("status");
        // THEN the unit still answers on the line AND ends on quit.
        expectTheNextHostAnsweredAndACleanQuit(unit);
    }
    // GIVEN a host that asks and never reads, or an operator whose line never ends, WHEN that goes on far
    // beyond what the unit keeps, THEN its memory stays bounded, is given back once the host goes, and
    // the unit still answers the console and the next host.
    void unitStaysBoundedAgainstWhatNeverEnds_data()
    {
        QTest::addColumn<bool>("host");
        QTest::newRow("a host asking without reading") << true;
        QTest::newRow("a console line without a line feed") << false;
    }
    void unitStaysBoundedAgainstWhatNeverEnds()
    {
        QFETCH(bool, host);
        RawUnit unit;
        QVERIFY(unit.start({}));
        std::optional<Host> idle;
        if (host) {
            idle.emplace(unit.device());
            QVERIFY(idle->isOpen());
            QVERIFY(idle->feed(kRomRequest, kFedRequestBytes));
        } else {
            unit.consoleBytes(QByteArray(48 * 1024 * 1024, 'x'));
            unit.console(QByteArray());
        }
        unit.console("help");
        const QByteArray said = unit.readUntil("Console commands", 120000);
        QVERIFY(said.contains("Console commands"));
        QVERIFY(said.contains(host ? "The host does not read" : "longer than 65536 bytes is no command"));
        const qint64 peak = unit.peakResidentKiB();
        if (!kSanitized)
            QVERIFY2(peak > 0 && peak < kPeakLimitKiB, qPrintable(QString::number(peak)));
        if (host) {
            idle.reset();
            QVERIFY(unit.readUntil("The host closed the line", 5000).contains("thrown away"));
        }
        const qint64 after = unit.residentKiB();
        if (!kSanitized)
            QVERIFY2(after > 0 && after < kAfterLimitKiB, qPrintable(QString::number(after)));
        expectTheNextHostAnsweredAndACleanQuit(unit);
    }

    // --link replaces only what the unit could have made itself, and removes at its end only its own.
    void linkReplacesOnlyALinkToAPseudoTerminal_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<QString>("refusal"); // empty: the link is made
        QTest::newRow("nothing") << "nothing"
                                 << "";
        QTest::newRow("a link a unit left behind") << "stale link"
                                                   << "";
        QTest::newRow("a regular file") << "file"
                                        << "it is a regular file";
        QTest::newRow("a directory") << "directory"
                                     << "it is a directory";
        QTest::newRow("a link to a regular file") << "link to file"
                                                  << "it is a symbolic link to ";
    }
    void linkReplacesOnlyALinkToAPseudoTerminal()
    {
        QFETCH(QString, there);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("unit"));
        const QString file = dir.filePath(QStringLiteral("notes.txt"));
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("the operator's") > 0);
        notes.close();
        if (there == QLatin1String("stale link"))
            QVERIFY(QFile::link(QStringLiteral("/dev/pts/999999"), path));
        else if (there == QLatin1String("file"))
            QVERIFY(QFile::copy(file, path));
        else if (there == QLatin1String("directory"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("unit")));
        else if (there == QLatin1String("link to file"))
            QVERIFY(QFile::link(file, path));
        const QString before = linkTarget(path);

        QProcess unit;
        unit.start(QStringLiteral(PELMORA_UNIT_PATH),
                   {QStringLiteral("--quiet"), QStringLiteral("--link"), path});
        QVERIFY(unit.waitForStarted());
        if (!refusal.isEmpty()) {
            QVERIFY(unit.waitForFinished(10000));
            QCOMPARE(unit.exitCode(), 1);
            const QString said = QString::fromLocal8Bit(unit.readAllStandardError());
            QVERIFY2(said.startsWith(
                         QStringLiteral("pelmora-unit: Cannot make the link %1: %2").arg(path, refusal)),
                     qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("only a symbolic link to a pseudo-terminal is replaced")),
                     qPrintable(said));
            // What was there is there still.
            QCOMPARE(linkTarget(path), before);
            QCOMPARE(QFileInfo(path).isDir(), there == QLatin1String("directory"));
            if (there == QLatin1String("file")) {
                QFile kept(path);
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), QByteArray("the operator's"));
            }
            return;
        }
        QVERIFY(unit.waitForReadyRead(10000));
        const QString device = QString::fromLocal8Bit(unit.readLine()).trimmed();
        QVERIFY(device.startsWith(QStringLiteral("/dev/pts/")));
        QCOMPARE(linkTarget(path), device);
        unit.write("quit\n");
        QVERIFY(unit.waitForFinished(10000));
        QCOMPARE(unit.exitCode(), 0);
        QVERIFY(!QFileInfo(path).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestSimHostileHosts)
#include "test_sim_hostile_hosts.moc"
