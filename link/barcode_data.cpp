/*
 * Translates between text, key numbers and the barcode command's data, with the rules of each
 * family taken from the shared tables. A type number leads to its family, and the family decides
 * which keys exist, what each appends and which fields the header has. KeysForText goes from text
 * to keys, and BarcodeText goes from keys to the text that is sent. BarcodeText does not check its
 * keys, so BarcodeKeysAccepted has to be asked first: a key the family does not show would add
 * nothing.
 */
#include "barcode_data.h"

#include "codec.h"

#include <cstring>

namespace pelmora {

namespace {

const std::array<QChar, 4> kStartStop = {QLatin1Char(kCodabarStartStop[0]), QLatin1Char(kCodabarStartStop[1]),
                                         QLatin1Char(kCodabarStartStop[2]),
                                         QLatin1Char(kCodabarStartStop[3])};

// The families other than Code 128 show their characters on the keys from key 0 in order.
const char* charactersOf(BarcodeFamily family)
{
    // Null means the family has no list of its own, and LastShownKey then counts all keys as
    // shown.
    return BarcodeRule(family).characters;
}

constexpr int kDelKey = 95;
constexpr int kFirstControlKey = 64;

// The Code 128 key of one character in Set A or B, or -1.
int code128Key(int codeSet, QChar c)
{
    // Both sets share keys 0 to 63 for 20h to 5Fh, so "A" (41h) is key 33 in either. From key 64
    // on they differ: key 65 is 01h in Set A and "a" (61h) in Set B.
    const int code = c.unicode();
    if (code >= 0x20 && code <= 0x5F)
        return code - 0x20;
    if (codeSet == 0 && code < 0x20)
        return kFirstControlKey + code;
    if (codeSet == 1 && code >= 0x60 && code <= 0x7E)
        return code - 0x20;
    if (codeSet == 1 && code == 0x7F)
        return kDelKey;
    return -1;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

const std::array<BarcodeTypeInfo, kBarcodeTypeCount>& BarcodeTypes()
{
    return kBarcodeTypes;
}

BarcodeFamily FamilyOf(int type)
{
    // A type outside the table falls back to Code 128, which keeps the at() below from throwing.
    if (type < 0 || type >= kBarcodeTypeCount)
        return BarcodeFamily::Code128;
    return kBarcodeTypes.at(static_cast<std::size_t>(type)).family;
}

const std::array<QChar, 4>& CodabarStartStop()
{
    return kStartStop;
}

int MaxCharacters(BarcodeFamily family)
{
    return BarcodeRule(family).maxCharacters;
}

int LastShownKey(BarcodeFamily family)
{
    const char* characters = charactersOf(family);
    // The last key is the last index of the list: ten characters give keys 0 to 9.
    return characters ? static_cast<int>(std::strlen(characters)) - 1 : kKeyCount - 1;
}

QString KeyText(BarcodeFamily family, int key)
{
    // This test also guards the index into the character list below.
    if (key < 0 || key > LastShownKey(family))
        return {};
    if (family == BarcodeFamily::Code128)
        return HexByte(static_cast<unsigned>(key)); // the symbol value, whatever the caption says
    return QString(QLatin1Char(charactersOf(family)[key]));
}

bool KeysForText(BarcodeFamily family, int codeSet, const QString& text, std::vector<int>* keys,
                 int* badIndex)
{
    // On failure keys holds what was read before the offending place. badIndex may be null, keys
    // may not.
    keys->clear();
    const auto fail = [&](int at) {
        if (badIndex)
            *badIndex = at;
        return false;
    };
    if (family == BarcodeFamily::Code128 && codeSet == 2) {
        for (int i = 0; i < text.size(); i += 2) {
            const QString pair = text.mid(i, 2);
            // An odd last digit makes a short pair and fails: "123" gives key 12, then stops at
            // index 2. The index is the start of the pair even when its second character is the
            // wrong one.
            if (pair.size() != 2 || !isDigit(pair.at(0)) || !isDigit(pair.at(1)))
                return fail(i);
            keys->push_back(pair.toInt());
        }
        return true;
    }
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        int key = -1;
        if (family == BarcodeFamily::Code128) {
            key = code128Key(codeSet, c);
        } else if (c.unicode() < 0x80 && c.unicode() != 0) {
            const char* characters = charactersOf(family);
            // The search needs a list that is not null. It has no early exit, so a character
            // listed twice would give its last key.
            for (int k = 0; characters[k] != '\0'; ++k)
                if (characters[k] == c.toLatin1())
                    key = k;
        }
        if (key < 0)
            return fail(i);
        keys->push_back(key);
    }
    return true;
}

QString BarcodeHeaderText(int type, int codeSet, const QString& startY, const QString& endY, QChar start,
                          QChar stop)
{
    const QLatin1Char comma(',');
    QString text = startY + comma + endY + comma + QString::number(type) + comma;
    const BarcodeFamily family = FamilyOf(type);
    if (family == BarcodeFamily::Code128)
        text += QString(QLatin1Char(Code128CodeSetLetter(codeSet))) + comma;
    // Start and stop share one field: with both "A" the header ends in "AA,".
    if (family == BarcodeFamily::Codabar)
        text += QString(start) + stop + comma;
    return text;
}

bool BarcodeKeysAccepted(const BarcodeSpec& spec)
{
    const BarcodeFamily family = FamilyOf(spec.type);
    // The limit counts key presses, not characters sent; in Code 128 each press appends two.
    if (static_cast<int>(spec.keys.size()) > MaxCharacters(family))
        return false;
    for (const int key : spec.keys)
        if (key < 0 || key > LastShownKey(family))
            return false;
    return true;
}

QString BarcodeText(const BarcodeSpec& spec)
{
    QString text = BarcodeHeaderText(spec.type, spec.codeSet, spec.startY, spec.endY, spec.start, spec.stop);
    for (const int key : spec.keys)
        text += KeyText(FamilyOf(spec.type), key);
    return text;
}

QString BarcodeData(const BarcodeSpec& spec)
{
    // The text is encoded once more as character codes: Code 128 key 33 appends "21", which
    // travels as 3231.
    return AsciiToHex(BarcodeText(spec));
}

} // namespace pelmora
