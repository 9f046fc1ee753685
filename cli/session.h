// The transactions of one pelmora-cli run on the one port it opens, each printed as it ends, and what
// Ctrl+C does to them: a command waiting for a card gets the cancel the window offers for that wait.
#pragma once

#include "command_line.h"
#include "invocation.h"
#include "report.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

namespace pelmora {
class SerialPortService;
class QtSerialPortService;
class TransactionEngine;
} // namespace pelmora

namespace pelmora::cli {

class Session {
public:
    // A cancel's answer is waited for this long: the operator pressed Ctrl+C to get out.
    static constexpr int kCancelAnswerMs = 1000;

    Session(const Invocation& inv, const ErrorReport& report);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Raised by SIGINT and SIGTERM (from the first call of WatchInterrupts on).
    static const std::atomic<bool>& stopRequested();
    // Catches Ctrl+C from now on, also while standard input is being waited for.
    static void WatchInterrupts();

    // False when the port cannot be opened (told; the status is kExitPort).
    [[nodiscard]] bool open();
    // Runs one request, prints its line and returns its exit status.
    int run(const Request& request);
    // Closes the port; after Ctrl+C says so and returns kExitInterrupted, else status.
    int finish(int status);

private:
    void cancelCardWait();
    void watchInterrupts();

    const Invocation& m_inv;
    const ErrorReport& m_report;
    std::unique_ptr<SerialPortService> m_port;
    std::unique_ptr<TransactionEngine> m_engine;
    std::unique_ptr<QObject> m_interruptWatch;
    QtSerialPortService* m_connecting = nullptr; // the port while open() waits for it to be ready
    bool m_interrupted = false;
    bool m_cancelSent = false;
    int m_interrupts = 0;
    QByteArray m_waitingPacket; // the request of the transaction that runs or ran last
    bool m_stderrIsTerminal = false;
    // A discharge left the card in the slot: the next card wait is one for its removal.
    bool m_cardInSlot = false;
};

} // namespace pelmora::cli
