// What the two dot editors (external font, external image) share around their drawing: the grid with
// its bulk buttons under it, ">>" and the status bar below, all in one column the window is sized to.
#pragma once

#include <initializer_list>

class QDialog;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace pelmora {

class DotGridWidget;

struct EditorFooter {
    QPushButton* next = nullptr; // ">>"
    QStatusBar* statusBar = nullptr;
    QLabel* statusPanel = nullptr;
};

// Lays out the drawing frame: the grid, then the bulk buttons in a row on the left.
void LayOutDrawing(QGroupBox* frame, DotGridWidget* grid, std::initializer_list<QPushButton*> bulkButtons);

// Makes ">>" and the status bar and lays out the window: the settings frame, the drawing frame, ">>" on
// the right, the status bar; the window takes the size of what it shows.
EditorFooter LayOutEditor(QDialog* window, QWidget* settingsFrame, QWidget* drawingFrame);

// Escape would close the window and send what closing leaves behind, the drawing lost; only the close
// box and ">>" close it. True when the key was Escape and is taken.
bool KeepOpenOnEscape(QKeyEvent* event);

} // namespace pelmora
