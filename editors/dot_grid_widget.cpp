// Painting and mouse handling of the dot grid. Geometry is plain arithmetic on the pitch and the visible
// cells always form the usable rectangle, so painting the 1600 cells of the image editor is one fill, the
// set dots and a line per row and column boundary.
#include "dot_grid_widget.h"

#include "dot_grid.h"
#include "dot_grid_accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace pelmora {

namespace {
constexpr int kSelectorGapPx = 4;   // between the usable area and its selectors
constexpr int kSelectorInsetPx = 2; // a selector is this much smaller than a cell on each side
constexpr int kMinSelectorPx = 5;
constexpr int kOutlineMarginPx = 2;      // outline around the full grid
constexpr int kShortGuideOverhangPx = 3; // half-byte guide lines stick out this far
constexpr int kLongGuideOverhangPx = 9;  // byte guide lines reach further: this far above and left,
                                         // and past the selectors below and right
constexpr int kOriginRadiusPx = 3;
constexpr int kOriginOffsetPx = 6; // origin marker centre, diagonally outside the corner cell
constexpr int kLabelGapPx = 4;
constexpr int kMarginPx = 4;
constexpr int kGuideStep = 4;
constexpr int kLongGuideStep = 8;

const QColor kBorderColour(112, 112, 112);
const QColor kGuideColour(0, 0, 200);
const QColor kRowSelectorColour(0, 200, 0);
const QColor kColumnSelectorColour(220, 0, 0);
constexpr int kCursorWidthPx = 3;

// Every line of the grid is one pixel wide and runs along a row or a column: filled as a rectangle, the
// same pixels as a pen draws, in a fraction of the time (the grid has over a hundred).
void line(QPainter& painter, int x0, int y0, int x1, int y1, const QColor& colour)
{
    painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), colour);
}

void square(QPainter& painter, const QRect& r, const QColor& inside)
{
    painter.fillRect(r, kBorderColour);
    painter.fillRect(r.adjusted(1, 1, -1, -1), inside);
}
} // namespace

DotGridWidget::DotGridWidget(DotGrid& grid, Style style, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_style(std::move(style))
{
    m_style.pitchPx = std::max(m_style.pitchPx, 4);
    DotGridAccessible::install();
    setObjectName(QStringLiteral("DotGrid"));
    setAccessibleName(QStringLiteral("Dot grid"));
    setAccessibleDescription(QString::fromLatin1(kHintText) + QStringLiteral(". ") +
                             QString::fromLatin1(kKeysText));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateMargins();
    m_reportedDots.resize(static_cast<size_t>(m_grid.cellCount()));
    for (int i = 0; i < m_grid.cellCount(); ++i)
        m_reportedDots[static_cast<size_t>(i)] = m_grid.DotState(i);
    m_reportedColumns = m_grid.usableColumns();
    m_reportedRows = m_grid.usableRows();
    QPointer<DotGridWidget> self(this);
    m_grid.setChangeListener([self] {
        if (self)
            self->gridChanged();
    });
}

int DotGridWidget::cursorIndex() const
{
    if (m_grid.usableColumns() <= 0 || m_grid.usableRows() <= 0)
        return -1;
    return m_grid.index(m_cursorColumn, m_cursorRow);
}

void DotGridWidget::resetCursor()
{
    moveCursorTo(0, 0);
}

void DotGridWidget::moveCursorTo(int column, int row)
{
    column = std::clamp(column, 0, std::max(m_grid.usableColumns() - 1, 0));
    row = std::clamp(row, 0, std::max(m_grid.usableRows() - 1, 0));
    if (column == m_cursorColumn && row == m_cursorRow)
        return;
    m_cursorColumn = column;
    m_cursorRow = row;
    update();
    reportCursor();
}

void DotGridWidget::clickCell(int column, int row)
{
    const int index = m_grid.index(column, row);
    if (!m_grid.cellVisible(index))
        return;
    moveCursorTo(column, row);
    m_grid.Lbldot_Click(index);
}

QString DotGridWidget::accessibleTitle() const
{
    return QStringLiteral("%1 %2 x %3")
        .arg(accessibleName())
        .arg(m_grid.usableColumns())
        .arg(m_grid.usableRows());
}

QString DotGridWidget::cellName(int column, int row) const
{
    const bool on = m_grid.DotState(m_grid.index(column, row)) == 1;
    return QStringLiteral("Row %1, column %2, %3")
        .arg(row)
        .arg(column)
        .arg(on ? QStringLiteral("on") : QStringLiteral("off"));
}

void DotGridWidget::gridChanged()
{
    // The usable area may have shrunk under the cursor.
    const int column = std::min(m_cursorColumn, std::max(m_grid.usableColumns() - 1, 0));
    const int row = std::min(m_cursorRow, std::max(m_grid.usableRows() - 1, 0));
    const bool cursorMoved = column != m_cursorColumn || row != m_cursorRow;
    m_cursorColumn = column;
    m_cursorRow = row;
    update();

    const bool resized = m_grid.usableColumns() != m_reportedColumns || m_grid.usableRows() != m_reportedRows;
    m_reportedColumns = m_grid.usableColumns();
    m_reportedRows = m_grid.usableRows();
    if (!QAccessible::isActive()) {
        for (int i = 0; i < m_grid.cellCount(); ++i)
            m_reportedDots[static_cast<size_t>(i)] = m_grid.DotState(i);
        return;
    }
    if (resized) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    std::vector<int> changed;
    for (int i = 0; i < m_grid.cellCount(); ++i) {
        const std::int16_t now = m_grid.DotState(i);
        auto& told = m_reportedDots[static_cast<size_t>(i)];
        if (now == told)
            continue;
        told = now;
        if (m_grid.cellVisible(i))
            changed.push_back(i);
    }
    // A cell, a row or a column is told cell by cell. Fill All or Clear All would be hundreds of events
    // that a screen reader works through one by one long after the key: the table says its data changed,
    // and the cursor cell, the one a screen reader speaks of, is told as well.
    const int cursor = cursorIndex();
    if (static_cast<int>(changed.size()) > std::max(m_grid.rows(), m_grid.columns())) {
        QAccessibleTableModelChangeEvent data(this, QAccessibleTableModelChangeEvent::DataChanged);
        data.setFirstRow(0);
        data.setFirstColumn(0);
        data.setLastRow(m_grid.usableRows() - 1);
        data.setLastColumn(m_grid.usableColumns() - 1);
        QAccessible::updateAccessibility(&data);
        const bool cursorChanged = std::find(changed.begin(), changed.end(), cursor) != changed.end();
        changed.clear();
        if (cursorChanged)
            changed.push_back(cursor);
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    for (const int i : changed) {
        QAccessibleInterface* cell = cells ? cells->cellAt(m_grid.rowOf(i), m_grid.columnOf(i)) : nullptr;
        if (!cell)
            continue;
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent stateChanged(cell, checked);
        QAccessible::updateAccessibility(&stateChanged);
        QAccessibleEvent renamed(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    if (cursorMoved || resized)
        reportCursor();
}

// The cursor cell is the focused object inside the grid, as the current cell of a table is.
void DotGridWidget::reportCursor()
{
    if (!hasFocus() || !QAccessible::isActive() || cursorIndex() < 0)
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
    if (!cells)
        return;
    if (QAccessibleInterface* cell = cells->cellAt(m_cursorRow, m_cursorColumn)) {
        QAccessibleEvent focused(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    }
}

void DotGridWidget::updateMargins()
{
    // Measured once for each font: the layout asks for the size hint whenever the editor is shown or
    // changes what it shows.
    const QFontMetrics fm(font());
    m_originTextWidthPx = fm.horizontalAdvance(m_style.originText);
    m_hintTextWidthPx = fm.horizontalAdvance(QString::fromLatin1(kHintText));
    m_textHeightPx = fm.height();
    m_leftPx = std::max(kMarginPx + m_originTextWidthPx + kLabelGapPx + kOriginOffsetPx + kOriginRadiusPx,
                        kMarginPx + kLongGuideOverhangPx);
    m_topPx = std::max(kMarginPx + kLongGuideOverhangPx, kMarginPx + m_textHeightPx / 2 + kOriginOffsetPx);
}

QPoint DotGridWidget::gridOrigin() const
{
    return {m_leftPx, m_topPx};
}

int DotGridWidget::selectorSizePx() const
{
    return std::max(m_style.pitchPx - 2 * kSelectorInsetPx, kMinSelectorPx);
}

QRect DotGridWidget::cellRect(int index) const
{
    const int p = m_style.pitchPx;
    const int c = m_grid.columnOf(index);
    const int r = m_grid.rowOf(index);
    return {m_leftPx + c * p, m_topPx + r * p, p + 1, p + 1};
}

QRect DotGridWidget::rowSelectorRect(int row) const
{
    const int p = m_style.pitchPx;
    const int s = selectorSizePx();
    const int x = m_leftPx + m_grid.usableColumns() * p + 1 + kSelectorGapPx;
    return {x, m_topPx + row * p + (p + 1 - s) / 2, s, s};
}

QRect DotGridWidget::columnSelectorRect(int column) const
{
    const int p = m_style.pitchPx;
    const int s = selectorSizePx();
    const int y = m_topPx + m_grid.usableRows() * p + 1 + kSelectorGapPx;
    return {m_leftPx + column * p + (p + 1 - s) / 2, y, s, s};
}

QRect DotGridWidget::outlineRect() const
{
    const int p = m_style.pitchPx;
    return QRect(m_leftPx, m_topPx, m_grid.columns() * p + 1, m_grid.rows() * p + 1)
        .adjusted(-kOutlineMarginPx, -kOutlineMarginPx, kOutlineMarginPx, kOutlineMarginPx);
}

QRect DotGridWidget::originMarkerRect() const
{
    const QPoint centre(m_leftPx - kOriginOffsetPx, m_topPx - kOriginOffsetPx);
    return {centre.x() - kOriginRadiusPx, centre.y() - kOriginRadiusPx, 2 * kOriginRadiusPx + 1,
            2 * kOriginRadiusPx + 1};
}

QRect DotGridWidget::originLabelRect() const
{
    const QRect marker = originMarkerRect();
    const int width = m_originTextWidthPx;
    return {marker.left() - kLabelGapPx - width, marker.center().y() - m_textHeightPx / 2, width,
            m_textHeightPx};
}

QRect DotGridWidget::hintRect() const
{
    const int p = m_style.pitchPx;
    const int y = m_topPx + m_grid.rows() * p + 1 + kSelectorGapPx + selectorSizePx() +
                  kShortGuideOverhangPx + kMarginPx;
    return {m_leftPx, y, m_hintTextWidthPx, m_textHeightPx};
}

QSize DotGridWidget::sizeHint() const
{
    const int p = m_style.pitchPx;
    const int gridRight = m_leftPx + m_grid.columns() * p + 1;
    const int right = gridRight + kSelectorGapPx + selectorSizePx() + kShortGuideOverhangPx + kMarginPx;
    const QRect hint = hintRect();
    return {std::max(right, hint.right() + 1 + kMarginPx), hint.bottom() + 1 + kMarginPx};
}

void DotGridWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const int p = m_style.pitchPx;
    const QColor clear = palette().color(QPalette::Window);

    // Cells: the usable area in the clear colour, the set dots black, then the borders as one line per row
    // and column boundary (the squares overlap by their border, so the lines are their borders).
    const int usableColumns = m_grid.usableColumns();
    const int usableRows = m_grid.usableRows();
    if (usableColumns > 0 && usableRows > 0) {
        painter.fillRect(QRect(m_leftPx, m_topPx, usableColumns * p + 1, usableRows * p + 1), clear);
        for (int c = 0; c < usableColumns; ++c) {
            for (int r = 0; r < usableRows; ++r) {
                if (m_grid.DotState(m_grid.index(c, r)) == 1)
                    painter.fillRect(m_leftPx + c * p + 1, m_topPx + r * p + 1, p - 1, p - 1, Qt::black);
            }
        }
        for (int c = 0; c <= usableColumns; ++c)
            line(painter, m_leftPx + c * p, m_topPx, m_leftPx + c * p, m_topPx + usableRows * p,
                 kBorderColour);
        for (int r = 0; r <= usableRows; ++r)
            line(painter, m_leftPx, m_topPx + r * p, m_leftPx + usableColumns * p, m_topPx + r * p,
                 kBorderColour);
    }

    // Guide lines on the half-byte and byte boundaries inside the usable area.
    const int usedRight = m_leftPx + usableColumns * p;
    const int usedBottom = m_topPx + usableRows * p;
    const int selectorReach = kSelectorGapPx + selectorSizePx() + kShortGuideOverhangPx;
    if (usableColumns > 0) {
        for (int r = kGuideStep; r < usableRows; r += kGuideStep) {
            const bool byte = r % kLongGuideStep == 0;
            const int y = m_topPx + r * p;
            const int x0 = m_leftPx - (byte ? kLongGuideOverhangPx : kShortGuideOverhangPx);
            const int x1 = usedRight + (byte ? selectorReach : kShortGuideOverhangPx);
            line(painter, x0, y, x1, y, kGuideColour);
        }
    }
    if (usableRows > 0) {
        for (int c = kGuideStep; c < usableColumns; c += kGuideStep) {
            const bool byte = c % kLongGuideStep == 0;
            const int x = m_leftPx + c * p;
            const int y0 = m_topPx - (byte ? kLongGuideOverhangPx : kShortGuideOverhangPx);
            const int y1 = usedBottom + (byte ? selectorReach : kShortGuideOverhangPx);
            line(painter, x, y0, x, y1, kGuideColour);
        }
    }

    // The cursor cell, while the grid has the focus: a frame in the highlight colour over the cell's border,
    // seen on a set dot as on a clear one.
    if (hasFocus() && cursorIndex() >= 0) {
        const QRect cell = cellRect(cursorIndex());
        const QColor highlight = palette().color(QPalette::Highlight);
        const int w = kCursorWidthPx;
        const QRect outer = cell.adjusted(-1, -1, 1, 1);
        painter.fillRect(outer.left(), outer.top(), outer.width(), w, highlight);
        painter.fillRect(outer.left(), outer.bottom() - w + 1, outer.width(), w, highlight);
        painter.fillRect(outer.left(), outer.top(), w, outer.height(), highlight);
        painter.fillRect(outer.right() - w + 1, outer.top(), w, outer.height(), highlight);
    }

    if (m_style.outline) {
        painter.setPen(Qt::black);
        painter.drawRect(outlineRect().adjusted(0, 0, -1, -1));
    }

    // Selectors: a square in the border colour with the selector's colour inside.
    for (int r = 0; r < m_grid.rows(); ++r) {
        if (m_grid.rowSelectorVisible(r))
            square(painter, rowSelectorRect(r), kRowSelectorColour);
    }
    for (int c = 0; c < m_grid.columns(); ++c) {
        if (m_grid.columnSelectorVisible(c))
            square(painter, columnSelectorRect(c), kColumnSelectorColour);
    }

    // Origin marker, its caption and the hint.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(originMarkerRect());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(originLabelRect(), Qt::AlignRight | Qt::AlignVCenter, m_style.originText);
    painter.drawText(hintRect(), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kHintText));
}

DotGridWidget::Hit DotGridWidget::hitTest(QPoint pos) const
{
    for (int r = 0; r < m_grid.rows(); ++r) {
        if (m_grid.rowSelectorVisible(r) && rowSelectorRect(r).contains(pos))
            return {Hit::RowSelector, r};
    }
    for (int c = 0; c < m_grid.columns(); ++c) {
        if (m_grid.columnSelectorVisible(c) && columnSelectorRect(c).contains(pos))
            return {Hit::ColumnSelector, c};
    }
    const int p = m_style.pitchPx;
    const int dx = pos.x() - m_leftPx;
    const int dy = pos.y() - m_topPx;
    if (dx < 0 || dy < 0)
        return {};
    // A click on a shared border belongs to the cell right of or below it.
    const int c = std::min(dx / p, m_grid.columns());
    const int r = std::min(dy / p, m_grid.rows());
    if (c >= m_grid.columns() || r >= m_grid.rows())
        return {};
    const int i = m_grid.index(c, r);
    if (!m_grid.cellVisible(i))
        return {};
    return {Hit::Cell, i};
}

void DotGridWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = hitTest(event->position().toPoint());
    if (m_pressed.kind == Hit::Cell)
        moveCursorTo(m_grid.columnOf(m_pressed.index), m_grid.rowOf(m_pressed.index));
    click(m_pressed);
    event->accept();
}

void DotGridWidget::click(Hit hit)
{
    switch (hit.kind) {
    case Hit::Cell:
        m_grid.Lbldot_Click(hit.index);
        break;
    case Hit::RowSelector:
        m_grid.lblHorizontal_Click(hit.index);
        break;
    case Hit::ColumnSelector:
        m_grid.LblVertical_Click(hit.index);
        break;
    case Hit::Nothing:
        break;
    }
}

// Qt reports the second press of a double-click here instead of as a press, after the first press went
// to mousePressEvent. On a selector that is the double-click action, so the pair sets and then clears.
// Cells handle single clicks only: the double-click itself does nothing, so a double-click on a cell
// toggles it once, by its first press. Qt pairs two quick presses a few pixels apart even across the border
// of two cells or selectors; the second one then is a click on its own part, as it would be on a control
// of its own.
void DotGridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.kind != m_pressed.kind || hit.index != m_pressed.index) {
        m_pressed = hit;
        click(hit);
        event->accept();
        return;
    }
    m_pressed = {};
    switch (hit.kind) {
    case Hit::Cell:
        break;
    case Hit::RowSelector:
        m_grid.lblHorizontal_DblClick(hit.index);
        break;
    case Hit::ColumnSelector:
        m_grid.LblVertical_DblClick(hit.index);
        break;
    case Hit::Nothing:
        break;
    }
    event->accept();
}

// Each key does what a gesture of the mouse does, through the same handler: Space is a click on the cursor
// cell; R and C are clicks on the selectors of its row and column; Shift+R and Shift+C are their
// double-clicks, which click first and then clear, as the mouse's do. Selectors that are hidden take no key.
bool DotGridWidget::handleKey(const QKeyEvent& key, bool act)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    const int index = cursorIndex();
    if (index < 0)
        return false;
    const int lastColumn = m_grid.usableColumns() - 1;
    const int lastRow = m_grid.usableRows() - 1;
    int column = m_cursorColumn;
    int row = m_cursorRow;
    if (modifiers == Qt::NoModifier) {
        switch (key.key()) {
        case Qt::Key_Left:
            column = std::max(column - 1, 0);
            break;
        case Qt::Key_Right:
            column = std::min(column + 1, lastColumn);
            break;
        case Qt::Key_Up:
            row = std::max(row - 1, 0);
            break;
        case Qt::Key_Down:
            row = std::min(row + 1, lastRow);
            break;
        case Qt::Key_Home:
            column = 0;
            break;
        case Qt::Key_End:
            column = lastColumn;
            break;
        case Qt::Key_Space:
            if (act)
                m_grid.Lbldot_Click(index);
            return true;
        case Qt::Key_R:
            if (act && m_grid.rowSelectorVisible(row))
                m_grid.lblHorizontal_Click(row);
            return true;
        case Qt::Key_C:
            if (act && m_grid.columnSelectorVisible(column))
                m_grid.LblVertical_Click(column);
            return true;
        default:
            return false;
        }
    } else if (modifiers == Qt::ShiftModifier) {
        switch (key.key()) {
        case Qt::Key_R:
            if (act && m_grid.rowSelectorVisible(row)) {
                m_grid.lblHorizontal_Click(row);
                m_grid.lblHorizontal_DblClick(row);
            }
            return true;
        case Qt::Key_C:
            if (act && m_grid.columnSelectorVisible(column)) {
                m_grid.LblVertical_Click(column);
                m_grid.LblVertical_DblClick(column);
            }
            return true;
        default:
            return false;
        }
    } else if (modifiers == Qt::ControlModifier) {
        switch (key.key()) {
        case Qt::Key_Home:
            column = 0;
            row = 0;
            break;
        case Qt::Key_End:
            column = lastColumn;
            row = lastRow;
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    if (act)
        moveCursorTo(column, row);
    return true;
}

void DotGridWidget::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(*event, true))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool DotGridWidget::event(QEvent* event)
{
    // The grid's letters are its own while it has the focus, before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && handleKey(*static_cast<QKeyEvent*>(event), false)) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void DotGridWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
    reportCursor();
}

void DotGridWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void DotGridWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateMargins();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pelmora
