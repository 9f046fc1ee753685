#include "number.h"

#include <algorithm>

namespace pelmora {

TypedNumber ReadTypedNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Whole part, saturated well above the 16-bit range so that any length of digits is safe.
    constexpr long long kCap = 1000000;
    long long whole = 0;
    bool any = false;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        any = true;
        whole = std::min(kCap, whole * 10 + (text.at(i).unicode() - '0'));
        ++i;
    }
    // The fraction decides the rounding: above, below or exactly one half.
    int fractionVsHalf = -1; // -1 below a half, 0 exactly a half, 1 above
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        bool first = true;
        bool restNonZero = false;
        int firstDigit = 0;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            any = true;
            const int d = text.at(i).unicode() - '0';
            if (first)
                firstDigit = d;
            else if (d != 0)
                restNonZero = true;
            first = false;
            ++i;
        }
        if (firstDigit > 5 || (firstDigit == 5 && restNonZero))
            fractionVsHalf = 1;
        else if (firstDigit == 5)
            fractionVsHalf = 0;
    }
    if (!any)
        return {};
    long long rounded = whole;
    if (fractionVsHalf == 1 || (fractionVsHalf == 0 && (whole % 2) == 1))
        rounded = whole + 1;
    if (negative)
        rounded = -rounded;
    if (rounded < -32768 || rounded > 32767)
        return {0, false};
    return {static_cast<std::int16_t>(rounded), true};
}

} // namespace pelmora
