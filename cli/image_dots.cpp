/*
 * Loads pictures through a reader function found in a separate module, and lays their dots into an
 * editor's grid.
 */
#include "image_dots.h"

#include "module_loader.h"

#include <algorithm>

namespace pelmora::cli {

namespace {
constexpr char kModuleName[] = "pelmora-cli-pictures";
} // namespace

std::vector<std::int16_t> DotPicture::inGrid(int gridRows, int gridColumns, int columns, int rows) const
{
    std::vector<std::int16_t> grid(static_cast<std::size_t>(gridRows * gridColumns), 0);
    // Clipped to the picture and the grid as well, so neither is indexed outside its bounds. Cells
    // are column-major: with 24 rows, column 2, row 3 is cell 51.
    const int usedColumns = std::min({columns, width, gridColumns});
    const int usedRows = std::min({rows, height, gridRows});
    for (int c = 0; c < usedColumns; ++c)
        for (int r = 0; r < usedRows; ++r)
            grid[static_cast<std::size_t>(c * gridRows + r)] = at(c, r);
    return grid;
}

bool ReadDotPicture(const QString& path, int maxWidth, int maxHeight, DotPicture* picture, QString* error)
{
    using Reader = bool (*)(const QString&, int, int, DotPicture*, QString*);
    // Kept once found; after a failed lookup it stays null, so the next call tries again.
    static Reader reader = nullptr;
    QString why;
    if (!reader)
        reader = reinterpret_cast<Reader>(ResolveModuleFunction(
            QLatin1String(kModuleName), "PELMORA_CLI_PICTURE_READER", "pelmora_cli_read_picture", &why));
    if (!reader) {
        *error = QStringLiteral("%1: cannot read pictures (%2)").arg(path, why);
        return false;
    }
    return reader(path, maxWidth, maxHeight, picture, error);
}

} // namespace pelmora::cli
