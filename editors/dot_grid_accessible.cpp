// The dot grid as a table for assistive technology. The table holds the usable area only: hidden cells
// cannot be drawn, so a screen reader does not offer them either.
#include "dot_grid_accessible.h"

#include "dot_grid.h"
#include "dot_grid_widget.h"

#include <QWidget>
#include <QWindow>

namespace pelmora {

namespace {
// Qt names its toggle action "Toggle"; screen readers on AT-SPI look for the lower-case name its own
// toolkits give it, and only then say a cell's checked state.
const QString kToggle = QStringLiteral("toggle");

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    // Qt asks a factory by class name, namespace included, and tries the base class names after
    // the object's own. Null means "not mine", so Qt goes on looking.
    if (className == QLatin1String("pelmora::DotGridWidget") && object && object->isWidgetType())
        return new DotGridAccessible(static_cast<DotGridWidget*>(object));
    return nullptr;
}
} // namespace

DotGridAccessible::DotGridAccessible(DotGridWidget* widget) : QAccessibleWidget(widget, QAccessible::Table) {}

DotGridAccessible::~DotGridAccessible()
{
    // The cells are registered with Qt, so they would outlive the table if they were not deleted
    // here.
    dropCells();
}

void DotGridAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

DotGridWidget* DotGridAccessible::grid() const
{
    // The cast holds because the constructor accepts nothing but a DotGridWidget.
    return static_cast<DotGridWidget*>(widget());
}

void DotGridAccessible::dropCells()
{
    // Deleting by id destroys the cell and frees the id, so an interface pointer obtained earlier
    // from cellAt must not be used after this.
    for (const auto& cell : m_cells)
        QAccessible::deleteAccessibleInterface(cell.second);
    m_cells.clear();
}

void* DotGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast must come before the conversion to void*, because the table base lies at its own
    // offset in the object. tableInterface() relies on this answer.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role DotGridAccessible::role() const
{
    return QAccessible::Table;
}

QString DotGridAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return grid()->accessibleTitle();
    return QAccessibleWidget::text(t);
}

int DotGridAccessible::columnCount() const
{
    return grid()->grid().usableColumns();
}

int DotGridAccessible::rowCount() const
{
    return grid()->grid().usableRows();
}

int DotGridAccessible::childCount() const
{
    return rowCount() * columnCount();
}

int DotGridAccessible::childIndex(int row, int column) const
{
    // Row by row, unlike DotGrid::index, which goes column by column. With 5 usable columns, row
    // 2, column 3 is 2 * 5 + 3 = 13, and child(13) gets back 13 / 5 = 2 and 13 % 5 = 3.
    return row * columnCount() + column;
}

QAccessibleInterface* DotGridAccessible::child(int index) const
{
    const int columns = columnCount();
    // An empty area has no children, so every index is refused before the division by columns.
    if (index < 0 || index >= childCount() || columns <= 0)
        return nullptr;
    return cellAt(index / columns, index % columns);
}

int DotGridAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The parent comparison turns away cells of another grid, whose row and column could look
    // valid here.
    if (!child || child->role() != QAccessible::Cell || child->parent() != this)
        return -1;
    const QAccessibleTableCellInterface* cell =
        const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    if (!cell || cell->rowIndex() >= rowCount() || cell->columnIndex() >= columnCount())
        return -1;
    return childIndex(cell->rowIndex(), cell->columnIndex());
}

QAccessibleInterface* DotGridAccessible::cellAt(int row, int column) const
{
    // The bounds are those of the usable area, so no interface is ever made for a hidden cell.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    const auto key = std::make_pair(row, column);
    if (const auto found = m_cells.find(key); found != m_cells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* cell = new DotCellAccessible(grid(), row, column);
    // Registering gives the cell to Qt; the map keeps only the id, by which later calls find the
    // same cell and dropCells deletes it.
    m_cells.emplace(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

QAccessibleInterface* DotGridAccessible::childAt(int x, int y) const
{
    const QPoint local = grid()->mapFromGlobal(QPoint(x, y));
    const DotGrid& dots = grid()->grid();
    // cellRect is in widget coordinates, hence the mapping above. Only usable cells are tried, so
    // a point on a hidden one finds nothing.
    for (int c = 0; c < dots.usableColumns(); ++c) {
        for (int r = 0; r < dots.usableRows(); ++r) {
            if (grid()->cellRect(dots.index(c, r)).contains(local))
                return cellAt(r, c);
        }
    }
    return nullptr;
}

QAccessibleInterface* DotGridAccessible::focusChild() const
{
    // In an empty area the cursor still has a row and column, so cursorIndex is what tells that
    // there is no cell.
    if (!grid()->hasFocus() || grid()->cursorIndex() < 0)
        return nullptr;
    return cellAt(grid()->cursorRow(), grid()->cursorColumn());
}

QString DotGridAccessible::columnDescription(int column) const
{
    // Counted from 0, as in the cell names.
    return QStringLiteral("Column %1").arg(column);
}

QString DotGridAccessible::rowDescription(int row) const
{
    return QStringLiteral("Row %1").arg(row);
}

// The ModelReset sent by DotGridWidget::gridChanged arrives here through
// QAccessible::updateAccessibility. That is why gridChanged looks up its cells only after sending
// it.
void DotGridAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // Changed dots keep their cells: a cell reads its dot when asked.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropCells();
}

DotCellAccessible::DotCellAccessible(DotGridWidget* widget, int row, int column)
    : m_widget(widget), m_row(row), m_column(column)
{
}

bool DotCellAccessible::isValid() const
{
    // The pointer empties itself when the widget is destroyed. After a shrink from 8 usable rows
    // to 5, a cell of row 6 is invalid too.
    return m_widget && m_row < m_widget->grid().usableRows() && m_column < m_widget->grid().usableColumns();
}

QWindow* DotCellAccessible::window() const
{
    return m_widget ? m_widget->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DotCellAccessible::parent() const
{
    // Qt keeps one interface per widget, so indexOfChild can compare this result by address.
    return m_widget ? QAccessible::queryAccessibleInterface(m_widget.data()) : nullptr;
}

QString DotCellAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    if (t == QAccessible::Name)
        return m_widget->cellName(m_column, m_row);
    return {};
}

QRect DotCellAccessible::rect() const
{
    if (!isValid())
        return {};
    // The grid's index takes the column first, while the accessible table takes the row first.
    const QRect local = m_widget->cellRect(m_widget->grid().index(m_column, m_row));
    return {m_widget->mapToGlobal(local.topLeft()), local.size()};
}

QAccessible::State DotCellAccessible::state() const
{
    QAccessible::State s;
    // Returning here keeps the lines below from using a widget that is gone.
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.focusable = true;
    s.checkable = true;
    s.checked = m_widget->grid().DotState(m_widget->grid().index(m_column, m_row)) == 1;
    // The same conditions as in focusChild, so the two agree on which cell has the focus.
    s.focused =
        m_widget->hasFocus() && m_widget->cursorColumn() == m_column && m_widget->cursorRow() == m_row;
    if (!m_widget->isVisible())
        s.invisible = true;
    return s;
}

void* DotCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList DotCellAccessible::actionNames() const
{
    return {kToggle};
}

void DotCellAccessible::doAction(const QString& actionName)
{
    // Both spellings are accepted, as a caller may use Qt's name instead of the listed one.
    // clickCell also moves the cursor here, so the arrow keys continue from this cell.
    if ((actionName == kToggle || actionName == toggleAction()) && isValid())
        m_widget->clickCell(m_column, m_row);
}

QStringList DotCellAccessible::keyBindingsForAction(const QString& actionName) const
{
    // Space acts on the cursor cell, so it toggles this one only while the cursor is on it.
    if (actionName == kToggle || actionName == toggleAction())
        return {QStringLiteral("Space")};
    return {};
}

} // namespace pelmora
