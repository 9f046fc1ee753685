// The card face as a picture: one pixel per dot inside a thin margin, the printed dots in black, the
// dots a print would still add and a text being composed in colours of their own, and under the card the note
// that the glyph shapes are this program's. The console's window and the simulated unit's PNG files
// both come from here, so they agree pixel for pixel.
#pragma once

#include "dot_bitmap.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace pelmora {

struct CardPictureLayers {
    const DotBitmap* face = nullptr;
    const DotBitmap* pending = nullptr; // its dots not yet on the face, in the pending colour
    const DotBitmap* draft = nullptr;   // a text being composed, over both
    QRect draftCells;                   // outlined, when not null
};

// The note under the card.
[[nodiscard]] QString CardPictureNote();
// Where face dot (0, 0) lies in the picture.
[[nodiscard]] QPoint CardPictureOrigin();
[[nodiscard]] QSize CardPictureSize();

[[nodiscard]] QColor CardDotColour();
[[nodiscard]] QColor PendingDotColour();
[[nodiscard]] QColor DraftColour();

[[nodiscard]] QImage CardPicture(const CardPictureLayers& layers);

// Writes the picture as a PNG file. A file already there is replaced only once the new one is wholly
// written; a directory, device or pipe in the way is left alone. False, with the reason, on failure.
bool SaveCardPicture(const QImage& picture, const QString& path, QString* error = nullptr);

} // namespace pelmora
