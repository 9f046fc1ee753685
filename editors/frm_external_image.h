// The external image editor: the operator sets the printing coordinates, draws on the part of the
// 40 x 40 grid that fits on the card there, and ">>" turns it into the data of command 43h (one column,
// line mode) or 4Dh (a block, block mode).
#pragma once

#include "command_data.h"
#include "editor_frame.h"

#include <cstdint>

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace pelmora {

struct Common;
class DialogService;

class FrmExternalImage final : public DotEditorFrame {
    Q_OBJECT
public:
    static constexpr int kRows = kImageGridRows;
    static constexpr int kColumns = kImageGridColumns;

    FrmExternalImage(Common& common, DialogService& dialogs, QWidget* parent = nullptr);

    // Puts a closed window back as it was built, so that a window kept for the next opening opens as a new
    // one does (Form_Activate runs again when it is shown). Nothing happens while it is shown.
    void resetForReopening();

    void Form_Activate() override;
    void TxtXCoordinate_Click();
    void TxtYCoordinate_Click();
    void CmdSet_Click();
    void CmdClear_Click();
    void CmdNext_Click();

    // Index of the last usable column (0 to 39) and of the last usable band of a column (0 to 4).
    [[nodiscard]] std::int16_t LastColumn() const { return m_lastColumn; }
    [[nodiscard]] std::int16_t LastBand() const { return m_lastBand; }
    [[nodiscard]] bool isDrawing() const { return m_drawing; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key filter of both coordinate boxes: true when the key must be discarded.
    [[nodiscard]] static bool discardsKey(const QKeyEvent& key);
    void enterCoordinates();
    // Reads a coordinate box; false (after the message and the reset) when it is out of range.
    bool acceptCoordinate(QLineEdit* box, bool (*accepts)(int), const char* message, const char* title,
                          int& value);
    void layOut(int x, int y);

    std::int16_t m_lastColumn = 0;
    std::int16_t m_lastBand = 4;
    bool m_drawing = false;

    QGroupBox* m_fraCoordinate = nullptr;
    QLineEdit* m_txtX = nullptr;
    QLineEdit* m_txtY = nullptr;
    QPushButton* m_cmdSet = nullptr;
    QGroupBox* m_fraDotMatrix = nullptr;
    QPushButton* m_cmdClear = nullptr;
};

} // namespace pelmora
