// Look-ups in the tables of what the unit takes.
#include "unit_data.h"

namespace pelmora {

const AlertOperation* FindAlertOperation(std::uint8_t code)
{
    for (const AlertOperation& operation : kAlertOperations)
        if (operation.code == code)
            return &operation;
    return nullptr;
}

const LedColour* FindLedColour(std::uint8_t code)
{
    for (const LedColour& colour : kLedColours)
        if (colour.code == code)
            return &colour;
    return nullptr;
}

// The size is compared first because && stops there on a mismatch, so byte() never indexes past
// the end. 20h 33h 31h passes; 20h in the middle fails, as it is an operation but not a colour.
bool LedBuzzerDataValid(const QByteArray& data)
{
    const auto byte = [&data](int i) { return static_cast<std::uint8_t>(data.at(i)); };
    return data.size() == kLedBuzzerBytes && FindAlertOperation(byte(0)) && FindLedColour(byte(1)) &&
           FindAlertOperation(byte(2));
}

// The four rows cover every pair of flags, so the fallback only gives the function something to
// return.
const FontSize& FontSizeFor(bool doubleByte, bool dot24)
{
    for (const FontSize& size : kFontSizes)
        if (size.doubleByte == doubleByte && size.dot24 == dot24)
            return size;
    return kFontSizes.front();
}

// The kind must match too, since both kinds share the size codes: '1' is 16 by 16 dots for double
// byte and 8 by 16 for single byte.
const FontSize* FindFontSize(bool doubleByte, char sizeCode)
{
    for (const FontSize& size : kFontSizes)
        if (size.doubleByte == doubleByte && size.sizeCode == sizeCode)
            return &size;
    return nullptr;
}

const BarcodeFamilyRule& BarcodeRule(BarcodeFamily family)
{
    for (const BarcodeFamilyRule& rule : kBarcodeFamilyRules)
        if (rule.family == family)
            return rule;
    return kBarcodeFamilyRules.front();
}

// The index in kBarcodeTypes is the number sent, so reordering the rows changes the data: ITF with
// subscript is 5.
int BarcodeTypeNumber(BarcodeFamily family, bool subscript)
{
    for (std::size_t i = 0; i < kBarcodeTypes.size(); ++i)
        if (kBarcodeTypes.at(i).family == family && kBarcodeTypes.at(i).subscript == subscript)
            return static_cast<int>(i);
    return 0;
}

// The count leaves out the terminating null, so a null character gives -1. The match is
// case-sensitive: 'C' gives 2, 'c' gives -1.
int Code128CodeSetIndex(char letter)
{
    for (int i = 0; i < kCode128CodeSetCount; ++i)
        if (kCode128CodeSets[i] == letter)
            return i;
    return -1;
}

} // namespace pelmora
