#include "transaction_engine.h"

#include "codec.h"
#include "response.h"
#include "serial_port.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace pelmora {

namespace {
constexpr std::uint8_t kAckByte = 0x06;
} // namespace

const char* TransactionEndName(TransactionEnd end)
{
    switch (end) {
    case TransactionEnd::Complete:
        return "complete";
    case TransactionEnd::Rejected:
        return "reject";
    case TransactionEnd::Unexpected:
        return "unexpected-byte";
    case TransactionEnd::TimeUp:
        return "time-up";
    case TransactionEnd::PortClosed:
        return "port-closed";
    case TransactionEnd::PortLost:
        return "port-lost";
    case TransactionEnd::Abandoned:
        return "abandoned";
    case TransactionEnd::TooLong:
        return "too-long";
    }
    return "unknown";
}

int TransactionOutcome::status() const
{
    if (end != TransactionEnd::Complete || received.size() < 5)
        return -1;
    return static_cast<std::uint8_t>(received.at(3));
}

QByteArray TransactionOutcome::answerData() const
{
    // ACK STX cmd status data ETX BCC
    if (end != TransactionEnd::Complete || received.size() < 7)
        return {};
    return received.mid(4, received.size() - 6);
}

TransactionEngine::TransactionEngine(SerialPortService& port, QObject* parent)
    : QObject(parent), m_port(port),
      m_closedText([](const QString& device) { return QStringLiteral("Port %1 is closed.").arg(device); }),
      m_lostText([](const QString& reason) { return QStringLiteral("Port lost (%1).").arg(reason); })
{
    setObjectName(QStringLiteral("TransactionEngine"));
    // A coarse timer may fire up to 5 % early: a precise one, and the deadline checked when it fires.
    m_timeOut = new QTimer(this);
    m_timeOut->setObjectName(QStringLiteral("TimeOut"));
    m_timeOut->setSingleShot(true);
    m_timeOut->setTimerType(Qt::PreciseTimer);
    connect(m_timeOut, &QTimer::timeout, this, &TransactionEngine::onTimeOut);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setObjectName(QStringLiteral("WaitTimer"));
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setTimerType(Qt::PreciseTimer);
    connect(m_waitTimer, &QTimer::timeout, this, [this] { m_waitDone = true; });

    connect(&m_port, &SerialPortService::received, this, &TransactionEngine::onReceived);
    connect(&m_port, &SerialPortService::lost, this, &TransactionEngine::onLost);
}

TransactionEngine::~TransactionEngine() = default;

void TransactionEngine::setTimeDivisor(int divisor)
{
    m_timeDivisor = std::max(1, divisor);
}

void TransactionEngine::setPortTexts(std::function<QString(const QString&)> closedText,
                                     std::function<QString(const QString&)> lostText)
{
    if (closedText)
        m_closedText = std::move(closedText);
    if (lostText)
        m_lostText = std::move(lostText);
}

QString TransactionEngine::receivedHex() const
{
    return BytesToHex(m_received.bytes());
}

void TransactionEngine::onReceived()
{
    // Every byte read is kept up to the limits below: nothing is discarded after the event, so no answer
    // byte is lost.
    const QByteArray bytes = m_port.readAll();
    if (bytes.isEmpty())
        return;
    if (m_draining) {
        const bool quiet = m_sinceArrival.isValid() && m_sinceArrival.elapsed() >= kQuietMs;
        m_sinceArrival.start();
        if (!quiet)
            return;
        m_draining = false;
    }
    m_sinceArrival.start();
    // Between transactions nothing reads what arrives and the next transaction empties it: its start is
    // kept, the rest dropped. A waiting transaction keeps one more byte than an answer may have, so it
    // knows the limit was passed.
    const qsizetype limit = m_depth == 0 ? kIdleKeptBytes : kMaxAnswerBytes + 1;
    const qsizetype room = limit - m_received.size();
    if (room <= 0)
        return;
    if (bytes.size() > room) {
        m_received.append(QByteArrayView(bytes).first(room));
        m_overflowed = m_depth > 0;
    } else {
        m_received.append(bytes);
    }
    m_waitDone = true; // the pause ends as soon as bytes arrive
}

void TransactionEngine::clearReceived()
{
    m_received.clear();
    m_overflowed = false;
}

void TransactionEngine::onLost(const QString& reason)
{
    ++m_lostCount;
    m_lostReason = reason;
    m_waitDone = true;
}

void TransactionEngine::armTimeOut(int ms)
{
    m_deadline = QDeadlineTimer(ms, Qt::PreciseTimer);
    m_timeOut->start(ms);
}

void TransactionEngine::onTimeOut()
{
    // Never before the deadline: a timer that fired early waits out the rest.
    const qint64 leftNs = m_deadline.remainingTimeNSecs();
    if (leftNs > 0) {
        m_timeOut->start(static_cast<int>((leftNs + 999999) / 1000000));
        return;
    }
    m_timeUp = true;
    m_waitDone = true;
}

void TransactionEngine::setResponse(const QString& text)
{
    m_response = text;
    Q_EMIT responseChanged(m_response);
}

void TransactionEngine::waitMilliseconds(int ms)
{
    m_waitTimer->start(ms);
    m_waitDone = false;
    while (!m_waitDone)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TransactionEngine::abandon()
{
    if (m_depth == 0)
        return;
    m_abandoned = true;
    m_waitDone = true;
}

TransactionOutcome TransactionEngine::run(const QString& requestHex, int timeoutMs)
{
    ++m_depth;
    const QString outerRequest = std::exchange(m_request, requestHex);
    TransactionOutcome outcome;
    outcome.request = requestHex;
    outcome.depth = m_depth;
    outcome.startedMsSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer clock;
    clock.start();
    Q_EMIT begun(m_depth);

    // A time-out still running from an earlier transaction must not end this one.
    m_timeOut->stop();
    QCoreApplication::processEvents();

    setResponse(QString());
    clearReceived();
    m_draining = false;
    m_port.discardInput();
    Q_EMIT requestShown(requestHex);

    m_timeUp = false;
    armTimeOut(std::max(1, timeoutMs / m_timeDivisor));
    QCoreApplication::processEvents();

    const QByteArray bytes = HexToBytes(requestHex);
    const auto command = static_cast<std::uint8_t>(bytes.size() > 1 ? bytes.at(1) : '\0');
    const int lostAtStart = m_lostCount;
    outcome.requestBytes = bytes;
    if (!m_port.isOpen() || !m_port.write(bytes)) {
        outcome.end = TransactionEnd::PortClosed;
        setResponse(m_closedText(m_port.portName()));
    } else {
        while (true) {
            if (m_timeUp) {
                outcome.end = TransactionEnd::TimeUp;
                setResponse(QLatin1String(kTimeUpText) + m_response);
                break;
            }
            waitMilliseconds(kPollMs);
            // A service that closes first and reports the loss queued is given the chance to say why.
            if (!m_port.isOpen() && m_lostCount == lostAtStart)
                QCoreApplication::processEvents();
            // An answer that came whole before the line went (a server answering, then closing) is the
            // answer all the same: the loss is told beside it, and the next transaction finds the port
            // closed.
            const bool answered = m_received.verdict(command) == ReceiveVerdict::Complete;
            if (m_lostCount != lostAtStart && !answered) {
                outcome.end = TransactionEnd::PortLost;
                setResponse(m_lostText(m_lostReason));
                break;
            }
            if (m_abandoned) {
                outcome.end = TransactionEnd::Abandoned;
                break;
            }
            if (!m_port.isOpen() && !answered) {
                // Closed under the wait (another port chosen): no answer can come, and a port opened
                // later may lead to another unit.
                outcome.end = TransactionEnd::PortClosed;
                setResponse(m_closedText(m_port.portName()));
                break;
            }
            const ReceiveVerdict verdict = m_received.verdict(command);
            if (m_overflowed && static_cast<std::uint8_t>(m_received.bytes().at(0)) == kAckByte) {
                // A broken or hostile line: the rest of it is dropped until it falls quiet.
                outcome.end = TransactionEnd::TooLong;
                setResponse(QLatin1String(kAnswerTooLongText));
                m_draining = true;
                break;
            }
            if (verdict == ReceiveVerdict::Resend) {
                // The time-out goes on; only the time-out limits the resends.
                clearReceived();
                ++outcome.resends;
                for (const char b : bytes)
                    m_port.write(QByteArray(1, b));
                setResponse(QLatin1String(kResendText));
                continue;
            }
            if (verdict == ReceiveVerdict::Reject) {
                outcome.end = TransactionEnd::Rejected;
                setResponse(QLatin1String(kRejectText));
                break;
            }
            if (verdict == ReceiveVerdict::Unexpected) {
                outcome.end = TransactionEnd::Unexpected;
                setResponse(QLatin1String(kUnknownControlText) + receivedHex());
                break;
            }
            if (verdict == ReceiveVerdict::Complete) {
                outcome.end = TransactionEnd::Complete;
                setResponse(QString());
                const QString hex = receivedHex();
                const auto code = static_cast<std::uint8_t>(m_received.bytes().at(2));
                const QString line = DecodeResponseLine(hex, AnswerLabel(code));
                outcome.decoded = line.startsWith(QLatin1String("\r\n")) ? line.mid(2) : line;
                Q_EMIT answerDecoded(line);
                setResponse(SpacedHex(hex.mid(2)));
                break;
            }
        }
    }

    outcome.received = m_received.bytes();
    outcome.exitText = m_response;
    outcome.durationMs = clock.elapsed();
    if (--m_depth == 0)
        m_abandoned = false;
    m_request = outerRequest;
    Q_EMIT ended(outcome);
    return outcome;
}

} // namespace pelmora
