// A drawing made by a fuzzed sequence of the grid's gestures, then encoded column by column: the text
// must be the bands of the drawing, top dot least significant, and nothing outside the usable area.
#include "dot_grid.h"
#include "receive_reference.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace pelmora;

namespace {

QString referenceEncoding(const DotGrid& grid, int rowsPerColumn, int columnCount, int bandsPerColumn)
{
    QString out;
    for (int c = 0; c < columnCount; ++c)
        for (int b = 0; b < bandsPerColumn; ++b) {
            unsigned value = 0;
            for (int k = 0; k < 8; ++k)
                value |= (grid.DotState(c * rowsPerColumn + 8 * b + k) == 1 ? 1u : 0u) << k;
            out += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // The two editors' grids, and now and then another shape.
    int rows = 24;
    int columns = 24;
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        break;
    case 1:
        rows = columns = 40;
        break;
    default:
        rows = in.ConsumeIntegralInRange<int>(-2, 64);
        columns = in.ConsumeIntegralInRange<int>(-2, 64);
        break;
    }
    DotGrid grid(rows, columns);
    rows = grid.rows();
    columns = grid.columns();
    int changes = 0;
    grid.setChangeListener([&changes] { ++changes; });

    const int steps = in.ConsumeIntegralInRange<int>(0, 64);
    for (int s = 0; s < steps && in.remaining_bytes() > 0; ++s) {
        // Indices a little outside the grid too: the widget maps clicks, a stray one must do nothing.
        const int index = in.ConsumeIntegralInRange<int>(-2, grid.cellCount() + 2);
        const int row = in.ConsumeIntegralInRange<int>(-2, rows + 2);
        const int column = in.ConsumeIntegralInRange<int>(-2, columns + 2);
        switch (in.ConsumeIntegralInRange<int>(0, 10)) {
        case 0:
            grid.Lbldot_Click(index);
            break;
        case 1:
            grid.lblHorizontal_Click(row);
            break;
        case 2:
            grid.lblHorizontal_DblClick(row);
            break;
        case 3:
            grid.LblVertical_Click(column);
            break;
        case 4:
            grid.LblVertical_DblClick(column);
            break;
        case 5:
            grid.fillAll();
            break;
        case 6:
            grid.clearAll();
            break;
        case 7:
            grid.setUsableArea(column, row);
            break;
        case 8:
            grid.setRowSelectorVisible(row, in.ConsumeBool());
            break;
        case 9:
            grid.setColumnSelectorVisible(column, in.ConsumeBool());
            break;
        default:
            grid.clearDrawing();
            break;
        }
        // A cell outside the usable area is hidden and clear, whatever the gestures did.
        for (int i = 0; i < grid.cellCount(); ++i) {
            const bool usable = grid.columnOf(i) < grid.usableColumns() && grid.rowOf(i) < grid.usableRows();
            FUZZ_CHECK(grid.cellVisible(i) == usable);
            FUZZ_CHECK(usable || grid.DotState(i) == 0);
            FUZZ_CHECK(grid.DotState(i) == 0 || grid.DotState(i) == 1);
        }
    }

    // The editors ask for at most the grid's columns and 8 x bands <= rows.
    const int columnCount = in.ConsumeIntegralInRange<int>(0, columns);
    const int bands = in.ConsumeIntegralInRange<int>(0, rows / 8);
    const QString text = grid.EncodeDotColumns(rows, columnCount, bands);
    FUZZ_CHECK(text.size() == 2 * columnCount * bands);
    FUZZ_CHECK(text == referenceEncoding(grid, rows, columnCount, bands));
    return 0;
}
