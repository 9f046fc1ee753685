// Where a window goes so that it leaves another one in view: a composer opened while the card face
// shows its live outline.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace pelmora {

// Top left for a window of frame size `size` on `screen` that keeps `keep` in view: beside it on the
// left or the right, else below or above it, wherever it fits whole; where nothing fits, the place that
// covers least of it. Always on the screen as far as the window's size allows.
[[nodiscard]] QPoint PlaceBeside(QSize size, QRect keep, QRect screen);

// Moves window (not yet shown) so that it leaves `keep`, a visible window, in view.
void MoveBeside(QWidget& window, const QWidget& keep);

} // namespace pelmora
