// The external font editor: the operator draws one external character dot by dot; ">>" turns it into
// the data of command 44h (double byte) or 45h (single byte).
#pragma once

#include "editor_frame.h"

#include <cstdint>

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace pelmora {

struct Common;
class DialogService;

class FrmExternalFont final : public DotEditorFrame {
    Q_OBJECT
public:
    // The grid of the largest character, 24 x 24 dots.
    static constexpr int kRows = 24;
    static constexpr int kColumns = 24;

    FrmExternalFont(Common& common, DialogService& dialogs, QWidget* parent = nullptr);

    // Puts a closed window back as it was built for the DoubleByteFont of now, so that a window kept for
    // the next opening opens as a new one does (Form_Activate runs again when it is shown). Nothing happens
    // while it is shown.
    void resetForReopening();

    void Form_Activate() override;
    void Opt24dot_Click();
    void Opt16dot_Click();
    // Index 0 is "Fill All", index 1 is "Clear All".
    void CmdAll_Click(int index);
    void CmdNext_Click();

    // Highest cell index of the current character size: columns x 24 - 1.
    [[nodiscard]] std::int16_t LastDotIndex() const { return m_lastDotIndex; }
    [[nodiscard]] int columnCount() const { return (m_lastDotIndex + 1) / kRows; }
    [[nodiscard]] bool is24dot() const;

protected:
private:
    void applySize();
    void setStatus(const QString& text);

    std::int16_t m_lastDotIndex = 575;

    QGroupBox* m_fraCoordinate = nullptr;
    QRadioButton* m_opt24dot = nullptr;
    QRadioButton* m_opt16dot = nullptr;
    QComboBox* m_comboImageNo = nullptr;
    QGroupBox* m_fraFontMatrix = nullptr;
    QPushButton* m_cmdFillAll = nullptr;
    QPushButton* m_cmdClearAll = nullptr;
};

} // namespace pelmora
