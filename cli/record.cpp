#include "record.h"

#include "recording_port.h"

#include <QFileInfo>

namespace pelmora::cli {

QString RecordPathProblem(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists())
        return file.isFile() && file.isWritable()
                   ? QString()
                   : QStringLiteral("--record: %1: not a file that can be written").arg(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("--record: %1: the folder %2 does not exist").arg(path, folder.filePath());
    return folder.isWritable() ? QString()
                               : QStringLiteral("--record: %1: the folder cannot be written").arg(path);
}

std::unique_ptr<SerialPortService> RecordingOrPlain(std::unique_ptr<SerialPortService> port,
                                                    const QString& path, QString* error)
{
    if (path.isEmpty())
        return port;
    auto recording = std::make_unique<RecordingPort>(std::move(port));
    QString reason;
    if (!recording->startRecording(path, QStringLiteral("pelmora-cli"), &reason)) {
        *error = QStringLiteral("--record: %1: %2").arg(path, reason);
        return nullptr;
    }
    return recording;
}

void RecordTransactions(SerialPortService& port, TransactionEngine& engine)
{
    if (auto* recording = qobject_cast<RecordingPort*>(&port))
        recording->recordTransactionsOf(engine);
}

} // namespace pelmora::cli
