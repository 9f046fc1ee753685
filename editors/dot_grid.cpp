// The dot grid model. The shown colour of a cell is derived from its state, so "black exactly when set"
// holds by construction; the model only has to keep hidden cells clear.
#include "dot_grid.h"

#include "dot_columns.h"

#include <algorithm>

namespace pelmora {

// Keeps the dots of a grid in one column-major vector, with a usable area that starts at cell 0
// and a visibility flag per row and column selector. Clicks pass through a bounds check, write to
// the vector and end in changed(), which tells the listener. Writes of a set dot stay inside the
// usable area and shrinking that area clears what falls outside, so the encoder can take the whole
// vector. Both dimensions are raised to at least 1, which keeps columnOf() and rowOf() from
// dividing by zero.
DotGrid::DotGrid(int rows, int columns)
    : m_rows(std::max(rows, 1)), m_columns(std::max(columns, 1)), m_usableColumns(m_columns),
      m_usableRows(m_rows), m_dotState(static_cast<size_t>(m_rows * m_columns), 0),
      m_rowSelectorVisible(static_cast<size_t>(m_rows), true),
      m_columnSelectorVisible(static_cast<size_t>(m_columns), true)
{
}

std::int16_t DotGrid::DotState(int index) const
{
    if (index < 0 || index >= cellCount())
        return 0;
    return m_dotState[static_cast<size_t>(index)];
}

bool DotGrid::cellVisible(int index) const
{
    // The range test must come first: with several rows, index -1 gives column 0 and row -1, which
    // would pass both limits.
    return index >= 0 && index < cellCount() && columnOf(index) < m_usableColumns &&
           rowOf(index) < m_usableRows;
}

bool DotGrid::rowSelectorVisible(int row) const
{
    return row >= 0 && row < m_rows && m_rowSelectorVisible[static_cast<size_t>(row)];
}

bool DotGrid::columnSelectorVisible(int column) const
{
    return column >= 0 && column < m_columns && m_columnSelectorVisible[static_cast<size_t>(column)];
}

int DotGrid::setCount() const
{
    return static_cast<int>(std::count(m_dotState.begin(), m_dotState.end(), std::int16_t(1)));
}

void DotGrid::setUsableArea(int columns, int rows)
{
    m_usableColumns = std::clamp(columns, 0, m_columns);
    m_usableRows = std::clamp(rows, 0, m_rows);
    for (int c = 0; c < m_columns; ++c) {
        for (int r = 0; r < m_rows; ++r) {
            // In a 4 x 4 grid cut to 2 columns and 3 rows, index 6 (column 1, row 2) keeps its dot
            // and index 7 (row 3) is cleared.
            if (c >= m_usableColumns || r >= m_usableRows)
                m_dotState[static_cast<size_t>(index(c, r))] = 0;
        }
    }
    // Overwrites what setRowSelectorVisible() set earlier, so an editor with its own selector
    // layout must apply it after this call.
    for (int r = 0; r < m_rows; ++r)
        m_rowSelectorVisible[static_cast<size_t>(r)] = r < m_usableRows && m_usableColumns > 0;
    for (int c = 0; c < m_columns; ++c)
        m_columnSelectorVisible[static_cast<size_t>(c)] = c < m_usableColumns && m_usableRows > 0;
    changed();
}

void DotGrid::setRowSelectorVisible(int row, bool visible)
{
    if (row < 0 || row >= m_rows)
        return;
    m_rowSelectorVisible[static_cast<size_t>(row)] = visible;
    changed();
}

void DotGrid::setColumnSelectorVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns)
        return;
    m_columnSelectorVisible[static_cast<size_t>(column)] = visible;
    changed();
}

void DotGrid::clearDrawing()
{
    std::fill(m_dotState.begin(), m_dotState.end(), std::int16_t(0));
    changed();
}

void DotGrid::Lbldot_Click(int index)
{
    if (!cellVisible(index))
        return;
    auto& state = m_dotState[static_cast<size_t>(index)];
    state = state == 0 ? 1 : 0;
    changed();
}

void DotGrid::setRow(int row, std::int16_t value)
{
    // A selector can be shown beyond the usable rows; clicking it then changes nothing and does
    // not notify.
    if (row < 0 || row >= m_usableRows)
        return;
    for (int c = 0; c < m_usableColumns; ++c)
        m_dotState[static_cast<size_t>(index(c, row))] = value;
    changed();
}

void DotGrid::setColumn(int column, std::int16_t value)
{
    if (column < 0 || column >= m_usableColumns)
        return;
    for (int r = 0; r < m_usableRows; ++r)
        m_dotState[static_cast<size_t>(index(column, r))] = value;
    changed();
}

void DotGrid::lblHorizontal_Click(int row)
{
    setRow(row, 1);
}

void DotGrid::lblHorizontal_DblClick(int row)
{
    setRow(row, 0);
}

void DotGrid::LblVertical_Click(int column)
{
    setColumn(column, 1);
}

void DotGrid::LblVertical_DblClick(int column)
{
    setColumn(column, 0);
}

void DotGrid::setVisibleCells(std::int16_t value)
{
    for (int c = 0; c < m_usableColumns; ++c) {
        for (int r = 0; r < m_usableRows; ++r)
            m_dotState[static_cast<size_t>(index(c, r))] = value;
    }
    changed();
}

void DotGrid::fillAll()
{
    setVisibleCells(1);
}

void DotGrid::clearAll()
{
    setVisibleCells(0);
}

QString DotGrid::EncodeDotColumns(int rowsPerColumn, int columnCount, int bandsPerColumn) const
{
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function.
    return pelmora::EncodeDotColumns(m_dotState, rowsPerColumn, columnCount, bandsPerColumn);
}

void DotGrid::changed()
{
    // The listener is empty until one is set, and calling an empty std::function throws.
    if (m_listener)
        m_listener();
}

} // namespace pelmora
