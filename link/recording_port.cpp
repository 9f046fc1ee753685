#include "recording_port.h"

#include "transaction_engine.h"

#include <QCoreApplication>
#include <QDateTime>

namespace pelmora {

RecordingPort::RecordingPort(SerialPortService& inner, QObject* parent) : ForwardingPort(inner, parent) {}

// The base takes the port before it moves: the port itself stays where it is.
RecordingPort::RecordingPort(std::unique_ptr<SerialPortService> inner, QObject* parent)
    : ForwardingPort(*inner, parent), m_owned(std::move(inner))
{
}

RecordingPort::~RecordingPort() = default;

bool RecordingPort::startRecording(const QString& path, const QString& program, QString* error)
{
    stopRecording();
    SessionHeader header;
    header.program = program;
    // Every program of the project carries its version; a test program names none of its own.
    header.version = QCoreApplication::applicationVersion();
#ifdef PELMORA_VERSION
    if (header.version.isEmpty())
        header.version = QStringLiteral(PELMORA_VERSION);
#endif
    header.port = inner().portName();
    header.settings = inner().settings();
    header.msSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    m_clock.start();
    return m_writer.open(path, header, error);
}

void RecordingPort::stopRecording()
{
    m_writer.close();
}

void RecordingPort::recordTransactionsOf(TransactionEngine& engine)
{
    connect(&engine, &TransactionEngine::ended, this, [this](const TransactionOutcome& outcome) {
        if (m_writer.isOpen())
            m_writer.writeTransaction(outcome);
    });
}

void RecordingPort::record(LineDirection direction, const QByteArray& bytes)
{
    if (bytes.isEmpty() || !m_writer.isOpen())
        return;
    LineChunk chunk;
    chunk.direction = direction;
    chunk.monotonicUs = m_clock.nsecsElapsed() / 1000;
    chunk.msSinceEpoch = QDateTime::currentMSecsSinceEpoch();
    chunk.bytes = bytes;
    m_writer.writeChunk(chunk);
}

void RecordingPort::discardInput()
{
    // Bytes thrown away unread still crossed the line: a replay sends them too.
    if (m_writer.isOpen() && inner().isOpen())
        record(LineDirection::FromUnit, inner().readAll());
    inner().discardInput();
}

bool RecordingPort::write(const QByteArray& bytes)
{
    const bool written = inner().write(bytes);
    if (written)
        record(LineDirection::ToUnit, bytes);
    return written;
}

QByteArray RecordingPort::readAll()
{
    QByteArray bytes = inner().readAll();
    record(LineDirection::FromUnit, bytes);
    return bytes;
}

} // namespace pelmora
