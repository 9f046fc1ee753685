#include "barcode_data.h"

#include "codec.h"

namespace pelmora {

namespace {

const std::array<BarcodeTypeInfo, kBarcodeTypeCount> kTypes = {{
    {"Code 128", BarcodeFamily::Code128},
    {"Code 128 with Subscript", BarcodeFamily::Code128},
    {"Code 39 (3 of 9)", BarcodeFamily::Code39},
    {"Code 39 (3 of 9) with Subscript", BarcodeFamily::Code39},
    {"ITF (Interleaved 2 of 5)", BarcodeFamily::Itf},
    {"ITF (Interleaved 2 of 5) with Subscript", BarcodeFamily::Itf},
    {"CODABAR (NW-7)", BarcodeFamily::Codabar},
    {"CODABAR (NW-7) with Subscript", BarcodeFamily::Codabar},
}};

const std::array<QChar, 4> kStartStop = {QLatin1Char('A'), QLatin1Char('B'), QLatin1Char('C'),
                                         QLatin1Char('D')};

// The families other than Code 128: keys 0 to 9 are the digits, the symbol keys follow from key 10.
struct FamilyKeys {
    int maxCharacters;
    int lastShownKey;
    const char* symbols; // the character of key 10, 11, ...
};
constexpr FamilyKeys kCode128Keys = {11, kKeyCount - 1, ""};
constexpr FamilyKeys kCode39Keys = {10, 16, "-. $/+%"};
constexpr FamilyKeys kItfKeys = {20, 9, ""};
constexpr FamilyKeys kCodabarKeys = {13, 15, "-.:$/+"};

const FamilyKeys& keysOf(BarcodeFamily family)
{
    switch (family) {
    case BarcodeFamily::Code39:
        return kCode39Keys;
    case BarcodeFamily::Itf:
        return kItfKeys;
    case BarcodeFamily::Codabar:
        return kCodabarKeys;
    case BarcodeFamily::Code128:
        break;
    }
    return kCode128Keys;
}

constexpr int kDelKey = 95;
constexpr int kFirstControlKey = 64;

// The Code 128 key of one character in Set A or B, or -1.
int code128Key(int codeSet, QChar c)
{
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
    return kTypes;
}

BarcodeFamily FamilyOf(int type)
{
    if (type < 0 || type >= kBarcodeTypeCount)
        return BarcodeFamily::Code128;
    return kTypes.at(static_cast<std::size_t>(type)).family;
}

const std::array<QChar, 4>& CodabarStartStop()
{
    return kStartStop;
}

int MaxCharacters(BarcodeFamily family)
{
    return keysOf(family).maxCharacters;
}

int LastShownKey(BarcodeFamily family)
{
    return keysOf(family).lastShownKey;
}

QString KeyText(BarcodeFamily family, int key)
{
    if (key < 0 || key > LastShownKey(family))
        return {};
    if (family == BarcodeFamily::Code128)
        return HexByte(static_cast<unsigned>(key)); // the symbol value, whatever the caption says
    if (key <= 9)
        return QString::number(key);
    return QString(QLatin1Char(keysOf(family).symbols[key - 10]));
}

bool KeysForText(BarcodeFamily family, int codeSet, const QString& text, std::vector<int>* keys,
                 int* badIndex)
{
    keys->clear();
    const auto fail = [&](int at) {
        if (badIndex)
            *badIndex = at;
        return false;
    };
    if (family == BarcodeFamily::Code128 && codeSet == 2) {
        for (int i = 0; i < text.size(); i += 2) {
            const QString pair = text.mid(i, 2);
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
        } else if (isDigit(c)) {
            key = c.unicode() - '0';
        } else if (c.unicode() < 0x80 && c.unicode() != 0) {
            const char* symbols = keysOf(family).symbols;
            for (int k = 0; symbols[k] != '\0'; ++k)
                if (symbols[k] == c.toLatin1())
                    key = 10 + k;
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
        text += QChar('A' + codeSet) + comma;
    if (family == BarcodeFamily::Codabar)
        text += QString(start) + stop + comma;
    return text;
}

bool BarcodeKeysAccepted(const BarcodeSpec& spec)
{
    const BarcodeFamily family = FamilyOf(spec.type);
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
    return AsciiToHex(BarcodeText(spec));
}

} // namespace pelmora
