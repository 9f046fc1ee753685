// What the barcode composer does, apart from the widgets that show it: the barcode types and their
// families, the key pad of 103 keys with its layouts, the key count against the family's limit, and
// the barcode control header and data string left in Common::ComposedData by ">>".
#pragma once

#include "barcode_data.h"

#include <QString>

#include <array>

namespace pelmora {

struct Common;

constexpr int kKeysPerRow = 10;
constexpr int kLargeKeyPt = 13;
constexpr int kSmallKeyPt = 9;

// "Set A", "Set B", "Set C".
[[nodiscard]] QString CodeSetCaption(int set);

// Caption of a Code 128 key in a code set, as a button caption ("&&" stands for one ampersand), and
// its size in points.
[[nodiscard]] QString Code128Caption(int set, int key);
[[nodiscard]] int Code128CaptionPt(int set, int key);

struct KeyState {
    QString caption;
    int pointSize = kLargeKeyPt;
    bool visible = true;
};

class BarcodeModel {
public:
    explicit BarcodeModel(Common& common);

    // The handlers of the window's events.
    void Form_Load();
    void OptBarcodeType_Click(int type);
    void OptCodeSet_Click(int set);
    // Ignored, as a click on a disabled or hidden button would be.
    void CmdKey_Click(int key);
    void CmdClear_Click();
    // Leaves the header and the data in ComposedData; the window closes afterwards.
    void CmdNext_Click();
    // The character typed into either coordinate field reaches it only if this is true.
    [[nodiscard]] static bool TxtCoordinate_KeyPress(int key, const QString& text);

    [[nodiscard]] int barcodeType() const { return m_type; }
    [[nodiscard]] BarcodeFamily family() const;
    [[nodiscard]] int codeSet() const { return m_codeSet; }
    [[nodiscard]] const KeyState& key(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }
    [[nodiscard]] bool keyPadEnabled() const { return m_keyPadEnabled; }
    [[nodiscard]] bool nextEnabled() const { return m_nextEnabled; }
    [[nodiscard]] bool codeSetShown() const { return m_codeSetShown; }
    [[nodiscard]] bool startStopShown() const { return m_startStopShown; }
    [[nodiscard]] const QString& barcodeData() const { return m_barcodeData; }
    [[nodiscard]] int keyCount() const { return m_keyCount; }
    [[nodiscard]] int maxCharacters() const { return m_maxCharacters; }
    [[nodiscard]] const QString& promptPanel() const { return m_prompt; }
    [[nodiscard]] const QString& limitPanel() const { return m_limit; }

    // Values the window's controls hold, kept up to date by the window.
    QString startCoordinate = QStringLiteral("0");
    QString endCoordinate = QStringLiteral("47");
    QChar startCharacter = QLatin1Char('A');
    QChar stopCharacter = QLatin1Char('A');

private:
    void codeSetLayout(int set);
    void digitLayout(int shownUpTo);
    void emptyData();

    Common& m_common;
    int m_type = 0;
    int m_codeSet = 0;
    std::array<KeyState, kKeyCount> m_keys{};
    bool m_keyPadEnabled = true;
    bool m_nextEnabled = false;
    bool m_codeSetShown = true;
    bool m_startStopShown = false;
    QString m_barcodeData;
    int m_keyCount = 0;
    int m_maxCharacters = 11;
    QString m_prompt;
    QString m_limit;
};

} // namespace pelmora
