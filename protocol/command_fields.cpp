#include "command_fields.h"

#include "unit_data.h"

#include "charset.h"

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

// The field as the operator would see it, cut where it runs long.
QString quoted(const QByteArray& field)
{
    constexpr int kShownBytes = 24;
    QString text = Charset::system().decodeForDisplay(field.left(kShownBytes));
    if (field.size() > kShownBytes)
        text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

std::nullopt_t fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

std::nullopt_t missingFields(QString* why, int count)
{
    return fail(why, QStringLiteral("fewer than %1 comma-separated fields").arg(count + 1));
}

std::nullopt_t notDecimal(QString* why, const char* name, const QByteArray& field)
{
    return fail(
        why,
        QStringLiteral("the %1 field %2 is not one to four digits").arg(QLatin1String(name), quoted(field)));
}

constexpr const char* kXY[2] = {"X", "Y"};

// Fields first and first + 1 as two numbers, named as the reason names them when one is not a number.
bool decimalPair(const QList<QByteArray>& fields, int first, const char* const names[2], int* a, int* b,
                 QString* why)
{
    *a = DecimalField(fields.at(first));
    *b = DecimalField(fields.at(first + 1));
    if (*a < 0)
        notDecimal(why, names[0], fields.at(first));
    else if (*b < 0)
        notDecimal(why, names[1], fields.at(first + 1));
    return *a >= 0 && *b >= 0;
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

std::optional<PrintHeaderFields> ReadPrintHeader(const QByteArray& data, QString* why)
{
    const auto fields = splitFields(data, 3);
    if (!fields)
        return missingFields(why, 3);
    PrintHeaderFields header;
    header.arrangement = digitBelow(fields->at(0), kArrangementCount);
    if (header.arrangement < 0)
        return fail(why, QStringLiteral("the arrangement field %1 is not a digit from 0 to %2")
                             .arg(quoted(fields->at(0)))
                             .arg(kArrangementCount - 1));
    if (!decimalPair(*fields, 1, kXY, &header.x, &header.y, why))
        return std::nullopt;
    header.rest = fields->at(3);
    return header;
}

std::optional<ImageFields> ReadExternalImage(const QByteArray& data, bool block, QString* why)
{
    const int count = block ? 3 : 2;
    const auto fields = splitFields(data, count);
    if (!fields)
        return missingFields(why, count);
    ImageFields image;
    if (!decimalPair(*fields, 0, kXY, &image.x, &image.y, why))
        return std::nullopt;
    const auto bytes = HexField(fields->last());
    if (!bytes || bytes->isEmpty())
        return fail(why, QStringLiteral("the dots are not pairs of hex digits"));
    image.bytes = *bytes;
    if (block) {
        image.bands = DecimalField(fields->at(2));
        if (image.bands < 1)
            return notDecimal(why, "length", fields->at(2));
        if (image.bytes.size() % image.bands != 0)
            return fail(why, QStringLiteral("%1 bytes of dots are not whole columns of %2")
                                 .arg(image.bytes.size())
                                 .arg(image.bands));
        image.columns = static_cast<int>(image.bytes.size()) / image.bands;
    } else {
        image.bands = static_cast<int>(image.bytes.size());
        image.columns = 1;
    }
    return image;
}

std::optional<CharacterFields> ReadExternalCharacter(const QByteArray& data, bool doubleByte, QString* why)
{
    const auto fields = splitFields(data, 2);
    if (!fields)
        return missingFields(why, 2);
    const QByteArray& sizeCode = fields->at(0);
    const FontSize* size = sizeCode.size() == 1 ? FindFontSize(doubleByte, sizeCode.at(0)) : nullptr;
    const auto bytes = HexField(fields->at(2));
    if (!size)
        return fail(why, QStringLiteral("the size field %1 is not a size of the font").arg(quoted(sizeCode)));
    if (!bytes || bytes->size() != FontDataBytes(*size))
        return fail(why, QStringLiteral("the dots are not %1 bytes as hex digits").arg(FontDataBytes(*size)));
    CharacterFields character;
    character.size24 = size->dot24;
    character.number = fields->at(1).toUpper();
    character.bytes = *bytes;
    return character;
}

std::optional<BarcodeFields> ReadBarcode(const QByteArray& data, QString* why)
{
    const auto head = splitFields(data, 3);
    if (!head)
        return missingFields(why, 3);
    BarcodeFields code;
    constexpr const char* names[2] = {"Y start", "Y end"};
    if (!decimalPair(*head, 0, names, &code.startY, &code.endY, why))
        return std::nullopt;
    code.type = digitBelow(head->at(2), static_cast<int>(kBarcodeTypes.size()));
    if (code.type < 0)
        return fail(why, QStringLiteral("the type field %1 is not a digit from 0 to %2")
                             .arg(quoted(head->at(2)))
                             .arg(kBarcodeTypes.size() - 1));
    QByteArray rest = head->at(3);
    const BarcodeFamily family = kBarcodeTypes.at(static_cast<std::size_t>(code.type)).family;
    if (family == BarcodeFamily::Code128 || family == BarcodeFamily::Codabar) {
        const int comma = rest.indexOf(',');
        if (comma < 0)
            return missingFields(why, 4);
        const QByteArray option = rest.left(comma);
        rest = rest.mid(comma + 1);
        if (family == BarcodeFamily::Code128 && option.size() == 1)
            code.codeSet = option.at(0);
        else if (family == BarcodeFamily::Codabar && option.size() == 2)
            code.startStop = option;
        else
            return fail(why,
                        family == BarcodeFamily::Code128
                            ? QStringLiteral("the code set field %1 is not one character").arg(quoted(option))
                            : QStringLiteral("the start and stop field %1 is not two characters")
                                  .arg(quoted(option)));
    }
    code.content = rest;
    return code;
}

} // namespace pelmora
