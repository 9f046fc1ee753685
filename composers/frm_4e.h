// The barcode composer of command 4Eh: barcode type, code set or CODABAR start and stop characters,
// the Y coordinates and a key pad of 103 keys. ">>" leaves the barcode control header and the barcode
// data string in Common::ComposedData and closes the window; closed any other way the window leaves
// ComposedData empty, as it made it when it opened. The logic lives in BarcodeModel.
//
// Choosing a Code 128 type also selects "Set A", so the code-set letter of the header always matches
// the key captions.
//
// Object names: FraBarcodeType with OptBarcodeType0..7, FraCodeSet with OptCodeSet0..2, FraStartStop
// with ComboStart and ComboEnd, FraYCoordinate with TxtStartCoordinate and TxtEndCoordinate, FraKey with
// CmdKey0..102, FraBarcodeData with LblBarcodeData, CmdNext and CmdClear, and StatusBarFrm4E with the
// labels StatusBarFrm4E_Panel1 (prompt) and StatusBarFrm4E_Panel2 (limit).
#pragma once

#include "barcode_model.h"

#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace pelmora {

class Announcer;
class BarcodePreview;
struct Common;
class DialogService;

class Frm4E : public QDialog {
    Q_OBJECT
public:
    Frm4E(Common& common, DialogService& dialogs, QWidget* parent = nullptr);

    [[nodiscard]] BarcodeModel& model() { return m_model; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    QWidget* buildStatusBar();
    // Shows the model's state in the controls.
    void refresh();
    // Redraws the barcode the header and data would print.
    void updatePreview();

    BarcodeModel m_model;
    bool m_refreshing = false;

    std::array<QRadioButton*, kBarcodeTypeCount> m_types{};
    std::array<QRadioButton*, kCodeSetCount> m_codeSets{};
    std::array<QPushButton*, kKeyCount> m_keys{};
    QGroupBox* m_fraCodeSet = nullptr;
    QGroupBox* m_fraStartStop = nullptr;
    QGroupBox* m_fraKey = nullptr;
    QComboBox* m_comboStart = nullptr;
    QComboBox* m_comboEnd = nullptr;
    QLineEdit* m_txtStart = nullptr;
    QLineEdit* m_txtEnd = nullptr;
    QLabel* m_lblBarcodeData = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    BarcodePreview* m_preview = nullptr;
    Announcer* m_announcer = nullptr;
};

} // namespace pelmora
