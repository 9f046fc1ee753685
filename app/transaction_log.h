// The transaction log: every transaction of the run, newest last, bounded, copied or saved on request.
#pragma once

#include "frm_pelmora.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <deque>

class QTableView;

namespace pelmora {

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
    [[nodiscard]] QString toCsv() const;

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
    // Writes the log where the operator chooses; CSV when the name ends in .csv. False when writing failed.
    bool saveTo(const QString& path, QString* error = nullptr) const;

private:
    void saveAs();

    TransactionLogModel* m_model = nullptr;
    QTableView* m_view = nullptr;
};

} // namespace pelmora
