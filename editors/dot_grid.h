// The dot grid both editors draw on: which dots are set, which cells and selectors can be seen, the
// editing operations of the mouse gestures, and the column-band encoding the card unit expects.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace pelmora {

class DotGrid {
public:
    // A grid of rows x columns cells, all clear, all usable, every selector visible.
    DotGrid(int rows, int columns);

    [[nodiscard]] int rows() const { return m_rows; }
    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] int cellCount() const { return m_rows * m_columns; }
    // Column-major: the cells of one column are consecutive, top to bottom.
    [[nodiscard]] int index(int column, int row) const { return column * m_rows + row; }
    [[nodiscard]] int columnOf(int index) const { return index / m_rows; }
    [[nodiscard]] int rowOf(int index) const { return index % m_rows; }

    // 1 for a set dot, 0 for a clear one; 0 outside the grid.
    [[nodiscard]] std::int16_t DotState(int index) const;
    // Exactly the cells of the usable area are visible.
    [[nodiscard]] bool cellVisible(int index) const;
    [[nodiscard]] bool rowSelectorVisible(int row) const;
    [[nodiscard]] bool columnSelectorVisible(int column) const;
    // The usable area always starts at the origin cell.
    [[nodiscard]] int usableColumns() const { return m_usableColumns; }
    [[nodiscard]] int usableRows() const { return m_usableRows; }
    [[nodiscard]] int setCount() const;

    // Shows exactly the cells of the usable area and the selectors of its rows and columns. Cells that stay
    // usable keep their dots; every cell outside is hidden and cleared, so no dot the operator cannot see
    // ever reaches the encoding.
    void setUsableArea(int columns, int rows);
    // For editors whose selectors do not follow the usable area exactly.
    void setRowSelectorVisible(int row, bool visible);
    void setColumnSelectorVisible(int column, bool visible);
    // Clears every dot, visible or not.
    void clearDrawing();

    // The handlers of the mouse gestures; hidden cells and cells outside the usable area never change.
    void Lbldot_Click(int index);
    void lblHorizontal_Click(int row);
    void lblHorizontal_DblClick(int row);
    void LblVertical_Click(int column);
    void LblVertical_DblClick(int column);
    // Sets, or clears, every visible cell.
    void fillAll();
    void clearAll();

    // Hex text of columns 0 to columnCount - 1, bandsPerColumn bytes each, top band first; the top dot of
    // a band is the least significant bit. Each half byte goes through BinToDec, as the unit's tools did.
    [[nodiscard]] QString EncodeDotColumns(int rowsPerColumn, int columnCount, int bandsPerColumn) const;

    // Called after every change of a dot, a visibility or the usable area (the widget repaints).
    void setChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    void setRow(int row, std::int16_t value);
    void setColumn(int column, std::int16_t value);
    void setVisibleCells(std::int16_t value);
    void changed();

    int m_rows = 0;
    int m_columns = 0;
    int m_usableColumns = 0;
    int m_usableRows = 0;
    std::vector<std::int16_t> m_dotState;
    std::vector<bool> m_rowSelectorVisible;
    std::vector<bool> m_columnSelectorVisible;
    std::function<void()> m_listener;
};

} // namespace pelmora
