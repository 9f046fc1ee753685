#include "line_monitor_window.h"

#include "codec.h"
#include "commands.h"
#include "dialogs.h"
#include "line_monitor.h"
#include "pcapng_writer.h"
#include "transaction.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace pelmora {

namespace {
constexpr char kPortKey[] = "lineMonitor/port";
constexpr char kLinkKey[] = "lineMonitor/link";
constexpr char kOutcomes[][8] = {"ok", "status", "bad BCC", "cut off", "resend", "reject", "garbage"};
constexpr double kUsPerMs = 1000.0;

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

void LineRecordModel::append(const std::vector<LineRecord>& records)
{
    if (records.empty())
        return;
    // The newest of the new records that fit, then as many of the oldest rows out as make room for them.
    int added = 0;
    qsizetype addedBytes = 0;
    for (auto r = records.rbegin(); r != records.rend() && added < kMaxRows; ++r, ++added) {
        if (added > 0 && addedBytes + r->bytes.size() > kMaxBytes)
            break;
        addedBytes += r->bytes.size();
    }
    int over = 0;
    qsizetype heldAfter = m_bytes + addedBytes;
    while (over < int(m_rows.size()) &&
           (int(m_rows.size()) - over + added > kMaxRows || heldAfter > kMaxBytes))
        heldAfter -= m_rows[size_t(over++)].bytes.size();
    if (over > 0) {
        beginRemoveRows({}, 0, over - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + over);
        endRemoveRows();
    }
    beginInsertRows({}, static_cast<int>(m_rows.size()), static_cast<int>(m_rows.size()) + added - 1);
    m_rows.insert(m_rows.end(), records.end() - added, records.end());
    endInsertRows();
    m_bytes = heldAfter;
}

void LineRecordModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_bytes = 0;
    endResetModel();
}

int LineRecordModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LineRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString LineRecordModel::cell(int row, int column) const
{
    const LineRecord& r = record(row);
    switch (column) {
    case Time:
        return QString::number(double(r.monotonicUs) / (kUsPerMs * kUsPerMs), 'f', 6);
    case Direction:
        return QLatin1String(LineDirectionName(r.direction));
    case Kind:
        return QLatin1String(LineRecordKindName(r.kind));
    case Command:
        return r.command < 0 ? QString()
                             : HexByte(static_cast<unsigned>(r.command)) + QLatin1Char(' ') + r.name;
    case Bytes:
        return SpacedHex(BytesToHex(r.bytes)).trimmed();
    case Bcc:
        return QLatin1String(BccVerdictName(r.bcc));
    case Meaning:
        if (r.kind == LineRecordKind::Resend)
            return QLatin1String(kResendText);
        if (r.kind == LineRecordKind::Reject)
            return QLatin1String(kRejectText);
        if (r.kind == LineRecordKind::Answer && r.bcc == BccVerdict::Ok)
            return r.decoded;
        if (!r.statusText.isEmpty())
            return r.statusText + (r.note.isEmpty() ? QString() : QStringLiteral("; ") + r.note);
        return r.note;
    case SinceRequest:
        return r.sinceRequestUs < 0 ? QString()
                                    : QString::number(double(r.sinceRequestUs) / kUsPerMs, 'f', 3);
    default:
        return {};
    }
}

QVariant LineRecordModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        QString text = cell(index.row(), index.column());
        if (index.column() == Bytes && text.size() > kCellBytes * 3)
            text = text.left(kCellBytes * 3) +
                   QStringLiteral("... (%1 bytes)").arg(record(index.row()).byteCount);
        return text;
    }
    if (role == Qt::ToolTipRole && (index.column() == Bytes || index.column() == Meaning))
        return cell(index.row(), index.column()).left(4096);
    return {};
}

QVariant LineRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = {"Time (s)", "Direction", "Kind",    "Command",
                                        "Bytes",    "BCC",       "Meaning", "After request (ms)"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

void LineRecordFilter::setFilters(int command, const QString& outcome, const QString& text)
{
    m_command = command;
    m_outcome = outcome;
    m_text = text;
    invalidateFilter();
}

bool LineRecordFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    const auto* model = static_cast<const LineRecordModel*>(sourceModel());
    const LineRecord& r = model->record(sourceRow);
    if (m_command >= 0 && r.command != m_command)
        return false;
    if (!m_outcome.isEmpty() && m_outcome != QLatin1String(r.outcome()))
        return false;
    if (m_text.isEmpty())
        return true;
    for (int c = 0; c < LineRecordModel::ColumnCount; ++c)
        if (model->cell(sourceRow, c).contains(m_text, Qt::CaseInsensitive))
            return true;
    return false;
}

LineMonitorWindow::LineMonitorWindow(QWidget* parent, DialogService* dialogs)
    : QDialog(parent), m_dialogs(dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtDialogService>();
        m_ownDialogs->setParentWidget(this);
        m_dialogs = m_ownDialogs.get();
    }
    setObjectName(QStringLiteral("FrmLineMonitor"));
    setWindowTitle(QStringLiteral("Line Monitor"));
    m_monitor = new LineMonitor(this);
    m_model = new LineRecordModel(this);
    m_filter = new LineRecordFilter(this);
    m_filter->setSourceModel(m_model);

    const QSettings settings;
    m_port = new QLineEdit(settings.value(QLatin1String(kPortKey)).toString(), this);
    m_port->setObjectName(QStringLiteral("TxtMonitorPort"));
    m_port->setAccessibleName(QStringLiteral("Unit's port"));
    m_port->setPlaceholderText(QStringLiteral("/dev/ttyUSB0, tcp://HOST:PORT, ..."));
    m_link = new QLineEdit(
        settings.value(QLatin1String(kLinkKey), QDir::home().filePath(QStringLiteral("pelmora-line")))
            .toString(),
        this);
    m_link->setObjectName(QStringLiteral("TxtMonitorLink"));
    m_link->setAccessibleName(QStringLiteral("Other program's device"));
    m_start = new QPushButton(QStringLiteral("Start"), this);
    m_start->setObjectName(QStringLiteral("CmdMonitorStart"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Unit's port:"), m_port);
    form->addRow(QStringLiteral("Other program's device:"), m_link);

    m_command = new QComboBox(this);
    m_command->setObjectName(QStringLiteral("ComboMonitorCommand"));
    m_command->setAccessibleName(QStringLiteral("Command"));
    m_command->addItem(QStringLiteral("All commands"), -1);
    for (const CommandInfo& c : CommandTable())
        m_command->addItem(QString::fromLatin1(c.caption), int(c.code));
    m_outcome = new QComboBox(this);
    m_outcome->setObjectName(QStringLiteral("ComboMonitorOutcome"));
    m_outcome->setAccessibleName(QStringLiteral("Outcome"));
    m_outcome->addItem(QStringLiteral("All outcomes"), QString());
    for (const char* o : kOutcomes)
        m_outcome->addItem(QLatin1String(o), QLatin1String(o));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("TxtMonitorFilter"));
    m_text->setPlaceholderText(QStringLiteral("Text"));
    m_text->setAccessibleName(QStringLiteral("Text"));
    auto* filters = new QHBoxLayout;
    // Each filter has a label of its own as its buddy: a combo box's own accessible name is its current
    // item, and a screen reader names it by the label that points at it.
    const auto addFilter = [&](const QString& caption, QWidget* box, int stretch) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        filters->addWidget(label);
        filters->addWidget(box, stretch);
    };
    addFilter(QStringLiteral("Show &command:"), m_command, 2);
    addFilter(QStringLiteral("&outcome:"), m_outcome, 1);
    addFilter(QStringLiteral("te&xt:"), m_text, 2);
    for (QComboBox* box : {m_command, m_outcome})
        connect(box, &QComboBox::currentIndexChanged, this, &LineMonitorWindow::applyFilters);
    connect(m_text, &QLineEdit::textChanged, this, &LineMonitorWindow::applyFilters);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("LineMonitorTable"));
    m_view->setAccessibleName(QStringLiteral("Line records"));
    m_view->setModel(m_filter);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the filters and buttons; the arrows move among its cells.
    m_view->setTabKeyNavigation(false);
    m_view->setWordWrap(false);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    const int columnWidths[] = {85, 75, 65, 200, 240, 40, 290};
    for (int c = 0; c < int(std::size(columnWidths)); ++c)
        m_view->setColumnWidth(c, columnWidths[c]);

    m_status = new QLabel(QStringLiteral("Not started."), this);
    m_status->setObjectName(QStringLiteral("LblMonitorStatus"));
    m_status->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    QPushButton* csv = buttons->addButton(QStringLiteral("Save as CSV..."), QDialogButtonBox::ActionRole);
    QPushButton* pcap = buttons->addButton(QStringLiteral("Save as pcapng..."), QDialogButtonBox::ActionRole);
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    for (QPushButton* b : {copy, csv, pcap, clear, close})
        b->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &LineMonitorWindow::copySelection);
    const auto saveWith = [this](const QString& title, const QString& name, const QString& filterText,
                                 auto save) {
        const QString path = m_dialogs->saveFileName(title, name, filterText);
        QString error;
        if (!path.isEmpty() && !(this->*save)(path, &error))
            m_dialogs->msgBox(QStringLiteral("Could not write %1: %2").arg(path, error),
                              MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation, title);
    };
    connect(csv, &QPushButton::clicked, this, [=] {
        saveWith(QStringLiteral("Save as CSV"), QStringLiteral("line.csv"), QStringLiteral("CSV (*.csv)"),
                 &LineMonitorWindow::saveCsv);
    });
    connect(pcap, &QPushButton::clicked, this, [=] {
        saveWith(QStringLiteral("Save as pcapng"), QStringLiteral("line.pcapng"),
                 QStringLiteral("pcapng (*.pcapng)"), &LineMonitorWindow::savePcapng);
    });
    connect(clear, &QPushButton::clicked, m_model, &LineRecordModel::clear);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_view);
    connect(copyKey, &QShortcut::activated, this, &LineMonitorWindow::copySelection);
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_monitor->isOpen())
            stop();
        else
            start();
    });

    connect(m_monitor, &LineMonitor::recordsReady, this, [this](const std::vector<LineRecord>& records) {
        // Follows the newest rows unless the operator scrolled away from them.
        const QScrollBar* bar = m_view->verticalScrollBar();
        const bool atEnd = bar->value() == bar->maximum();
        m_model->append(records);
        if (atEnd)
            m_view->scrollToBottom();
    });
    connect(m_monitor, &LineMonitor::notice, this, &LineMonitorWindow::say);
    connect(m_monitor, &LineMonitor::settingsChanged, this, [this](const QString& s) {
        say(QStringLiteral("The other program set %1; the unit's port has it.").arg(s));
    });
    connect(m_monitor, &LineMonitor::lost, this, [this](const QString& reason) {
        m_start->setText(QStringLiteral("Start"));
        say(QStringLiteral("Stopped: ") + reason);
    });

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(m_start, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(1180, 540);
}

LineMonitorWindow::~LineMonitorWindow() = default;

bool LineMonitorWindow::start()
{
    const QString port = m_port->text().trimmed();
    const QString link = m_link->text().trimmed();
    if (port.isEmpty()) {
        say(QStringLiteral("Name the unit's port first."));
        return false;
    }
    QSettings settings;
    settings.setValue(QLatin1String(kPortKey), port);
    settings.setValue(QLatin1String(kLinkKey), link);
    QString error;
    if (!m_monitor->openRelay(port, QStringLiteral("9600,N,8,1"), link, &error)) {
        say(QStringLiteral("Cannot start: ") + error);
        return false;
    }
    m_start->setText(QStringLiteral("Stop"));
    say(QStringLiteral("Relaying %1 <-> %2 (%3). Point the other program at %2.")
            .arg(port, link.isEmpty() ? m_monitor->hostDevice() : link, m_monitor->hostDevice()));
    return true;
}

void LineMonitorWindow::stop()
{
    m_monitor->close();
    m_start->setText(QStringLiteral("Start"));
    say(QStringLiteral("Stopped."));
}

void LineMonitorWindow::say(const QString& text)
{
    m_status->setText(text);
}

void LineMonitorWindow::applyFilters()
{
    m_filter->setFilters(m_command->currentData().toInt(), m_outcome->currentData().toString(),
                         m_text->text());
}

QList<int> LineMonitorWindow::shownRows(bool selectedOnly) const
{
    QList<int> rows;
    if (selectedOnly)
        for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
            rows << m_filter->mapToSource(i).row();
    if (rows.isEmpty())
        for (int r = 0; r < m_filter->rowCount(); ++r)
            rows << m_filter->mapToSource(m_filter->index(r, 0)).row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString LineMonitorWindow::shownText(QChar separator) const
{
    const bool csv = separator == QLatin1Char(',');
    QStringList lines;
    QStringList header;
    for (int c = 0; c < LineRecordModel::ColumnCount; ++c)
        header << m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << header.join(separator);
    for (const int row : shownRows(!csv)) {
        QStringList cells;
        for (int c = 0; c < LineRecordModel::ColumnCount; ++c)
            cells << (csv ? csvField(m_model->cell(row, c)) : m_model->cell(row, c));
        lines << cells.join(separator);
    }
    return lines.join(csv ? QStringLiteral("\r\n") : QStringLiteral("\n")) + (csv ? "\r\n" : "\n");
}

void LineMonitorWindow::copySelection()
{
    QApplication::clipboard()->setText(shownText(QLatin1Char('\t')));
}

bool LineMonitorWindow::saveCsv(const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(shownText(QLatin1Char(',')).toUtf8()) < 0 ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool LineMonitorWindow::savePcapng(const QString& path, QString* error)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    PcapngWriter writer(file);
    written = written && writer.begin(QStringLiteral("pelmora ") + QLatin1String(PELMORA_VERSION));
    for (const int row : shownRows(false))
        written = written && writer.write(m_model->record(row));
    if (!written || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pelmora
