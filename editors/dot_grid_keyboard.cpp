// The dot grid by keyboard and for assistive technology: the cursor cell, the keys that do what the mouse
// does, and what a screen reader is told of the cells and their changes.
#include "dot_grid_widget.h"

#include "dot_grid.h"
#include "dot_grid_accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

namespace pelmora {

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

} // namespace pelmora
