// The column-band encoding of a dot drawing, as the card unit reads external characters and images.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace pelmora {

// Hex text of columns 0 to columnCount - 1, bandsPerColumn bytes each, top band first; the top dot of a
// band is the least significant bit. dotState is column-major with rowsPerColumn cells a column (1 set,
// 0 clear); cells beyond its end read clear. Each half byte goes through BinToDec, as the unit's tools did.
[[nodiscard]] QString EncodeDotColumns(const std::vector<std::int16_t>& dotState, int rowsPerColumn,
                                       int columnCount, int bandsPerColumn);

} // namespace pelmora
