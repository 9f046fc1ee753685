// The parts both composer windows are built of: their two columns over a status bar of sunken panels,
// and an Escape key that closes nothing.
#pragma once

#include <QString>

class QKeyEvent;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace pelmora {

// A column of the window, its controls stacked flush with its edges; a width of 0 leaves it free.
QWidget* NewComposerColumn(QWidget* window, int fixedWidthPx, QVBoxLayout** layout);
// The window's layout: the two columns side by side, top-aligned, over the status bar.
void LayOutComposer(QWidget* window, QWidget* left, QWidget* right, QWidget* statusBar);
// A status-bar panel: a named, sunken label that assistive technology reads as `accessible`.
QLabel* NewStatusPanel(const QString& name, const QString& accessible, QWidget* parent);
// Escape would close the window as the close box does, and a composer closes only by its close box and
// ">>": true when the key was Escape, now taken.
bool SwallowEscape(QKeyEvent* event);

} // namespace pelmora
