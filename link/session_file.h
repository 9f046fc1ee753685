// Session files: what crossed the line during a session, as JSON Lines. A header line opens each session
// (format, version, program, port, line settings, time); then one "bytes" line per chunk as it crossed
// the line and one "transaction" line per finished transaction. Sessions are appended to a file, each
// line written whole and flushed at once, so a crash leaves every earlier line readable; a reader skips
// a last line that was cut.
#pragma once

#include "line_record.h"

#include <QFile>
#include <QJsonObject>
#include <QString>

#include <vector>

namespace pelmora {

struct TransactionOutcome;

inline constexpr char kSessionFormat[] = "pelmora-session";

struct SessionHeader {
    QString program; // "pelmora", "pelmora-cli"
    QString version;
    QString port;     // the device text as the port was given it
    QString settings; // "9600,N,8,1"
    qint64 msSinceEpoch = 0;
};

// "v", "type": "session", "format", "time", "program", "version", "port", "settings".
[[nodiscard]] QJsonObject SessionHeaderJson(const SessionHeader& header);

class SessionWriter {
public:
    SessionWriter() = default;
    SessionWriter(const SessionWriter&) = delete;
    SessionWriter& operator=(const SessionWriter&) = delete;

    // Opens the file for appending and writes the session's header. False, with the reason, when the file
    // cannot be opened or written.
    bool open(const QString& path, const SessionHeader& header, QString* error);
    void close();
    [[nodiscard]] bool isOpen() const { return m_file.isOpen(); }
    [[nodiscard]] QString path() const { return m_file.fileName(); }

    void writeChunk(const LineChunk& chunk);
    void writeTransaction(const TransactionOutcome& outcome);
    // False once a write has failed (a full disk): later lines are not tried.
    [[nodiscard]] bool healthy() const { return m_healthy; }

private:
    void writeLine(const QJsonObject& object);

    QFile m_file;
    bool m_healthy = true;
};

// One session of a file: its header and its records in the order they were written.
struct RecordedSession {
    QJsonObject header;
    std::vector<LineChunk> chunks;
    std::vector<QJsonObject> transactions;
    // Every record in file order: chunks and transactions interleaved, as indices into the two lists
    // above.
    struct Entry {
        bool transaction = false;
        int index = 0;
    };
    std::vector<Entry> order;
};

struct SessionContents {
    std::vector<RecordedSession> sessions;
    bool cutAtEnd = false; // the last line had no line break and was not a whole record
    int skippedLines = 0;  // other lines that are not records of this format (or of a later version)
};

// Records before a first header (a file begun by hand) form a session with an empty header.
[[nodiscard]] SessionContents ParseSessionText(const QByteArray& text);
// False, with the reason, when the file cannot be read.
bool ReadSessionFile(const QString& path, SessionContents* contents, QString* error);

// What pelmora-cli prints for a recorded transaction: the decoded line of a complete answer, else the
// Response box's message.
[[nodiscard]] QString TranscriptLine(const QJsonObject& transaction);

} // namespace pelmora
