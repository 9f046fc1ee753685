// What the two dot editors (external font, external image) share: the grid they draw on, ">>" and the
// status bar below it, the window sized to what it shows, Form_Activate once per opening, and Escape
// kept from closing the window.
#pragma once

#include "dot_grid.h"

#include <QDialog>

#include <initializer_list>

class QGroupBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace pelmora {

struct Common;
class DialogService;
class DotGridWidget;

class DotEditorFrame : public QDialog {
    Q_OBJECT
public:
    // Runs once per opening, when the window is shown (or earlier, when a caller invokes it).
    virtual void Form_Activate() = 0;

    [[nodiscard]] QString statusText() const;
    [[nodiscard]] DotGrid& grid() { return m_grid; }
    [[nodiscard]] const DotGrid& grid() const { return m_grid; }
    [[nodiscard]] DotGridWidget* gridWidget() const { return m_gridWidget; }

protected:
    DotEditorFrame(Common& common, DialogService& dialogs, int rows, int columns, QWidget* parent);

    // Lays out the drawing frame: the grid, then the bulk buttons in a row on the left.
    void layOutDrawing(QGroupBox* frame, std::initializer_list<QPushButton*> bulkButtons);
    // Makes ">>" and the status bar and lays out the window: the settings frame, the drawing frame, ">>"
    // on the right, the status bar; the window takes the size of what it shows.
    void layOutWindow(QWidget* settingsFrame, QWidget* drawingFrame);

    void showEvent(QShowEvent* event) override;
    // Escape would close the window and send what closing leaves behind, the drawing lost; only the close
    // box and ">>" close it.
    void keyPressEvent(QKeyEvent* event) override;

    Common& m_common;
    DialogService& m_dialogs;
    DotGrid m_grid;
    bool m_activated = false;
    DotGridWidget* m_gridWidget = nullptr;
    QPushButton* m_cmdNext = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
};

} // namespace pelmora
