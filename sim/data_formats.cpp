// The unit's checks of the data fields of the print, image, character and barcode commands.
#include "data_formats.h"

#include "unit_data.h"

#include <cstring>

namespace pelmora::sim {

namespace {

// Adds the unit's own limits to what the shared readers return. The Parse functions first let a
// reader split the field, then test ranges and permitted characters, and give null on the first
// failure. ParseBarcode also reports a FieldFault, so its caller can tell bad format from bad
// range. The text functions and RenderDots turn accepted values into report text.
bool allOf(const QByteArray& text, const char* allowed)
{
    // strchr also finds the terminating zero of its string, so a NUL byte in the data would pass
    // without its own test. Empty text passes, so callers that need content check for it
    // themselves.
    for (const char c : text)
        if (c == '\0' || !std::strchr(allowed, c))
            return false;
    return true;
}

} // namespace

bool HeaderOnCard(const PrintHeaderFields& header)
{
    return PrintPositionOnCard(ArrangementVertical(header.arrangement), header.x, header.y);
}

QString ArrangementText(int arrangement)
{
    return QString::fromLatin1(ArrangementVertical(arrangement) ? "vertical" : "horizontal") +
           QString::fromLatin1(ArrangementOverwrites(arrangement) ? ", overwrite" : ", added writing");
}

std::optional<ImageFields> ParseExternalImage(const QByteArray& data, bool block)
{
    const auto image = ReadExternalImage(data, block);
    if (!image || image->bands > kMaxImageBands || image->columns > kMaxImageColumns)
        return std::nullopt;
    return image;
}

bool ImageFitsArea(const ImageFields& image)
{
    // The qualification is needed: inside this namespace the one-argument function of the same
    // name hides the shared one.
    return pelmora::ImageFitsArea(image.x, image.y, image.columns, image.bands);
}

std::optional<CharacterFields> ParseExternalCharacter(const QByteArray& data, bool doubleByte)
{
    const auto character = ReadExternalCharacter(data, doubleByte);
    if (!character || character->number.size() != 1 || !allOf(character->number, kFontNumbers))
        return std::nullopt;
    return character;
}

QString BarcodeTypeText(int type)
{
    // The remainder keeps the index inside the table, so at() does not throw for a type past its
    // end.
    const BarcodeType& barcode = kBarcodeTypes.at(static_cast<std::size_t>(type) % kBarcodeTypes.size());
    return QString::fromLatin1(BarcodeRule(barcode.family).name) +
           (barcode.subscript ? QStringLiteral(" with subscript") : QString());
}

std::optional<BarcodeFields> ParseBarcode(const QByteArray& data, FieldFault* fault)
{
    *fault = FieldFault::Malformed;
    const auto code = ReadBarcode(data);
    if (!code)
        return std::nullopt;
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(code->type)).family;
    if (family == BarcodeFamily::Code128 && Code128CodeSetIndex(code->codeSet) < 0)
        return std::nullopt;
    if (family == BarcodeFamily::Codabar && !allOf(code->startStop, kCodabarStartStop))
        return std::nullopt;
    if (code->content.isEmpty() || code->startY >= code->endY)
        return std::nullopt;
    const BarcodeFamilyRule& rule = BarcodeRule(family);
    // This counts characters for types with a character set; for the others it is replaced below
    // by the number of decoded symbols, so four hex digits count as two.
    int length = static_cast<int>(code->content.size());
    if (rule.characters) {
        if (!allOf(code->content, rule.characters))
            return std::nullopt;
    } else {
        const auto symbols = HexField(code->content);
        if (!symbols)
            return std::nullopt;
        for (const char s : *symbols)
            if (static_cast<unsigned char>(s) >= kCode128Symbols)
                return std::nullopt;
        length = static_cast<int>(symbols->size());
    }
    // Range is tested last, so a field that is both malformed and too long is reported as
    // malformed.
    if (length > rule.maxCharacters || code->endY >= kCardLongDots) {
        *fault = FieldFault::OutOfRange;
        return std::nullopt;
    }
    *fault = FieldFault::None;
    return code;
}

QStringList RenderDots(const QByteArray& bytes, int columns, int bands)
{
    QStringList rows;
    for (int row = 0; row < bands * kDotsPerBand; ++row) {
        QString line(columns, QLatin1Char('.'));
        for (int c = 0; c < columns; ++c) {
            // Bytes run down a column before moving right: with 3 bands, column 1 in band 2 reads
            // byte 1 * 3 + 2 = 5. The lowest bit is the top dot of its band, and dots past the end
            // of the data stay clear.
            const int index = c * bands + row / kDotsPerBand;
            if (index < bytes.size() &&
                (static_cast<unsigned char>(bytes.at(index)) >> (row % kDotsPerBand)) & 1)
                line[c] = QLatin1Char('#');
        }
        rows.append(line);
    }
    return rows;
}

} // namespace pelmora::sim
