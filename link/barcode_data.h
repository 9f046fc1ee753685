// The data of command 4Eh: the barcode types and their families, what each key of the composer's key
// pad appends, how many presses a family allows, and the control header in front of the data string.
#pragma once

#include "unit_data.h"

#include <QChar>
#include <QString>

#include <array>
#include <vector>

namespace pelmora {

constexpr int kBarcodeTypeCount = static_cast<int>(kBarcodeTypes.size());
constexpr int kCodeSetCount = kCode128CodeSetCount;
// One key per Code 128 symbol value; the other families use the first keys.
constexpr int kKeyCount = kCode128Symbols;

using BarcodeTypeInfo = BarcodeType;

// Index = type number sent in the header; each "with Subscript" type follows its plain one.
[[nodiscard]] const std::array<BarcodeTypeInfo, kBarcodeTypeCount>& BarcodeTypes();
[[nodiscard]] BarcodeFamily FamilyOf(int type);
// The start and stop characters a CODABAR list offers.
[[nodiscard]] const std::array<QChar, 4>& CodabarStartStop();

// Key presses a family allows before the key pad is full.
[[nodiscard]] int MaxCharacters(BarcodeFamily family);
// The highest key the family shows (keys 0 to it are shown).
[[nodiscard]] int LastShownKey(BarcodeFamily family);
// What a press of a shown key appends: Code 128 the symbol value as two hex digits, the others the
// key's character. Empty for a key the family does not show.
[[nodiscard]] QString KeyText(BarcodeFamily family, int key);

// The keys whose presses spell text: Code 128 by the characters of the code set (Set A and B one
// key a character, the control characters 00h to 1Fh in Set A, DEL in Set B; Set C one key per two
// digits), the other families by the characters their keys carry. False, with *badIndex at the
// offending character, when the text holds one no key gives.
[[nodiscard]] bool KeysForText(BarcodeFamily family, int codeSet, const QString& text, std::vector<int>* keys,
                               int* badIndex);

struct BarcodeSpec {
    int type = 0;
    int codeSet = 0; // 0 to 2: Set A to Set C, used by Code 128 only
    QString startY = QStringLiteral("0");
    QString endY = QStringLiteral("47");
    QChar start = QLatin1Char('A'); // CODABAR only
    QChar stop = QLatin1Char('A');
    std::vector<int> keys; // the key presses, in order
};

// The control header: start Y, end Y, type, then the code set (Code 128) or the start and stop
// characters (CODABAR), each followed by a comma.
[[nodiscard]] QString BarcodeHeaderText(int type, int codeSet, const QString& startY, const QString& endY,
                                        QChar start, QChar stop);
// True when the keys are shown in the type's family and no more than it allows.
[[nodiscard]] bool BarcodeKeysAccepted(const BarcodeSpec& spec);
[[nodiscard]] QString BarcodeText(const BarcodeSpec& spec);
[[nodiscard]] QString BarcodeData(const BarcodeSpec& spec);

} // namespace pelmora
