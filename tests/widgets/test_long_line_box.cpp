// The long-text box against a read-only QLineEdit holding the same text: the same pixels, the same cursor
// and selection after the same keys and clicks, the same menu, and what assistive technology reads.
#include "long_line_box.h"
#include "wrapping_label.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextLayout>
#include <QToolTip>

#include <limits>
#include <memory>

using namespace pelmora;

namespace {

// A byte takes three characters, two upper-case hex digits and a blank, so n bytes give 3n
// characters and a blank at the end. Byte i is (i * 37 + 2) & 0xFF: the text begins "02 27 4C ".
// As 37 is odd, the 256 byte values come up once each before the pattern repeats.
QString spacedHex(int bytes)
{
    QString s;
    for (int i = 0; i < bytes; ++i)
        s += QStringLiteral("%1 ").arg((i * 37 + 2) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// A copy of the application's font, so family and size stay those of the Default rows and the
// shaping preference is what differs.
QFont unshapedFont()
{
    QFont f = QApplication::font();
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Each box in a window of its own, so each can have the focus of an active window.
struct Pair {
    // The windows stand before the pointers because members are initialised in the order of
    // declaration, and the two boxes take them as parents. The windows also delete the boxes, so a
    // Pair needs no destructor.
    QWidget lineWindow;
    QWidget boxWindow;
    QLineEdit* line = new QLineEdit(&lineWindow);
    LongLineBox* box = new LongLineBox(&boxWindow);

    // Both widgets get the same geometry, font and accessible name, so a difference in pixels or
    // in what is read comes from the widget itself.
    Pair(const QString& text, const QFont& font)
    {
        for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(box)}) {
            w->setGeometry(10, 10, 553, 28);
            w->setFont(font);
            w->setAccessibleName(QStringLiteral("Syntax"));
            w->window()->resize(600, 60);
            w->window()->show();
            (void)QTest::qWaitForWindowExposed(w->window());
        }
        line->setReadOnly(true);
        // QLineEdit holds 32767 characters unless told otherwise and cuts off the rest. The limit
        // has to be lifted before setText, or a text such as spacedHex(65536), 196608 characters
        // long, would differ between the two.
        line->setMaxLength(std::numeric_limits<int>::max());
        setText(text);
    }
    void setText(const QString& text)
    {
        line->setText(text);
        box->setText(text);
    }
    // Runs f on the line edit, then on the box, giving the focus to each just before. f gets a
    // plain QWidget and has to find out itself which of the two it was handed.
    template <typename F> void both(F f)
    {
        focus(line);
        f(static_cast<QWidget*>(line));
        focus(box);
        f(static_cast<QWidget*>(box));
    }
    // The window is made active first, since a widget has the keyboard focus only in the active
    // window. The reason matters too: a focus reason of Tab would select the whole text and spoil
    // the cursor or selection a test has set.
    static void focus(QWidget* w)
    {
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::OtherFocusReason);
    }
    // Cursor, selection start and selected text, as one comparable text.
    [[nodiscard]] QString lineState() const
    {
        // With nothing selected QLineEdit gives -1 as the selection's start, so a cursor at 12
        // reads "12 -1 []", and the box has to answer the same. The selected text is filled in
        // last, so a percent sign in it cannot be taken for a placeholder.
        return QStringLiteral("%1 %2 [%3]")
            .arg(line->cursorPosition())
            .arg(line->selectionStart())
            .arg(line->selectedText());
    }
    [[nodiscard]] QString boxState() const
    {
        return QStringLiteral("%1 %2 [%3]")
            .arg(box->cursorPosition())
            .arg(box->selectionStart())
            .arg(box->selectedText());
    }
};

// Focuses the widget first, so both are drawn in the focused state although one window at a time
// is active. Images of different formats compare as unequal, hence the conversion to one format.
QImage picture(QWidget* w)
{
    Pair::focus(w);
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Unshaped stands for unshapedFont() and Default for the application's font as it is; the data
// rows carry this choice and the tests make the font from it.
enum class Font { Unshaped, Default };

} // namespace

// addColumn and QFETCH pass the value through Qt's meta-type system, which has to know the type.
// The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Font)

class TestLongLineBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A box or label drawn opaque, with the window's background under its frame or text, looks as the
    // same one drawn over the window's background, also when its kept picture is copied.
    void opaqueOnWindowLooksAsOverTheWindow_data()
    {
        QTest::addColumn<bool>("label");
        QTest::newRow("line box") << false;
        QTest::newRow("wrapping label") << true;
    }
    void opaqueOnWindowLooksAsOverTheWindow()
    {
        QFETCH(bool, label);
        QWidget window;
        QPalette palette = window.palette();
        // A colour unlike the usual window grey, so a widget that fills its background from
        // elsewhere shows up in the comparison.
        palette.setColor(QPalette::Window, QColor(0xc8, 0xd8, 0xb0));
        window.setPalette(palette);
        window.resize(420, 140);
        // Makes the label or the box at height y. The two made for a row share text, x and size,
        // so apart from their place they differ in the opaque flag alone.
        const auto make = [&](int y, bool opaque) -> QWidget* {
            if (label) {
                auto* l = new WrappingLabel(
                    QStringLiteral("Send: STX 58h ETX 5Bh\r\nResponse: STX 58h Status ROM version ETX BCC"),
                    &window);
                l->setGeometry(10, y, 300, 50);
                l->setOpaqueOnWindow(opaque);
                return l;
            }
            auto* b = new LongLineBox(&window);
            b->setText(QStringLiteral("02 58 20 56 31 2E 30 03 02"));
            b->setGeometry(10, y, 300, 28);
            b->setFocusPolicy(Qt::NoFocus); // the frame of the focused box is drawn otherwise
            b->setOpaqueOnWindow(opaque);
            return b;
        };
        QWidget* over = make(10, false);
        QWidget* opaque = make(70, true);
        // With this attribute Qt no longer paints the background beneath the widget, which then
        // has to fill all of its pixels itself. The check makes sure that the opaque way of
        // drawing is what the pictures below compare.
        QVERIFY(opaque->testAttribute(Qt::WA_OpaquePaintEvent));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Drawn, copied from the kept picture, then drawn anew for a new text and a new background.
        for (int pass = 0; pass < 4; ++pass) {
            // Passes 0 and 1 change nothing, so the second can be served from a kept picture.
            // Neither widget has a palette of its own, so the new colour reaches both from the
            // window.
            if (pass == 3) {
                palette.setColor(QPalette::Window, QColor(0xe0, 0xc0, 0xd0));
                window.setPalette(palette);
            }
            if (pass == 2) {
                // Both widgets come from the same branch of make, so one that is not a QLabel must
                // be a LongLineBox and the static_cast holds.
                for (QWidget* w : {over, opaque}) {
                    if (auto* l = qobject_cast<QLabel*>(w))
                        l->setText(QStringLiteral("Time up! "));
                    else
                        static_cast<LongLineBox*>(w)->setText(QStringLiteral("Time up! "));
                }
            }
            // The window is grabbed at the widget's rectangle, not the widget alone, so the
            // window's own background under the widget is part of the picture.
            const QImage expected =
                window.grab(over->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown =
                window.grab(opaque->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shown, expected);
        }
    }

    // Without the animation a context menu is there at once when contextMenuAsTheLineEdits opens
    // it.
    void initTestCase() { QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false); }

    void looksTheSame_data()
    {
        QTest::addColumn<Font>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        // A negative length selects backwards and leaves the cursor at the lower end: from 4000
        // with -300, the characters 3700 to 3999 are selected and the cursor stands at 3700. A
        // length of 0 means that the row has no selection to compare.
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        // 6000 characters, far wider than the box. Position 3001 is 1000 * 3 + 1, between the two
        // digits of byte 1000, so the view has to scroll to the inside of a group.
        const QString request = spacedHex(2000);
        // 63 characters repeated 40 times, 2520 in all, with letters that reach below the line and
        // accented capitals that reach high, where clipping or a wrong baseline would show.
        const QString mixed =
            QStringLiteral("Card holder: J. Sample / valid 12-2031; No. 0042 * gjpqy ÀÉÎÕÜ ").repeated(40);
        QTest::newRow("short, cursor at the end")
            << Font::Unshaped << QStringLiteral("02 58 03 58 ") << 12 << 0 << 0;
        QTest::newRow("long, cursor at the start") << Font::Unshaped << request << 0 << 0 << 0;
        QTest::newRow("long, cursor at the end")
            << Font::Unshaped << request << int(request.size()) << 0 << 0;
        QTest::newRow("long, scrolled to the middle") << Font::Unshaped << request << 3001 << 0 << 0;
        QTest::newRow("long, selection in view") << Font::Unshaped << request << 0 << 7 << 50;
        QTest::newRow("long, selection backwards") << Font::Unshaped << request << 0 << 4000 << -300;
        QTest::newRow("all selected") << Font::Unshaped << request << 0 << 0 << int(request.size());
        QTest::newRow("letters and accents") << Font::Unshaped << mixed << 1203 << 0 << 0;
        QTest::newRow("shaped font, laid out whole") << Font::Default << mixed << 1203 << 1190 << 30;
        // The literal is split after \x01 because a hex escape takes in as many hex digits as
        // follow: written in one piece, the B would become part of the escape.
        QTest::newRow("control characters shown as blanks") << Font::Unshaped
                                                            << QStringLiteral("A\x01"
                                                                              "B\tC\nD")
                                                            << 0 << 0 << 0;
        QTest::newRow("empty") << Font::Unshaped << QString() << 0 << 0 << 0;
    }
    void looksTheSame()
    {
        QFETCH(Font, font);
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        // One Pair serves both steps, so the selection is made in a view already scrolled by the
        // cursor step.
        Pair pair(text, font == Font::Unshaped ? unshapedFont() : QApplication::font());
        for (int step = 0; step < 2; ++step) {
            // First the cursor alone (the view scrolls to it), then the selection from there.
            pair.both([&](QWidget* w) {
                if (auto* l = qobject_cast<QLineEdit*>(w))
                    step == 0 ? l->setCursorPosition(cursor) : l->setSelection(selectFrom, selectLength);
                else
                    step == 0 ? pair.box->setCursorPosition(cursor)
                              : pair.box->setSelection(selectFrom, selectLength);
            });
            // A row without a selection has nothing more to compare here. setSelection has already
            // run on both widgets by then, so the unfocused and disabled pictures below are taken
            // after it.
            if (step == 1 && selectLength == 0)
                break;
            const QImage expected = picture(pair.line);
            const QImage shown = picture(pair.box);
            // On a difference both pictures are saved to the working directory before the check
            // below ends the test. Blanks in the row's name become underscores, as in
            // "long_line_box_all_selected_shown.png".
            if (expected != shown) {
                const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
                expected.save(QStringLiteral("long_line_box_%1_expected.png").arg(tag));
                shown.save(QStringLiteral("long_line_box_%1_shown.png").arg(tag));
            }
            QVERIFY2(expected == shown, step == 0 ? "with the cursor placed" : "with the selection");
            // Equal pixels do not prove an equal state: a cursor or a selection's end may lie
            // outside the view.
            QCOMPARE(pair.boxState(), pair.lineState());
        }
        // Unfocused, in an inactive window.
        for (QWidget* w : {static_cast<QWidget*>(pair.line), static_cast<QWidget*>(pair.box)}) {
            Pair::focus(w);
            w->clearFocus();
        }
        // With no active window both are drawn in the inactive colours. grab() is called directly
        // from here on, since picture() would activate the window and give the focus back.
        QApplication::setActiveWindow(nullptr);
        QVERIFY(pair.line->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                pair.box->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // Disabled.
        pair.line->setEnabled(false);
        pair.box->setEnabled(false);
        QVERIFY(pair.line->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                pair.box->grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void frameFollowsSizeAndPalette()
    {
        // The box keeps the frame it drew: a new size or colours draw it again, as the line edit does.
        Pair pair(QStringLiteral("02 58 03 58 "), unshapedFont());
        // Besides comparing, this first drawing gives the box a frame to keep; without it the
        // change below would not show whether an old frame is replaced.
        QVERIFY(picture(pair.line) == picture(pair.box));
        for (QWidget* w : {static_cast<QWidget*>(pair.line), static_cast<QWidget*>(pair.box)}) {
            w->resize(300, 34);
            QPalette palette = w->palette();
            palette.setColor(QPalette::Base, QColor(255, 255, 200));
            palette.setColor(QPalette::Window, QColor(200, 220, 255));
            w->setPalette(palette);
        }
        QVERIFY(picture(pair.line) == picture(pair.box));
    }

    void toolTipMadeWhenAsked()
    {
        Pair pair(QStringLiteral("02 58 03 58 "), unshapedFont());
        // The maker reads the text when it is called. It is set while the text still begins "02
        // 58", so a tip made at this moment and kept would fail the comparison with "ABCDE".
        pair.box->setToolTipMaker([box = pair.box] { return box->text().left(5); });
        pair.box->setText(QStringLiteral("ABCDEFGH"));
        // The event is sent directly, which spares the test the wait for a resting mouse.
        QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), pair.box->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(pair.box, &rest);
        QCOMPARE(pair.box->toolTip(), QStringLiteral("ABCDE"));
        QToolTip::hideText();
        // Assistive technology reads the tool tip as the description, as of the text then.
        pair.box->setText(QStringLiteral("IJKLMNOP"));
        // No tool tip event is sent for this second text, so reading the description has to bring
        // the tip up to date by itself.
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(pair.box);
        QCOMPARE(box->text(QAccessible::Description), QStringLiteral("IJKLM"));
    }

    void keysMoveAndSelectTheSame_data()
    {
        QTest::addColumn<Font>("font");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("keys"); // key sequences, separated by blanks
        // Besides moving and selecting, the sequences hold typing, deleting, pasting and undoing,
        // which a read-only box has to refuse in the same way as the line edit.
        const char* sequences[] = {
            "Right Right Shift+Right Shift+Right",
            "Shift+Right Shift+Right Left",
            "Shift+Left Shift+Left Right",
            "End Home Shift+End",
            "Shift+End Shift+Home",
            "Ctrl+Right Ctrl+Right Ctrl+Shift+Right Ctrl+Shift+Left",
            "Ctrl+Left Ctrl+Left Ctrl+Shift+Left",
            "Ctrl+A Left",
            "Ctrl+A Right",
            "Ctrl+Home Ctrl+End",
            "Up Down PgUp PgDown",
            "A",
            "1",
            "Space",
            "Backspace",
            "Delete",
            "Shift+Delete",
            "Return",
            "Escape",
            "Tab",
            "Ctrl+X Ctrl+V Ctrl+Z Ctrl+Y",
            "Ctrl+Backspace Ctrl+Delete",
            "Ctrl+K",
            "Ctrl+U",
            "Ctrl+W",
            "Ctrl+A Ctrl+Shift+A",
            "Shift+Right Shift+Right Right",
            "Shift+Left Shift+Left Left",
            "Shift+Right Ctrl+Shift+Right Ctrl+C Ctrl+Insert",
        };
        // The text is 4528 characters long. Position 0 has nothing to its left, while 31 (10 * 3 +
        // 1) and 4000 (1333 * 3 + 1) lie between the two digits of a byte, near the start and far
        // along. The shaped font is tried from 31 alone.
        for (const char* s : sequences) {
            for (const int start : {0, 31, 4000})
                QTest::addRow("%s, from %d", s, start) << Font::Unshaped << start << QString::fromLatin1(s);
            QTest::addRow("%s, shaped font", s) << Font::Default << 31 << QString::fromLatin1(s);
        }
    }
    void keysMoveAndSelectTheSame()
    {
        QFETCH(Font, font);
        QFETCH(int, start);
        QFETCH(QString, keys);
        const QString text = spacedHex(1500) + QStringLiteral("end, with words. And-dashes ");
        Pair pair(text, font == Font::Unshaped ? unshapedFont() : QApplication::font());
        pair.line->setCursorPosition(start);
        pair.box->setCursorPosition(start);
        // The widgets are not reset between keys, so each key acts on the cursor and selection
        // left by the one before. Comparing after each key names the first that differs.
        for (const QString& k : keys.split(u' ')) {
            const QKeySequence seq(k);
            const auto key = Qt::Key(seq[0].key());
            const auto mods = seq[0].keyboardModifiers();
            // Whether the key is kept from the window's shortcuts, and whether it is taken.
            QString lineTook;
            QString boxTook;
            pair.both([&](QWidget* w) {
                // Before a key press Qt asks the focused widget with this event whether it wants
                // the key for itself; if it accepts, no shortcut fires. An event starts out
                // accepted, so it is set to ignored first: accepted afterwards means that the
                // widget asked for the key.
                QKeyEvent override(QEvent::ShortcutOverride, key, mods);
                override.ignore();
                QApplication::sendEvent(w, &override);
                // Only a sequence one character long, "A" or "1", carries text, as a typed
                // character does. "Space" and "Ctrl+A" are longer and are sent with an empty text.
                QKeyEvent press(QEvent::KeyPress, key, mods,
                                seq.toString().size() == 1 ? seq.toString() : QString());
                QApplication::sendEvent(w, &press);
                (w == pair.line ? lineTook : boxTook) = QStringLiteral("%1: override %2, press %3")
                                                            .arg(k)
                                                            .arg(override.isAccepted())
                                                            .arg(press.isAccepted());
            });
            QCOMPARE(pair.boxState(), pair.lineState());
            QCOMPARE(boxTook, lineTook);
            // The two states could agree after both had changed their text, so the box's text is
            // compared with the original as well.
            QCOMPARE(pair.box->text(), text);
        }
    }

    void mouseSelectsTheSame_data()
    {
        QTest::addColumn<Font>("font");
        QTest::addColumn<int>("cursor"); // where the view is scrolled to first
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("releaseX");
        QTest::addColumn<QString>("how");
        for (const Font f : {Font::Unshaped, Font::Default}) {
            const char* name = f == Font::Unshaped ? "unshaped" : "shaped";
            // The widget is 553 wide, so the clicks from -3 to 557 also fall outside its left and
            // right edges, where the nearest position has to be chosen as the line edit does.
            for (int x = -3; x < 560; x += 7)
                QTest::addRow("%s: click at %d", name, x) << f << 0 << x << x << QStringLiteral("click");
            for (int x = 0; x < 560; x += 23)
                QTest::addRow("%s: click at %d, scrolled", name, x)
                    << f << 3001 << x << x << QStringLiteral("click");
            QTest::addRow("%s: drag right", name) << f << 0 << 30 << 300 << QStringLiteral("drag");
            QTest::addRow("%s: drag left, scrolled", name)
                << f << 3001 << 400 << 12 << QStringLiteral("drag");
            QTest::addRow("%s: shift-click", name) << f << 0 << 40 << 222 << QStringLiteral("shift");
            for (int x = 5; x < 560; x += 37)
                QTest::addRow("%s: double-click at %d", name, x)
                    << f << 0 << x << x << QStringLiteral("double");
            QTest::addRow("%s: triple-click", name) << f << 0 << 100 << 100 << QStringLiteral("triple");
            QTest::addRow("%s: double-click and drag", name)
                << f << 0 << 100 << 250 << QStringLiteral("doubledrag");
        }
    }
    void mouseSelectsTheSame()
    {
        QFETCH(Font, font);
        QFETCH(int, cursor);
        QFETCH(int, pressX);
        QFETCH(int, releaseX);
        QFETCH(QString, how);
        const QString text = spacedHex(1500) + QStringLiteral("end, with words. And-dashes ");
        Pair pair(text, font == Font::Unshaped ? unshapedFont() : QApplication::font());
        pair.both([&](QWidget* w) {
            if (auto* l = qobject_cast<QLineEdit*>(w))
                l->setCursorPosition(cursor);
            else
                pair.box->setCursorPosition(cursor);
            // The view scrolls when painted.
            (void)w->grab();
            // 14 is half of the height of 28, so the points lie on the line of text.
            const QPoint press(pressX, 14);
            const QPoint release(releaseX, 14);
            if (how == QLatin1String("click")) {
                QTest::mouseClick(w, Qt::LeftButton, {}, press);
            } else if (how == QLatin1String("shift")) {
                // The plain click sets the end that stays fixed; the click with Shift then selects
                // from there to the release point.
                QTest::mouseClick(w, Qt::LeftButton, {}, press);
                QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, release);
            } else if (how == QLatin1String("drag")) {
                QTest::mousePress(w, Qt::LeftButton, {}, press);
                // A move halfway first, at 165 for the drag from 30 to 300, so the selection has
                // to grow over more than one move.
                QTest::mouseMove(w, (press + release) / 2);
                QTest::mouseMove(w, release);
                QTest::mouseRelease(w, Qt::LeftButton, {}, release);
            } else {
                // What is left are the three kinds that begin with a double-click: "double" ends
                // here, the other two go on below.
                QTest::mouseDClick(w, Qt::LeftButton, {}, press);
                // This click follows within the double-click interval, so it counts as the third
                // of a triple click.
                if (how == QLatin1String("triple"))
                    QTest::mouseClick(w, Qt::LeftButton, {}, press);
                if (how == QLatin1String("doubledrag")) {
                    // Waits 10 ms longer than the double-click interval before pressing. Sooner,
                    // the press would count as the third click and the drag would start from a
                    // triple click.
                    QTest::mousePress(w, Qt::LeftButton, {}, press, QApplication::doubleClickInterval() + 10);
                    QTest::mouseMove(w, release);
                    QTest::mouseRelease(w, Qt::LeftButton, {}, release);
                }
            }
        });
        QCOMPARE(pair.boxState(), pair.lineState());
    }

    void focusByTabSelectsAll()
    {
        QWidget window;
        // The Tab order follows the order in which the three are created, not their places:
        // before, box, after.
        auto* before = new QLineEdit(&window);
        auto* box = new LongLineBox(&window);
        auto* after = new QLineEdit(&window);
        box->move(0, 40);
        after->move(0, 80);
        box->setText(spacedHex(100));
        // Puts the cursor at the start, so that finding it at the end, position 300, shows that
        // arriving by Tab selected the text.
        box->setCursorPosition(0);
        window.show();
        QApplication::setActiveWindow(&window);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->selectedText(), box->text());
        QCOMPARE(box->cursorPosition(), box->text().size());
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        // Leaving by Tab drops the selection again, so the click below starts with nothing
        // selected.
        QVERIFY(!box->hasSelectedText());
        // A click gives the focus without selecting.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(30, 10));
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY(!box->hasSelectedText());
    }

    void copiesTheWholeText_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+A, Ctrl+C") << false;
        QTest::newRow("context menu: Select All, Copy") << true;
    }
    void copiesTheWholeText()
    {
        QFETCH(bool, byMenu);
        // 196608 characters, six times what a QLineEdit takes by default, so a copy cut short at
        // such a limit would be noticed.
        Pair pair(spacedHex(65536), unshapedFont());
        pair.box->setCursorPosition(0);
        Pair::focus(pair.box);
        // Emptied first, so a text left by an earlier row cannot make the comparison pass.
        QGuiApplication::clipboard()->clear();
        if (!byMenu) {
            QTest::keyClick(pair.box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(pair.box, Qt::Key_C, Qt::ControlModifier);
        } else {
            // A new menu is made for each item because its actions are enabled for the selection
            // at that moment: Copy is of use once Select All has run. The caller owns the menu.
            // The texts are matched by their beginning, since a shortcut may follow.
            for (const QString& item : {QStringLiteral("Select All"), QStringLiteral("&Copy")}) {
                std::unique_ptr<QMenu> menu(pair.box->createStandardContextMenu());
                for (QAction* a : menu->actions())
                    if (a->text().startsWith(item))
                        a->trigger();
            }
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), pair.box->text());
    }

    void contextMenuAsTheLineEdits_data()
    {
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<int>("selectLength");
        QTest::newRow("nothing selected") << 0 << 0;
        QTest::newRow("some selected") << 3 << 5;
        // 300 is the whole length of spacedHex(100), the case in which the line edit's menu has
        // Select All turned off.
        QTest::newRow("all selected") << 0 << 300;
    }
    void contextMenuAsTheLineEdits()
    {
        QFETCH(int, selectFrom);
        QFETCH(int, selectLength);
        Pair pair(spacedHex(100), unshapedFont());
        pair.line->setSelection(selectFrom, selectLength);
        pair.box->setSelection(selectFrom, selectLength);
        std::unique_ptr<QMenu> expected(pair.line->createStandardContextMenu());
        std::unique_ptr<QMenu> shown(pair.box->createStandardContextMenu());
        QCOMPARE(shown->objectName(), expected->objectName());
        // Turns a menu into a list of its texts, with "-" for a separator and " (off)" after a
        // disabled item, so one comparison covers order, wording and state.
        const auto describe = [](QMenu* m) {
            QStringList out;
            for (QAction* a : m->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + (a->isEnabled() ? "" : " (off)"));
            return out;
        };
        const QStringList items = describe(expected.get());
        QCOMPARE(describe(shown.get()), items);
        // These menus go before the next ones open. They bear the same object name, and findChild
        // below could otherwise find one of them instead of the menu opened by the event.
        expected.reset();
        shown.reset();
        // The menu opens on the context menu event (offscreen it cannot be seen, neither the line edit's).
        for (QWidget* w : {static_cast<QWidget*>(pair.line), static_cast<QWidget*>(pair.box)}) {
            Pair::focus(w);
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w, &event);
            const QPointer<QMenu> open = w->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
            QVERIFY2(open, qPrintable(w->metaObject()->className()));
            QCOMPARE(describe(open), items);
            open->close();
            // The QPointer becomes null if closing has already destroyed the menu, and deleting
            // null does nothing.
            delete open.data();
        }
    }

    void sizesAsTheLineEdits()
    {
        Pair pair(QStringLiteral("02 "), unshapedFont());
        // The hints and policies decide how much room a layout gives a widget, so with these equal
        // the box takes the place of a line edit without moving its neighbours.
        QCOMPARE(pair.box->sizeHint(), pair.line->sizeHint());
        QCOMPARE(pair.box->minimumSizeHint(), pair.line->minimumSizeHint());
        QCOMPARE(pair.box->sizePolicy(), pair.line->sizePolicy());
        QCOMPARE(pair.box->focusPolicy(), pair.line->focusPolicy());
        QCOMPARE(pair.box->cursor().shape(), pair.line->cursor().shape());
        QCOMPARE(pair.box->contextMenuPolicy(), pair.line->contextMenuPolicy());
    }

    void readByAssistiveTechnologyAsTheLineEdit()
    {
        const QString text = spacedHex(3000) + QStringLiteral("end, with words. ");
        Pair pair(text, unshapedFont());
        pair.line->setCursorPosition(0);
        pair.box->setCursorPosition(0);
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(pair.line);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(pair.box);
        QVERIFY(line && box);
        QCOMPARE(box->role(), line->role());
        for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
            QCOMPARE(box->text(t), line->text(t));
        const QAccessible::State ls = line->state();
        const QAccessible::State bs = box->state();
        QCOMPARE(bs.readOnly, ls.readOnly);
        QCOMPARE(bs.editable, ls.editable);
        QCOMPARE(bs.selectableText, ls.selectableText);
        QCOMPARE(bs.focusable, ls.focusable);
        QAccessibleTextInterface* lt = line->textInterface();
        QAccessibleTextInterface* bt = box->textInterface();
        // The editing interface has to be there although the box is read-only, as it is for the
        // line edit; the end of this test checks that its calls change nothing.
        QVERIFY(lt && bt && box->editableTextInterface());
        QCOMPARE(bt->characterCount(), lt->characterCount());
        QCOMPARE(bt->text(0, bt->characterCount()), text);
        QCOMPARE(bt->text(100, 130), lt->text(100, 130));
        QCOMPARE(bt->cursorPosition(), lt->cursorPosition());
        // The text has 9017 characters. Offsets 0 to 2 are the digits and blank of the first byte,
        // 3 begins the second, 8999 is the blank before "end", and 9014 is the s of "words".
        for (const int offset : {0, 1, 2, 3, 8999, int(text.size()) - 3})
            for (const auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                        QAccessible::SentenceBoundary, QAccessible::LineBoundary}) {
                int ls0 = 0, le0 = 0, bs0 = 0, be0 = 0;
                QCOMPARE(bt->textAtOffset(offset, boundary, &bs0, &be0),
                         lt->textAtOffset(offset, boundary, &ls0, &le0));
                QCOMPARE(bs0, ls0);
                QCOMPARE(be0, le0);
                QCOMPARE(bt->textAfterOffset(offset, boundary, &bs0, &be0),
                         lt->textAfterOffset(offset, boundary, &ls0, &le0));
                QCOMPARE(bt->textBeforeOffset(offset, boundary, &bs0, &be0),
                         lt->textBeforeOffset(offset, boundary, &ls0, &le0));
            }
        // Selection and cursor set through the interface.
        lt->setSelection(0, 10, 40);
        // The interface takes a start and an end, not a start and a length as the widget does: 10
        // and 40 select 30 characters and leave the cursor at 40.
        bt->setSelection(0, 10, 40);
        QCOMPARE(pair.boxState(), pair.lineState());
        int a = 0, b = 0, c = 0, d = 0;
        lt->selection(0, &a, &b);
        bt->selection(0, &c, &d);
        QCOMPARE(bt->selectionCount(), lt->selectionCount());
        QCOMPARE(qMakePair(c, d), qMakePair(a, b));
        lt->removeSelection(0);
        bt->removeSelection(0);
        lt->setCursorPosition(5000);
        bt->setCursorPosition(5000);
        QCOMPARE(pair.boxState(), pair.lineState());
        lt->scrollToSubstring(7000, 7010);
        // For the line edit, scrolling to a range moves the cursor to its start, so both now stand
        // at 7000; the check of a character's rectangle below builds on that.
        bt->scrollToSubstring(7000, 7010);
        QCOMPARE(pair.boxState(), pair.lineState());
        // The character under a point is the one drawn there (the cursor at 7000 is at the right edge).
        (void)pair.box->grab();
        // Rectangles and points of the interface are in screen coordinates, hence mapFromGlobal
        // below. Character 6997 lies just left of the cursor and so inside the view. A point one
        // pixel in from its left edge, at half height, has to lead back to the same offset.
        const QRect r = bt->characterRect(6997);
        QVERIFY(!r.isEmpty());
        QVERIFY(pair.box->rect().contains(pair.box->mapFromGlobal(r.center())));
        QCOMPARE(bt->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), 6997);
        // Read-only for assistive technology too: nothing it edits changes the box.
        box->editableTextInterface()->insertText(0, QStringLiteral("X"));
        box->editableTextInterface()->replaceText(0, 3, QStringLiteral("X"));
        box->editableTextInterface()->deleteText(0, 3);
        box->setText(QAccessible::Value, QStringLiteral("X"));
        QCOMPARE(pair.box->text(), text);
    }

    void layoutFollowsTheFontsAdvances()
    {
        // The boundaries the box computes are where a layout of the whole text puts them.
        const QString text =
            spacedHex(400) + QStringLiteral("Card holder: J. Sample, valid 12-2031; ÀÉÎ gjq ");
        const QFont font = unshapedFont();
        LongLineBox box;
        box.setFont(font);
        box.resize(553, 28);
        box.setText(text);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.beginLayout();
        // The line is given no width, so endLayout lets it take the whole text, and cursorToX then
        // measures from one common start.
        QTextLine l = layout.createLine();
        layout.endLayout();
        // 13 is not a multiple of 3, so the steps fall in turn on a first digit (0), a second
        // digit (13) and a blank (26), and reach the words at the end.
        for (int i = 0; i <= text.size(); i += 13) {
            box.setCursorPosition(i);
            (void)box.grab();
            const int expected = qRound(l.cursorToX(i));
            // Read after the grab, because the box scrolls to its cursor when it is painted.
            const QRect r = box.characterRect(i);
            if (i == text.size())
                break;
            // The box scrolls, so compare the distance between two characters.
            const QRect r0 = box.characterRect(std::max(0, i - 5));
            // The scroll offset is in both rectangles and cancels out. At i = 13 the distance from
            // character 8 to 13 is compared; at i = 0 the character is compared with itself and
            // both sides are 0.
            QCOMPARE(r.x() - r0.x(), expected - qRound(l.cursorToX(std::max(0, i - 5))));
        }
    }
};

// Supplies main with the application object the widgets need. The moc file is included after it
// because the test class, with its Q_OBJECT, is declared in this source file and not in a header.
QTEST_MAIN(TestLongLineBox)
#include "test_long_line_box.moc"
