// The external image editor: coordinate entry and its checks, the clipped layout, the drawing kept or
// erased as the usable area changes, and the data strings of line mode (43h) and block mode (4Dh).
#include "cached_group_box.h"
#include "common.h"
#include "composer_window.h"
#include "dot_grid_widget.h"
#include "frm_external_image.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace pelmora;
using pelmora::test::AskedDialog;

namespace {

// Drives the editor by the object names of its widgets and reads what it leaves in the shared
// ComposedData. The order of a session is fixed: set() turns entering into drawing, dots are then
// clicked, and next() sends the data and closes the window. entering() and drawing() are the two
// states a test can check in between.
struct Editor : pelmora::test::ComposerWindow<FrmExternalImage> {
    explicit Editor(bool blockMode) { openIn(&Common::ImageBlockMode, blockMode); }
    [[nodiscard]] QLineEdit* x() const { return child<QLineEdit>("TxtXCoordinate"); }
    [[nodiscard]] QLineEdit* y() const { return child<QLineEdit>("TxtYCoordinate"); }
    // The texts go in through setText rather than key presses, so values the key filter has no
    // part in, such as "99999", reach the check behind "Set". click() does not move the focus as a
    // mouse press would, so the focus found afterwards is the one the window chose.
    void set(const QString& xText, const QString& yText) const
    {
        x()->setText(xText);
        y()->setText(yText);
        child<QPushButton>("CmdSet")->click();
    }
    // click() does nothing on a disabled button, so without an earlier successful set() this
    // returns the unchanged "0" from the opening. After a successful call the window is closed,
    // which makes this the last step on it.
    QString next() const
    {
        child<QPushButton>("CmdNext")->click();
        return common.ComposedData;
    }
    // Asks for four signs at once: frame hidden, "Next" disabled, "Set" shown, isDrawing() false.
    // isVisible() also depends on the parents, so the window must be open for the answer to mean
    // anything.
    [[nodiscard]] bool entering() const
    {
        return !child<QGroupBox>("FraDotMatrix")->isVisible() &&
               !child<QPushButton>("CmdNext")->isEnabled() && child<QPushButton>("CmdSet")->isVisible() &&
               !window->isDrawing();
    }
    // The counterpart of entering(), but not its negation: a window that switched just some of the
    // four would fail both, so a half-done change of state cannot pass as either.
    [[nodiscard]] bool drawing() const
    {
        return child<QGroupBox>("FraDotMatrix")->isVisible() && child<QPushButton>("CmdNext")->isEnabled() &&
               !child<QPushButton>("CmdSet")->isVisible() && window->isDrawing();
    }
    [[nodiscard]] QString caption() const { return child<QGroupBox>("FraDotMatrix")->title(); }
    // Takes the visibility query as a member pointer, so one loop counts cells, row selectors or
    // column selectors. n must be the size of the group asked about: 1600 for cells, 40 for either
    // kind of selector.
    [[nodiscard]] int count(bool (DotGrid::*visible)(int) const, int n) const
    {
        int k = 0;
        for (int i = 0; i < n; ++i)
            k += (window->grid().*visible)(i) ? 1 : 0;
        return k;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with a companion ending in _data once per
// row of it. The tests that open the editor build their own, so no drawing, coordinate or queued
// answer carries over from one row to the next.
class TestFrmExternalImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The editors' frames copy a picture of themselves: it must be the one the style draws, also after a
    // change of title, size or state.
    void framesLookAsTheStyleDrawsThem_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QSize>("size");
        QTest::newRow("grid frame") << "40 X 40" << true << QSize(540, 560);
        // Both boxes start with the title "Before", so this row also covers a title that is taken
        // away, where the frame line has to close over the gap.
        QTest::newRow("no title") << QString() << true << QSize(200, 120);
        QTest::newRow("disabled") << "Printing Coordinate" << false << QSize(400, 60);
    }
    void framesLookAsTheStyleDrawsThem()
    {
        QFETCH(QString, title);
        QFETCH(bool, enabled);
        QFETCH(QSize, size);
        // Each in a window of its own at the same place: the style's stretched frame picture is sampled
        // from where the box sits on the window.
        QWidget plainWindow;
        QWidget cachedWindow;
        QGroupBox plain(&plainWindow);
        CachedGroupBox cachedBox(&cachedWindow);
        // The plain base type lets {&plain, &cached} in the loops below be a list of one pointer
        // type; a list mixing QGroupBox* and CachedGroupBox* would not compile.
        QGroupBox& cached = cachedBox;
        // Captures by reference, so a later change of size takes effect at the next call. QCOMPARE
        // returns from the lambda alone: after a mismatch the failure is recorded, but the test
        // itself goes on to the next comparison.
        const auto compare = [&] {
            for (QWidget* w :
                 {&plainWindow, &cachedWindow, static_cast<QWidget*>(&plain), static_cast<QWidget*>(&cached)})
                w->resize(size);
            // grab() paints a window and its children without showing it. Whole windows are
            // compared instead of the boxes, so the place of the box on its window goes into the
            // picture too.
            QCOMPARE(cachedWindow.grab().toImage(), plainWindow.grab().toImage());
        };
        for (QGroupBox* b : {&plain, &cached}) {
            b->setTitle(QStringLiteral("Before"));
            b->setEnabled(true);
        }
        // Paints once with the first title so that a picture has been made before title and state
        // change. A box that went on showing it would differ in the comparison that follows.
        compare();
        for (QGroupBox* b : {&plain, &cached}) {
            b->setTitle(title);
            b->setEnabled(enabled);
        }
        compare();
        compare(); // from the cache
        // A size other than the one just painted, 547 by 563 for the first row, so a picture kept
        // from the previous size would not fit.
        size += QSize(7, 3);
        compare();
    }

    void opening_data()
    {
        QTest::addColumn<bool>("blockMode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<int>("visibleCells");
        // Line mode has a single column, so the last column is 0 and 40 cells show. Block mode
        // starts with the full 40 by 40, last column 39 and 1600 cells. The status text of line
        // mode gives a range for Y alone.
        QTest::newRow("43h") << false << "43h External image data expand command (Line Mode)"
                             << "Y: 0 - 39" << 0 << 40;
        QTest::newRow("4Dh") << true << "4Dh External image data expand command (Block Mode)"
                             << "X: 0 - 479;   Y: 0 - 39" << 39 << 1600;
    }
    void opening()
    {
        QFETCH(bool, blockMode);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(int, lastColumn);
        QFETCH(int, visibleCells);
        Editor e(blockMode);
        QCOMPARE(e.window->windowTitle(), title);
        QCOMPARE(e.window->statusText(), status);
        // "0" is what stands in ComposedData until "Next" replaces it; the refused and closed
        // cases further down expect the same value.
        QCOMPARE(e.common.ComposedData, QStringLiteral("0"));
        QCOMPARE(int(e.window->LastColumn()), lastColumn);
        // Rows come in bands of 8, counted from 0, so a last band of 4 means five bands and all 40
        // rows.
        QCOMPARE(int(e.window->LastBand()), 4);
        QCOMPARE(e.count(&DotGrid::cellVisible, 1600), visibleCells);
        QCOMPARE(e.window->grid().setCount(), 0);
        QCOMPARE(e.x()->text(), QStringLiteral("0"));
        QCOMPARE(e.y()->text(), QStringLiteral("0"));
        QVERIFY(e.entering());
    }

    // A block shows 480 - X columns, at most 40: 440 still gives 40, 441 gives 39 and 470 gives
    // 10. One step of Y is a whole band of 8 rows, so there are 40 - Y bands, at most 5: 35 gives
    // 40 rows, 36 gives 32 and 39 gives 8. Line mode stays at one column and has row selectors
    // only when Y cuts the height.
    void layout_data()
    {
        QTest::addColumn<bool>("blockMode");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("lastColumn");
        QTest::addColumn<int>("lastBand");
        QTest::addColumn<int>("rowSelectors");
        QTest::addColumn<int>("columnSelectors");
        QTest::newRow("block 440,35 full") << true << "440"
                                           << "35"
                                           << "40 X 40" << 39 << 4 << 40 << 40;
        QTest::newRow("block 441 narrows") << true << "441"
                                           << "0"
                                           << "39 X 40" << 38 << 4 << 40 << 39;
        QTest::newRow("block 479 one column") << true << "479"
                                              << "0"
                                              << "1 X 40" << 0 << 4 << 40 << 1;
        QTest::newRow("block Y 36 lowers") << true << "0"
                                           << "36"
                                           << "40 X 32" << 39 << 3 << 32 << 40;
        QTest::newRow("block Y 39 one band") << true << "0"
                                             << "39"
                                             << "40 X 8" << 39 << 0 << 8 << 40;
        QTest::newRow("block 470,38") << true << "470"
                                      << "38"
                                      << "10 X 16" << 9 << 1 << 16 << 10;
        QTest::newRow("line Y 35 full, no row selectors") << false << "0"
                                                          << "35"
                                                          << "1 X 40" << 0 << 4 << 0 << 1;
        QTest::newRow("line X is not clipped") << false << "479"
                                               << "0"
                                               << "1 X 40" << 0 << 4 << 0 << 1;
        QTest::newRow("line Y 36 with row selectors") << false << "0"
                                                      << "36"
                                                      << "1 X 32" << 0 << 3 << 32 << 1;
        QTest::newRow("line Y 37") << false << "0"
                                   << "37"
                                   << "1 X 24" << 0 << 2 << 24 << 1;
    }
    void layout()
    {
        QFETCH(bool, blockMode);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, caption);
        QFETCH(int, lastColumn);
        QFETCH(int, lastBand);
        QFETCH(int, rowSelectors);
        QFETCH(int, columnSelectors);
        Editor e(blockMode);
        e.set(x, y);
        QVERIFY(e.dialogs.asked.isEmpty());
        QVERIFY(e.drawing());
        QCOMPARE(e.caption(), caption);
        QCOMPARE(int(e.window->LastColumn()), lastColumn);
        QCOMPARE(int(e.window->LastBand()), lastBand);
        const DotGrid& grid = e.window->grid();
        // Checks all 1600 cells one by one rather than their number, so the right count in the
        // wrong place fails. A last band of 1, for instance, must show rows 0 to 15 and hide 16 to
        // 39.
        for (int c = 0; c < 40; ++c) {
            for (int r = 0; r < 40; ++r)
                QCOMPARE(grid.cellVisible(grid.index(c, r)), c <= lastColumn && r < 8 * (lastBand + 1));
        }
        QCOMPARE(e.count(&DotGrid::rowSelectorVisible, 40), rowSelectors);
        QCOMPARE(e.count(&DotGrid::columnSelectorVisible, 40), columnSelectors);
        QCOMPARE(grid.columnSelectorVisible(0), true);
        // "Set" is hidden by now, so the focus must have moved on to a control that can be used
        // while drawing.
        QCOMPARE(e.window->focusWidget(), e.child<QPushButton>("CmdClear"));

        const QString data = e.next();
        const QString lengthField = blockMode ? QString::number(lastBand + 1) + "," : QString();
        // Each band of each column is one byte, written as two hex digits. Block 470,38 has 10
        // columns and 2 bands, so 2 * 10 * 2 = 40 zeros follow "470,38,2,". Line mode has no field
        // for the number of bands: Y 37 with X 0 gives "0,37," and six zeros.
        QCOMPARE(data, x + "," + y + "," + lengthField +
                           QString(2 * (lastColumn + 1) * (lastBand + 1), QLatin1Char('0')));
    }

    void refusedCoordinates_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("resetBox");
        QTest::newRow("X 480") << "480"
                               << "0"
                               << "X Coordinate should be within 0 - 479"
                               << "Invalid X coordinate"
                               << "TxtXCoordinate";
        QTest::newRow("Y 40") << "0"
                              << "40"
                              << "Y Coordinate should be within 0 - 39"
                              << "Invalid Y coordinate"
                              << "TxtYCoordinate";
        // Both values are out of range, yet one message is expected: the check stops at X, and Y
        // is neither reported nor the box that gets the focus.
        QTest::newRow("X checked first") << "480"
                                         << "40"
                                         << "X Coordinate should be within 0 - 479"
                                         << "Invalid X coordinate"
                                         << "TxtXCoordinate";
        QTest::newRow("X beyond 16 bits") << "99999"
                                          << "0"
                                          << "X Coordinate should be within 0 - 479"
                                          << "Invalid X coordinate"
                                          << "TxtXCoordinate";
        // 40000 is above 32767, the largest signed 16-bit number, and would turn negative if cut
        // to that width. It has to be refused with the usual range message, like 99999 in the row
        // before.
        QTest::newRow("Y beyond 16 bits") << "0"
                                          << "40000"
                                          << "Y Coordinate should be within 0 - 39"
                                          << "Invalid Y coordinate"
                                          << "TxtYCoordinate";
    }
    void refusedCoordinates()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, resetBox);
        Editor e(true);
        // The answer is queued before the click, because the message box is asked for while the
        // click is still being handled.
        e.dialogs.answerMsgBox(MsgBoxResult::Ok);
        e.set(x, y);
        QCOMPARE(e.dialogs.asked.size(), 1);
        QCOMPARE(e.dialogs.asked.first().kind, AskedDialog::MsgBox);
        QCOMPARE(e.dialogs.asked.first().text, message);
        QCOMPARE(e.dialogs.asked.first().title, title);
        QCOMPARE(e.dialogs.asked.first().buttons, MsgBoxStyle::OkOnly);
        // The refused box is put back to "0" and takes the focus, so the operator can type again
        // at once. The name comes from the data row, as X or Y may be the one refused.
        auto* box = e.window->findChild<QLineEdit*>(resetBox);
        QCOMPARE(box->text(), QStringLiteral("0"));
        QCOMPARE(e.window->focusWidget(), box);
        QVERIFY(e.entering());
        // A refusal must leave the usable area alone: still 40 columns and five bands from the
        // opening, and nothing composed.
        QCOMPARE(int(e.window->LastColumn()), 39);
        QCOMPARE(int(e.window->LastBand()), 4);
        QCOMPARE(e.common.ComposedData, QStringLiteral("0"));
    }

    void workedExamples_data()
    {
        QTest::addColumn<bool>("blockMode");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<QList<int>>("rows"); // rows set in column 0
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expected");
        // The topmost row of a band is the lowest bit of its byte, so row 0 gives 01. Five bytes
        // for each of 40 columns make 200, hence 199 bytes of 00 after it.
        QTest::newRow("4Dh 100,10 top-left dot")
            << true << "100"
            << "10" << QList<int>{0} << "40 X 40"
            << QStringLiteral("100,10,5,01") + QStringLiteral("00").repeated(199);
        // Y 37 leaves three bands, rows 0 to 23. Setting them all fills three bytes, which makes
        // FFFFFF the whole drawing.
        QList<int> rows0to23;
        for (int r = 0; r < 24; ++r)
            rows0to23 << r;
        QTest::newRow("43h 0,37 rows 0 to 23") << false << "0"
                                               << "37" << rows0to23 << "1 X 24"
                                               << "0,37,FFFFFF";
        QTest::newRow("4Dh 470,38 nothing drawn")
            << true << "470"
            << "38" << QList<int>{} << "10 X 16"
            << QStringLiteral("470,38,2,") + QString(40, QLatin1Char('0'));
        // Row 39 is the last row of the fifth band and so the highest bit of the fifth byte: four
        // bytes 00, then 80.
        QTest::newRow("43h full column, bottom dot") << false << "5"
                                                     << "0" << QList<int>{39} << "1 X 40"
                                                     << "5,0,0000000080";
        // The area is worked out from the numbers 7 and 3, which clip nothing, while the header
        // repeats the texts of the boxes with their leading zeros.
        QTest::newRow("coordinates sent as typed")
            << true << "007"
            << "03" << QList<int>{} << "40 X 40"
            << QStringLiteral("007,03,5,") + QString(400, QLatin1Char('0'));
    }
    void workedExamples()
    {
        QFETCH(bool, blockMode);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(QList<int>, rows);
        QFETCH(QString, caption);
        QFETCH(QString, expected);
        Editor e(blockMode);
        e.set(x, y);
        QCOMPARE(e.caption(), caption);
        // Cells are numbered down the columns, so within column 0 the row number is also the cell
        // number.
        for (const int r : rows)
            e.window->grid().Lbldot_Click(r);
        QCOMPARE(e.next(), expected);
        // "Next" ends the dialog as accepted. The closed window and its result are checked after
        // the data, since next() is what closes it.
        QVERIFY(!e.window->isVisible());
        QCOMPARE(e.window->result(), int(QDialog::Accepted));
        QVERIFY(e.dialogs.asked.isEmpty());
    }

    void narrowingErasesAndWideningShowsClear()
    {
        // GIVEN a full block with dots in the first and the last column
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        DotGrid& grid = e.window->grid();
        grid.Lbldot_Click(grid.index(0, 0));
        grid.Lbldot_Click(grid.index(39, 39));
        // Column 20 lies inside the narrowed block but row 39 does not, so this dot can be lost
        // through the height alone; the one at 39,39 is outside both ways.
        grid.Lbldot_Click(grid.index(20, 39));
        // WHEN "Set" narrows and lowers the block
        QTest::mouseClick(e.x(), Qt::LeftButton);
        // The mouse click into the box is what brings "Set" back; the dots remain until the next
        // "Set" decides the new area.
        QVERIFY(e.entering());
        e.set(QStringLiteral("441"), QStringLiteral("36"));
        // THEN the cut-off dots are gone and the rest stay
        QCOMPARE(e.caption(), QStringLiteral("39 X 32"));
        // X 441 leaves columns 0 to 38 and Y 36 leaves rows 0 to 31, so of the three dots just the
        // one at 0,0 is inside.
        QCOMPARE(grid.setCount(), 1);
        QCOMPARE(grid.DotState(0), std::int16_t(1));
        // WHEN a later "Set" widens it again THEN the cut-off cells come back clear
        QTest::mouseClick(e.y(), Qt::LeftButton);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        QVERIFY(grid.cellVisible(grid.index(39, 39)));
        // Cells cut off earlier show again but were cleared when they went, so the count stays 1
        // instead of returning to 3.
        QCOMPARE(grid.setCount(), 1);
        QCOMPARE(e.next(), QStringLiteral("0,0,5,01") + QStringLiteral("00").repeated(199));
    }

    void clearAllThenNextSendsZeros()
    {
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        DotGridWidget* widget = e.window->gridWidget();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rowSelectorRect(7).center());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->cellRect(1599).center());
        // The selector of row 7 sets its 40 cells, and cell 1599 is column 39, row 39, outside
        // that row: 40 + 1 = 41.
        QCOMPARE(e.window->grid().setCount(), 41);
        e.child<QPushButton>("CmdClear")->click();
        QCOMPARE(e.window->grid().setCount(), 0);
        QCOMPARE(e.next(), QStringLiteral("0,0,5,") + QString(400, QLatin1Char('0')));
    }

    // Goes through real mouse positions on the widget, so it also covers the way from a pixel to a
    // cell or selector, which tests calling Lbldot_Click directly skip.
    void clicksOnTheGridReachTheData()
    {
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        DotGridWidget* widget = e.window->gridWidget();
        const DotGrid& grid = e.window->grid();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->cellRect(grid.index(1, 8)).center());
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->columnSelectorRect(39).center());
        const QString data = e.next();
        // The header "0,0,5," takes six characters, then each column has ten digits. Column 0 is
        // empty. In column 1, row 8 is the first row of the second band, which gives 00 for the
        // first byte and 01 for the second.
        QCOMPARE(data.mid(6, 20), QStringLiteral("0000000000") + "0001000000");
        // The selector of column 39 fills its five bytes, and as the last column they close the
        // string.
        QVERIFY(data.endsWith(QStringLiteral("FFFFFFFFFF")));
    }

    void keyFilter_data()
    {
        QTest::addColumn<QString>("keys"); // typed at the end of the box, which holds "0"
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "1234567890"
                                << "01234567890";
        QTest::newRow("letters and signs discarded") << "1a-2 .3+"
                                                     << "0123";
        QTest::newRow("backspace discarded") << "5\b\b"
                                             << "05";
        QTest::newRow("enter discarded") << "\r"
                                         << "0";
    }
    void keyFilter()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        Editor e(true);
        for (QLineEdit* box : {e.x(), e.y()}) {
            box->setFocus();
            // Puts the cursor behind the "0" so that accepted digits are appended: "5" then gives
            // "05".
            QTest::keyClick(box, Qt::Key_End);
            // \b and \r in the row stand for the Backspace and Return keys and are sent as such;
            // the other characters go as ordinary key presses.
            for (const QChar c : keys) {
                if (c == QLatin1Char('\b'))
                    QTest::keyClick(box, Qt::Key_Backspace);
                else if (c == QLatin1Char('\r'))
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    QTest::keyClick(box, c.toLatin1());
            }
            QCOMPARE(box->text(), text);
        }
        // Return must not reach a default button or close the dialog, so the window has to be open
        // still.
        QVERIFY(e.window->isVisible());
        QVERIFY(e.dialogs.asked.isEmpty());
    }

    // On X11 the Delete key carries the text DEL (7Fh): it must still delete.
    void deleteWithItsX11TextStillDeletes()
    {
        Editor e(true);
        e.x()->setText(QStringLiteral("0"));
        e.x()->setFocus();
        QTest::keyClick(e.x(), Qt::Key_Home);
        // Built by hand because the text 7Fh is the point of the test. Home comes first, so that
        // there is a character after the cursor to delete.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
        QApplication::sendEvent(e.x(), &press);
        QCOMPARE(e.x()->text(), QString());
        QTest::keyClicks(e.x(), QStringLiteral("200"));
        QCOMPARE(e.x()->text(), QStringLiteral("200"));
    }

    // Ctrl+A comes from X11 with the text 01h: it selects the box's text, and the digits typed next
    // replace it.
    void selectAllThenDigitsReplaceTheText()
    {
        Editor e(true);
        for (QLineEdit* box : {e.x(), e.y()}) {
            box->setFocus();
            QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
            QApplication::sendEvent(box, &selectAll);
            QTest::keyClicks(box, QStringLiteral("12"));
            QCOMPARE(box->text(), QStringLiteral("12"));
        }
        e.child<QPushButton>("CmdSet")->click();
        // 12 clips nothing in either direction, so the full 400 zeros follow; the header shows
        // that each box holds 12 and not 012.
        QCOMPARE(e.next(), QStringLiteral("12,12,5,") + QString(400, QLatin1Char('0')));
    }

    void pasteOfNonDigitsRefused()
    {
        Editor e(true);
        e.x()->selectAll();
        // insert() replaces the selection and checks the result as a whole. Unlike typing, where
        // single characters are dropped, the text is refused entirely and the "0" is back, not
        // "123".
        e.x()->insert(QStringLiteral("12;3"));
        QCOMPARE(e.x()->text(), QStringLiteral("0"));
    }

    // An empty X is reckoned as 0, so there is no message and the block has its full width. The
    // field itself is sent as it stands in the box, so the data begins with a comma.
    void emptiedXBoxCountsAsZeroAndIsSentEmpty()
    {
        Editor e(true);
        e.x()->setFocus();
        QTest::keyClick(e.x(), Qt::Key_Home);
        QTest::keyClick(e.x(), Qt::Key_Delete);
        QCOMPARE(e.x()->text(), QString());
        e.child<QPushButton>("CmdSet")->click();
        QVERIFY(e.dialogs.asked.isEmpty());
        QCOMPARE(e.caption(), QStringLiteral("40 X 40"));
        QCOMPARE(e.next(), QStringLiteral(",0,5,") + QString(400, QLatin1Char('0')));
    }

    void mouseClickIntoBoxReturnsToEnteringKeepingTheDrawing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("X") << "TxtXCoordinate";
        QTest::newRow("Y") << "TxtYCoordinate";
    }
    void mouseClickIntoBoxReturnsToEnteringKeepingTheDrawing()
    {
        QFETCH(QString, box);
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        // The dot is set before the click so that the test can tell hiding the grid from clearing
        // it: it must survive the return to entering and also a second "Set" with the same
        // coordinates.
        e.window->grid().Lbldot_Click(5);
        QTest::mouseClick(e.window->findChild<QLineEdit*>(box), Qt::LeftButton);
        QVERIFY(e.entering());
        QCOMPARE(e.window->grid().DotState(5), std::int16_t(1));
        e.child<QPushButton>("CmdSet")->click();
        QVERIFY(e.drawing());
        QCOMPARE(e.window->grid().DotState(5), std::int16_t(1));
    }

    void keyboardFocusDoesNotReturnToEntering()
    {
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        QTest::keyClick(e.window->focusWidget(), Qt::Key_Tab);
        // The first Tab has moved the focus, so the widget that has it now is asked for again
        // before going back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // Gives the box the focus as Tab would. If the focus as such were the trigger, and not the
        // mouse click, the window would fall back to entering here.
        e.x()->setFocus(Qt::TabFocusReason);
        QVERIFY(e.x()->hasFocus());
        QVERIFY(e.drawing());
    }

    // Only a mouse click into a box returns to entering: ">>" sends the boxes' texts of that moment.
    void coordinateTypedAfterSetIsSentAsItStands()
    {
        Editor e(true);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        e.window->grid().Lbldot_Click(0);
        e.x()->setFocus(Qt::TabFocusReason);
        // A line edit selects its text when it gets the focus by Tab. End drops that selection, so
        // the 9 is added to give "09" instead of replacing the "0".
        QTest::keyClick(e.x(), Qt::Key_End);
        QTest::keyClick(e.x(), '9');
        QVERIFY(e.drawing());
        QVERIFY(e.next().startsWith(QStringLiteral("09,0,5,01")));
    }

    // Nothing moves under the mouse when "Set" shows the grid or a click into a box hides it again.
    void windowKeepsItsSizeAcrossSet_data()
    {
        QTest::addColumn<bool>("blockMode");
        QTest::newRow("43h") << false;
        QTest::newRow("4Dh") << true;
    }
    void windowKeepsItsSizeAcrossSet()
    {
        QFETCH(bool, blockMode);
        Editor e(blockMode);
        const QSize entering = e.window->size();
        // Mapped to the window, as the button's own position is relative to its parent and would
        // not show a parent that moved.
        const QPoint next = e.child<QPushButton>("CmdNext")->mapTo(e.window.get(), QPoint());
        e.set(QStringLiteral("470"), QStringLiteral("38"));
        // Layout changes are carried out by posted events. Without letting them run, the size
        // would be compared before a change could show.
        QApplication::processEvents();
        QCOMPARE(e.window->size(), entering);
        QCOMPARE(e.child<QPushButton>("CmdNext")->mapTo(e.window.get(), QPoint()), next);
        QTest::mouseClick(e.x(), Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(e.window->size(), entering);
    }

    // A dot is drawn and the area is set, yet closing the window instead of pressing "Next" must
    // not compose anything.
    void closeBoxLeavesZero()
    {
        Editor e(false);
        e.set(QStringLiteral("0"), QStringLiteral("0"));
        e.window->grid().Lbldot_Click(0);
        e.window->close();
        QVERIFY(!e.window->isVisible());
        QCOMPARE(e.common.ComposedData, QStringLiteral("0"));
    }
};

QTEST_MAIN(TestFrmExternalImage)
#include "test_frm_external_image.moc"
