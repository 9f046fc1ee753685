// The external font editor: the four character sizes, what opening and the size options show, the bulk
// buttons, and the data string ">>" leaves for the 44h and 45h handlers.
#include "codec.h"
#include "common.h"
#include "composer_window.h"
#include "dot_grid_widget.h"
#include "frm_external_font.h"
#include "grid_gestures.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace pelmora;
using pelmora::test::AskedDialog;
using pelmora::test::ScriptedDialogs;

namespace {

// Opens the font editor in single or double byte mode, draws by buttons, mouse, keys or grid
// handlers, and checks the string that ">>" leaves in ComposedData. That string holds a size code
// (0 for 24 dot, 1 for 16 dot), the registration number and the dots as hex digits, column by
// column. Within a column each byte covers eight rows, with the topmost in the lowest bit. Grid
// cells are also numbered down the columns, 24 to a column at either size. next() closes the
// window, so a second result needs a new Editor or a reopening.
struct Editor : pelmora::test::ComposerWindow<FrmExternalFont> {
    explicit Editor(bool doubleByte) { openIn(&Common::DoubleByteFont, doubleByte); }
    void choose16dot() const { child<QRadioButton>("Opt16dot")->click(); }
    void choose24dot() const { child<QRadioButton>("Opt24dot")->click(); }
    // Types as a user would, so the combo box's own key handling takes part. The old text is
    // selected and deleted first because the box opens with "0"; an empty text types nothing and
    // leaves the box empty.
    void setRegistration(const QString& text) const
    {
        QLineEdit* edit = child<QComboBox>("ComboImageNo")->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString next()
    {
        // The answer has to be queued before the click, because the handler runs to its end,
        // message box included, before click() returns.
        dialogs.answerMsgBox(MsgBoxResult::Ok);
        child<QPushButton>("CmdNext")->click();
        return common.ComposedData;
    }
    [[nodiscard]] QString caption() const { return child<QGroupBox>("FraFontMatrix")->title(); }
    [[nodiscard]] int visibleCells() const
    {
        int n = 0;
        for (int i = 0; i < window->grid().cellCount(); ++i)
            n += window->grid().cellVisible(i) ? 1 : 0;
        return n;
    }
    [[nodiscard]] int visibleRowSelectors() const
    {
        int n = 0;
        for (int r = 0; r < FrmExternalFont::kRows; ++r)
            n += window->grid().rowSelectorVisible(r) ? 1 : 0;
        return n;
    }
    [[nodiscard]] int visibleColumnSelectors() const
    {
        int n = 0;
        for (int c = 0; c < FrmExternalFont::kColumns; ++c)
            n += window->grid().columnSelectorVisible(c) ? 1 : 0;
        return n;
    }
};

} // namespace

class TestFrmExternalFont : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening_data()
    {
        QTest::addColumn<bool>("doubleByte");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lastDotIndex");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("columns");
        QTest::newRow("44h") << true << "44h Double byte external character registered font command" << 575
                             << "24 X 24" << 24;
        QTest::newRow("45h") << false << "45h Single byte external character registered font command" << 287
                             << "12 X 24" << 12;
    }
    void opening()
    {
        QFETCH(bool, doubleByte);
        QFETCH(QString, title);
        QFETCH(int, lastDotIndex);
        QFETCH(QString, caption);
        QFETCH(int, columns);
        Common common;
        common.DoubleByteFont = doubleByte;
        ScriptedDialogs dialogs;
        // Built by hand and not through Editor, because a title has to be set before the window is
        // first shown.
        FrmExternalFont window(common, dialogs);
        // The opener's title is replaced when the window shows.
        window.setWindowTitle(QStringLiteral("44h Double byte external font register command"));
        window.show();
        QCOMPARE(window.windowTitle(), title);
        // The opening value is 144 F digits in both modes, although a 45h font takes at most 72,
        // and it has no size code or number in front.
        QCOMPARE(common.ComposedData, QString(144, QLatin1Char('F')));
        QCOMPARE(int(window.LastDotIndex()), lastDotIndex);
        QVERIFY(window.is24dot());
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("ComboImageNo"))->currentText(),
                 QStringLiteral("0"));
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("ComboImageNo"))->count(), 16);
        QCOMPARE(window.statusText(), QStringLiteral("Max 16 registered fonts"));
        QCOMPARE(window.findChild<QGroupBox*>(QStringLiteral("FraFontMatrix"))->title(), caption);
        QCOMPARE(window.grid().usableColumns(), columns);
        QCOMPARE(window.grid().usableRows(), 24);
        QCOMPARE(window.grid().setCount(), 0);
        // Cells are numbered column after column, so hiding the right-hand columns leaves one
        // unbroken run of visible indexes, from 0 to lastDotIndex.
        for (int i = 0; i < 576; ++i)
            QCOMPARE(window.grid().cellVisible(i), i <= lastDotIndex);
        for (int j = 0; j < 24; ++j) {
            QCOMPARE(window.grid().columnSelectorVisible(j), j < columns);
            QVERIFY(window.grid().rowSelectorVisible(j));
        }
    }

    // At 16 dot lastDotIndex still counts 24 cells a column: 16 x 24 - 1 = 383, though only 16 x
    // 16 = 256 cells show. A hex digit holds four dots, so 45h at 16 dot has 8 x 16 / 4 = 32
    // digits.
    void sizes_data()
    {
        QTest::addColumn<bool>("doubleByte");
        QTest::addColumn<bool>("dot16");
        QTest::addColumn<int>("lastDotIndex");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rowSelectors");
        QTest::addColumn<int>("columnSelectors");
        QTest::addColumn<QString>("sizeCode");
        QTest::addColumn<int>("digits");
        QTest::newRow("44h 24 dot") << true << false << 575 << "24 X 24" << 24 << 24 << "0" << 144;
        QTest::newRow("44h 16 dot") << true << true << 383 << "16 X 16" << 16 << 16 << "1" << 64;
        QTest::newRow("45h 24 dot") << false << false << 287 << "12 X 24" << 24 << 12 << "0" << 72;
        QTest::newRow("45h 16 dot") << false << true << 191 << "8 X 16" << 16 << 8 << "1" << 32;
    }
    // Each size: its layout, "Fill All" setting exactly its cells, and the data all F of its length.
    void sizes()
    {
        QFETCH(bool, doubleByte);
        QFETCH(bool, dot16);
        QFETCH(int, lastDotIndex);
        QFETCH(QString, caption);
        QFETCH(int, rowSelectors);
        QFETCH(int, columnSelectors);
        QFETCH(QString, sizeCode);
        QFETCH(int, digits);
        Editor e(doubleByte);
        if (dot16) {
            e.choose16dot();
            QCOMPARE(e.window->statusText(),
                     QStringLiteral("16 dot font is invalid on Japan, China, HK & Taiwan version"));
        }
        QCOMPARE(int(e.window->LastDotIndex()), lastDotIndex);
        QCOMPARE(e.caption(), caption);
        QCOMPARE(e.visibleRowSelectors(), rowSelectors);
        QCOMPARE(e.visibleColumnSelectors(), columnSelectors);
        QCOMPARE(e.visibleCells(), columnSelectors * rowSelectors);

        QCOMPARE(e.next(), sizeCode + ",0," + QString(digits, QLatin1Char('0')));

        // A second editor is needed because next() has closed the first. CmdAll0 is the button
        // that fills the grid, CmdAll1 the one that clears it.
        Editor filled(doubleByte);
        if (dot16)
            filled.choose16dot();
        filled.child<QPushButton>("CmdAll0")->click();
        QCOMPARE(filled.window->grid().setCount(), columnSelectors * rowSelectors);
        QCOMPARE(filled.next(), sizeCode + ",0," + QString(digits, QLatin1Char('F')));
    }

    void workedExample44h()
    {
        Editor e(true);
        e.setRegistration(QStringLiteral("3"));
        // Indexes 0 to 7 are the top eight rows of column 0, one full byte, hence FF. The other 71
        // of the 72 bytes stay 00, and the 4 characters "0,3," plus 144 digits make 148.
        for (int row = 0; row < 8; ++row)
            e.window->grid().Lbldot_Click(row);
        const QString data = e.next();
        QCOMPARE(data, QStringLiteral("0,3,FF") + QStringLiteral("00").repeated(71));
        QCOMPARE(data.size(), 148);
        // Each character becomes two hex digits, so "0,3,FF00" turns into 30 2C 33 2C 46 46 30 30.
        QVERIFY(AsciiToHex(data).startsWith(QStringLiteral("302C332C46463030")));
        // The message box shows exactly the data, and the window closes after it.
        QCOMPARE(e.dialogs.asked.size(), 1);
        const AskedDialog& box = e.dialogs.asked.first();
        QCOMPARE(box.kind, AskedDialog::MsgBox);
        QCOMPARE(box.text, data);
        QCOMPARE(box.title, QStringLiteral("Print Data"));
        QCOMPARE(box.buttons, MsgBoxStyle::OkOnly);
        QVERIFY(!e.window->isVisible());
        QCOMPARE(e.window->result(), int(QDialog::Accepted));
    }

    void workedExample45h16dot()
    {
        Editor e(false);
        e.choose16dot();
        e.setRegistration(QStringLiteral("A"));
        DotGrid& grid = e.window->grid();
        // index() takes the column first. Column 0, row 0 is bit 0 of that column's first byte,
        // giving 0100; column 7, row 15 is bit 7 of the second byte, giving 0080. The six columns
        // between stay 0000.
        grid.Lbldot_Click(grid.index(0, 0));
        grid.Lbldot_Click(grid.index(7, 15));
        QCOMPARE(e.next(), QStringLiteral("1,A,0100") + QStringLiteral("0000").repeated(6) + "0080");
    }

    // The number is free text: "12", an empty box and "g" all reach the data as typed, and Enter
    // must not alter them. The prefix varies in length, the 144 dot digits after it do not.
    void registrationNumberPassedOnUnchanged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter"); // confirmed with Enter in the box
        QTest::addColumn<QString>("prefix");
        QTest::newRow("two digits") << "12" << false << "0,12,";
        QTest::newRow("two digits, Enter") << "12" << true << "0,12,";
        QTest::newRow("emptied") << "" << false << "0,,";
        QTest::newRow("emptied, Enter") << "" << true << "0,,";
        QTest::newRow("not hexadecimal") << "g" << false << "0,g,";
        // The list holds "A": a typed "a" must not be swapped for it.
        QTest::newRow("lower-case letter, Enter") << "a" << true << "0,a,";
        QTest::newRow("listed letter, Enter") << "B" << true << "0,B,";
    }
    void registrationNumberPassedOnUnchanged()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(QString, prefix);
        Editor e(true);
        e.setRegistration(typed);
        if (enter)
            QTest::keyClick(e.child<QComboBox>("ComboImageNo")->lineEdit(), Qt::Key_Return);
        const QString data = e.next();
        QVERIFY2(data.startsWith(prefix), qPrintable(data));
        QCOMPARE(data.size(), prefix.size() + 144);
    }

    void registrationNumberPickedFromList()
    {
        Editor e(true);
        e.child<QComboBox>("ComboImageNo")->setCurrentIndex(15);
        QVERIFY(e.next().startsWith(QStringLiteral("0,F,")));
    }

    void sizeSwitchClearsDrawing()
    {
        Editor e(true);
        e.child<QPushButton>("CmdAll0")->click();
        e.choose16dot();
        QCOMPARE(e.window->grid().setCount(), 0);
        // Draws again so that the switch back to 24 dot has something to clear; the first switch
        // already emptied the grid.
        e.window->grid().lblHorizontal_Click(2);
        e.choose24dot();
        QCOMPARE(e.window->grid().setCount(), 0);
        // Going back to 24 dot does not bring back the opening status text; the 16 dot notice
        // stays.
        QCOMPARE(e.window->statusText(),
                 QStringLiteral("16 dot font is invalid on Japan, China, HK & Taiwan version"));
        QCOMPARE(e.next(), QStringLiteral("0,0,") + QString(144, QLatin1Char('0')));
    }

    void fillThenDoubleClickOnColumnSelectorClearsThatColumn()
    {
        Editor e(false);
        e.child<QPushButton>("CmdAll0")->click();
        DotGridWidget* widget = e.window->gridWidget();
        QWidget* top = widget->window();
        // The events go to the native window and not to the widget, so the selector's centre has
        // to be mapped into the top-level window's coordinates. A single click on a selector sets
        // its column, a double click clears it.
        QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, {},
                           widget->mapTo(top, widget->columnSelectorRect(5).center()));
        QString expected;
        for (int c = 0; c < 12; ++c)
            expected += c == 5 ? QStringLiteral("000000") : QStringLiteral("FFFFFF");
        QCOMPARE(e.next(), QStringLiteral("0,0,") + expected);
    }

    void clearAllClearsTheDrawing()
    {
        Editor e(true);
        e.child<QPushButton>("CmdAll0")->click();
        e.child<QPushButton>("CmdAll1")->click();
        QCOMPARE(e.window->grid().setCount(), 0);
    }

    void columnSelectorAt16DotTouchesRows0To15Only()
    {
        Editor e(true);
        e.choose16dot();
        DotGridWidget* widget = e.window->gridWidget();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->columnSelectorRect(3).center());
        const DotGrid& grid = e.window->grid();
        // Rows 16 to 23 are still in the grid at 16 dot, only hidden. The selector must skip them,
        // or setCount() would be 24. QCOMPARE wants the same type on both sides, hence the cast.
        for (int r = 0; r < 24; ++r) {
            QCOMPARE(grid.DotState(grid.index(3, r)), std::int16_t(r < 16 ? 1 : 0));
            QCOMPARE(grid.cellVisible(grid.index(3, r)), r < 16);
        }
        QCOMPARE(grid.setCount(), 16);
        QCOMPARE(e.next(), QStringLiteral("1,0,") + QStringLiteral("0000").repeated(3) + "FFFF" +
                               QStringLiteral("0000").repeated(12));
    }

    void clickOnGridCellDrawsIt()
    {
        Editor e(true);
        DotGridWidget* widget = e.window->gridWidget();
        // Cell 24 + 8 is column 1, row 8. After 000000 for column 0 comes 00 for rows 0 to 7, then
        // 01, because row 8 is bit 0 of the second byte.
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->cellRect(24 + 8).center());
        QVERIFY(e.next().startsWith(QStringLiteral("0,0,000000000100")));
    }

    // The keys draw on the grid as the mouse does; every opening starts the cursor at the origin again.
    void keysReachTheDataAndEachOpeningStartsAtTheOrigin()
    {
        Editor e(true);
        DotGridWidget* widget = e.window->gridWidget();
        QCOMPARE(widget->cursorIndex(), 0);
        // From cell 0 the arrows lead to column 1, row 1, and Space sets it. Row 1 is bit 1, so
        // the digits of column 1 start with 02.
        pelmora::test::pressKeys(widget, QStringLiteral("Right Down Space"));
        QVERIFY(e.next().startsWith(QStringLiteral("0,0,000000020000")));
        QVERIFY(!e.window->isVisible());
        // The same window object is closed, reset and shown again, so anything left over from the
        // first drawing would turn up in the two checks below.
        e.window->resetForReopening();
        e.window->show();
        QCOMPARE(widget->cursorIndex(), 0);
        QCOMPARE(e.window->grid().setCount(), 0);
    }

    void closeBoxLeavesTheOpeningData()
    {
        Editor e(true);
        // A dot is drawn first, so the unchanged ComposedData proves that closing drops the
        // drawing instead of composing it.
        e.window->grid().Lbldot_Click(0);
        e.window->close();
        QVERIFY(!e.window->isVisible());
        QCOMPARE(e.common.ComposedData, QString(144, QLatin1Char('F')));
        QVERIFY(e.dialogs.asked.isEmpty());
    }

    void enterPressesNoButton()
    {
        Editor e(true);
        e.window->activateWindow();
        QLineEdit* edit = e.child<QComboBox>("ComboImageNo")->lineEdit();
        // Return in a QDialog normally presses the default button, and push buttons are candidates
        // for that unless told otherwise. A pressed CmdNext would ask and close the window, a
        // pressed CmdAll0 would fill the grid; the checks below rule out both.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(e.window->isVisible());
        QCOMPARE(e.window->grid().setCount(), 0);
        QVERIFY(e.dialogs.asked.isEmpty());
    }
};

// Expands to a main() that creates the QApplication the widgets need and runs the test slots, once
// per row where a _data slot exists. The moc include after it is needed because a Q_OBJECT class
// is defined in a .cpp.
QTEST_MAIN(TestFrmExternalFont)
#include "test_frm_external_font.moc"
