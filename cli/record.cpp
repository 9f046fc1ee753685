#include "record.h"

#include "recording_port.h"

namespace pelmora::cli {

namespace {
// The options that take a value: the word after them is not the command.
bool takesValue(const QString& option)
{
    static const QStringList withValue = {QStringLiteral("--port"), QStringLiteral("--baud"),
                                          QStringLiteral("--codepage"), QStringLiteral("--timeout")};
    return withValue.contains(option);
}
} // namespace

bool TakeRecordOption(QStringList* args, QString* path, QString* error)
{
    for (int i = 0; i < args->size(); ++i) {
        const QString& a = args->at(i);
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            return true;
        if (a == QLatin1String("--record")) {
            if (i + 1 >= args->size()) {
                *error = QStringLiteral("--record needs a value");
                return false;
            }
            *path = args->at(i + 1);
            args->remove(i, 2);
            --i;
            continue;
        }
        if (takesValue(a))
            ++i;
    }
    return true;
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
