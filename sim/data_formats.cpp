// Reading the data fields of the print, image, character and barcode commands.
#include "data_formats.h"

#include "codec.h"
#include "unit_data.h"

#include <cstring>

namespace pelmora::sim {

namespace {

// Splits off the first `count` comma-separated fields; the remainder (commas and all) is the last item.
std::optional<QList<QByteArray>> splitFields(const QByteArray& data, int count)
{
    QList<QByteArray> fields;
    int pos = 0;
    for (int i = 0; i < count; ++i) {
        const int comma = data.indexOf(',', pos);
        if (comma < 0)
            return std::nullopt;
        fields.append(data.mid(pos, comma - pos));
        pos = comma + 1;
    }
    fields.append(data.mid(pos));
    return fields;
}

bool allOf(const QByteArray& text, const char* allowed)
{
    for (const char c : text)
        if (c == '\0' || !std::strchr(allowed, c))
            return false;
    return true;
}

} // namespace

int DecimalField(const QByteArray& field)
{
    if (field.isEmpty() || field.size() > 4)
        return -1;
    int value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<QByteArray> HexField(const QByteArray& field)
{
    if (field.size() % 2 != 0 || !allOf(field, "0123456789ABCDEFabcdef"))
        return std::nullopt;
    return HexToBytes(QString::fromLatin1(field));
}

std::optional<PrintHeader> ParsePrintHeader(const QByteArray& data)
{
    const auto fields = splitFields(data, 3);
    if (!fields)
        return std::nullopt;
    const QByteArray& arrangement = fields->at(0);
    if (arrangement.size() != 1 || arrangement.at(0) < '0' || arrangement.at(0) >= '0' + kArrangementCount)
        return std::nullopt;
    PrintHeader header;
    header.arrangement = arrangement.at(0) - '0';
    header.x = DecimalField(fields->at(1));
    header.y = DecimalField(fields->at(2));
    if (header.x < 0 || header.y < 0)
        return std::nullopt;
    header.rest = fields->at(3);
    return header;
}

bool HeaderOnCard(const PrintHeader& header)
{
    return PrintPositionOnCard(ArrangementVertical(header.arrangement), header.x, header.y);
}

QString ArrangementText(int arrangement)
{
    static const char* const texts[] = {"vertical, overwrite", "horizontal, overwrite",
                                        "vertical, added writing", "horizontal, added writing"};
    return QString::fromLatin1(texts[arrangement & 3]);
}

std::optional<DotImage> ParseExternalImage(const QByteArray& data, bool block)
{
    const auto fields = splitFields(data, block ? 3 : 2);
    if (!fields)
        return std::nullopt;
    DotImage image;
    image.block = block;
    image.x = DecimalField(fields->at(0));
    image.y = DecimalField(fields->at(1));
    if (image.x < 0 || image.y < 0)
        return std::nullopt;
    const auto bytes = HexField(fields->last());
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    image.bytes = *bytes;
    if (block) {
        image.bands = DecimalField(fields->at(2));
        if (image.bands < 1 || image.bands > kMaxImageBands || image.bytes.size() % image.bands != 0)
            return std::nullopt;
        image.columns = static_cast<int>(image.bytes.size()) / image.bands;
        if (image.columns > kMaxImageColumns)
            return std::nullopt;
    } else {
        if (image.bytes.size() > kMaxImageBands)
            return std::nullopt;
        image.bands = static_cast<int>(image.bytes.size());
        image.columns = 1;
    }
    return image;
}

bool ImageFitsArea(const DotImage& image)
{
    return pelmora::ImageFitsArea(image.x, image.y, image.columns, image.bands);
}

std::optional<FontData> ParseExternalCharacter(const QByteArray& data, bool doubleByte)
{
    const auto fields = splitFields(data, 2);
    if (!fields)
        return std::nullopt;
    const QByteArray& sizeCode = fields->at(0);
    const QByteArray number = fields->at(1).toUpper();
    const FontSize* size = sizeCode.size() == 1 ? FindFontSize(doubleByte, sizeCode.at(0)) : nullptr;
    if (!size || number.size() != 1 || !allOf(number, kFontNumbers))
        return std::nullopt;
    FontData font;
    font.size24 = size->dot24;
    font.number = QChar::fromLatin1(number.at(0));
    const auto bytes = HexField(fields->at(2));
    if (!bytes || bytes->size() != FontDataBytes(*size))
        return std::nullopt;
    font.bytes = *bytes;
    return font;
}

QString BarcodeTypeText(int type)
{
    const BarcodeType& barcode = kBarcodeTypes.at(static_cast<std::size_t>(type) % kBarcodeTypes.size());
    return QString::fromLatin1(BarcodeRule(barcode.family).name) +
           (barcode.subscript ? QStringLiteral(" with subscript") : QString());
}

std::optional<BarcodeData> ParseBarcode(const QByteArray& data, FieldFault* fault)
{
    *fault = FieldFault::Malformed;
    const auto head = splitFields(data, 3);
    if (!head)
        return std::nullopt;
    BarcodeData code;
    code.startY = DecimalField(head->at(0));
    code.endY = DecimalField(head->at(1));
    const QByteArray& type = head->at(2);
    if (code.startY < 0 || code.endY < 0 || type.size() != 1 || type.at(0) < '0' ||
        type.at(0) >= '0' + static_cast<int>(kBarcodeTypes.size()))
        return std::nullopt;
    code.type = type.at(0) - '0';
    QByteArray rest = head->at(3);
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(code.type)).family;
    if (family == BarcodeFamily::Code128 || family == BarcodeFamily::Codabar) {
        const int comma = rest.indexOf(',');
        if (comma < 0)
            return std::nullopt;
        const QByteArray option = rest.left(comma);
        rest = rest.mid(comma + 1);
        if (family == BarcodeFamily::Code128) {
            if (option.size() != 1 || !allOf(option, kCode128CodeSets))
                return std::nullopt;
            code.codeSet = option.at(0);
        } else {
            if (option.size() != 2 || !allOf(option, kCodabarStartStop))
                return std::nullopt;
            code.startStop = option;
        }
    }
    code.content = rest;
    if (code.content.isEmpty() || code.startY >= code.endY)
        return std::nullopt;
    const BarcodeFamilyRule& rule = BarcodeRule(family);
    int length = static_cast<int>(code.content.size());
    if (rule.characters) {
        if (!allOf(code.content, rule.characters))
            return std::nullopt;
    } else {
        const auto symbols = HexField(code.content);
        if (!symbols)
            return std::nullopt;
        for (const char s : *symbols)
            if (static_cast<unsigned char>(s) >= kCode128Symbols)
                return std::nullopt;
        length = static_cast<int>(symbols->size());
    }
    if (length > rule.maxCharacters || code.endY >= kCardLongDots) {
        *fault = FieldFault::OutOfRange;
        return std::nullopt;
    }
    *fault = FieldFault::None;
    return code;
}

QStringList RenderDots(const QByteArray& bytes, int columns, int bands)
{
    QStringList rows;
    for (int row = 0; row < bands * 8; ++row) {
        QString line(columns, QLatin1Char('.'));
        for (int c = 0; c < columns; ++c) {
            const int index = c * bands + row / 8;
            if (index < bytes.size() && (static_cast<unsigned char>(bytes.at(index)) >> (row % 8)) & 1)
                line[c] = QLatin1Char('#');
        }
        rows.append(line);
    }
    return rows;
}

} // namespace pelmora::sim
