// The options of 4Eh as the barcode composer would have been driven: the type, the code set or the
// CODABAR start and end characters, the Y range and the content as text or as key numbers.
#pragma once

#include "words.h"

#include <QString>

namespace pelmora::cli {

// False (error filled in, naming the option) for anything the composer would not have let through.
[[nodiscard]] bool ParseBarcodeOptions(const CommandOptions& options, QString* dataHex, QString* error);

} // namespace pelmora::cli
