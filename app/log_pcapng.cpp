#include "log_pcapng.h"

#include "pcapng_writer.h"
#include "transaction_log.h"

#include "dialogs.h"

#include <QSaveFile>

namespace pelmora {

bool SaveLogAsPcapng(const TransactionLogModel& model, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    PcapngWriter writer(file);
    bool written = writer.begin(QStringLiteral("pelmora ") + QLatin1String(PELMORA_VERSION));
    // One decoder for the whole log, so an answer that came late (a nested transaction) still finds
    // its request.
    LineDecoder decoder;
    for (int row = 0; row < model.rowCount() && written; ++row) {
        const TransactionRecord& r = model.record(row);
        for (const LineRecord& line :
             TransactionLineRecords(r.request, r.received, r.startedMsSinceEpoch, r.durationMs, &decoder))
            written = written && writer.write(line);
    }
    if (!written || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void SaveLogAsPcapngAs(DialogService& dialogs, const TransactionLogModel& model)
{
    const QString title = QStringLiteral("Save Transaction Log as pcapng");
    const QString path = dialogs.saveFileName(title, QStringLiteral("transactions.pcapng"),
                                              QStringLiteral("pcapng (*.pcapng)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!SaveLogAsPcapng(model, path, &error))
        dialogs.msgBox(QStringLiteral("Could not write %1: %2").arg(path, error),
                       MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation, title);
}

} // namespace pelmora
