/*
 * Turns short texts into mouse and key events on a widget. Each text is split at blanks and its
 * parts are played in order, with the grid widget itself supplying the rectangles whose centres
 * are clicked.
 */
#include "grid_gestures.h"

#include "dot_grid.h"
#include "dot_grid_widget.h"

#include <QKeySequence>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace pelmora::test {

void doubleClickAt(QWidget* widget, QPoint pos)
{
    // The double-click goes to the native window, so the position is converted to that window's
    // coordinates. The window must exist by then, since windowHandle() is null before.
    QWidget* top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, pos));
}

void useMouse(DotGridWidget& widget, const QString& gestures)
{
    const DotGrid& grid = widget.grid();
    for (const QString& gesture : gestures.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString kind = gesture.section(QLatin1Char(':'), 0, 0);
        // "cell:3,5" gives the kind "cell" and the parts "3" and "5", so n is 3; "row:4" gives the
        // single part "4".
        const QStringList at = gesture.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        const int n = at.at(0).toInt();
        if (kind == QLatin1String("cell"))
            QTest::mouseClick(&widget, Qt::LeftButton, {},
                              widget.cellRect(grid.index(n, at.value(1).toInt())).center());
        else if (kind == QLatin1String("row"))
            QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rowSelectorRect(n).center());
        else if (kind == QLatin1String("col"))
            QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.columnSelectorRect(n).center());
        else if (kind == QLatin1String("rowdbl"))
            doubleClickAt(&widget, widget.rowSelectorRect(n).center());
        else if (kind == QLatin1String("coldbl"))
            doubleClickAt(&widget, widget.columnSelectorRect(n).center());
    }
}

void pressKeys(QWidget* widget, const QString& keys)
{
    for (const QString& name : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "Shift+R" becomes the key R with the Shift modifier; only the first combination of a
        // name is used.
        const QKeyCombination key = QKeySequence::fromString(name)[0];
        QTest::keyClick(widget, key.key(), key.keyboardModifiers());
    }
}

} // namespace pelmora::test
