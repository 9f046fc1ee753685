/*
 * Cuts a command's data at its commas and turns the pieces into numbers and bytes, giving null
 * when a piece does not fit. The four readers share one path: splitFields separates the leading
 * fields from the remainder, the small converters work on single fields, and a size or count check
 * follows where the format has one. The numeric converters report failure as -1, so a reader can
 * convert several fields first and test them together.
 */
#include "command_fields.h"

#include "unit_data.h"

#include <QList>

namespace pelmora {

namespace {

// The first `count` comma-separated fields, then the remainder (commas and all) as the last item.
std::optional<QList<QByteArray>> splitFields(const QByteArray& data, int count)
{
    // On success the list has count + 1 items, so at(count) and last() are in bounds for the
    // callers. With a count of 2, "5,7,A,B" gives "5", "7" and "A,B"; "5,7" lacks a comma and
    // gives null, while "5,7," gives an empty remainder.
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

// A field of one character that is a digit from '0' to '0' + count - 1; -1 otherwise.
int digitBelow(const QByteArray& field, int count)
{
    // The bound is on character codes, so count must not exceed 10; a count of 4 accepts '0' to
    // '3'.
    if (field.size() != 1 || field.at(0) < '0' || field.at(0) >= '0' + count)
        return -1;
    return field.at(0) - '0';
}

} // namespace

int DecimalField(const QByteArray& field)
{
    // Four digits keep the value at 9999 or less, so the sum cannot overflow. Signs and blanks
    // fail the digit test, which leaves -1 free to mean an error.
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

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> HexField(const QByteArray& field)
{
    // An empty field passes and gives an empty array, not null, so a caller that needs data has to
    // check the size itself.
    if (field.size() % 2 != 0)
        return std::nullopt;
    QByteArray out(field.size() / 2, '\0');
    for (int i = 0; i < out.size(); ++i) {
        const int hi = HexDigitValue(field.at(2 * i));
        const int lo = HexDigitValue(field.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::optional<PrintHeaderFields> ReadPrintHeader(const QByteArray& data)
{
    const auto fields = splitFields(data, 3);
    if (!fields)
        return std::nullopt;
    PrintHeaderFields header;
    header.arrangement = digitBelow(fields->at(0), kArrangementCount);
    header.x = DecimalField(fields->at(1));
    header.y = DecimalField(fields->at(2));
    if (header.arrangement < 0 || header.x < 0 || header.y < 0)
        return std::nullopt;
    header.rest = fields->at(3);
    return header;
}

std::optional<ImageFields> ReadExternalImage(const QByteArray& data, bool block)
{
    const auto fields = splitFields(data, block ? 3 : 2);
    if (!fields)
        return std::nullopt;
    ImageFields image;
    image.x = DecimalField(fields->at(0));
    image.y = DecimalField(fields->at(1));
    const auto bytes = HexField(fields->last());
    if (image.x < 0 || image.y < 0 || !bytes || bytes->isEmpty())
        return std::nullopt;
    image.bytes = *bytes;
    if (block) {
        image.bands = DecimalField(fields->at(2));
        // A failed conversion (-1) and a zero both stop at the first test, before the remainder is
        // taken, so nothing is divided by zero. Twelve bytes with a length of 4 make 3 columns;
        // with a length of 5 they are refused.
        if (image.bands < 1 || image.bytes.size() % image.bands != 0)
            return std::nullopt;
        image.columns = static_cast<int>(image.bytes.size()) / image.bands;
    } else {
        image.bands = static_cast<int>(image.bytes.size());
        image.columns = 1;
    }
    return image;
}

std::optional<CharacterFields> ReadExternalCharacter(const QByteArray& data, bool doubleByte)
{
    const auto fields = splitFields(data, 2);
    if (!fields)
        return std::nullopt;
    const QByteArray& sizeCode = fields->at(0);
    // The length is tested first because at(0) needs a character to read; a code of any other
    // length ends in the null test below.
    const FontSize* size = sizeCode.size() == 1 ? FindFontSize(doubleByte, sizeCode.at(0)) : nullptr;
    const auto bytes = HexField(fields->at(2));
    if (!size || !bytes || bytes->size() != FontDataBytes(*size))
        return std::nullopt;
    CharacterFields character;
    character.size24 = size->dot24;
    character.number = fields->at(1).toUpper();
    character.bytes = *bytes;
    return character;
}

std::optional<BarcodeFields> ReadBarcode(const QByteArray& data)
{
    const auto head = splitFields(data, 3);
    if (!head)
        return std::nullopt;
    BarcodeFields code;
    code.startY = DecimalField(head->at(0));
    code.endY = DecimalField(head->at(1));
    code.type = digitBelow(head->at(2), static_cast<int>(kBarcodeTypes.size()));
    if (code.startY < 0 || code.endY < 0 || code.type < 0)
        return std::nullopt;
    QByteArray rest = head->at(3);
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(code.type)).family;
    // Only the first comma of the remainder separates here; later ones stay in the content. For
    // the other families the whole remainder is content, and codeSet and startStop keep their
    // defaults.
    if (family == BarcodeFamily::Code128 || family == BarcodeFamily::Codabar) {
        const int comma = rest.indexOf(',');
        if (comma < 0)
            return std::nullopt;
        const QByteArray option = rest.left(comma);
        rest = rest.mid(comma + 1);
        if (family == BarcodeFamily::Code128 && option.size() == 1)
            code.codeSet = option.at(0);
        else if (family == BarcodeFamily::Codabar && option.size() == 2)
            code.startStop = option;
        else
            return std::nullopt;
    }
    code.content = rest;
    return code;
}

} // namespace pelmora
