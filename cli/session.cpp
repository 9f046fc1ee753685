#include "session.h"

#include "codec.h"
#include "command_data.h"
#include "commands.h"
#include "qt_serial_port.h"
#include "record.h"
#include "transaction_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace pelmora::cli {

namespace {

constexpr int kMsPerSecond = 1000;
constexpr std::uint8_t kInsertionWaitCancel = 0x54;
constexpr std::uint8_t kRemovalWaitCancel = 0x55;
// A frame's first and last bytes before its BCC, as kStxText and kEtxText write them.
constexpr char kStxByte = 0x02;
constexpr char kEtxByte = 0x03;

std::atomic<bool> g_stop{false};
int g_interruptPipe[2] = {-1, -1};

#ifdef Q_OS_UNIX
void onInterrupt(int)
{
    g_stop.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_interruptPipe[1], &byte, 1);
}
#endif

} // namespace

const std::atomic<bool>& Session::stopRequested()
{
    return g_stop;
}

void Session::WatchInterrupts()
{
#ifdef Q_OS_UNIX
    if (g_interruptPipe[0] >= 0 || ::pipe(g_interruptPipe) != 0)
        return;
    ::fcntl(g_interruptPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of standard input waiting for the next line ends with EINTR.
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

Session::Session(const Invocation& inv, const ErrorReport& report) : m_inv(inv), m_report(report)
{
#ifdef Q_OS_UNIX
    m_stderrIsTerminal = ::isatty(STDERR_FILENO) != 0;
#endif
}

Session::~Session() = default;

bool Session::open()
{
    auto port = std::make_unique<QtSerialPortService>();
    // A raw network line keeps the server's own settings: said once, on standard error.
    QObject::connect(port.get(), &SerialPortService::notice,
                     [](const QString& text) { PrintErr(QStringLiteral("pelmora-cli: ") + text); });
    port->setPortName(m_inv.port);
    port->setSettings(UnitLineSettings(m_inv.baud));
    // Watched from here on: a network server can take seconds to connect and answer the settings.
    watchInterrupts();
    m_connecting = port.get();
    const bool ready = port->open() && port->waitUntilReady();
    m_connecting = nullptr;
    if (!ready) {
        if (g_stop.load())
            return false; // Ctrl+C while connecting: finish() tells it
        const QString error = port->errorText();
        QString message =
            error.contains(m_inv.port) ? error : QStringLiteral("%1: %2").arg(m_inv.port, error);
        const QString hint = DefaultPortHint(m_inv);
        if (!hint.isEmpty())
            message += QStringLiteral("\npelmora-cli: ") + hint;
        m_report.fail(kExitPort, QStringLiteral("port"), message);
        return false;
    }
    QString recordError;
    m_port = RecordingOrPlain(std::move(port), m_inv.recordPath, &recordError);
    if (!m_port) {
        m_report.fail(kExitUsage, QStringLiteral("usage"), recordError);
        return false;
    }
    m_engine = std::make_unique<TransactionEngine>(*m_port);
    RecordTransactions(*m_port, *m_engine);
    return true;
}

void Session::watchInterrupts()
{
#ifdef Q_OS_UNIX
    if (g_interruptPipe[0] < 0 || m_interruptWatch)
        return;
    auto* notifier = new QSocketNotifier(g_interruptPipe[0], QSocketNotifier::Read);
    m_interruptWatch.reset(notifier);
    QObject::connect(notifier, &QSocketNotifier::activated, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_interruptPipe[0], &byte, 1);
        // The waiting transaction ends at its next poll; so does a cancel on a second Ctrl+C. A port
        // still connecting is given up, which ends its wait.
        ++m_interrupts;
        if (m_engine)
            m_engine->abandon();
        else if (m_connecting)
            m_connecting->close();
    });
#endif
}

int Session::run(const Request& request)
{
    QCoreApplication::processEvents();
    if (g_stop.load()) {
        m_interrupted = true;
        return kExitInterrupted;
    }
    if (m_stderrIsTerminal && request.cardWait)
        PrintErr(QStringLiteral("waiting for a card (up to %1 s)")
                     .arg((request.timeoutMs + kMsPerSecond - 1) / kMsPerSecond));
    m_waitingPacket = HexToBytes(request.packetHex);
    const TransactionOutcome outcome = m_engine->run(request.packetHex, request.timeoutMs);
    if (outcome.end == TransactionEnd::Abandoned || g_stop.load()) {
        m_interrupted = true;
        if (outcome.end == TransactionEnd::Abandoned && request.cardWait)
            cancelCardWait();
        return kExitInterrupted;
    }
    PrintOut(m_inv.json ? JsonLine(outcome) : TextLine(outcome));
    const int status = ExitStatusOf(outcome);
    if (status == kExitOk) {
        if (request.leavesCardInSlot)
            m_cardInSlot = true;
        else if (request.cardWait)
            m_cardInSlot = false;
        if (request.notice)
            PrintErr(QLatin1String(kResetPrinterNotice));
    }
    if (status == kExitPort || outcome.end == TransactionEnd::TimeUp) {
        const QString hint = DefaultPortHint(m_inv);
        if (!hint.isEmpty())
            PrintErr(QStringLiteral("pelmora-cli: ") + hint);
    }
    return status;
}

void Session::cancelCardWait()
{
    // The unit would go on waiting, and answer the next command with a reject, until it is cancelled.
    const CommandInfo* cancel = FindCommand(m_cardInSlot ? kRemovalWaitCancel : kInsertionWaitCancel);
    if (!cancel)
        return;
    m_cancelSent = true;
    // The cancel's answer and the cancelled command's share the one second.
    QElapsedTimer clock;
    clock.start();
    const TransactionOutcome outcome =
        m_engine->run(QString::fromLatin1(cancel->fixedPacket), kCancelAnswerMs);
    if (m_inv.json && outcome.end != TransactionEnd::Abandoned)
        PrintOut(JsonLine(outcome));
    // The cancelled command still ends with its own answer (22h): taken too, within the same second, so
    // that it does not arrive in the middle of the next program's first transaction.
    if (outcome.end == TransactionEnd::Complete && !m_waitingPacket.isEmpty()) {
        const QByteArray start = QByteArray(1, kStxByte) + m_waitingPacket.at(1);
        const int interrupts = m_interrupts;
        while (clock.elapsed() < kCancelAnswerMs && m_interrupts == interrupts) {
            const QByteArray& received = m_engine->received();
            const qsizetype at = received.lastIndexOf(start);
            const qsizetype end = at < 0 ? -1 : received.indexOf(kEtxByte, at);
            if (end >= 0 && end + 1 < received.size())
                break; // ETX and the BCC after it are in
            m_engine->waitMilliseconds(TransactionEngine::kPollMs);
        }
    }
    PrintErr(QStringLiteral("pelmora-cli: sent %1 (%2): %3")
                 .arg(HexByte(cancel->code), CaptionWithoutCode(*cancel),
                      outcome.end == TransactionEnd::Abandoned ? QStringLiteral("interrupted")
                                                               : TextLine(outcome)));
}

int Session::finish(int status)
{
    if (m_port)
        m_port->close();
    if (m_interrupted || g_stop.load()) {
        m_report.fail(kExitInterrupted, QStringLiteral("interrupted"),
                      m_cancelSent
                          ? QStringLiteral("interrupted; the card wait was cancelled, nothing further sent")
                          : QStringLiteral("interrupted; nothing further was sent"));
        return kExitInterrupted;
    }
    return status;
}

} // namespace pelmora::cli
