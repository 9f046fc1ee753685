#include "transaction_log.h"

#include "codec.h"
#include "transaction.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

namespace pelmora {

namespace {
constexpr const char* kHeaders[TransactionLogModel::ColumnCount] = {
    "Time", "Command", "Request", "Answer or exit", "Decoded", "Duration (ms)", "Resends", "Nested"};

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

// Why the file at path must not be replaced, or empty when it may be. QSaveFile would rename its new
// file over a device node or a pipe, and as root over a file nobody may write.
QString refusalReason(const QString& path)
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
} // namespace

LogFormat LogFormatFor(const QString& path, const QString& selectedFilter)
{
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return LogFormat::Csv;
    if (path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return LogFormat::Text;
    return selectedFilter.contains(QLatin1String("*.csv"), Qt::CaseInsensitive) ? LogFormat::Csv
                                                                                : LogFormat::Text;
}

void TransactionLogModel::append(const TransactionRecord& record)
{
    append(std::vector<TransactionRecord>{record});
}

void TransactionLogModel::append(std::vector<TransactionRecord> records)
{
    if (records.empty())
        return;
    const int first = static_cast<int>(m_rows.size());
    beginInsertRows({}, first, first + static_cast<int>(records.size()) - 1);
    for (TransactionRecord& r : records) {
        m_heldBytes += r.heldBytes();
        m_rows.push_back(std::move(r));
    }
    endInsertRows();
    // The newest row stays even when it alone is over the size bound.
    int drop = 0;
    qsizetype held = m_heldBytes;
    while (static_cast<int>(m_rows.size()) - drop > 1 &&
           (static_cast<int>(m_rows.size()) - drop > kMaxRows || held > kMaxHeldBytes))
        held -= m_rows[static_cast<size_t>(drop++)].heldBytes();
    if (drop == 0)
        return;
    beginRemoveRows({}, 0, drop - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
    m_heldBytes = held;
    endRemoveRows();
}

void TransactionLogModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_heldBytes = 0;
    endResetModel();
}

int TransactionLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TransactionLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

// A packet as spaced hex, at most limit bytes of it; when that is not all of it, its whole length too.
QString packetText(const QByteArray& kept, qsizetype whole, qsizetype limit)
{
    QString text = SpacedHex(BytesToHex(kept.left(limit))).trimmed();
    if (whole > std::min(kept.size(), limit))
        text += QStringLiteral(" ... (%1 bytes)").arg(whole);
    return text;
}

QString shortText(const QString& text, qsizetype limit)
{
    return text.size() > limit ? text.left(limit) + QStringLiteral(" ... (%1 characters)").arg(text.size())
                               : text;
}

// The answer column: the answer's bytes from STX, the unknown bytes after their message, or the exit.
QString answerText(const TransactionRecord& r, qsizetype limit)
{
    if (r.end == TransactionEnd::Complete)
        return packetText(r.received.mid(1), r.receivedBytes - 1, limit);
    if (r.end == TransactionEnd::Unexpected) {
        QString text = QLatin1String(kUnknownControlText) + BytesToHex(r.received.left(limit));
        if (r.receivedBytes > std::min(r.received.size(), limit))
            text += QStringLiteral(" ... (%1 bytes)").arg(r.receivedBytes);
        return text;
    }
    return shortText(r.exitText.trimmed(), 3 * limit);
}

QString decodedText(const TransactionRecord& r)
{
    return QString(r.decoded).replace(QLatin1String("\r\n"), QLatin1String(" | "));
}

} // namespace

QString TransactionLogModel::cell(int row, int column) const
{
    const TransactionRecord& r = record(row);
    switch (column) {
    case Time:
        return QDateTime::fromMSecsSinceEpoch(r.startedMsSinceEpoch).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Command:
        return r.command;
    case Request:
        return packetText(r.request, r.requestBytes, r.request.size());
    case Answer:
        return answerText(r, std::max<qsizetype>(r.received.size(), r.exitText.size()));
    case Decoded:
        return decodedText(r);
    case Duration:
        return QString::number(r.durationMs);
    case Resends:
        return QString::number(r.resends);
    case Nested:
        return r.nested ? QStringLiteral("nested") : QString();
    default:
        return {};
    }
}

QString TransactionLogModel::shownCell(int row, int column) const
{
    const TransactionRecord& r = record(row);
    switch (column) {
    case Request:
        return packetText(r.request, r.requestBytes, kCellBytes);
    case Answer:
        return answerText(r, kCellBytes);
    case Decoded:
        return shortText(decodedText(r), 3 * kCellBytes);
    default:
        return cell(row, column);
    }
}

QString TransactionLogModel::toolTip(int row, int column) const
{
    const TransactionRecord& r = record(row);
    QString text;
    switch (column) {
    case Request:
        text = packetText(r.request, r.requestBytes, kToolTipBytes);
        break;
    case Answer:
        text = answerText(r, kToolTipBytes);
        break;
    case Decoded:
        text = shortText(decodedText(r), 3 * kToolTipBytes);
        break;
    default:
        return cell(row, column);
    }
    if (text.size() > 3 * kCellBytes && text != cell(row, column))
        text += QStringLiteral("\nCopy or Save As gives all of it.");
    return text;
}

QVariant TransactionLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return shownCell(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return toolTip(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && (index.column() == Duration || index.column() == Resends))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TransactionLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount)
        return QString::fromLatin1(kHeaders[section]);
    return orientation == Qt::Vertical ? QVariant(section + 1) : QVariant();
}

QString TransactionLogModel::toText(const QList<int>& rows) const
{
    QStringList lines;
    QStringList header;
    for (const char* h : kHeaders)
        header << QString::fromLatin1(h);
    lines << header.join(QLatin1Char('\t'));
    const auto addRow = [&](int row) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << cell(row, c);
        lines << cells.join(QLatin1Char('\t'));
    };
    if (rows.isEmpty())
        for (int r = 0; r < rowCount(); ++r)
            addRow(r);
    else
        for (const int r : rows)
            addRow(r);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool TransactionLogModel::write(QIODevice& out, LogFormat format) const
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
    for (int c = 0; c < ColumnCount; ++c) {
        if (c > 0)
            line += separator;
        line += field(QString::fromLatin1(kHeaders[c]));
    }
    if (!writeLine(line))
        return false;
    for (int r = 0; r < rowCount(); ++r) {
        line.clear();
        for (int c = 0; c < ColumnCount; ++c) {
            if (c > 0)
                line += separator;
            line += field(cell(r, c));
        }
        if (!writeLine(line))
            return false;
    }
    return true;
}

TransactionLogWindow::TransactionLogWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TransactionLogWindow"));
    setWindowTitle(QStringLiteral("Transaction Log"));
    setModal(false);
    resize(1040, 400);
    m_model = new TransactionLogModel(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("TransactionLogView"));
    m_view->setAccessibleName(QStringLiteral("Transactions"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for the bytes of an ordinary answer; a long packet shows its start and length, more of it in
    // its tool tip.
    constexpr int kColumnWidthsPx[TransactionLogModel::ColumnCount] = {95, 72, 150, 260, 200, 95, 65, 60};
    for (int c = 0; c < TransactionLogModel::ColumnCount; ++c)
        m_view->setColumnWidth(c, kColumnWidthsPx[c]);
    m_view->horizontalHeader()->setStretchLastSection(false);
    m_view->horizontalHeader()->setSectionResizeMode(TransactionLogModel::Decoded, QHeaderView::Stretch);
    m_view->verticalHeader()->setDefaultSectionSize(20);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("CmdCopy"));
    QPushButton* save = buttons->addButton(QStringLiteral("Save As..."), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("CmdSaveAs"));
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("CmdClearLog"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    // Enter must never clear or close the log.
    for (QPushButton* b : {copy, save, clear, close})
        b->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &TransactionLogWindow::copySelection);
    connect(save, &QPushButton::clicked, this, &TransactionLogWindow::saveAs);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_pending.clear();
        m_model->clear();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_view);
    connect(copyKey, &QShortcut::activated, this, &TransactionLogWindow::copySelection);

    // About one frame: rows that arrive within it are laid out together.
    constexpr int kFlushMs = 16;
    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFlushMs);
    connect(m_flushTimer, &QTimer::timeout, this, &TransactionLogWindow::flushPending);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
}

void TransactionLogWindow::append(const TransactionRecord& record)
{
    if (!isVisible()) {
        m_model->append(record);
        return;
    }
    m_pending.push_back(record);
    if (static_cast<int>(m_pending.size()) > TransactionLogModel::kMaxRows)
        m_pending.erase(m_pending.begin());
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void TransactionLogWindow::flushPending()
{
    m_flushTimer->stop();
    if (m_pending.empty())
        return;
    const int rowsBefore = m_model->rowCount();
    const bool atEnd =
        m_view->isVisible() && (rowsBefore == 0 || m_view->rowAt(m_view->viewport()->height() - 2) < 0 ||
                                m_view->rowAt(m_view->viewport()->height() - 2) >= rowsBefore - 2);
    m_model->append(std::move(m_pending));
    m_pending.clear();
    if (atEnd)
        m_view->scrollToBottom();
}

void TransactionLogWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    flushPending();
}

void TransactionLogWindow::copySelection()
{
    flushPending();
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(m_model->toText(rows));
}

bool TransactionLogWindow::saveTo(const QString& path, LogFormat format, QString* error)
{
    flushPending();
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString refusal = refusalReason(path);
    if (!refusal.isEmpty())
        return fail(refusal);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // After a failed write QSaveFile keeps the system's reason for commit(), which then removes the
    // temporary file and leaves the old one in place.
    const bool written = m_model->write(file, format) && file.flush();
    if (!file.commit() || !written)
        return fail(file.errorString());
    return true;
}

void TransactionLogWindow::saveAs()
{
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Transaction Log"),
                                                      QStringLiteral("transactions.csv"),
                                                      QStringLiteral("CSV (*.csv);;Text (*.txt)"), &filter);
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, LogFormatFor(path, filter), &error))
        QMessageBox::warning(this, QStringLiteral("Save Transaction Log"),
                             QStringLiteral("Could not write %1: %2").arg(path, error));
}

} // namespace pelmora
