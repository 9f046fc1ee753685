// Tools > Line Monitor: another program's traffic with the unit, live, in the unit's words. The window
// asks for the unit's port and where the other program's end is to appear (both remembered), runs the
// line monitor, and shows its records in a table filtered by command, outcome and text, with Copy, Save
// as CSV and Save as pcapng.
#pragma once

#include "line_decoder.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>

#include <deque>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pelmora {

class DialogService;
class LineMonitor;

class LineRecordModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Direction, Kind, Command, Bytes, Bcc, Meaning, SinceRequest, ColumnCount };
    // The newest rows are kept, at most this many and this many of their bytes; a flood on the line
    // drops the oldest.
    static constexpr int kMaxRows = 10000;
    static constexpr qsizetype kMaxBytes = qsizetype(64) * 1024 * 1024;
    static constexpr qsizetype kCellBytes = 48;

    using QAbstractTableModel::QAbstractTableModel;
    void append(const std::vector<LineRecord>& records);
    void clear();
    [[nodiscard]] const LineRecord& record(int row) const { return m_rows.at(static_cast<size_t>(row)); }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A cell in full, as Copy and Save write it.
    [[nodiscard]] QString cell(int row, int column) const;

private:
    std::deque<LineRecord> m_rows;
    qsizetype m_bytes = 0;
};

// The rows whose command, outcome and text match what the filters ask; an empty filter takes all.
class LineRecordFilter final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setFilters(int command, const QString& outcome, const QString& text);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int m_command = -1;
    QString m_outcome;
    QString m_text;
};

class LineMonitorWindow final : public QDialog {
    Q_OBJECT
public:
    // Its file names and warnings go through dialogs (a service of its own when none is given).
    explicit LineMonitorWindow(QWidget* parent = nullptr, DialogService* dialogs = nullptr);
    ~LineMonitorWindow() override;

    // Starts the monitor on the port and link in the boxes, and remembers them; false (said in the
    // window's status line) when it cannot.
    bool start();
    void stop();
    [[nodiscard]] LineMonitor& monitor() { return *m_monitor; }
    [[nodiscard]] LineRecordModel& model() { return *m_model; }
    [[nodiscard]] LineRecordFilter& filter() { return *m_filter; }

    // The rows shown (filtered), selected ones only when there is a selection, as CSV or tab text.
    [[nodiscard]] QString shownText(QChar separator) const;
    void copySelection();
    bool saveCsv(const QString& path, QString* error);
    bool savePcapng(const QString& path, QString* error);

private:
    void applyFilters();
    [[nodiscard]] QList<int> shownRows(bool selectedOnly) const;
    void say(const QString& text);

    DialogService* m_dialogs = nullptr;
    std::unique_ptr<DialogService> m_ownDialogs;
    LineMonitor* m_monitor = nullptr;
    LineRecordModel* m_model = nullptr;
    LineRecordFilter* m_filter = nullptr;
    QTableView* m_view = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_link = nullptr;
    QPushButton* m_start = nullptr;
    QComboBox* m_command = nullptr;
    QComboBox* m_outcome = nullptr;
    QLineEdit* m_text = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pelmora
