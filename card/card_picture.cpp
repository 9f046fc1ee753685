/*
 * Lays up to three dot layers of the face over one another in an RGB image and writes such an
 * image out as PNG. CardPicture() paints from the back forward: paper, card edge, dots, the
 * outline of the draft's cells, then the note under the card. CardPictureOrigin(),
 * CardPictureSize() and CardPicture() share the margin and note constants, so a change to the
 * layout has to keep the three in step. SaveCardPicture() works on its own and takes the finished
 * image.
 */
#include "card_picture.h"

#include "card_geometry.h"
#include "glyph_font.h"

#include <QFileInfo>
#include <QRgb>
#include <QSaveFile>

namespace pelmora {

namespace {

constexpr int kMargin = 4;
constexpr int kNoteCellWidth = 6;
constexpr int kNoteCellHeight = 12;
constexpr int kNoteGap = 3;

// Alpha is FF in each: these values go straight into the pixels of a Format_RGB32 image, which
// expects an opaque top byte.
constexpr QRgb kPaper = 0xFFF4F4F0;
constexpr QRgb kCard = 0xFFFFFFFF;
constexpr QRgb kEdge = 0xFF9A9A9A;
constexpr QRgb kDot = 0xFF000000;
constexpr QRgb kPending = 0xFF1F5FD0;
constexpr QRgb kDraft = 0xFFE06A00;
constexpr QRgb kNoteInk = 0xFF505050;

constexpr char kNote[] = "Glyph shapes are this program's; positions and sizes are the unit's.";

// Clips at the right and bottom edges only, so left and top must not be negative. The 68
// characters at 6 pixels take 408 of the picture's 490.
void drawNote(QImage& image, int left, int top)
{
    int x = left;
    for (const char* p = kNote; *p; ++p) {
        const GlyphBitmap g = RasterGlyph(static_cast<unsigned char>(*p), kNoteCellWidth, kNoteCellHeight, 1);
        for (int gy = 0; gy < g.height; ++gy)
            for (int gx = 0; gx < g.width; ++gx)
                if (g.dot(gx, gy) && x + gx < image.width() && top + gy < image.height())
                    image.setPixel(x + gx, top + gy, kNoteInk);
        x += kNoteCellWidth;
    }
}

} // namespace

QString CardPictureNote()
{
    return QString::fromLatin1(kNote);
}

QPoint CardPictureOrigin()
{
    return {kMargin + 1, kMargin + 1};
}

QSize CardPictureSize()
{
    // Margin and edge line on both sides give 480 + 8 + 2 = 490 wide. The height is 320 + 8 + 2 =
    // 330 plus 15 for the note: its top lies at 329, its last row at 340, and four rows of margin
    // remain.
    return {kFaceWidthDots + 2 * kMargin + 2, kFaceHeightDots + 2 * kMargin + 2 + kNoteCellHeight + kNoteGap};
}

QColor CardDotColour()
{
    return QColor::fromRgb(kDot);
}
QColor PendingDotColour()
{
    return QColor::fromRgb(kPending);
}
QColor DraftColour()
{
    return QColor::fromRgb(kDraft);
}

QImage CardPicture(const CardPictureLayers& layers)
{
    const QSize size = CardPictureSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(kPaper);
    const QPoint origin = CardPictureOrigin();
    const QRect edge(origin.x() - 1, origin.y() - 1, kFaceWidthDots + 2, kFaceHeightDots + 2);
    for (int x = edge.left(); x <= edge.right(); ++x) {
        image.setPixel(x, edge.top(), kEdge);
        image.setPixel(x, edge.bottom(), kEdge);
    }
    for (int y = edge.top(); y <= edge.bottom(); ++y) {
        image.setPixel(edge.left(), y, kEdge);
        image.setPixel(edge.right(), y, kEdge);
    }
    // The loop below reads rows by the face's measures without a bounds check, so a layer of
    // another size is treated like a missing one.
    const auto usable = [](const DotBitmap* b) {
        return b && b->width() == kFaceWidthDots && b->height() == kFaceHeightDots;
    };
    const DotBitmap* face = usable(layers.face) ? layers.face : nullptr;
    const DotBitmap* pending = usable(layers.pending) ? layers.pending : nullptr;
    const DotBitmap* draft = usable(layers.draft) ? layers.draft : nullptr;
    for (int y = 0; y < kFaceHeightDots; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(origin.y() + y)) + origin.x();
        const std::uint8_t* f = face ? face->row(y) : nullptr;
        const std::uint8_t* p = pending ? pending->row(y) : nullptr;
        const std::uint8_t* d = draft ? draft->row(y) : nullptr;
        for (int x = 0; x < kFaceWidthDots; ++x) {
            QRgb c = kCard;
            // Pending where a print would add a dot; what is printed already stays black.
            if (f && f[x])
                c = kDot;
            else if (p && p[x])
                c = kPending;
            if (d && d[x])
                c = kDraft;
            line[x] = c;
        }
    }
    if (!layers.draftCells.isNull()) {
        // Cells wholly off the card leave an empty rectangle, for which neither loop runs, so
        // setPixel() gets no point outside the image.
        const QRect r =
            layers.draftCells.translated(origin) & QRect(origin, QSize(kFaceWidthDots, kFaceHeightDots));
        for (int x = r.left(); x <= r.right(); ++x) {
            image.setPixel(x, r.top(), kDraft);
            image.setPixel(x, r.bottom(), kDraft);
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            image.setPixel(r.left(), y, kDraft);
            image.setPixel(r.right(), y, kDraft);
        }
    }
    drawNote(image, kMargin, edge.bottom() + 1 + kNoteGap);
    return image;
}

bool SaveCardPicture(const QImage& picture, const QString& path, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return fail(info.isDir() ? QStringLiteral("Is a directory")
                                 : QStringLiteral("Not a regular file (a device, pipe or socket)"));
    // The bytes go to a temporary file, and commit() is what puts it at path, so a failed open
    // leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const bool written = picture.save(&file, "PNG") && file.flush();
    if (!file.commit() || !written)
        return fail(file.errorString().isEmpty() ? QStringLiteral("The picture could not be written")
                                                 : file.errorString());
    return true;
}

} // namespace pelmora
