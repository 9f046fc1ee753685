#include "transaction_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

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
} // namespace

void TransactionLogModel::append(const TransactionRecord& record)
{
    if (static_cast<int>(m_rows.size()) >= kMaxRows) {
        beginRemoveRows({}, 0, 0);
        m_rows.pop_front();
        endRemoveRows();
    }
    const int row = static_cast<int>(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(record);
    endInsertRows();
}

void TransactionLogModel::clear()
{
    beginResetModel();
    m_rows.clear();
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

QString TransactionLogModel::cell(int row, int column) const
{
    const TransactionRecord& r = record(row);
    switch (column) {
    case Time:
        return QDateTime::fromMSecsSinceEpoch(r.startedMsSinceEpoch).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Command:
        return r.command;
    case Request:
        return r.request.trimmed();
    case Answer:
        return r.response.trimmed();
    case Decoded:
        return QString(r.decoded).replace(QLatin1String("\r\n"), QLatin1String(" | "));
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

QVariant TransactionLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return cell(index.row(), index.column());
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

QString TransactionLogModel::toCsv() const
{
    QStringList lines;
    QStringList header;
    for (const char* h : kHeaders)
        header << csvField(QString::fromLatin1(h));
    lines << header.join(QLatin1Char(','));
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells << csvField(cell(r, c));
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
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
    // Room for the bytes of an ordinary answer; long packets show whole in their tool tips.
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
    connect(clear, &QPushButton::clicked, m_model, &TransactionLogModel::clear);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_view);
    connect(copyKey, &QShortcut::activated, this, &TransactionLogWindow::copySelection);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
}

void TransactionLogWindow::append(const TransactionRecord& record)
{
    const bool atEnd = m_view->isVisible() &&
                       (m_model->rowCount() == 0 || m_view->rowAt(m_view->viewport()->height() - 2) < 0 ||
                        m_view->rowAt(m_view->viewport()->height() - 2) >= m_model->rowCount() - 2);
    m_model->append(record);
    if (atEnd)
        m_view->scrollToBottom();
}

void TransactionLogWindow::copySelection()
{
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(m_model->toText(rows));
}

bool TransactionLogWindow::saveTo(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const bool csv = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    file.write((csv ? m_model->toCsv() : m_model->toText()).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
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
    if (!saveTo(path, &error))
        QMessageBox::warning(this, QStringLiteral("Save Transaction Log"),
                             QStringLiteral("Could not write %1: %2").arg(path, error));
}

} // namespace pelmora
