// Drawing on a dot grid as the operator does, by mouse gestures or by keys, written as short texts so a
// test table can hold the same drawing both ways.
#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace pelmora {
class DotGridWidget;
}

namespace pelmora::test {

// A double-click as the window system delivers it (press, release, press within the interval).
void doubleClickAt(QWidget* widget, QPoint pos);
// Mouse gestures, blank-separated: "cell:C,R" clicks a cell, "row:R" / "col:C" a selector, "rowdbl:R" /
// "coldbl:C" double-click one.
void useMouse(DotGridWidget& grid, const QString& gestures);
// Keys by their names ("Right", "Shift+R", "Ctrl+End"), blank-separated, each pressed once on widget.
void pressKeys(QWidget* widget, const QString& keys);

} // namespace pelmora::test
