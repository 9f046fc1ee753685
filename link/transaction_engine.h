// One request-answer exchange with the card unit on a serial line, and the one value it ends in. The
// window, the raw packet dialog and pelmora-cli all run their transactions here.
//
// A transaction waits in a local event loop, so it also runs synchronously in a QCoreApplication:
//
//     QtSerialPortService port;            // port.setPortName(...), port.open()
//     TransactionEngine engine(port);
//     const TransactionOutcome outcome = engine.run(FramePacket("58", {}), 5000);
//
// While it waits, events are processed: the port's arrivals, timers, and in the window the clicks on the
// buttons left enabled. A transaction started from one of them runs nested inside the waiting one and
// shares the receive buffer, the time-out and the response text with it; when it returns, the outer one
// applies its own tests to what the inner one left.
#pragma once

#include "transaction.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QTimer;

namespace pelmora {

class SerialPortService;

// How a transaction ended.
enum class TransactionEnd {
    Complete,   // ACK STX, this request's command, status, data, ETX and a correct BCC arrived
    Rejected,   // the first byte received was 10h
    Unexpected, // the first byte received was none of ACK, 10h and 15h
    TimeUp,     // the time-out passed first (also when a nested transaction's time-out did)
    PortClosed, // the port was not open, the request could not be written, or the port closed meanwhile
    PortLost,   // the device went away while the answer was awaited
    Abandoned,  // abandon() was called while it waited: the window closed, or the user interrupted
    TooLong,    // more than kMaxAnswerBytes arrived after ACK without the answer's end
};

// Stable lower-case name of an end ("complete", "time-up", ...), for logs and JSON.
[[nodiscard]] const char* TransactionEndName(TransactionEnd end);

struct TransactionOutcome {
    TransactionEnd end = TransactionEnd::TimeUp;
    QString request;         // the request packet as hex text, STX through BCC
    QByteArray requestBytes; // the request converted to the bytes that are written
    QByteArray received;     // every byte in the receive buffer when it ended, a leading ACK included
    QString exitText;        // what the Response box shows at the end: the answer's bytes or the exit message
    QString decoded; // the line a complete answer adds under the hint ("ROM Version: V1.0"), else empty
    int resends = 0; // 15h requests answered by repeating the request
    qint64 startedMsSinceEpoch = 0;
    qint64 durationMs = 0;
    int depth = 1; // 1 on its own; 2 when run while another transaction waited, and so on

    [[nodiscard]] bool nested() const { return depth > 1; }
    // The request's command code (characters 3-4 of the request), two hex digits.
    [[nodiscard]] QString command() const { return request.mid(2, 2); }
    // Status byte of a complete answer; -1 for every other end.
    [[nodiscard]] int status() const;
    // Data bytes of a complete answer (between the status and ETX); empty for every other end.
    [[nodiscard]] QByteArray answerData() const;
};

class TransactionEngine final : public QObject {
    Q_OBJECT
public:
    // The answer is looked at this often; the pause ends early when bytes arrive.
    static constexpr int kPollMs = 10;
    // What arrives while no transaction waits is kept up to this many bytes: the next transaction empties
    // it anyway, and a line streaming into an idle console must not fill its memory.
    static constexpr qsizetype kIdleKeptBytes = 64 * 1024;
    // After an answer too long, what follows is dropped until the line has been quiet this long.
    static constexpr int kQuietMs = 100;

    explicit TransactionEngine(SerialPortService& port, QObject* parent = nullptr);
    ~TransactionEngine() override;

    // Every time-out is divided by this (at least 1): the one place where tests speed the clock up.
    void setTimeDivisor(int divisor);
    [[nodiscard]] int timeDivisor() const { return m_timeDivisor; }
    // The exit texts of a closed port (given the device name) and of a lost one (given the port's
    // reason). By default they name the device and the reason and nothing else.
    void setPortTexts(std::function<QString(const QString& device)> closedText,
                      std::function<QString(const QString& reason)> lostText);

    // Frames nothing: requestHex is the whole packet as hex text. timeoutMs is 1 to 65535. Returns when
    // the transaction has ended; the signals below have told every step by then.
    TransactionOutcome run(const QString& requestHex, int timeoutMs);

    // Pauses about ms milliseconds while processing events; ends early when bytes arrive, the port is
    // lost or abandon() is called.
    void waitMilliseconds(int ms);
    // Every waiting transaction ends at its next poll with TransactionEnd::Abandoned.
    void abandon();

    [[nodiscard]] bool running() const { return m_depth > 0; }
    [[nodiscard]] int depth() const { return m_depth; }
    // The request of the innermost running transaction (hex text), empty while none runs.
    [[nodiscard]] const QString& request() const { return m_request; }
    // The shared receive buffer, as bytes and as hex text (two upper-case digits per byte).
    [[nodiscard]] const QByteArray& received() const { return m_received.bytes(); }
    [[nodiscard]] QString receivedHex() const;
    // The shared response text (what the Response box shows).
    [[nodiscard]] const QString& responseText() const { return m_response; }
    [[nodiscard]] SerialPortService& port() { return m_port; }

Q_SIGNALS:
    // A transaction starts, before anything is sent (the window locks its buttons here).
    void begun(int depth);
    // The boxes were emptied and the request is about to be written.
    void requestShown(const QString& requestHex);
    // The shared response text changed.
    void responseChanged(const QString& text);
    // A complete answer: the text to append to the hints, starting with CR LF.
    void answerDecoded(const QString& hintText);
    // The transaction has ended; running() already tells whether an outer one still waits.
    void ended(const pelmora::TransactionOutcome& outcome);

private:
    void onReceived();
    void clearReceived();
    void onLost(const QString& reason);
    void onTimeOut();
    void armTimeOut(int ms);
    void setResponse(const QString& text);

    SerialPortService& m_port;
    int m_timeDivisor = 1;
    std::function<QString(const QString&)> m_closedText;
    std::function<QString(const QString&)> m_lostText;

    // Shared by nested transactions, as the window's fields were.
    ReceivedAnswer m_received;
    bool m_overflowed = false; // more arrived than a waiting transaction keeps
    bool m_draining = false;   // after an answer too long: arrivals are dropped until the line is quiet
    QElapsedTimer m_sinceArrival;
    QString m_response;
    QString m_request;
    bool m_timeUp = false;
    bool m_waitDone = false;
    QTimer* m_timeOut = nullptr;   // named "TimeOut"
    QTimer* m_waitTimer = nullptr; // named "WaitTimer"
    QDeadlineTimer m_deadline;     // when the running time-out really ends: timers may fire early
    int m_lostCount = 0;
    QString m_lostReason;
    bool m_abandoned = false;
    int m_depth = 0;
};

} // namespace pelmora
