// The transaction log: every transaction of the run, newest last, bounded, copied or saved on request.
#pragma once

#include "transaction_record.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <deque>

class QIODevice;
class QTableView;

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
    static constexpr int kMaxRows = 10000;

    using QAbstractTableModel::QAbstractTableModel;

    void append(const TransactionRecord& record);
    void clear();
    [[nodiscard]] const TransactionRecord& record(int row) const
    {
        return m_rows.at(static_cast<size_t>(row));
    }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    [[nodiscard]] QString cell(int row, int column) const;
    // Rows as tab-separated text with a header line; all rows when rows is empty.
    [[nodiscard]] QString toText(const QList<int>& rows = {}) const;
    // Writes every row to out, one line at a time. False, with out's error, when a write failed.
    bool write(QIODevice& out, LogFormat format) const;

private:
    std::deque<TransactionRecord> m_rows;
};

class TransactionLogWindow final : public QDialog {
    Q_OBJECT
public:
    explicit TransactionLogWindow(QWidget* parent = nullptr);

    void append(const pelmora::TransactionRecord& record);
    [[nodiscard]] TransactionLogModel& model() { return *m_model; }
    // Copies the selected rows (all when none is selected) as text.
    void copySelection();
    // Replaces the file at path with the log, or leaves it exactly as it was and says why: the target
    // must be a regular file (or not exist yet) that may be written, and the new text replaces it only
    // once it is wholly on disk.
    bool saveTo(const QString& path, LogFormat format, QString* error = nullptr) const;
    bool saveTo(const QString& path, QString* error = nullptr) const
    {
        return saveTo(path, LogFormatFor(path), error);
    }
    // Asks for a file name and format and saves; a failure is shown in a warning box.
    void saveAs();

    TransactionLogModel* m_model = nullptr;
    QTableView* m_view = nullptr;
};

} // namespace pelmora
