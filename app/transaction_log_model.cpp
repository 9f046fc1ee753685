// The rows of the transaction log: what each cell shows, its tool tip and its whole text, and the bounds
// on how many rows and how much memory the log keeps.
#include "transaction_log_model.h"

#include "codec.h"
#include "transaction.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace pelmora {

namespace {

constexpr const char* kHeaders[TransactionLogModel::ColumnCount] = {
    "Time", "Command", "Request", "Answer or exit", "Decoded", "Duration (ms)", "Resends", "Nested"};

// A packet as spaced hex, at most limit bytes of it; when that is not all of it, its whole length too.
QString packetText(const QByteArray& kept, qsizetype whole, qsizetype limit)
{
    QString text = SpacedHex(BytesToHex(kept.left(limit))).trimmed();
    if (whole > std::min(kept.size(), limit))
        text += QStringLiteral(" ... (%1 bytes)").arg(whole);
    return text;
}

QString shortText(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) + QStringLiteral(" ... (%1 characters)").arg(text.size())
                               : text;
}

// The answer column: the answer's bytes from STX, the unknown bytes after their message, or the exit.
QString answerText(const TransactionRecord& r, qsizetype limit)
{
    if (r.end == TransactionEnd::Complete)
        return packetText(r.received.mid(1), r.receivedBytes - 1, limit);
    if (r.end == TransactionEnd::Unexpected) {
        QString text = QLatin1String(kUnknownControlText) + BytesToHex(r.received.left(limit));
        if (r.receivedBytes > std::min(r.received.size(), limit))
            text += QStringLiteral(" ... (%1 bytes)").arg(r.receivedBytes);
        return text;
    }
    return shortText(r.exitText.trimmed(), 3 * limit);
}

QString decodedText(const TransactionRecord& r)
{
    return QString(r.decoded).replace(QLatin1String("\r\n"), QLatin1String(" | "));
}

} // namespace

QString TransactionLogModel::columnTitle(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kHeaders[column]) : QString();
}

void TransactionLogModel::append(const TransactionRecord& record)
{
    append(std::vector<TransactionRecord>{record});
}

void TransactionLogModel::append(std::vector<TransactionRecord> records)
{
    if (records.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    for (TransactionRecord& r : records) {
        m_heldBytes += r.heldBytes();
        m_rows.push_back(std::move(r));
    }
    endInsertRows();
    // The newest row stays even when it alone is over the size bound.
    int drop = 0;
    qsizetype held = m_heldBytes;
    while (static_cast<int>(m_rows.size()) - drop > 1 &&
           (static_cast<int>(m_rows.size()) - drop > kMaxRows || held > kMaxHeldBytes))
        held -= m_rows[static_cast<size_t>(drop++)].heldBytes();
    if (drop == 0)
        return;
    beginRemoveRows({}, 0, drop - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
    m_firstSerial += static_cast<quint64>(drop);
    released(m_heldBytes - held);
    m_heldBytes = held;
    endRemoveRows();
}

void TransactionLogModel::released(qsizetype bytes)
{
    // Dropped rows of large packets go back to the system, not only to the allocator's free lists: freed
    // in batches among the transactions' own large buffers, they would otherwise stay resident.
    constexpr qsizetype kGiveBackBytes = qsizetype(4) * 1024 * 1024;
    m_releasedBytes += bytes;
    if (m_releasedBytes < kGiveBackBytes)
        return;
    m_releasedBytes = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void TransactionLogModel::clear()
{
    beginResetModel();
    m_firstSerial += m_rows.size();
    m_rows.clear();
    m_rows.shrink_to_fit();
    released(m_heldBytes);
    m_heldBytes = 0;
    endResetModel();
}

int TransactionLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TransactionLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TransactionLogModel::cell(int row, int column) const
{
    const TransactionRecord& r = record(row);
    switch (column) {
    case Time:
        return QDateTime::fromMSecsSinceEpoch(r.startedMsSinceEpoch).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Command:
        return r.command;
    case Request:
        return packetText(r.request, r.requestBytes, r.request.size());
    case Answer:
        return answerText(r, std::max<qsizetype>(r.received.size(), r.exitText.size()));
    case Decoded:
        return decodedText(r);
    case Duration:
        return QString::number(r.durationMs);
    case Resends:
        return QString::number(r.resends);
    case Nested:
        return r.nested ? QStringLiteral("nested") : QString();
    default:
        return {};
    }
}

QString TransactionLogModel::shownCell(int row, int column) const
{
    const TransactionRecord& r = record(row);
    switch (column) {
    case Request:
        return packetText(r.request, r.requestBytes, kCellBytes);
    case Answer:
        return answerText(r, kCellBytes);
    case Decoded:
        return shortText(decodedText(r), 3 * kCellBytes);
    default:
        return cell(row, column);
    }
}

QString TransactionLogModel::toolTip(int row, int column) const
{
    const TransactionRecord& r = record(row);
    QString text;
    switch (column) {
    case Request:
        text = packetText(r.request, r.requestBytes, kToolTipBytes);
        break;
    case Answer:
        text = answerText(r, kToolTipBytes);
        break;
    case Decoded:
        text = shortText(decodedText(r), 3 * kToolTipBytes);
        break;
    default:
        return cell(row, column);
    }
    if (text.size() > 3 * kCellBytes && text != cell(row, column))
        text += QStringLiteral("\nCopy or Save As gives all of it.");
    return text;
}

QVariant TransactionLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return shownCell(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return toolTip(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == Duration || index.column() == Resends))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TransactionLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return columnTitle(section);
    return orientation == Qt::Vertical ? QVariant(section + 1) : QVariant();
}

QString TransactionLogModel::toText(const QList<int>& rows) const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < ColumnCount; ++c)
        header << columnTitle(c);
    lines << header.join(QLatin1Char('\t'));
    const auto addRow = [&](int row) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << cell(row, c);
        lines << cells.join(QLatin1Char('\t'));
    };
    if (rows.isEmpty())
        for (int r = 0; r < rowCount(); ++r)
            addRow(r);
    else
        for (const int r : rows)
            addRow(r);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace pelmora
