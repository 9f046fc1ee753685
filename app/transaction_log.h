// The transaction log: every transaction of the run, newest last, bounded, copied or saved on request.
#pragma once

#include "transaction_log_file.h"
#include "transaction_log_model.h"
#include "transaction_record.h"

#include <QDialog>

#include <memory>
#include <vector>

class QTimer;

namespace pelmora {

class DialogService;
class LogTableView;

class TransactionLogWindow final : public QDialog {
    Q_OBJECT
public:
    // Asks its questions through dialogs; without one, through the platform's own dialogs.
    explicit TransactionLogWindow(QWidget* parent = nullptr, DialogService* dialogs = nullptr);
    ~TransactionLogWindow() override;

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
    // Saves the log to path as SaveLog does.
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

    DialogService* m_dialogs = nullptr;
    std::unique_ptr<DialogService> m_ownDialogs;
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
