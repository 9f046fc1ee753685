// pelmora-cli monitor: another program's traffic with the unit, passed through unchanged and shown in
// the unit's words, one record a line, and written to a capture file for Wireshark on request.
#include "monitor.h"

#include "line_monitor.h"
#include "pcapng_writer.h"
#include "report.h"
#include "serial_port.h"
#include "session_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSocketNotifier>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pelmora::cli {

namespace {

constexpr qsizetype kMaxOutputBytes = qsizetype(8) * 1024 * 1024;

void printErr(const QString& text)
{
    std::fputs(qPrintable(QStringLiteral("pelmora-cli monitor: ") + text + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// Standard output written on a thread of its own, so a reader that falls behind never holds up the relay:
// what it has not taken beyond a bound is dropped, and said once.
class OutputQueue {
public:
    OutputQueue() : m_thread([this] { run(); }) {}
    ~OutputQueue()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    void put(QByteArray line)
    {
        bool tell = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bytes + line.size() > kMaxOutputBytes) {
                tell = !m_told;
                m_told = true;
                return tellLater(tell);
            }
            m_told = false;
            m_bytes += line.size();
            m_lines.push_back(std::move(line));
        }
        m_wake.notify_one();
    }

private:
    static void tellLater(bool tell)
    {
        if (tell)
            printErr(QStringLiteral("standard output is not read fast enough: records are dropped"));
    }
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_done || !m_lines.empty(); });
            if (m_lines.empty())
                return;
            QByteArray line = std::move(m_lines.front());
            m_lines.pop_front();
            m_bytes -= line.size();
            lock.unlock();
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            if (m_lines.empty())
                std::fflush(stdout);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_lines;
    qsizetype m_bytes = 0;
    bool m_done = false;
    bool m_told = false;
    std::thread m_thread;
};

QString helpText()
{
    return QStringLiteral(
        "Usage: pelmora-cli monitor --port DEVICE --link PATH [--baud RATE] [--json] [--pcap FILE]\n"
        "                           [--record FILE]\n"
        "       pelmora-cli monitor --listen DEV_A,DEV_B [--baud RATE] [--json] [--pcap FILE] [--record "
        "FILE]\n"
        "\n"
        "Shows what another program and the unit say to each other. With --port, the unit is on DEVICE\n"
        "(any device text pelmora-cli takes) and the other program opens PATH, a pseudo-terminal made here;\n"
        "every byte is passed on unchanged and in order, and the line settings the program sets on PATH\n"
        "are given to DEVICE. With --listen, DEV_A carries what the host sends and DEV_B what the unit\n"
        "sends (a two-port tap); nothing is sent.\n"
        "\n"
        "Options:\n"
        "  --port DEVICE       the unit's device\n"
        "  --link PATH         the other program's device (a symbolic link to the pseudo-terminal)\n"
        "  --listen A,B        the two ports of a tap: A host -> unit, B unit -> host\n"
        "  --baud RATE         line speed of DEVICE until the program sets its own (default 9600), 8,N,1;\n"
        "                      or whole settings (9600,E,7,1): a pseudo-terminal shows the program's speed,\n"
        "                      stop bits and odd, mark or space parity, never even parity or data bits\n"
        "  --json              one JSON object (\"v\": 1) a record instead of a readable line\n"
        "  --pcap FILE         also write a pcapng capture (link type USER0, 147) for Wireshark\n"
        "  --record FILE       also append the bytes as relayed to a session file (JSON Lines), which\n"
        "                      pelmora-cli decode shows again and pelmora-unit --replay plays back\n"
        "\n"
        "Each frame, control byte (06h ACK, 15h resend, 10h reject) and run of stray bytes is a record:\n"
        "time in seconds, direction, kind, command, bytes, block check, and for an answer its decoded line,\n"
        "status and the time since its request. Ctrl+C ends it.\n");
}

#ifdef Q_OS_UNIX
int g_stopPipe[2] = {-1, -1};
void onStop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &byte, 1);
}
#endif

} // namespace

int RunMonitor(const QStringList& args)
{
    QString port, link, listen, pcapPath, recordPath;
    QString settings = QStringLiteral("9600,N,8,1");
    bool json = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const auto value = [&](QString* out) {
            if (i + 1 >= args.size())
                return false;
            *out = args.at(++i);
            return true;
        };
        bool ok = true;
        QString v;
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            std::fputs(qPrintable(helpText()), stdout);
            return kExitOk;
        } else if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--port")) {
            ok = value(&port);
        } else if (a == QLatin1String("--link")) {
            ok = value(&link);
        } else if (a == QLatin1String("--listen")) {
            ok = value(&listen);
        } else if (a == QLatin1String("--pcap")) {
            ok = value(&pcapPath);
        } else if (a == QLatin1String("--record")) {
            ok = value(&recordPath);
        } else if (a == QLatin1String("--baud")) {
            ok = value(&v);
            settings = v.contains(QLatin1Char(',')) ? v : QStringLiteral("%1,N,8,1").arg(v);
            if (ok && !ParseLineSettings(settings, nullptr)) {
                printErr(QStringLiteral("--baud: \"%1\" is neither a line speed nor line settings").arg(v));
                return kExitUsage;
            }
        } else {
            printErr(QStringLiteral("%1: unknown option (see --help)").arg(a));
            return kExitUsage;
        }
        if (!ok) {
            printErr(QStringLiteral("%1 needs a value").arg(a));
            return kExitUsage;
        }
    }
    const QStringList tap = listen.split(QLatin1Char(','));
    if (listen.isEmpty() == (port.isEmpty() || link.isEmpty()) || (!listen.isEmpty() && !port.isEmpty()) ||
        (!listen.isEmpty() && (tap.size() != 2 || tap.at(0).isEmpty() || tap.at(1).isEmpty()))) {
        printErr(QStringLiteral("give --port DEVICE and --link PATH, or --listen DEV_A,DEV_B (see --help)"));
        return kExitUsage;
    }

    QFile pcapFile(pcapPath);
    std::unique_ptr<PcapngWriter> pcap;
    if (!pcapPath.isEmpty()) {
        if (!pcapFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            printErr(QStringLiteral("--pcap: %1: %2").arg(pcapPath, pcapFile.errorString()));
            return kExitUsage;
        }
        pcap = std::make_unique<PcapngWriter>(pcapFile);
        pcap->begin(QStringLiteral("pelmora-cli monitor ") + QLatin1String(PELMORA_VERSION));
    }

    // Only the bytes are recorded: a monitor sees no transactions, and a replay needs none.
    SessionWriter recording;
    if (!recordPath.isEmpty()) {
        SessionHeader header;
        header.program = QStringLiteral("pelmora-cli monitor");
        header.version = QLatin1String(PELMORA_VERSION);
        header.port = listen.isEmpty() ? port : listen;
        header.settings = settings;
        header.msSinceEpoch = QDateTime::currentMSecsSinceEpoch();
        QString error;
        if (!recording.open(recordPath, header, &error)) {
            printErr(QStringLiteral("--record: %1: %2").arg(recordPath, error));
            return kExitUsage;
        }
    }

    OutputQueue output;
    LineMonitor monitor;
    if (recording.isOpen()) {
        bool recordingTold = false;
        QObject::connect(
            &monitor, &LineMonitor::chunkRelayed, [&, recordingTold](const LineChunk& chunk) mutable {
                recording.writeChunk(chunk);
                if (!recording.healthy() && !recordingTold) {
                    recordingTold = true;
                    printErr(
                        QStringLiteral("--record: %1: cannot be written; recording stopped").arg(recordPath));
                }
            });
    }
    bool pcapFailed = false;
    QObject::connect(&monitor, &LineMonitor::recordsReady, [&](const std::vector<LineRecord>& records) {
        for (const LineRecord& r : records) {
            output.put((json ? pelmora::JsonLine(LineRecordJson(r)) : LineRecordText(r).toUtf8()) + '\n');
            if (pcap && !pcapFailed && !pcap->write(r)) {
                pcapFailed = true;
                printErr(QStringLiteral("--pcap: %1: %2").arg(pcapPath, pcapFile.errorString()));
            }
        }
        if (pcap)
            pcapFile.flush();
    });
    QObject::connect(&monitor, &LineMonitor::notice, [](const QString& text) { printErr(text); });
    QObject::connect(&monitor, &LineMonitor::settingsChanged, [&](const QString& settings) {
        printErr(QStringLiteral("line settings %1 given to %2").arg(settings, port));
    });
    int exitStatus = kExitOk;
    QObject::connect(&monitor, &LineMonitor::lost, [&](const QString& reason) {
        printErr(QStringLiteral("lost: ") + reason);
        exitStatus = kExitPort;
        QCoreApplication::exit(kExitPort);
    });

    QString error;
    const bool opened = listen.isEmpty() ? monitor.openRelay(port, settings, link, &error)
                                         : monitor.openTap(tap.at(0), tap.at(1), settings, &error);
    if (!opened) {
        printErr(error);
        return kExitPort;
    }
    if (listen.isEmpty())
        printErr(QStringLiteral("%1 <-> %2 (%3)").arg(port, link, monitor.hostDevice()));

#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (::pipe(g_stopPipe) == 0) {
        ::fcntl(g_stopPipe[1], F_SETFL, O_NONBLOCK);
        stopNotifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated,
                         [] { QCoreApplication::exit(kExitOk); });
        struct sigaction action {};
        action.sa_handler = onStop;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
#endif
    QCoreApplication::exec();
    monitor.close();
    recording.close();
    if (pcap)
        pcapFile.close();
    return exitStatus;
}

} // namespace pelmora::cli
