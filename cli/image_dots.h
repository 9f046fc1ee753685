// A picture file as the dots of an editor's grid: a dark pixel is a set dot.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace pelmora::cli {

struct DotPicture {
    int width = 0;
    int height = 0;
    // Row-major, width x height: 1 for a set dot.
    std::vector<std::int16_t> dots;

    [[nodiscard]] std::int16_t at(int column, int row) const
    {
        return dots[static_cast<std::size_t>(row * width + column)];
    }
    // The dots laid into a grid of gridRows cells a column (column-major, as the editors keep them),
    // only the first `columns` columns and `rows` rows; the rest stay clear.
    [[nodiscard]] std::vector<std::int16_t> inGrid(int gridRows, int gridColumns, int columns,
                                                   int rows) const;
};

// Reads a PNG, PBM or any picture Qt reads; pixels darker than half brightness (and not transparent)
// become set dots, so a 1-bit picture keeps its black dots exactly. False (error filled in) when the
// file cannot be read or the picture is wider or taller than the grid it is for (checked before the
// picture is decoded, so a huge file costs nothing).
[[nodiscard]] bool ReadDotPicture(const QString& path, int maxWidth, int maxHeight, DotPicture* picture,
                                  QString* error);

} // namespace pelmora::cli
