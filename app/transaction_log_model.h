// The rows of the transaction log, newest last, bounded in number and in memory.
#pragma once

#include "transaction_record.h"

#include <QAbstractTableModel>

#include <deque>
#include <vector>

namespace pelmora {

class TransactionLogModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Command, Request, Answer, Decoded, Duration, Resends, Nested, ColumnCount };
    // The log keeps its newest rows, at most this many and at most this much memory, dropping the
    // oldest first: 10000 rows of 64 KiB print commands would otherwise hold 640 MiB. Of the log's
    // 64 MiB the rows have all but what its window needs to show them (its backing store and laid-out
    // cells, about 3 MiB) and the allocator's slack around rows given back.
    static constexpr int kMaxRows = 10000;
    static constexpr qsizetype kMaxBytes = qsizetype(64) * 1024 * 1024;
    static constexpr qsizetype kWindowBytes = qsizetype(6) * 1024 * 1024;
    static constexpr qsizetype kMaxHeldBytes = kMaxBytes - kWindowBytes;
    // A cell shows this much of a packet, its tool tip more; copy and save give all that a row keeps.
    static constexpr qsizetype kCellBytes = 48;
    static constexpr qsizetype kToolTipBytes = 1024;

    using QAbstractTableModel::QAbstractTableModel;

    // The title of a column, as the table's header, copies and files show it.
    [[nodiscard]] static QString columnTitle(int column);

    void append(const TransactionRecord& record);
    // Adds the rows at once: one insertion (and at most one removal) for the views to lay out.
    void append(std::vector<TransactionRecord> records);
    void clear();
    [[nodiscard]] const TransactionRecord& record(int row) const
    {
        return m_rows.at(static_cast<size_t>(row));
    }
    // A number that stays with a row while older rows are dropped, and is never given to another row.
    [[nodiscard]] quint64 rowSerial(int row) const { return m_firstSerial + static_cast<quint64>(row); }
    // What the rows hold in memory, as the size bound counts it.
    [[nodiscard]] qsizetype heldBytes() const { return m_heldBytes; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A cell in full, as copy and save write it.
    [[nodiscard]] QString cell(int row, int column) const;
    // A cell as the table shows it: a long packet or text shortened, with its length.
    [[nodiscard]] QString shownCell(int row, int column) const;
    [[nodiscard]] QString toolTip(int row, int column) const;
    // Rows as tab-separated text with a header line; all rows when rows is empty.
    [[nodiscard]] QString toText(const QList<int>& rows = {}) const;

private:
    void released(qsizetype bytes);

    std::deque<TransactionRecord> m_rows;
    quint64 m_firstSerial = 0; // of m_rows.front()
    qsizetype m_heldBytes = 0;
    qsizetype m_releasedBytes = 0; // since memory was last given back to the system
};

} // namespace pelmora
