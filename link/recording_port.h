// A serial port service that passes everything to another one and, while a session is recorded, writes
// every chunk of bytes written to the line and read from it, with the transactions of an engine, to a
// session file. The window and pelmora-cli put their engine on one of these.
#pragma once

#include "forwarding_port.h"
#include "session_file.h"

#include <QElapsedTimer>

#include <memory>

namespace pelmora {

class TransactionEngine;

class RecordingPort final : public ForwardingPort {
    Q_OBJECT
public:
    // The inner port stays the caller's, and must outlive this one.
    explicit RecordingPort(SerialPortService& inner, QObject* parent = nullptr);
    // This one owns the inner port.
    explicit RecordingPort(std::unique_ptr<SerialPortService> inner, QObject* parent = nullptr);
    ~RecordingPort() override;

    // Appends a session to the file, its header naming this program and the inner port as it is now.
    // A recording already running ends first. False, with the reason, when the file cannot be written.
    bool startRecording(const QString& path, const QString& program, QString* error);
    void stopRecording();
    [[nodiscard]] bool recording() const { return m_writer.isOpen(); }
    [[nodiscard]] QString recordingPath() const { return m_writer.path(); }
    // The finished transactions of this engine go to the file while recording.
    void recordTransactionsOf(TransactionEngine& engine);

    void discardInput() override;
    bool write(const QByteArray& bytes) override;
    QByteArray readAll() override;

private:
    void record(LineDirection direction, const QByteArray& bytes);

    std::unique_ptr<SerialPortService> m_owned;
    SessionWriter m_writer;
    QElapsedTimer m_clock; // since the session began
};

} // namespace pelmora
