// The transaction log's window: the table of rows, which takes bursts of rows in one go and moves what is
// on screen rather than painting it again, and its Copy, Save As and Clear.
#include "transaction_log.h"

#include "dialogs.h"
#include "log_pcapng.h"

#include <QApplication>
#include <QCache>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pelmora {

namespace {

// Paints a cell's text from a laid-out copy kept per row and column, so a repaint of the table (every
// flush repaints all visible rows) draws glyphs instead of shaping and eliding each cell again. Rows
// never change once logged; a row's copy is made again only when its column's width changes.
class CellPainter final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* model = qobject_cast<const TransactionLogModel*>(index.model());
        if (!model) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Selection, focus and hover as the style draws them; a plain cell has none of them over the
        // table's own background (the model gives no colours), so the style is asked only for those.
        constexpr QStyle::State kStyled =
            QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
        if ((option.state & kStyled) || (option.features & QStyleOptionViewItem::Alternate)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            opt.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        const LaidOut& shown = laidOut(*model, index, textRect.width(), option);
        if (shown.text.text().isEmpty())
            return;
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                   : QPalette::Inactive;
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(
            group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const QSizeF size = shown.text.size();
        const qreal x = shown.alignRight ? textRect.right() + 1 - size.width() : textRect.left();
        const qreal y = textRect.top() + (textRect.height() - size.height()) / 2;
        painter->setClipRect(option.rect, Qt::IntersectClip);
        painter->drawStaticText(QPointF(x, y), shown.text);
        painter->restore();
    }

private:
    struct LaidOut {
        int width = 0;
        bool alignRight = false;
        QStaticText text;
    };

    // The cell's text is asked of the model only when it is laid out.
    const LaidOut& laidOut(const TransactionLogModel& model, const QModelIndex& index, int width,
                           const QStyleOptionViewItem& option) const
    {
        const quint64 key = model.rowSerial(index.row()) * TransactionLogModel::ColumnCount +
                            static_cast<quint64>(index.column());
        LaidOut* entry = m_laidOut.object(key);
        if (!entry || entry->width != width) {
            entry = new LaidOut;
            entry->width = width;
            entry->alignRight = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
            entry->text.setTextFormat(Qt::PlainText);
            const QString text = index.data(Qt::DisplayRole).toString();
            entry->text.setText(text);
            entry->text.prepare(QTransform(), option.font);
            // Most cells fit; only those that do not are measured again to be shortened.
            if (entry->text.size().width() > width) {
                entry->text.setText(option.fontMetrics.elidedText(text, option.textElideMode, width));
                entry->text.prepare(QTransform(), option.font);
            }
            m_laidOut.insert(key, entry);
        }
        return *entry;
    }

    // Every cell of a tall window a few times over.
    static constexpr qsizetype kKeptCells = 512;
    mutable QCache<quint64, LaidOut> m_laidOut{kKeptCells};
};

// Row numbers: as wide as the last one, which has the most digits, rather than the widest of the 200
// first and last sections that the plain header measures after every insertion; and drawn from laid-out
// copies, since every insertion repaints every number on screen.
class RowNumberHeader final : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
    {
        // As the table's own header: a click on a number selects its row.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override
    {
        if (count() == 0)
            return QHeaderView::sizeHint();
        const auto digits = QString::number(count()).size();
        if (digits != m_hintDigits) {
            m_hint = QSize(sectionSizeFromContents(count() - 1).width(), defaultSectionSize());
            m_hintDigits = digits;
        }
        return m_hint;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        QStyleOptionHeader opt;
        initStyleOptionForIndex(&opt, logicalIndex);
        // A highlighted number (its row selected) is drawn bold by the style: left to it.
        if ((opt.state & (QStyle::State_On | QStyle::State_Sunken)) || !opt.icon.isNull() ||
            opt.text.isEmpty()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        opt.rect = rect;
        const QString label = opt.text;
        opt.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
        QStaticText* shown = m_labels.object(label);
        if (!shown) {
            shown = new QStaticText(label);
            shown->setTextFormat(Qt::PlainText);
            shown->prepare(QTransform(), font());
            m_labels.insert(label, shown);
        }
        const QRect labelRect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
        const QRect at =
            QStyle::alignedRect(layoutDirection(), opt.textAlignment, shown->size().toSize(), labelRect);
        painter->save();
        painter->setFont(font());
        painter->setPen(
            opt.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter->setClipRect(rect, Qt::IntersectClip);
        painter->drawStaticText(at.topLeft(), *shown);
        painter->restore();
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_hintDigits = 0;
            m_labels.clear();
        }
        QHeaderView::changeEvent(event);
    }

private:
    mutable qsizetype m_hintDigits = 0;
    mutable QSize m_hint;
    static constexpr qsizetype kKeptLabels = 1024;
    mutable QCache<QString, QStaticText> m_labels{kKeptLabels};
};

} // namespace

// The table: rows only ever come at the end and go from the start, so after a flush the records on
// screen are those from before moved up by the rows dropped and the rows scrolled. The plain view
// repaints every visible cell after any change of the row count; this one moves what is on screen and
// paints only the rows that come into view.
class LogTableView final : public QTableView {
public:
    using QTableView::QTableView;

    // Adds the rows to the log's model, keeping the newest row in view when it was in view before.
    void append(TransactionLogModel& model, std::vector<TransactionRecord> rows)
    {
        const int rowsBefore = model.rowCount();
        const quint64 firstBefore = model.rowSerial(0);
        QWidget* area = viewport();
        const int lastShown = rowAt(area->height() - 2);
        const bool follow = isVisible() && (rowsBefore == 0 || lastShown < 0 || lastShown >= rowsBefore - 2);
        // A current row that is dropped passes to the oldest one kept, which must not scroll the table.
        const bool autoScrolls = hasAutoScroll();
        setAutoScroll(false);
        model.append(std::move(rows));
        setAutoScroll(autoScrolls);
        const auto dropped = static_cast<int>(model.rowSerial(0) - firstBefore);

        m_rowsOnly = true;
        executeDelayedItemsLayout();
        m_rowsOnly = false;
        // The scroll bar moves what it scrolls itself; the rows dropped are moved here.
        if (dropped > 0)
            area->scroll(0, -dropped * verticalHeader()->defaultSectionSize());
        if (follow)
            scrollToBottom();
        // New rows below the last one on screen, when the table was not yet full.
        const int top = rowViewportPosition(std::max(rowsBefore - dropped, 0));
        if (top >= 0 && top < area->height())
            area->update(QRect(0, top, area->width(), area->height() - top));
    }

protected:
    void doItemsLayout() override
    {
        if (!m_rowsOnly) {
            QTableView::doItemsLayout();
            return;
        }
        // What the plain layout does, except for repainting the whole table: where the rows' offset
        // changes, what is on screen moves with it.
        QHeaderView* rows = verticalHeader();
        const int offsetBefore = rows->offset();
        updateGeometries();
        const QScrollBar* bar = verticalScrollBar();
        if (verticalScrollMode() != ScrollPerItem)
            rows->setOffset(bar->value());
        else if (bar->maximum() > 0 && bar->value() == bar->maximum())
            rows->setOffsetToLastSection();
        else
            rows->setOffsetToSectionPosition(bar->value());
        if (rows->offset() != offsetBefore)
            viewport()->scroll(0, offsetBefore - rows->offset());
        if (!rows->updatesEnabled())
            rows->setUpdatesEnabled(true);
    }

private:
    bool m_rowsOnly = false;
};

TransactionLogWindow::TransactionLogWindow(QWidget* parent, DialogService* dialogs)
    : QDialog(parent), m_dialogs(dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtDialogService>();
        m_ownDialogs->setParentWidget(this);
        m_dialogs = m_ownDialogs.get();
    }
    setObjectName(QStringLiteral("TransactionLogWindow"));
    setWindowTitle(QStringLiteral("Transaction Log"));
    setModal(false);
    resize(1040, 400);
    m_model = new TransactionLogModel(this);
    m_view = new LogTableView(this);
    m_view->setObjectName(QStringLiteral("TransactionLogView"));
    m_view->setAccessibleName(QStringLiteral("Transactions"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys move between the cells; Tab goes on to Save As, Clear and Close.
    m_view->setTabKeyNavigation(false);
    m_view->setItemDelegate(new CellPainter(m_view));
    m_view->setVerticalHeader(new RowNumberHeader(m_view));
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
    QPushButton* pcapng =
        buttons->addButton(QStringLiteral("Save as pcapng..."), QDialogButtonBox::ActionRole);
    pcapng->setObjectName(QStringLiteral("SavePcapng"));
    connect(pcapng, &QPushButton::clicked, this, [this] { SaveLogAsPcapngAs(*m_dialogs, model()); });
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("CmdClearLog"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    // Enter must never clear or close the log, nor open a file dialog.
    for (QPushButton* b : {copy, save, pcapng, clear, close})
        b->setAutoDefault(false);
    connect(copy, &QPushButton::clicked, this, &TransactionLogWindow::copySelection);
    connect(save, &QPushButton::clicked, this, &TransactionLogWindow::saveAs);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_pending.clear();
        m_pendingBytes = 0;
        m_model->clear();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_view);
    connect(copyKey, &QShortcut::activated, this, &TransactionLogWindow::copySelection);

    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    connect(m_flushTimer, &QTimer::timeout, this, &TransactionLogWindow::flushPending);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);
}

TransactionLogWindow::~TransactionLogWindow() = default;

void TransactionLogWindow::append(const TransactionRecord& record)
{
    // Hidden too: once the log is full, every row added drops the oldest, and the table's row header
    // takes time in proportion to the rows it has for every removal, a fifth of a fast line's
    // transaction. The rows wait out of sight for a while and go in together.
    m_pending.push_back(record);
    m_pendingBytes += record.heldBytes();
    // Waiting rows count against the window's share of the log's memory, not the rows' share: a batch
    // of large packets goes in before it holds more than a small part of it.
    constexpr qsizetype kMaxPendingBytes = TransactionLogModel::kWindowBytes / 8;
    if (static_cast<int>(m_pending.size()) >= TransactionLogModel::kMaxRows ||
        m_pendingBytes > kMaxPendingBytes) {
        flushPending();
        return;
    }
    if (!m_flushTimer->isActive()) {
        // About one frame; longer when laying out and painting the rows costs more, so that the log
        // takes at most about a tenth of the time from the transactions it records. Out of sight, the
        // longest wait: the rows are read only through model(), copy and save, which take them first.
        constexpr int kFlushMs = 16;
        constexpr int kSlowestFlushMs = 250;
        constexpr qint64 kCostShare = 10;
        const auto costMs = static_cast<int>(kCostShare * (m_flushNs + m_paintNs) / 1000000);
        m_flushTimer->start(isVisible() ? std::clamp(costMs, kFlushMs, kSlowestFlushMs) : kSlowestFlushMs);
    }
}

void TransactionLogWindow::flushPending()
{
    m_flushTimer->stop();
    if (m_pending.empty())
        return;
    QElapsedTimer clock;
    clock.start();
    m_view->append(*m_model, std::move(m_pending));
    m_pending.clear();
    m_pendingBytes = 0;
    m_flushNs = clock.nsecsElapsed();
}

bool TransactionLogWindow::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QDialog::event(event);
    QElapsedTimer clock;
    clock.start();
    const bool done = QDialog::event(event);
    m_paintNs = clock.nsecsElapsed();
    return done;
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
    return SaveLog(*m_model, path, format, error);
}

void TransactionLogWindow::saveAs()
{
    const QString title = QStringLiteral("Save Transaction Log");
    QString filter;
    // The dialog does not ask whether to replace: what cannot be written is refused before any question.
    const QString path = m_dialogs->saveFileNameUnconfirmed(
        title, QStringLiteral("transactions.csv"), QStringLiteral("CSV (*.csv);;Text (*.txt)"), &filter);
    if (path.isEmpty())
        return;
    const QString target = LogTarget(path);
    const QString named = target == path ? path : QStringLiteral("%1 (a link to %2)").arg(path, target);
    QString error = LogRefusal(target);
    if (error.isEmpty() && QFileInfo::exists(target) &&
        m_dialogs->msgBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(named),
                          MsgBoxStyle::YesNo, title) != MsgBoxResult::Yes)
        return;
    if (!error.isEmpty() || !saveTo(target, LogFormatFor(path, filter), &error)) {
        m_dialogs->msgBox(QStringLiteral("Could not write %1: %2").arg(named, error),
                          MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation, title);
        return;
    }
    if (target != path)
        m_dialogs->msgBox(
            QStringLiteral("The log was saved to %1, where the link %2 leads.").arg(target, path),
            MsgBoxStyle::OkOnly, title);
}

} // namespace pelmora
