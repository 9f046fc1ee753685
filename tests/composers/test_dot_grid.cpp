// The dot grid: the editing operations, the column-band encoding, and the painted widget's mapping of
// clicks and double-clicks onto cells and selectors.
#include "dot_grid.h"
#include "dot_grid_widget.h"
#include "grid_gestures.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
QString repeated(const QString& text, int times)
{
    return text.repeated(times);
}

// A click toggles, so the DotState guard makes this idempotent: a cell listed twice, or already
// set, stays set instead of being switched off again. It goes through the same click operation the
// window uses, so a cell outside the usable area would stay clear.
void setCells(DotGrid& grid, const QList<int>& cells)
{
    for (const int i : cells) {
        if (grid.DotState(i) == 0)
            grid.Lbldot_Click(i);
    }
}

// The states of one column, top to bottom, as "0" and "1" digits.
QString columnStates(const DotGrid& grid, int column)
{
    // Walks all the grid's physical rows, not just the usable ones, so that a test can also see
    // what happened below the cut. For a 24-row grid cut to 16 rows the string still has 24
    // digits.
    QString out;
    for (int r = 0; r < grid.rows(); ++r)
        out += grid.DotState(grid.index(column, r)) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for its
// namesake, which then runs once per row. The class has no members and every test builds its own
// DotGrid, so tests can run in any order or singly.
class TestDotGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the encoding. Cells are numbered down the columns, so index = column * rows +
    // row. Each column gives one byte per band of eight rows, top band first, with the band's top
    // dot in bit 0. Bytes are written as two upper-case hex digits, all bands of one column before
    // the next column.
    void encodeDotColumns_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("cells");
        QTest::addColumn<int>("columnCount");
        QTest::addColumn<int>("bands");
        QTest::addColumn<QString>("expected");

        // 24 columns of 3 bands make 72 bytes, or 144 digits. The rows below spell out the first
        // bytes and pad with as many "00" as bring the total back to 72, here 2 + 70.
        const QString zeros70 = repeated(QStringLiteral("00"), 70);
        QTest::newRow("empty drawing") << 24 << QList<int>{} << 24 << 3 << repeated(QStringLiteral("0"), 144);
        QTest::newRow("top-left is bit 0")
            << 24 << QList<int>{0} << 24 << 3 << QStringLiteral("01") + repeated(QStringLiteral("00"), 71);
        QTest::newRow("row 7 is bit 7")
            << 24 << QList<int>{7} << 24 << 3 << QStringLiteral("80") + "00" + zeros70;
        // Cell 8 is column 0, row 8: band 8 / 8 = 1, bit 8 % 8 = 0. It therefore shows as 01 in
        // the second byte, while the first byte stays 00.
        QTest::newRow("row 8 starts band 1")
            << 24 << QList<int>{8} << 24 << 3 << QStringLiteral("0001") + repeated(QStringLiteral("00"), 70);
        // Cell 24 is the top of column 1 when a column has 24 rows. The three band bytes of column
        // 0 come first, so the 01 is the fourth byte, followed by 68 empty ones.
        QTest::newRow("column 1 follows column 0")
            << 24 << QList<int>{24} << 24 << 3
            << QStringLiteral("00000001") + repeated(QStringLiteral("00"), 68);
        QTest::newRow("top eight dots") << 24 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 24 << 3
                                        << QStringLiteral("FF") + repeated(QStringLiteral("00"), 71);
        // Row 4 gives 10h and row 1 gives 02h, together 12h. The high half-byte is written first,
        // and the order in which the cells are listed does not matter.
        QTest::newRow("high half first") << 24 << QList<int>{4, 1} << 1 << 3 << QStringLiteral("120000");
        // Bits 0, 2 and 3 make 1 + 4 + 8 = 13, the low digit D; bits 5, 6 and 7 make 2 + 4 + 8 =
        // 14, the high digit E. The row also fixes the letter digits as upper case.
        QTest::newRow("every half-byte digit") << 24 << QList<int>{0, 2, 3, 5, 6, 7} << 1 << 1 << "ED";
        // Cell 48 is the top of column 2, one past the two columns encoded, so its dot must not
        // appear in the 2 * 3 * 2 = 12 digits.
        QTest::newRow("only the columns asked for") << 24 << QList<int>{48} << 2 << 3 << "000000000000";
        // Two bands cover rows 0 to 15. The dot in row 16 belongs to the third band and is left
        // out.
        QTest::newRow("only the bands asked for") << 24 << QList<int>{16} << 1 << 2 << "0000";
        QTest::newRow("image grid: row 39 is bit 7 of band 4")
            << 40 << QList<int>{39} << 1 << 5 << QStringLiteral("0000000080");
        // Cells 40 and 79 are rows 0 and 39 of column 1. Its five bytes are 01, three times 00,
        // then 80, because row 39 = 4 * 8 + 7. The five bytes of the empty column 0 stand before
        // them.
        QTest::newRow("image grid: second column")
            << 40 << QList<int>{40, 79} << 2 << 5 << QStringLiteral("0000000000") + "0100000080";
    }
    void encodeDotColumns()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, cells);
        QFETCH(int, columnCount);
        QFETCH(int, bands);
        QFETCH(QString, expected);
        // The grid is square, which leaves room for the column counts in the table. The table's
        // own column count only limits what is encoded, not what is drawn.
        DotGrid grid(rows, rows);
        setCells(grid, cells);
        const QString text = grid.EncodeDotColumns(rows, columnCount, bands);
        // The length is compared first, so a wrong number of columns or bands shows as a number
        // instead of as two long strings that differ somewhere.
        QCOMPARE(text.size(), 2 * columnCount * bands);
        QCOMPARE(text, expected);
    }

    void clickTogglesCell()
    {
        DotGrid grid(24, 24);
        grid.Lbldot_Click(30);
        QCOMPARE(grid.DotState(30), std::int16_t(1));
        grid.Lbldot_Click(30);
        QCOMPARE(grid.DotState(30), std::int16_t(0));
        grid.Lbldot_Click(30);
        QCOMPARE(grid.DotState(30), std::int16_t(1));
        QCOMPARE(grid.setCount(), 1);
    }

    void hiddenCellIgnoresClick()
    {
        DotGrid grid(24, 24);
        // setUsableArea takes columns first and then rows, the reverse of the constructor's rows
        // and columns. Here columns 0 to 11 stay usable, and index(12, 0) below is the first cell
        // past the edge.
        grid.setUsableArea(12, 24);
        grid.Lbldot_Click(grid.index(12, 0));
        QCOMPARE(grid.setCount(), 0);
    }

    void rowSelectorSetsAndClearsUsableRow()
    {
        // GIVEN a 12-column usable area with part of row 5 set
        DotGrid grid(24, 24);
        grid.setUsableArea(12, 24);
        grid.Lbldot_Click(grid.index(3, 5));
        // WHEN its row selector is clicked THEN the whole usable row is set, nothing beyond it
        grid.lblHorizontal_Click(5);
        // The selector sets cells and does not toggle them. Cell (3, 5) was already on and must
        // stay on; toggling would give 11 instead of 12.
        QCOMPARE(grid.setCount(), 12);
        for (int c = 0; c < 12; ++c)
            QCOMPARE(grid.DotState(grid.index(c, 5)), std::int16_t(1));
        // WHEN it is double-clicked THEN the row is wholly clear
        grid.lblHorizontal_DblClick(5);
        QCOMPARE(grid.setCount(), 0);
    }

    void columnSelectorTouchesUsableRowsOnly()
    {
        DotGrid grid(24, 24);
        grid.setUsableArea(16, 16);
        grid.LblVertical_Click(3);
        // Rows 0 to 15 are usable and become 1; rows 16 to 23 lie below the cut and stay 0. The
        // total of 16 on the next line also rules out dots in other columns.
        QCOMPARE(columnStates(grid, 3), QStringLiteral("1111111111111111") + "00000000");
        QCOMPARE(grid.setCount(), 16);
        grid.LblVertical_DblClick(3);
        QCOMPARE(grid.setCount(), 0);
    }

    void usableAreaErasesCutCellsAndKeepsTheRest()
    {
        DotGrid grid(40, 40);
        grid.Lbldot_Click(grid.index(0, 0));
        grid.Lbldot_Click(grid.index(39, 39));
        // The cut removes column 39 and rows 32 to 39. The checks below sit on both sides of each
        // edge: row selector 31 is the last one shown and 32 the first one hidden.
        grid.setUsableArea(39, 32);
        QVERIFY(grid.cellVisible(grid.index(38, 31)));
        QVERIFY(!grid.cellVisible(grid.index(39, 0)));
        QVERIFY(!grid.cellVisible(grid.index(0, 32)));
        QVERIFY(!grid.columnSelectorVisible(39));
        QVERIFY(!grid.rowSelectorVisible(32));
        QVERIFY(grid.rowSelectorVisible(31));
        QCOMPARE(grid.DotState(0), std::int16_t(1));
        // A 0 here could also mean that the cell is merely masked while it is hidden. Only
        // widening the area again, below, shows that the cut erased the dot.
        QCOMPARE(grid.DotState(grid.index(39, 39)), std::int16_t(0));
        // Widened again, the cut-off cell comes back clear.
        grid.setUsableArea(40, 40);
        QVERIFY(grid.cellVisible(grid.index(39, 39)));
        QCOMPARE(grid.setCount(), 1);
    }

    void fillAndClearAllTouchVisibleCellsOnly()
    {
        DotGrid grid(24, 24);
        grid.setUsableArea(8, 16);
        grid.fillAll();
        QCOMPARE(grid.setCount(), 8 * 16);
        // Eight columns of two bands are 16 bytes of FF, hence 32 digits. The first argument is
        // the grid's full 24 rows, although only 16 of them are usable.
        QCOMPARE(grid.EncodeDotColumns(24, 8, 2), repeated(QStringLiteral("F"), 32));
        grid.clearAll();
        QCOMPARE(grid.setCount(), 0);
    }

    // --- the painted widget ---

    void clickReachesTheCellUnderTheMouse_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("origin") << 0;
        QTest::newRow("bottom of column 0") << 39;
        QTest::newRow("top of column 1") << 40;
        // 821 = 20 * 40 + 21, so this is column 20, row 21. The two coordinates differ, so
        // swapping column and row in the hit test would land on another cell and fail.
        QTest::newRow("middle") << 821;
        QTest::newRow("bottom-right") << 1599;
    }
    void clickReachesTheCellUnderTheMouse()
    {
        QFETCH(int, index);
        // The widget edits and paints this same grid and does not work on a copy. Declared first,
        // the grid is destroyed after the widget that uses it.
        DotGrid grid(40, 40);
        DotGridWidget widget(grid, {11, QStringLiteral("Origin (0,0)"), true});
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.cellRect(index).center());
        QCOMPARE(grid.setCount(), 1);
        QCOMPARE(grid.DotState(index), std::int16_t(1));
        // A click on the top-left border line belongs to the same cell.
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.cellRect(index).topLeft());
        // The second click has to toggle the same cell off. If the border pixel belonged to a
        // neighbour, that one would be switched on and the count would be 2.
        QCOMPARE(grid.setCount(), 0);
    }

    void selectorsTakeClicksAndDoubleClicks()
    {
        DotGrid grid(40, 40);
        // Ten columns and sixteen rows stay usable, so column 9 and row 15 are the last with a
        // live selector. The clicks below use exactly these two.
        grid.setUsableArea(10, 16);
        DotGridWidget widget(grid, {11, QStringLiteral("Origin (0,0)"), true});
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rowSelectorRect(15).center());
        QCOMPARE(grid.setCount(), 10);
        QCOMPARE(grid.DotState(grid.index(9, 15)), std::int16_t(1));
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.columnSelectorRect(9).center());
        // Column 9 has 16 usable cells, but the one in row 15 is already on from the row selector.
        // The click adds 15, for a total of 25.
        QCOMPARE(grid.setCount(), 10 + 15);
        QCOMPARE(grid.DotState(grid.index(9, 0)), std::int16_t(1));

        // A double-click first clicks (sets), then clears: the column ends wholly clear.
        doubleClickAt(&widget, widget.columnSelectorRect(9).center());
        QCOMPARE(columnStates(grid, 9), repeated(QStringLiteral("0"), 40));
        doubleClickAt(&widget, widget.rowSelectorRect(15).center());
        // Clearing column 9 left nine dots of row 15. Clicking the row first sets the tenth again,
        // and the double-click then clears all of them.
        QCOMPARE(grid.setCount(), 0);
        doubleClickAt(&widget, widget.rowSelectorRect(3).center());
        QCOMPARE(grid.setCount(), 0);
    }

    void hiddenPartsTakeNoClicks()
    {
        DotGrid grid(40, 40);
        grid.setUsableArea(10, 16);
        DotGridWidget widget(grid, {11, QStringLiteral("Origin (0,0)"), true});
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Hidden parts still have a rectangle, so a click can be aimed at them. The three cells
        // lie right of the usable area, below it and beyond both edges.
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.cellRect(grid.index(30, 0)).center());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.cellRect(grid.index(0, 30)).center());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.cellRect(grid.index(20, 20)).center());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.columnSelectorRect(20).center());
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.originLabelRect().center());
        QTest::mouseClick(&widget, Qt::RightButton, {}, widget.cellRect(0).center());
        // One count at the end covers all six clicks. Each goes to a different part, so no two
        // toggles can cancel out. The last one hits a usable cell, but with the right button.
        QCOMPARE(grid.setCount(), 0);
    }

    // Cells have no double-click action: a double-click toggles a cell once, by its first press.
    void doubleClickOnCellTogglesOnce()
    {
        DotGrid grid(24, 24);
        DotGridWidget widget(grid, {16, QStringLiteral("Origin(0,0)"), false});
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        doubleClickAt(&widget, widget.cellRect(25).center());
        QCOMPARE(grid.setCount(), 1);
        QCOMPARE(grid.DotState(25), std::int16_t(1));
        // If both presses of a double-click toggled, the cell would already have been back at 0
        // above. Seeing 1 and then 0 pins the rule to one toggle per double-click.
        doubleClickAt(&widget, widget.cellRect(25).center());
        QCOMPARE(grid.DotState(25), std::int16_t(0));
    }

    // Qt pairs two quick presses a few pixels apart into a double-click even when they fall on two parts
    // of the grid; the second press then acts on its own part as a click.
    void doubleClickSpanningTwoPartsClicksTheSecond_data()
    {
        QTest::addColumn<int>("firstCell");   // -1: the first press hits the row selector of row 0
        QTest::addColumn<int>("secondCell");  // -1: the second press hits the column selector of column 0
        QTest::addColumn<QString>("column0"); // states of column 0 afterwards, rows 0 to 3
        QTest::addColumn<int>("setCount");
        // Both cells end set: the first by the ordinary press, the second by the press that Qt
        // reports as a double-click.
        QTest::newRow("cell then the cell below") << 0 << 1 << "1100" << 2;
        // The selector sets the eight cells of row 0, which include the top of column 0. The
        // second press adds cell 1 below it, giving 9.
        QTest::newRow("row selector then a cell") << -1 << 1 << "1100" << 9;
        // The column selector has to act as if clicked and set all four rows, cell 3 being set
        // already. Treated as a double-click it would clear the column and give "0000".
        QTest::newRow("cell then a column selector") << 3 << -1 << "1111" << 4;
    }
    void doubleClickSpanningTwoPartsClicksTheSecond()
    {
        QFETCH(int, firstCell);
        QFETCH(int, secondCell);
        QFETCH(QString, column0);
        QFETCH(int, setCount);
        // Four rows by eight columns: cells 0 to 3 are column 0, and a full row holds eight dots.
        DotGrid grid(4, 8);
        DotGridWidget widget(grid, {16, QStringLiteral("Origin(0,0)"), false});
        const QPoint first =
            firstCell < 0 ? widget.rowSelectorRect(0).center() : widget.cellRect(firstCell).center();
        const QPoint second =
            secondCell < 0 ? widget.columnSelectorRect(0).center() : widget.cellRect(secondCell).center();
        const auto send = [&](QEvent::Type type, QPoint pos) {
            // The events are built by hand because the two halves of this double-click need
            // different positions. A release carries the left button as the one that changed but
            // no button as still held. sendEvent delivers at once, so the grid can be checked
            // straight afterwards.
            QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {});
            QApplication::sendEvent(&widget, &event);
        };
        send(QEvent::MouseButtonPress, first);
        send(QEvent::MouseButtonRelease, first);
        // Qt sends a double-click event in place of the second press, not in addition to it. The
        // sequence is therefore press, release, double-click, release.
        send(QEvent::MouseButtonDblClick, second);
        send(QEvent::MouseButtonRelease, second);
        QCOMPARE(columnStates(grid, 0), column0);
        QCOMPARE(grid.setCount(), setCount);
    }

    // --- the keyboard ---

    // The same drawing by keys and by mouse gives the same dots and the same bytes.
    void keysDrawAsTheMouseDoes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("usableColumns");
        QTest::addColumn<int>("usableRows");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("mouse");
        QTest::addColumn<QString>("bytes"); // the usable area encoded, 8 rows to a band
        QTest::newRow("Space at the origin") << 8 << 4 << 4 << 8 << "Space"
                                             << "cell:0,0"
                                             << "01000000";
        // Right and two Downs reach column 1, row 2. With eight rows there is one byte per column,
        // so bit 2 gives 04 in the second byte.
        QTest::newRow("arrows, then Space") << 8 << 4 << 4 << 8 << "Right Down Down Space"
                                            << "cell:1,2"
                                            << "00040000";
        QTest::newRow("Space twice clears") << 8 << 4 << 4 << 8 << "Space Space"
                                            << ""
                                            << "00000000";
        // Left and Up do nothing at the origin, and the second End and Right do nothing in column
        // 3. Ctrl+End goes to (3, 7), where Down and Right are stopped again. Column 3 then holds
        // rows 0 and 7: 01h + 80h = 81h.
        QTest::newRow("the cursor stops at the edges")
            << 8 << 4 << 4 << 8 << "Left Up Space End End Right Space Ctrl+End Down Right Space"
            << "cell:0,0 cell:3,0 cell:3,7"
            << "01000081";
        QTest::newRow("Ctrl+Home goes back to the origin") << 8 << 4 << 4 << 8 << "Ctrl+End Ctrl+Home Space"
                                                           << "cell:0,0"
                                                           << "01000000";
        QTest::newRow("Home goes to the first column") << 8 << 4 << 4 << 8 << "Ctrl+End Home Space"
                                                       << "cell:0,7"
                                                       << "80000000";
        QTest::newRow("R is a click on the row selector") << 8 << 4 << 4 << 8 << "Down R"
                                                          << "row:1"
                                                          << "02020202";
        // The three Spaces set (0, 0), (1, 0) and (1, 1). Up returns to row 0, which Shift+R
        // clears, so only row 1 of column 1 is left: 02 in the second byte.
        QTest::newRow("Shift+R is a double-click on it")
            << 8 << 4 << 4 << 8 << "Space Right Space Down Space Up Shift+R"
            << "cell:0,0 cell:1,0 cell:1,1 rowdbl:0"
            << "00020000";
        QTest::newRow("C is a click on the column selector") << 8 << 4 << 4 << 8 << "End C"
                                                             << "col:3"
                                                             << "000000FF";
        // C fills column 0 and Space punches out row 1, so Shift+C starts from a partly set column
        // and must still leave it empty. Column 1 is then filled as FF.
        QTest::newRow("Shift+C is a double-click on it") << 8 << 4 << 4 << 8 << "C Down Space Shift+C Right C"
                                                         << "col:0 cell:0,1 coldbl:0 col:1"
                                                         << "00FF0000";
        // Ctrl+End goes to the last usable cell (9, 15), not to the last cell of the 40 by 40
        // grid. Row 15 is bit 7 of band 1, so the tenth column reads 0080 after nine empty columns
        // of two bytes each.
        QTest::newRow("cut area: the cursor stays inside")
            << 40 << 40 << 10 << 16 << "Ctrl+End Right Down Space"
            << "cell:9,15" << QStringLiteral("0000").repeated(9) + "0080";
        QTest::newRow("cut area: a row reaches its usable columns") << 40 << 40 << 3 << 8 << "Down Down R"
                                                                    << "row:2"
                                                                    << "040404";
    }
    void keysDrawAsTheMouseDoes()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, usableColumns);
        QFETCH(int, usableRows);
        QFETCH(QString, keys);
        QFETCH(QString, mouse);
        QFETCH(QString, bytes);
        DotGrid byKeys(rows, columns);
        DotGrid byMouse(rows, columns);
        byKeys.setUsableArea(usableColumns, usableRows);
        byMouse.setUsableArea(usableColumns, usableRows);
        DotGridWidget keyWidget(byKeys, {11, QStringLiteral("Origin (0,0)"), true});
        DotGridWidget mouseWidget(byMouse, {11, QStringLiteral("Origin (0,0)"), true});
        mouseWidget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mouseWidget));
        // Each input path has its own grid and widget, so neither can hide a mistake of the other.
        // Both results are compared with the written bytes, not merely with each other.
        pressKeys(&keyWidget, keys);
        useMouse(mouseWidget, mouse);
        // The division is exact because the table uses only 8 or 16 usable rows. A height that is
        // not a multiple of 8 would lose its last rows from the encoding.
        const int bands = usableRows / 8;
        QCOMPARE(byKeys.EncodeDotColumns(rows, usableColumns, bands), bytes);
        QCOMPARE(byMouse.EncodeDotColumns(rows, usableColumns, bands), bytes);
        // The bytes cover the usable area only. This loop also compares the cells outside it,
        // where a stray dot would otherwise go unnoticed.
        for (int i = 0; i < byKeys.cellCount(); ++i)
            QCOMPARE(byKeys.DotState(i), byMouse.DotState(i));
    }

    // Line mode hides the row selectors of a full column: their key does nothing either.
    void hiddenSelectorsTakeNoKeys()
    {
        DotGrid grid(40, 40);
        grid.setUsableArea(1, 40);
        for (int r = 0; r < 40; ++r)
            grid.setRowSelectorVisible(r, false);
        DotGridWidget widget(grid, {11, QStringLiteral("Origin (0,0)"), true});
        // Down between the two keys keeps them on different rows. On the same row, Shift+R would
        // clear what a working R had set, and the count would be 0 either way.
        pressKeys(&widget, QStringLiteral("R Down Shift+R"));
        QCOMPARE(grid.setCount(), 0);
        // Only the row selectors were hidden. The column selector still answers its key and sets
        // all 40 rows of the single usable column.
        pressKeys(&widget, QStringLiteral("C"));
        QCOMPARE(grid.setCount(), 40);
    }

    // One focus stop; the cursor starts at the origin, follows a click and is drawn only with the focus.
    void cursorIsAFocusStopDrawnWhereItIs()
    {
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("before"), &window);
        DotGrid grid(24, 24);
        auto* widget = new DotGridWidget(grid, {16, QStringLiteral("Origin(0,0)"), false}, &window);
        // Qt's default Tab order follows the order in which the children are created. The grid
        // must therefore be created between the two buttons for the Tab steps below to enter it
        // and leave it.
        auto* after = new QPushButton(QStringLiteral("after"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(widget);
        layout->addWidget(after);
        window.show();
        // Without a window manager (Xvfb) nothing activates a window but the program itself.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), widget);
        QCOMPARE(widget->cursorIndex(), 0);
        const QColor highlight = widget->palette().color(QPalette::Highlight);
        // The cursor shows as a frame in the highlight colour, so the top-left pixel of the cell's
        // rectangle is enough to detect it. The same kind of pixel is read again below without the
        // focus.
        QCOMPARE(widget->grab().toImage().pixelColor(widget->cellRect(0).topLeft()), highlight);
        // The arrows stay in the grid; Tab leaves it.
        QTest::keyClick(widget, Qt::Key_Down);
        QTest::keyClick(widget, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), widget);
        QCOMPARE(widget->cursorIndex(), grid.index(1, 1));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->cellRect(grid.index(5, 7)).center());
        QCOMPARE(widget->cursorIndex(), grid.index(5, 7));
        QTest::keyClick(widget, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        const QImage unfocused = widget->grab().toImage();
        QCOMPARE(unfocused.pixelColor(widget->cellRect(grid.index(5, 7)).topLeft()), QColor(112, 112, 112));
        // A smaller area pulls the cursor inside it.
        grid.setUsableArea(4, 4);
        // Column and row are limited separately: 5 and 7 both come down to 3, the last index of a
        // 4 by 4 area.
        QCOMPARE(widget->cursorIndex(), grid.index(3, 3));
    }

    // For assistive technology the grid is a table of its usable cells, named and checked by their dots.
    // (What it reports as it changes is heard through AT-SPI, in tests/atspi.)
    void assistiveTechnologyReadsATable()
    {
        QWidget window;
        DotGrid grid(24, 24);
        auto* widget = new DotGridWidget(grid, {16, QStringLiteral("Origin(0,0)"), false}, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(widget);
        window.show();
        // Without a window manager (Xvfb) nothing activates a window but the program itself.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        widget->setFocus();

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Dot grid 24 x 24"));
        QVERIFY(table->text(QAccessible::Description).contains(QLatin1String("Shift+R")));
        QCOMPARE(table->childCount(), 576);
        // cellAt takes the row first, while DotGrid::index takes the column first. This is row 2,
        // column 1, and the name counts both from 0.
        QAccessibleInterface* cell = table->tableInterface()->cellAt(2, 1);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Row 2, column 1, off"));
        // Children are numbered along the rows, so this cell is child 2 * 24 + 1 = 49. In the
        // grid's own numbering down the columns the same cell is 1 * 24 + 2 = 26. The two indexes
        // must not be mixed.
        QCOMPARE(table->indexOfChild(cell), 2 * 24 + 1);
        QCOMPARE(table->child(2 * 24 + 1), cell);

        // The cursor cell is the table's focused cell; Space checks it.
        QTest::keyClick(widget, Qt::Key_Right);
        QTest::keyClick(widget, Qt::Key_Down);
        QTest::keyClick(widget, Qt::Key_Down);
        QVERIFY(cell->state().focused);
        QCOMPARE(table->focusChild(), cell);
        QTest::keyClick(widget, Qt::Key_Space);
        // The interface fetched before the key presses is asked again. It reads the grid at the
        // time of the call, so state and name follow the dot without a new lookup.
        QVERIFY(cell->state().checked);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Row 2, column 1, on"));

        // The 16 dot size: a smaller table, with a new name.
        grid.setUsableArea(16, 16);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Dot grid 16 x 16"));
        QCOMPARE(table->tableInterface()->rowCount(), 16);
        QCOMPARE(table->childCount(), 256);
        // Row 16 is the first one past the smaller table. It gives a null interface, although the
        // grid still has cells there.
        QVERIFY(!table->tableInterface()->cellAt(16, 0));
    }

    void paintsSetBlackClearInWindowColourAndSelectors()
    {
        DotGrid grid(24, 24);
        grid.setUsableArea(16, 16);
        DotGridWidget widget(grid, {16, QStringLiteral("Origin(0,0)"), false});
        // The widget is never shown, so nothing else gives it a size. At its size hint, grab()
        // renders the whole layout that the rectangles refer to.
        widget.resize(widget.sizeHint());
        grid.Lbldot_Click(grid.index(2, 3));
        const QImage image = widget.grab().toImage();
        const QColor window = widget.palette().color(QPalette::Window);
        QCOMPARE(image.pixelColor(widget.cellRect(grid.index(2, 3)).center()), QColor(Qt::black));
        QCOMPARE(image.pixelColor(widget.cellRect(grid.index(2, 4)).center()), window);
        const QColor row = image.pixelColor(widget.rowSelectorRect(0).center());
        // Thresholds instead of exact colours leave the shades free. What is fixed is that row
        // selectors are mainly green and column selectors mainly red.
        QVERIFY(row.green() > 150 && row.red() < 50);
        const QColor column = image.pixelColor(widget.columnSelectorRect(0).center());
        QVERIFY(column.red() > 150 && column.green() < 50);
        // Hidden selectors are not drawn.
        QCOMPARE(image.pixelColor(widget.columnSelectorRect(20).center()), window);
        // The captions lie inside the widget's own area.
        QVERIFY(widget.rect().contains(widget.hintRect()));
        QVERIFY(widget.rect().contains(widget.originLabelRect()));
    }
};

// The class with Q_OBJECT is defined in this source file, so the code moc generates for it has to
// be included here, after the class definition.
QTEST_MAIN(TestDotGrid)
#include "test_dot_grid.moc"
