// Typed replies read as numbers, against a second reading written from the rules: leading blanks, an
// optional sign, digits and a fraction rounded half to even, held as a 16-bit integer.
#include "number.h"
#include "receive_reference.h"

#include <QString>

#include <cstring>
#include <string>

using namespace pelmora;

namespace {

// Only ASCII digits count: QChar::isDigit would also take digits of other scripts, which the
// narrowing to char below could not keep.
bool asciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Walks the text once with one index and stops at the first character that fits no part of a
// number, so "12abc" reads as 12.
TypedNumber reference(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    std::string whole;
    while (i < text.size() && asciiDigit(text.at(i)))
        whole += char(text.at(i++).unicode());
    std::string fraction;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && asciiDigit(text.at(i)))
            fraction += char(text.at(i++).unicode());
    }
    // A text without any digit, such as "" or "-" or ".", gives the default result, not the
    // out-of-range one.
    if (whole.empty() && fraction.empty())
        return {};
    const auto nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? std::string("0") : whole.substr(nonZero);
    // Leading zeros are gone by now, so more than six digits is surely beyond 16 bits, and
    // std::stol cannot overflow.
    if (whole.size() > 6)
        return {0, false};
    long value = std::stol(whole);
    const auto lastNonZero = fraction.find_last_not_of('0');
    fraction = lastNonZero == std::string::npos ? std::string() : fraction.substr(0, lastNonZero + 1);
    // Without trailing zeros the digits compare as text against one half: "5001" is above "5",
    // "49" below it, and "50" has become the tie "5". So 2.50 stays 2 and 3.5 becomes 4.
    if (!fraction.empty() && (fraction > "5"))
        ++value;
    else if (fraction == "5" && value % 2 == 1)
        ++value;
    // The sign comes after the rounding, so -32768.5 ties to the even 32768 and still fits, while
    // 32767.5 rounds to 32768 and does not.
    if (negative)
        value = -value;
    if (value < -32768 || value > 32767)
        return {0, false};
    return {static_cast<std::int16_t>(value), true};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte says how the rest becomes text: Latin-1, UTF-8 or UTF-16 code units.
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const auto restSize = static_cast<qsizetype>(size - 1);
    QString text;
    switch (data[0] % 3) {
    case 0:
        text = QString::fromLatin1(rest, restSize);
        break;
    case 1:
        text = QString::fromUtf8(rest, restSize);
        break;
    default: {
        // An odd last byte is dropped: five bytes give two units. Copying into the string also
        // avoids reading 16-bit units from an unaligned address.
        std::u16string units(static_cast<std::size_t>(restSize / 2), u'\0');
        std::memcpy(units.data(), rest, units.size() * 2);
        text = QString::fromStdU16String(units);
        break;
    }
    }
    const TypedNumber got = ReadTypedNumber(text);
    const TypedNumber want = reference(text);
    if (got.value != want.value || got.inRange != want.inRange) {
        std::fprintf(stderr, "\"%s\": read %d (%s), expected %d (%s)\n", qPrintable(text), got.value,
                     got.inRange ? "in range" : "out of range", want.value,
                     want.inRange ? "in range" : "out of range");
        std::abort();
    }
    return 0;
}
