// What the unit takes in the data fields of the print, image, character and barcode commands: the shared
// readers take the fields apart, these checks add the unit's ranges and characters and say why a field
// is refused. Also the texts the unit's report gives them.
#pragma once

#include "command_fields.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmora::sim {

// What is wrong with a data field, when something is.
enum class FieldFault {
    None,
    Malformed,  // not in the command's format
    OutOfRange, // well formed, but off the card or too long
};

// The print position of a 41h or 42h header inside the coordinate range of its arrangement.
[[nodiscard]] bool HeaderOnCard(const PrintHeaderFields& header);
[[nodiscard]] QString ArrangementText(int arrangement);

// The checks below leave in why, when it is given and they refuse the data, what is wrong with it, for
// the operator's note ("the dots are not pairs of hex digits").

// 43h (one column of 1 to 5 bytes) or 4Dh (1 to 40 columns of 1 to 5 bytes); null when the unit finds
// the dot data malformed.
[[nodiscard]] std::optional<ImageFields> ParseExternalImage(const QByteArray& data, bool block,
                                                            QString* why = nullptr);
// Start plus image within the image area.
[[nodiscard]] bool ImageFitsArea(const ImageFields& image);

// 44h (double byte: 24 x 24 or 16 x 16 dots) or 45h (single byte: 12 x 24 or 8 x 16 dots), its
// registration number one of 0-F.
[[nodiscard]] std::optional<CharacterFields> ParseExternalCharacter(const QByteArray& data, bool doubleByte,
                                                                    QString* why = nullptr);

// 4Eh with its code set or start and stop characters, data characters and lengths checked; fault says
// why it was refused.
[[nodiscard]] std::optional<BarcodeFields> ParseBarcode(const QByteArray& data, FieldFault* fault,
                                                        QString* why = nullptr);
[[nodiscard]] QString BarcodeTypeText(int type);

// Dot bytes as text rows ('#' set, '.' clear), one per dot row, columns left to right.
[[nodiscard]] QStringList RenderDots(const QByteArray& bytes, int columns, int bands);

} // namespace pelmora::sim
