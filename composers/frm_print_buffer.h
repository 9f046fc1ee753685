// The print data composer: the window in which the operator composes the data of 41h (control header
// and print text, possibly around a control sequence) and of 42h (control header and an internal image
// number). The logic lives in PrintBufferModel; this window shows it.
//
// Result, in Common::ComposedData, when the window closes:
// - 41h mode (PrintDataMode true): always composed. Closed by a sequence button, the header and that
//   button's body; closed any other way, the header and the print text as it stands at that moment, so
//   edits made after the window opened are never lost.
// - 42h mode: composed only by ">>>". Closed any other way, ComposedData is left untouched and
//   composed() is false: the opener then has nothing to send.
//
// Object names: the controls carry their own names (Opt_direction0..3, TxtXCoordinate, TxtYCoordinate,
// TxtImageNo, TxtPrint, CmdNext, FraDirection, FraCoordinate, FraImageNo, FraPrintText, FraCmdBtn,
// FraDescription0 "Vertical", FraDescription1 "Horizontal", StatusBarFrmPrintBuffer with the labels
// StatusBarFrmPrintBuffer_Panel1 and _Panel2). A sequence button is "CmdEsc_" followed by the letter
// after "ESC " in its caption, case kept: "ESC E/e" is CmdEsc_E, "ESC i" CmdEsc_i, "ESC I" CmdEsc_I,
// "ESC L/I" CmdEsc_L (SequenceButtonObjectName).
#pragma once

#include "print_buffer_model.h"

#include <QDialog>

#include <array>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace pelmora {

struct Common;
class DialogService;

class FrmPrintBuffer : public QDialog {
    Q_OBJECT
public:
    FrmPrintBuffer(Common& common, DialogService& dialogs, QWidget* parent = nullptr);

    // See the top of this file: false only in 42h mode when the window closed without ">>>".
    [[nodiscard]] bool composed() const { return m_model.composed(); }
    [[nodiscard]] PrintBufferModel& model() { return m_model; }

Q_SIGNALS:
    // 41h mode, from the first showing on: the header and print text as they stand, whenever either
    // changes (what closing the window now would send).
    void draftChanged(const QString& data41);

public Q_SLOTS:
    // Unloads the window however it closes: completes ComposedData (41h).
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingCheck {
        QLineEdit* box = nullptr;
        RangeCheck check;
    };

    void buildWindow();
    QWidget* buildLeftColumn();
    QWidget* buildRightColumn();
    QWidget* buildStatusBar();
    void showPanels();
    void showOrientation();
    void emitDraft();
    void fitNarrowWidth();
    void onSequenceClicked(int index);
    void onNextClicked();
    // Reports a range check that failed when the focus left a box; true when there was one.
    bool reportPendingCheck();
    void stopAwaitingRelease();
    [[nodiscard]] NumberBoxId boxId(const QObject* box) const;

    PrintBufferModel m_model;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_awaitingRelease = false; // a failed check waits for the mouse press that moved the focus to end
    bool m_restoringFocus = false;
    PendingCheck m_pending;

    std::array<QRadioButton*, 4> m_direction{};
    QLineEdit* m_txtX = nullptr;
    QLineEdit* m_txtY = nullptr;
    QLineEdit* m_txtImageNo = nullptr;
    QPlainTextEdit* m_txtPrint = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QWidget* m_fraImageNo = nullptr;
    QWidget* m_rightColumn = nullptr;
    std::array<QWidget*, 2> m_description{};
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
};

} // namespace pelmora
