/*
 * Writes sessions as lines of JSON and reads them back. SessionWriter sends its header, chunks and
 * transactions through writeLine, which stops at the first failed write. ParseSessionText goes the
 * other way: it sorts each line by version and type into the session opened last, and counts what
 * it cannot use instead of giving up. ReadSessionFile only adds the file access.
 */
#include "session_file.h"

#include "transaction_engine.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace pelmora {

QJsonObject SessionHeaderJson(const SessionHeader& header)
{
    QJsonObject o;
    o.insert(QStringLiteral("v"), kRecordVersion);
    o.insert(QStringLiteral("type"), QStringLiteral("session"));
    o.insert(QStringLiteral("format"), QLatin1String(kSessionFormat));
    o.insert(QStringLiteral("time"), IsoTimeUtc(header.msSinceEpoch));
    o.insert(QStringLiteral("program"), header.program);
    o.insert(QStringLiteral("version"), header.version);
    o.insert(QStringLiteral("port"), header.port);
    o.insert(QStringLiteral("settings"), header.settings);
    return o;
}

bool SessionWriter::open(const QString& path, const SessionHeader& header, QString* error)
{
    close();
    // Has to be reset before the header is written, since writeLine does nothing while an earlier
    // failure is still noted.
    m_healthy = true;
    m_file.setFileName(path);
    // Unbuffered: every line reaches the system in one write as soon as it is made.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error = m_file.errorString();
        return false;
    }
    // A file cut in the middle of a line by an earlier crash: the new session starts on a line of its own.
    if (m_file.size() > 0) {
        // The writer's own handle is write-only, so a second one looks at the last byte.
        QFile reader(path);
        if (reader.open(QIODevice::ReadOnly) && reader.seek(m_file.size() - 1) && reader.read(1) != "\n")
            m_file.write("\n");
    }
    writeLine(SessionHeaderJson(header));
    // writeLine returns nothing, so this flag is how a failed header shows. Closing the file keeps
    // isOpen from reporting a session that has no header.
    if (!m_healthy) {
        *error = m_file.errorString();
        m_file.close();
        return false;
    }
    return true;
}

void SessionWriter::close()
{
    if (m_file.isOpen())
        m_file.close();
}

void SessionWriter::writeChunk(const LineChunk& chunk)
{
    writeLine(ChunkJson(chunk));
}

void SessionWriter::writeTransaction(const TransactionOutcome& outcome)
{
    writeLine(TransactionJson(outcome));
}

void SessionWriter::writeLine(const QJsonObject& object)
{
    if (!m_file.isOpen() || !m_healthy)
        return;
    const QByteArray line = JsonLine(object) + '\n';
    // A short write may leave part of a line behind. Refusing later lines keeps them from being
    // joined to that part; the next open clears the state.
    if (m_file.write(line) != line.size())
        m_healthy = false;
}

SessionContents ParseSessionText(const QByteArray& text)
{
    SessionContents contents;
    const QList<QByteArray> lines = text.split('\n');
    const bool endsWithBreak = text.endsWith('\n');
    RecordedSession* current = nullptr;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QByteArray line = lines.at(n).trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        // Text that ends in a break splits into a final empty piece, which was skipped above. Only
        // an unbroken last line counts as cut, and if it parses as an object it is treated like
        // the others.
        const bool last = n == lines.size() - 1 && !endsWithBreak;
        if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
            if (last)
                contents.cutAtEnd = true;
            else
                ++contents.skippedLines;
            continue;
        }
        const QJsonObject object = document.object();
        const QString type = object.value(QStringLiteral("type")).toString();
        if (object.value(QStringLiteral("v")).toInt() != kRecordVersion) {
            ++contents.skippedLines;
            continue;
        }
        if (type == QLatin1String("session")) {
            contents.sessions.emplace_back();
            // Adding a session may move the vector's elements, so the pointer is taken afresh
            // after each addition.
            current = &contents.sessions.back();
            current->header = object;
            continue;
        }
        if (type != QLatin1String("bytes") && type != QLatin1String("transaction")) {
            ++contents.skippedLines;
            continue;
        }
        if (!current) {
            contents.sessions.emplace_back();
            current = &contents.sessions.back();
        }
        if (type == QLatin1String("transaction")) {
            // The size before the append is the index the new element gets. A chunk, a transaction
            // and a chunk give the entries chunk 0, transaction 0, chunk 1.
            current->order.push_back({true, static_cast<int>(current->transactions.size())});
            current->transactions.push_back(object);
            continue;
        }
        const std::optional<LineChunk> chunk = ChunkFromJson(object);
        if (!chunk) {
            ++contents.skippedLines;
            continue;
        }
        current->order.push_back({false, static_cast<int>(current->chunks.size())});
        current->chunks.push_back(*chunk);
    }
    return contents;
}

// When the file cannot be opened, contents keeps what it held and error must point to a string.
bool ReadSessionFile(const QString& path, SessionContents* contents, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *contents = ParseSessionText(file.readAll());
    return true;
}

QString TranscriptLine(const QJsonObject& transaction)
{
    // A record without an outcome reads as an empty text here and so falls through to its
    // response.
    if (transaction.value(QStringLiteral("outcome")).toString() == QLatin1String("complete"))
        return transaction.value(QStringLiteral("decoded")).toString();
    return transaction.value(QStringLiteral("response")).toString();
}

} // namespace pelmora
