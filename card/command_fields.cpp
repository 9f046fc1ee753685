/*
 * Turns the data bytes of a command into numbers, characters and dot bytes, or into nothing when
 * one field does not fit. The readers cut the leading fields off with splitFields(), pass numbers
 * through DecimalDigits() and dots through hexBytes(), and hand back a result only when it is
 * complete. They check form and not place: a coordinate of 9999 passes, and clipping is left to
 * the drawing.
 */
#include "command_fields.h"

#include "unit_data.h"

#include <QList>

namespace pelmora {

namespace {

// The first `count` comma-separated fields, then the remainder (commas and all) as the last item.
std::optional<QList<QByteArray>> splitFields(const QByteArray& data, int count)
{
    // With count 3, "0,10,20,A,B" gives "0", "10", "20" and "A,B", so print text may hold commas.
    // "0,10,20" has one comma too few and fails, while "0,10,20," gives an empty remainder.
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

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<QByteArray> hexBytes(const QByteArray& text)
{
    // Empty text passes and gives no bytes; a caller that needs some has to test for that.
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out(text.size() / 2, '\0');
    for (int i = 0; i < out.size(); ++i) {
        const int hi = hexValue(text.at(2 * i));
        const int lo = hexValue(text.at(2 * i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    return out;
}

} // namespace

int DecimalDigits(const QByteArray& field)
{
    // Four digits cap the value at 9999, so the sum cannot overflow. Leading zeros are fine
    // ("0012" is 12); signs and blanks are not.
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

std::optional<PrintHeaderFields> ReadPrintHeader(const QByteArray& data)
{
    const auto fields = splitFields(data, 3);
    if (!fields)
        return std::nullopt;
    const QByteArray& arrangement = fields->at(0);
    if (arrangement.size() != 1 || arrangement.at(0) < '0' || arrangement.at(0) > '3')
        return std::nullopt;
    PrintHeaderFields header;
    header.arrangement = arrangement.at(0) - '0';
    header.x = DecimalDigits(fields->at(1));
    header.y = DecimalDigits(fields->at(2));
    if (header.x < 0 || header.y < 0)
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
    image.x = DecimalDigits(fields->at(0));
    image.y = DecimalDigits(fields->at(1));
    const auto bytes = hexBytes(fields->last());
    if (image.x < 0 || image.y < 0 || !bytes || bytes->isEmpty())
        return std::nullopt;
    image.bytes = *bytes;
    if (block) {
        image.bands = DecimalDigits(fields->at(2));
        // A length of 0 must be caught before the remainder, which would divide by it. Twelve
        // bytes of length 4 make three columns; of length 5 they are refused.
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
    // The size comes first because it fixes how many dot bytes the third field must hold.
    const FontSize* size = sizeCode.size() == 1 ? FindFontSize(doubleByte, sizeCode.at(0)) : nullptr;
    if (!size)
        return std::nullopt;
    CharacterFields character;
    character.size24 = size->dot24;
    // Upper case lets "a1" and "A1" name the same registration.
    character.number = fields->at(1).toUpper();
    const auto bytes = hexBytes(fields->at(2));
    if (!bytes || bytes->size() != FontDataBytes(*size))
        return std::nullopt;
    character.bytes = *bytes;
    return character;
}

std::optional<BarcodeFields> ReadBarcode(const QByteArray& data)
{
    const auto head = splitFields(data, 3);
    if (!head)
        return std::nullopt;
    BarcodeFields code;
    code.startY = DecimalDigits(head->at(0));
    code.endY = DecimalDigits(head->at(1));
    const QByteArray& type = head->at(2);
    if (code.startY < 0 || code.endY < 0 || type.size() != 1 || type.at(0) < '0' || type.at(0) > '7')
        return std::nullopt;
    code.type = type.at(0) - '0';
    QByteArray rest = head->at(3);
    // Types go in pairs: 0 and 1 give 0, 6 and 7 give 3. Those two families carry one more field
    // before the data, so in "10,90,6,AB,123" AB becomes startStop and 123 the content. The
    // option's length is tested here, not its characters.
    const int family = code.type / 2; // Code 128, Code 39, ITF, CODABAR
    if (family == 0 || family == 3) {
        const int comma = rest.indexOf(',');
        if (comma < 0)
            return std::nullopt;
        const QByteArray option = rest.left(comma);
        rest = rest.mid(comma + 1);
        if (family == 0 && option.size() == 1)
            code.codeSet = option.at(0);
        else if (family == 3 && option.size() == 2)
            code.startStop = option;
        else
            return std::nullopt;
    }
    code.content = rest;
    return code;
}

} // namespace pelmora
