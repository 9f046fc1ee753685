// What each command does to the face. 40h empties the print buffer, 49h the image register too; 5Fh
// resets both, as a reset of the unit does. 46h erases the face and prints, 47h prints over what is
// there, 48h only erases; a print leaves the buffers as they were.
#include "card_face.h"

#include "barcode_encoder.h"
#include "card_geometry.h"
#include "codec.h"
#include "space_canvas.h"

#include <algorithm>

namespace pelmora {

namespace {

constexpr unsigned char kStx = 0x02;
constexpr unsigned char kEtx = 0x03;
// The frame drawn for an internal image, whose dots live only in the unit.
constexpr int kInternalFrameHeight = 24;
constexpr int kInternalFrameMinWidth = 64;
constexpr int kLabelDots = 16;

} // namespace

bool CardFace::applyPacket(const QByteArray& packet)
{
    // The shortest packet is STX, code, ETX and block check. The size test comes first because the
    // at() calls after it need those positions to exist.
    if (packet.size() < 4 || static_cast<unsigned char>(packet.at(0)) != kStx ||
        static_cast<unsigned char>(packet.at(packet.size() - 2)) != kEtx)
        return false;
    // The block check covers the code, the data and ETX but not STX: for 02h 40h 03h it is 40h XOR
    // 03h, 43h.
    unsigned char bcc = 0;
    for (int i = 1; i < packet.size() - 1; ++i)
        bcc ^= static_cast<unsigned char>(packet.at(i));
    if (bcc != static_cast<unsigned char>(packet.back()))
        return false;
    apply(static_cast<std::uint8_t>(packet.at(1)), packet.mid(2, packet.size() - 4));
    // True means the framing was sound, not that something was drawn: an unknown code is ignored,
    // and data that cannot be read goes to notDrawn.
    return true;
}

void CardFace::apply(std::uint8_t code, const QByteArray& data)
{
    switch (code) {
    case 0x40:
        m_printBuffer.clear();
        m_barcodes = 0;
        break;
    case 0x49:
    // Registered characters outlast this reset, as does the face; clear() drops them along with
    // everything else.
    case 0x5F:
        m_printBuffer.clear();
        m_imageRegister.clear();
        m_barcodes = 0;
        break;
    case 0x41:
        printText(data);
        break;
    case 0x42:
        internalImage(data);
        break;
    case 0x43:
        externalImage(data, false);
        break;
    case 0x4D:
        externalImage(data, true);
        break;
    case 0x44:
        registerCharacter(data, true);
        break;
    case 0x45:
        registerCharacter(data, false);
        break;
    case 0x4E:
        barcode(data);
        break;
    case 0x46:
        m_face = pending();
        break;
    case 0x47:
        m_face.orWith(pending());
        break;
    case 0x48:
        m_face.clear();
        break;
    default:
        break;
    }
}

void CardFace::clear()
{
    *this = CardFace();
}

DotBitmap CardFace::pending() const
{
    DotBitmap out = m_printBuffer;
    out.orWith(m_imageRegister);
    return out;
}

// Expands the text into a layer of its own with the characters registered so far, leaving the
// print buffer and the notDrawn list alone. Unreadable data gives an empty layer and a null
// rectangle.
DotBitmap CardFace::draft(const QByteArray& data41, QRect* cells) const
{
    DotBitmap layer;
    QRect placed;
    if (const auto header = ReadPrintHeader(data41))
        placed = ExpandPrintText(layer, *header, m_characters);
    if (cells)
        *cells = placed;
    return layer;
}

void CardFace::notDrawn(std::uint8_t code, const QString& why, const char* what)
{
    m_notDrawn.append(QStringLiteral("%1h %2: %3").arg(HexByte(code), QLatin1String(what), why));
    // The oldest entries go first, so the list holds the latest kNotDrawnKept.
    while (m_notDrawn.size() > kNotDrawnKept)
        m_notDrawn.removeFirst();
}

void CardFace::printText(const QByteArray& data)
{
    QString why;
    if (const auto header = ReadPrintHeader(data, &why))
        m_lastTextCells = ExpandPrintText(m_printBuffer, *header, m_characters);
    else
        notDrawn(0x41, why);
}

void CardFace::internalImage(const QByteArray& data)
{
    QString why;
    const auto header = ReadPrintHeader(data, &why);
    if (!header) {
        notDrawn(0x42, why);
        return;
    }
    const QByteArray label = "IMAGE " + header->rest.left(4);
    // A label character takes 8 dots. "IMAGE " with four more characters needs 10 * 8 + 8 = 88
    // dots; with none it would need 56, so the minimum of 64 applies.
    const int width = std::max(kInternalFrameMinWidth, static_cast<int>(label.size()) * kLabelDots / 2 + 8);
    const Orientation o = ArrangementOrientation(header->arrangement);
    SpaceCanvas canvas(m_printBuffer, o);
    // The header's Y is the bottom row of the frame: Y 100 gives rows 77 to 100.
    const QRect frame(header->x, header->y - kInternalFrameHeight + 1, width, kInternalFrameHeight);
    // Clearing has to come before the frame and label, which it would otherwise wipe out.
    if (ArrangementOverwrites(header->arrangement))
        canvas.fill(frame, false);
    canvas.frame(frame);
    DrawLabel(m_printBuffer, o, header->x + 4, header->y - 4, label, kLabelDots);
}

void CardFace::externalImage(const QByteArray& data, bool block)
{
    QString why;
    const auto image = ReadExternalImage(data, block, &why);
    if (!image) {
        notDrawn(block ? 0x4D : 0x43, why);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->bytes.constData());
    for (int c = 0; c < image->columns; ++c) {
        // X counts single dots, while the image's Y counts bands of kBandDots.
        const int x = image->x + c;
        if (x >= kFaceWidthDots)
            break;
        for (int b = 0; b < image->bands; ++b) {
            const int top = (image->y + b) * kBandDots;
            if (top >= kFaceHeightDots)
                break;
            // The bytes run down each column before moving to the next: with 3 bands, column 2
            // starts at byte 6. Bit 0 is the top dot of its band, and a 0 bit leaves a dot already
            // in the register as it is.
            const unsigned char byte = bytes[c * image->bands + b];
            for (int k = 0; k < kBandDots; ++k)
                if ((byte >> k) & 1)
                    m_imageRegister.set(x, top + k);
        }
    }
}

void CardFace::registerCharacter(const QByteArray& data, bool doubleByte)
{
    QString why;
    // Only the character table changes here, so text already expanded into the print buffer keeps
    // its dots.
    if (const auto character = ReadExternalCharacter(data, doubleByte, &why))
        m_characters.set(KindOf(doubleByte, character->size24), character->number, character->bytes);
    else
        notDrawn(doubleByte ? 0x44 : 0x45, why, "not registered");
}

// The bars stand from Y start to Y end in the vertical space, where the range reaches over the card's
// long side; one dot per module, the first bar at X 0, the line of text under the bars.
void CardFace::barcode(const QByteArray& data)
{
    QString why;
    const auto code = ReadBarcode(data, &why);
    if (!code) {
        notDrawn(0x4E, why);
        return;
    }
    const BarcodeImage image = RenderBarcode(code->type, code->codeSet, QString::fromLatin1(code->startStop),
                                             QString::fromLatin1(code->content));
    // RenderBarcode returns no modules for empty data, for a type out of range and for an encoder
    // error alike.
    if (image.modules.isEmpty()) {
        notDrawn(0x4E, QStringLiteral("its data cannot be encoded as that barcode type"));
        return;
    }
    // Counted only once both checks have passed, so a rejected barcode does not raise the number.
    ++m_barcodes;
    SpaceCanvas canvas(m_printBuffer, Orientation::Vertical);
    // The two ends may come in either order and both belong to the bar: 300 and 200 fill rows 200
    // to 300, 101 dots.
    const int top = std::min(code->startY, code->endY);
    const int bottom = std::max(code->startY, code->endY);
    // Modules past the width of the vertical space are cut off, and the text below is centred on
    // what remains.
    const int modules =
        std::min<int>(static_cast<int>(image.modules.size()), SpaceWidth(Orientation::Vertical));
    for (int i = 0; i < modules; ++i)
        if (image.modules.at(i) == QLatin1Char('1'))
            canvas.fill(QRect(i, top, 1, bottom - top + 1), true);
    if (!image.humanReadable.isEmpty()) {
        const QByteArray text = image.humanReadable.toLatin1();
        const int width = static_cast<int>(text.size()) * kLabelDots / 2;
        // With 134 modules and 10 characters the text is 80 dots wide and starts at X 27; text
        // wider than the bars starts at 0.
        DrawLabel(m_printBuffer, Orientation::Vertical, std::max(0, (modules - width) / 2),
                  bottom + kLabelDots + 1, text, kLabelDots);
    }
}

} // namespace pelmora
