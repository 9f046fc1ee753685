// The transaction log: every transaction of the run, newest last, bounded, copied or saved on request.
#pragma once

#include "transaction_record.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <deque>
#include <vector>

class QIODevice;
class QTableView;
class QTimer;

namespace pelmora {

// What a saved log looks like: comma-separated values (CR LF line ends) or tab-separated text.
enum class LogFormat { Text, Csv };

// The format for a file name: its .csv or .txt ending decides; without either, the file dialog's
// chosen filter does, so "CSV" with a bare name writes CSV.
[[nodiscard]] LogFormat LogFormatFor(const QString& path, const QString& selectedFilter = {});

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
    // Writes every row to out, one line at a time. False, with out's error, when a write failed.
    bool write(QIODevice& out, LogFormat format) const;

private:
    void released(qsizetype bytes);

    std::deque<TransactionRecord> m_rows;
    quint64 m_firstSerial = 0; // of m_rows.front()
    qsizetype m_heldBytes = 0;
    qsizetype m_releasedBytes = 0; // since memory was last given back to the system
};

class LogTableView;

class TransactionLogWindow final : public QDialog {
    Q_OBJECT
public:
    explicit TransactionLogWindow(QWidget* parent = nullptr);

    // Rows arriving in a burst are added together: at most once per frame while the window is shown, so
    // that a fast line does not lay the table out again for every transaction, and at longer intervals
    // while it is hidden. model(), copy and save take the waiting rows first.
    void append(const pelmora::TransactionRecord& record);
    // The model with every row appended so far.
    [[nodiscard]] TransactionLogModel& model()
    {
        flushPending();
        return *m_model;
    }
    // Copies the selected rows (all when none is selected) as text.
    void copySelection();
    // Replaces the file at path with the log, or leaves it exactly as it was and says why: the target
    // must be a regular file (or not exist yet) that may be written, and the new text replaces it only
    // once it is wholly on disk.
    bool saveTo(const QString& path, LogFormat format, QString* error = nullptr);
    bool saveTo(const QString& path, QString* error = nullptr)
    {
        return saveTo(path, LogFormatFor(path), error);
    }
    // Asks for a file name and format and saves; a failure is shown in a warning box.
    void saveAs();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void flushPending();

    TransactionLogModel* m_model = nullptr;
    LogTableView* m_view = nullptr;
    std::vector<TransactionRecord> m_pending;
    qsizetype m_pendingBytes = 0;
    QTimer* m_flushTimer = nullptr;
    // What the last flush and the last repaint of the window took.
    qint64 m_flushNs = 0;
    qint64 m_paintNs = 0;
};

} // namespace pelmora
