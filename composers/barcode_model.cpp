#include "barcode_model.h"

#include "common.h"
#include "number_box.h"

namespace pelmora {

namespace {

// The panels a family shows when it is chosen; the texts carry full-width forms where ordinary
// characters might be expected.
struct FamilyPanels {
    const char16_t* prompt;
    const char16_t* limit; // %1: the family's limit
};

const FamilyPanels kCode39 = {
    u"Press 0 -  9, \uFF0D, \uFF0E, <Space> , \uFF04, \uFF0F, \uFF0B, \uFF05",
    u"Max %1 characters.   \uFF0A(the start and stop code) is automatically applied. "};
const FamilyPanels kItf = {u"Press '0' - ' 9'", u"Max %1 characters"};
const FamilyPanels kCodabar = {u"Press 0 -  9, \uFF0D, \uFF0E, \uFF1A, \uFF04, \uFF0F, \uFF0B",
                               u"Max %1 characters"};

const QString kCode128Limit = QStringLiteral("Max %1 characters.").arg(MaxCharacters(BarcodeFamily::Code128));
const QString kFullText = QStringLiteral("Data is full!!");

const FamilyPanels& familyPanels(BarcodeFamily family)
{
    switch (family) {
    case BarcodeFamily::Code39:
        return kCode39;
    case BarcodeFamily::Itf:
        return kItf;
    case BarcodeFamily::Codabar:
    case BarcodeFamily::Code128:
        break;
    }
    return kCodabar;
}

// Set A names of the control codes, keys 64 to 95.
const std::array<const char*, 32> kControlNames = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                                   "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                                   "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                                   "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// Keys 96 to 102 per code set.
const std::array<std::array<const char*, 7>, kCodeSetCount> kFunctionKeys = {{
    {"FNC3", "FNC2", "Shift", "CodeC", "CodeB", "FNC4", "FNC1"},
    {"FNC3", "FNC2", "Shift", "CodeC", "FNC4", "CodeA", "FNC1"},
    {"96", "97", "98", "99", "CodeB", "CodeA", "FNC1"},
}};

// Keys 1 to 63 of Sets A and B, and 64 to 94 of Set B: the character whose code is the key plus 32.
QString printableCaption(int key)
{
    const QChar c(key + 32);
    // A single ampersand would mark an access key in a button caption.
    if (c == QLatin1Char('&'))
        return QStringLiteral("&&");
    return QString(c);
}

} // namespace

QString CodeSetCaption(int set)
{
    return QStringLiteral("Set ") + QLatin1Char(Code128CodeSetLetter(set));
}

QString Code128Caption(int set, int key)
{
    if (key >= 96)
        return QLatin1String(
            kFunctionKeys.at(static_cast<std::size_t>(set)).at(static_cast<std::size_t>(key - 96)));
    if (set == 2)
        return QStringLiteral("%1").arg(key, 2, 10, QLatin1Char('0'));
    if (key == 0)
        return QStringLiteral("SPC");
    if (key <= 63)
        return printableCaption(key);
    if (set == 0)
        return QLatin1String(kControlNames.at(static_cast<std::size_t>(key - 64)));
    return key == 95 ? QStringLiteral("DEL") : printableCaption(key);
}

int Code128CaptionPt(int set, int key)
{
    // The names of control codes and functions are too long for the large size.
    static constexpr std::array<int, kCodeSetCount> kLastLargeKey = {63, 95, 99};
    return key > kLastLargeKey.at(static_cast<std::size_t>(set)) ? kSmallKeyPt : kLargeKeyPt;
}

BarcodeModel::BarcodeModel(Common& common) : m_common(common) {}

BarcodeFamily BarcodeModel::family() const
{
    return FamilyOf(m_type);
}

void BarcodeModel::Form_Load()
{
    codeSetLayout(0);
    m_maxCharacters = MaxCharacters(BarcodeFamily::Code128);
    m_common.ComposedData.clear();
    startCharacter = CodabarStartStop().front();
    stopCharacter = CodabarStartStop().front();
    m_limit = kCode128Limit;
}

void BarcodeModel::emptyData()
{
    m_barcodeData.clear();
    m_keyCount = 0;
    m_keyPadEnabled = true;
}

void BarcodeModel::codeSetLayout(int set)
{
    emptyData();
    m_prompt.clear();
    for (int k = 0; k < kKeyCount; ++k) {
        KeyState& key = m_keys.at(static_cast<std::size_t>(k));
        key.visible = true;
        key.pointSize = Code128CaptionPt(set, k);
        key.caption = Code128Caption(set, k);
    }
}

void BarcodeModel::digitLayout(int lastShownKey)
{
    // Caption sizes stay as the last code-set layout left them.
    for (int k = 0; k < kKeyCount; ++k) {
        KeyState& key = m_keys.at(static_cast<std::size_t>(k));
        key.caption = k <= 9 ? QString::number(k) : QString();
        key.visible = k <= lastShownKey;
    }
}

void BarcodeModel::OptCodeSet_Click(int set)
{
    m_codeSet = set;
    codeSetLayout(set);
}

void BarcodeModel::OptBarcodeType_Click(int type)
{
    m_type = type;
    emptyData();
    m_codeSetShown = type < 2;
    m_startStopShown = type >= 6;
    m_nextEnabled = false;
    const BarcodeFamily f = family();
    if (f == BarcodeFamily::Code128) {
        // Set A is both laid out and selected, so the header letter matches the captions.
        m_codeSet = 0;
        codeSetLayout(0);
        m_maxCharacters = MaxCharacters(f);
        m_prompt.clear();
        m_limit = kCode128Limit;
        return;
    }
    digitLayout(LastShownKey(f));
    for (int k = 10; k <= LastShownKey(f); ++k) {
        // The key shows what it appends; the blank of Code 39 has a name.
        const QString appends = KeyText(f, k);
        m_keys.at(static_cast<std::size_t>(k)).caption =
            appends == QLatin1String(" ") ? QStringLiteral("SPC") : appends;
    }
    m_maxCharacters = MaxCharacters(f);
    const FamilyPanels& panels = familyPanels(f);
    m_prompt = QString::fromUtf16(panels.prompt);
    m_limit = QString::fromUtf16(panels.limit).arg(m_maxCharacters);
}

void BarcodeModel::CmdKey_Click(int key)
{
    if (key < 0 || key >= kKeyCount || !m_keyPadEnabled || !m_keys.at(static_cast<std::size_t>(key)).visible)
        return;
    m_nextEnabled = true;
    m_barcodeData += KeyText(family(), key);
    ++m_keyCount;
    if (m_keyCount == m_maxCharacters) {
        m_keyPadEnabled = false;
        m_prompt = kFullText;
    }
}

void BarcodeModel::CmdClear_Click()
{
    m_nextEnabled = false;
    emptyData();
    m_prompt.clear();
}

void BarcodeModel::CmdNext_Click()
{
    m_common.ComposedData =
        BarcodeHeaderText(m_type, m_codeSet, startCoordinate, endCoordinate, startCharacter, stopCharacter) +
        m_barcodeData;
}

bool BarcodeModel::TxtCoordinate_KeyPress(int key, const QString& text)
{
    return NumberBoxTakesKey(key, text);
}

} // namespace pelmora
