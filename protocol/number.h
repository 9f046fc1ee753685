// Reading a number the operator typed: the leading decimal number of the text, as a 16-bit integer.
#pragma once

#include <QString>

#include <cstdint>

namespace pelmora {

struct TypedNumber {
    std::int16_t value = 0;
    // False when the rounded number lies outside -32768..32767; value is then 0 and the caller asks again.
    bool inRange = true;
};

// Leading blanks skipped, optional sign, digits with an optional fraction; a fraction is rounded to the
// nearest whole number, halves to the even one. No number, an empty text or Cancel (empty) read as 0.
[[nodiscard]] TypedNumber ReadTypedNumber(const QString& text);

} // namespace pelmora
