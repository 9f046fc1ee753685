#include "image_dots.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

#include <algorithm>

namespace pelmora::cli {

namespace {
constexpr char kModuleName[] = "pelmora-cli-pictures";
} // namespace

std::vector<std::int16_t> DotPicture::inGrid(int gridRows, int gridColumns, int columns, int rows) const
{
    std::vector<std::int16_t> grid(static_cast<std::size_t>(gridRows * gridColumns), 0);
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
    static const Reader reader = [] {
        // Beside the program in the build tree, under lib/pelmora when installed; a test names it.
        const QString dir = QCoreApplication::applicationDirPath();
        QStringList candidates = {dir + QStringLiteral("/") + QLatin1String(kModuleName),
                                  dir + QStringLiteral("/../" PELMORA_CLI_MODULE_DIR "/") +
                                      QLatin1String(kModuleName)};
        const QString named = qEnvironmentVariable("PELMORA_CLI_PICTURE_READER");
        if (!named.isEmpty())
            candidates.prepend(named);
        for (const QString& candidate : candidates) {
            QLibrary library(candidate);
            if (auto found = reinterpret_cast<Reader>(library.resolve("pelmora_cli_read_picture")))
                return found;
        }
        return Reader(nullptr);
    }();
    if (!reader) {
        *error = QStringLiteral("%1: cannot read pictures (the module %2 is missing)")
                     .arg(path, QLatin1String(kModuleName));
        return false;
    }
    return reader(path, maxWidth, maxHeight, picture, error);
}

} // namespace pelmora::cli
