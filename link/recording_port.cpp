#include "recording_port.h"

#include "transaction_engine.h"

#include <QCoreApplication>
#include <QDateTime>

namespace pelmora {

RecordingPort::RecordingPort(SerialPortService& inner, QObject* parent)
    : SerialPortService(parent), m_inner(inner)
{
    connectInner();
}

RecordingPort::RecordingPort(std::unique_ptr<SerialPortService> inner, QObject* parent)
    : SerialPortService(parent), m_owned(std::move(inner)), m_inner(*m_owned)
{
    connectInner();
}

RecordingPort::~RecordingPort() = default;

void RecordingPort::connectInner()
{
    connect(&m_inner, &SerialPortService::received, this, &SerialPortService::received);
    connect(&m_inner, &SerialPortService::lost, this, &SerialPortService::lost);
    connect(&m_inner, &SerialPortService::notice, this, &SerialPortService::notice);
}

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
    header.port = m_inner.portName();
    header.settings = m_inner.settings();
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
    if (m_writer.isOpen() && m_inner.isOpen())
        record(LineDirection::FromUnit, m_inner.readAll());
    m_inner.discardInput();
}

bool RecordingPort::write(const QByteArray& bytes)
{
    const bool written = m_inner.write(bytes);
    if (written)
        record(LineDirection::ToUnit, bytes);
    return written;
}

QByteArray RecordingPort::readAll()
{
    QByteArray bytes = m_inner.readAll();
    record(LineDirection::FromUnit, bytes);
    return bytes;
}

} // namespace pelmora
