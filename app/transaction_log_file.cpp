// The transaction log as a file: tab-separated text or comma-separated values, replacing the file at a
// path only once the new text is wholly on disk.
#include "transaction_log_file.h"

#include "transaction_log_model.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace pelmora {

namespace {

QString csvField(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))) {
        t.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t;
}

// The file is opened without QIODevice::Text, so each line end is written exactly as given here.
#ifdef Q_OS_WIN
constexpr QLatin1String kTextLineEnd("\r\n");
#else
constexpr QLatin1String kTextLineEnd("\n");
#endif
constexpr QLatin1String kCsvLineEnd("\r\n");

QString systemReason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

// QSaveFile would rename its new file over a device node or a pipe, and as root over a file nobody may
// write.
QString LogRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return systemReason(EISDIR);
    if (!info.isFile())
        return QStringLiteral("Not a regular file (a device, pipe or socket)");
    constexpr QFile::Permissions kAnyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & kAnyWrite))
        return systemReason(EACCES);
    return {};
}

QString LogTarget(const QString& path)
{
    // A loop of links is left to the opening to report.
    QFileInfo info(path);
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

LogFormat LogFormatFor(const QString& path, const QString& selectedFilter)
{
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return LogFormat::Csv;
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return LogFormat::Text;
    return selectedFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive) ? LogFormat::Csv
                                                                                : LogFormat::Text;
}

bool WriteLog(const TransactionLogModel& log, QIODevice& out, LogFormat format)
{
    const bool csv = format == LogFormat::Csv;
    const QLatin1String lineEnd = csv ? kCsvLineEnd : kTextLineEnd;
    const QChar separator = csv ? QLatin1Char(',') : QLatin1Char('\t');
    const auto field = [csv](const QString& text) { return csv ? csvField(text) : text; };
    const auto writeLine = [&](const QString& line) {
        const QByteArray bytes = (line + lineEnd).toUtf8();
        return out.write(bytes) == bytes.size();
    };
    QString line;
    for (int c = 0; c < TransactionLogModel::ColumnCount; ++c) {
        if (c > 0)
            line += separator;
        line += field(TransactionLogModel::columnTitle(c));
    }
    if (!writeLine(line))
        return false;
    for (int r = 0; r < log.rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < TransactionLogModel::ColumnCount; ++c) {
            if (c > 0)
                line += separator;
            line += field(log.cell(r, c));
        }
        if (!writeLine(line))
            return false;
    }
    return true;
}

bool SaveLog(const TransactionLogModel& log, const QString& path, LogFormat format, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The file itself, not the link: QSaveFile would otherwise be left to decide what a link means.
    const QString target = LogTarget(path);
    const QString refusal = LogRefusal(target);
    if (!refusal.isEmpty())
        return fail(refusal);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // After a failed write QSaveFile keeps the system's reason for commit(), which then removes the
    // temporary file and leaves the old one in place.
    const bool written = WriteLog(log, file, format) && file.flush();
    if (!file.commit() || !written)
        return fail(file.errorString());
    return true;
}

} // namespace pelmora
