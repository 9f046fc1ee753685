// The picture reader of pelmora-cli, a module of its own: only this links QtGui, and pelmora-cli loads it
// when a command names a picture, so every other command starts without the GUI libraries.
#include "image_dots.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace pelmora::cli {

namespace {
constexpr int kHalfBrightness = 128;
constexpr int kHalfOpaque = 128;

bool ReadDotPictureNow(const QString& path, int maxWidth, int maxHeight, DotPicture* picture, QString* error)
{
    // A pipe or a device would be read without end, or wait for ever for a writer.
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = info.exists() ? QStringLiteral("%1: not a regular file").arg(path)
                               : QStringLiteral("%1: no such file").arg(path);
        return false;
    }
    QImageReader reader(path);
    const QSize size = reader.size();
    const auto tooLarge = [&](const QSize& s) {
        *error = QStringLiteral("%1: the picture is %2 x %3 dots, larger than the grid (%4 x %5)")
                     .arg(path)
                     .arg(s.width())
                     .arg(s.height())
                     .arg(maxWidth)
                     .arg(maxHeight);
        return false;
    };
    if (size.isValid() && (size.width() > maxWidth || size.height() > maxHeight))
        return tooLarge(size);
    QImage image = reader.read();
    if (image.isNull()) {
        *error = QStringLiteral("%1: not a picture that can be read (%2)").arg(path, reader.errorString());
        return false;
    }
    if (image.width() > maxWidth || image.height() > maxHeight)
        return tooLarge(image.size());
    image = image.convertToFormat(QImage::Format_ARGB32);
    picture->width = image.width();
    picture->height = image.height();
    picture->dots.assign(static_cast<std::size_t>(image.width() * image.height()), 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const bool dark = qAlpha(pixel) >= kHalfOpaque && qGray(pixel) < kHalfBrightness;
            picture->dots[static_cast<std::size_t>(y * image.width() + x)] = dark ? 1 : 0;
        }
    }
    return true;
}

} // namespace

} // namespace pelmora::cli

// C linkage keeps the name unmangled, so the function can be looked up by name in the loaded
// module.
extern "C" Q_DECL_EXPORT bool pelmora_cli_read_picture(const QString& path, int maxWidth, int maxHeight,
                                                       pelmora::cli::DotPicture* picture, QString* error)
{
    return pelmora::cli::ReadDotPictureNow(path, maxWidth, maxHeight, picture, error);
}
