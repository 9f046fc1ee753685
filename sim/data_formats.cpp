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

std::nullopt_t refused(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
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

std::optional<ImageFields> ParseExternalImage(const QByteArray& data, bool block, QString* why)
{
    const auto image = ReadExternalImage(data, block, why);
    if (!image)
        return std::nullopt;
    if (image->bands > kMaxImageBands || image->columns > kMaxImageColumns)
        return refused(why, QStringLiteral("%1 x %2 dots is larger than %3 x %4")
                                .arg(image->columns)
                                .arg(image->bands * kDotsPerBand)
                                .arg(kMaxImageColumns)
                                .arg(kMaxImageBands * kDotsPerBand));
    return image;
}

bool ImageFitsArea(const ImageFields& image)
{
    // The qualification is needed: inside this namespace the one-argument function of the same
    // name hides the shared one.
    return pelmora::ImageFitsArea(image.x, image.y, image.columns, image.bands);
}

std::optional<CharacterFields> ParseExternalCharacter(const QByteArray& data, bool doubleByte, QString* why)
{
    const auto character = ReadExternalCharacter(data, doubleByte, why);
    if (!character)
        return std::nullopt;
    if (character->number.size() != 1 || !allOf(character->number, kFontNumbers))
        return refused(why, QStringLiteral("the registration number \"%1\" is not one of 0-F")
                                .arg(QString::fromLatin1(character->number)));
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

std::optional<BarcodeFields> ParseBarcode(const QByteArray& data, FieldFault* fault, QString* why)
{
    *fault = FieldFault::Malformed;
    const auto code = ReadBarcode(data, why);
    if (!code)
        return std::nullopt;
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(code->type)).family;
    const BarcodeFamilyRule& rule = BarcodeRule(family);
    if (family == BarcodeFamily::Code128 && Code128CodeSetIndex(code->codeSet) < 0)
        return refused(why, QStringLiteral("the code set is not one of Code 128's"));
    if (family == BarcodeFamily::Codabar && !allOf(code->startStop, kCodabarStartStop))
        return refused(why, QStringLiteral("the start and stop characters are not CODABAR's"));
    if (code->content.isEmpty())
        return refused(why, QStringLiteral("the barcode has no data"));
    if (code->startY >= code->endY)
        return refused(why, QStringLiteral("the start Y %1 is not smaller than the end Y %2")
                                .arg(code->startY)
                                .arg(code->endY));
    int length = static_cast<int>(code->content.size());
    if (rule.characters) {
        if (!allOf(code->content, rule.characters))
            return refused(
                why,
                QStringLiteral("the data holds a character %1 does not code").arg(QLatin1String(rule.name)));
    } else {
        const auto symbols = HexField(code->content);
        if (!symbols)
            return refused(why, QStringLiteral("the symbols are not pairs of hex digits"));
        for (const char s : *symbols)
            if (static_cast<unsigned char>(s) >= kCode128Symbols)
                return refused(why, QStringLiteral("a symbol value is above %1").arg(kCode128Symbols - 1));
        length = static_cast<int>(symbols->size());
    }
    if (length > rule.maxCharacters || code->endY >= kCardLongDots) {
        *fault = FieldFault::OutOfRange;
        return refused(
            why, length > rule.maxCharacters
                     ? QStringLiteral("%1 takes at most %2 %3, not %4")
                           .arg(QLatin1String(rule.name))
                           .arg(rule.maxCharacters)
                           .arg(rule.characters ? QStringLiteral("characters") : QStringLiteral("symbols"))
                           .arg(length)
                     : QStringLiteral("the end Y %1 is off the card").arg(code->endY));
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
