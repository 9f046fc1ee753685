// Port settings menu, window load and exit, and open failures, on a fake line.
#include "console_fixture.h"
#include "long_line_box.h"
#include "serial_port.h"

#include "dialogs.h"
#include "transaction_view.h"

#include <QAccessible>
#include <QAction>
#include <QFrame>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolTip>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
// The name is the action's objectName. An unknown name gives null, and the tests use the result
// without a check, so a renamed menu item must be renamed here too.
QAction* item(FrmPelmora& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}
// Returns every marked speed, slowest first, not just the first one found. Comparing with a list
// of one therefore also proves that the other four are unmarked, and an empty list means no mark
// at all.
QStringList checkedSpeeds(FrmPelmora& w)
{
    QStringList out;
    for (const char* n : {"Mnu_2400", "Mnu_4800", "Mnu_9600", "Mnu_19200", "Mnu_38400"})
        if (item(w, n)->isChecked())
            out << QString::fromLatin1(n);
    return out;
}
// Works like checkedSpeeds for the three port items, so two ports marked at once would show up as
// a longer list.
QStringList checkedPortItems(FrmPelmora& w)
{
    QStringList out;
    for (const char* n : {"Mnu_COM1", "Mnu_COM2", "Mnu_OtherDevice"})
        if (item(w, n)->isChecked())
            out << QString::fromLatin1(n);
    return out;
}
QWidget* child(FrmPelmora& w, const char* name)
{
    return w.findChild<QWidget*>(QString::fromLatin1(name));
}
} // namespace

// Each test builds its own window on a fake port, so it starts from the state after load: port 1
// open at 9600. Tests can run alone or in any order as long as none leaves application-wide state
// behind, such as the font or an open popup.
class TestPortLifecycle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadOpensPortOneAt9600()
    {
        ConsoleFixture f;
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.port.settings(), QStringLiteral("9600,N,8,1"));
        QCOMPARE(f.port.portName(), f.window->deviceForPort(1));
        QVERIFY(item(*f.window, "Mnu_COM1")->isChecked());
        QVERIFY(!item(*f.window, "Mnu_COM2")->isChecked());
        // 9600 is in force but its item carries no mark: a speed gets its mark when its item is
        // triggered, not from the setting the window loads with.
        QVERIFY(checkedSpeeds(*f.window).isEmpty());
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Trelko Rewrite Card Command"));
    }

    // Choosing a port and opening it are two steps. The port item closes the line and sets the new
    // device name at once; the speed item then opens that device with the new settings.
    void portItemClosesAndSpeedOpens()
    {
        ConsoleFixture f;
        item(*f.window, "Mnu_COM2")->trigger();
        QVERIFY(!f.port.isOpen());
        QVERIFY(item(*f.window, "Mnu_COM2")->isChecked());
        QVERIFY(!item(*f.window, "Mnu_COM1")->isChecked());
        QCOMPARE(f.port.portName(), f.window->deviceForPort(2));

        item(*f.window, "Mnu_38400")->trigger();
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.port.settings(), QStringLiteral("38400,N,8,1"));
        QCOMPARE(checkedSpeeds(*f.window), QStringList{QStringLiteral("Mnu_38400")});
    }

    void speedOnOpenPortChangesOnlyMarksAndSettings()
    {
        ConsoleFixture f;
        // Loading has already opened the port, so the count is taken here and compared later. An
        // unchanged count shows that the speed items did not close and reopen a line that was
        // open.
        const int opens = f.port.opens;
        item(*f.window, "Mnu_19200")->trigger();
        item(*f.window, "Mnu_9600")->trigger();
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.port.opens, opens);
        QCOMPARE(checkedSpeeds(*f.window), QStringList{QStringLiteral("Mnu_9600")});
    }

    // There is no shortcut for the port already in use: its item closes the line like the others,
    // and the mark stays where it was.
    void selectedPortItemStillCloses()
    {
        ConsoleFixture f;
        item(*f.window, "Mnu_COM1")->trigger();
        QVERIFY(!f.port.isOpen());
        QVERIFY(item(*f.window, "Mnu_COM1")->isChecked());
    }

    // Each step is a menu item; "other:PATH" answers "Other device..." with PATH, "other:" cancels it.
    void menuSequences_data()
    {
        // The columns after "steps" give the whole state expected once the last step is done;
        // nothing is compared between steps.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("portItems");
        QTest::addColumn<QStringList>("speeds");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("device"); // 1 or 2: that port item's device; 0: /dev/ttyACM3
        const QStringList com1{QStringLiteral("Mnu_COM1")};
        const QStringList com2{QStringLiteral("Mnu_COM2")};
        const QStringList other{QStringLiteral("Mnu_OtherDevice")};
        QTest::newRow("COM 2 closes")
            << QStringList{"Mnu_COM2"} << com2 << QStringList() << false << "9600,N,8,1" << 2;
        QTest::newRow("then 38400 opens port 2") << QStringList{"Mnu_COM2", "Mnu_38400"} << com2
                                                 << QStringList{"Mnu_38400"} << true << "38400,N,8,1" << 2;
        QTest::newRow("9600 on the open port")
            << QStringList{"Mnu_9600"} << com1 << QStringList{"Mnu_9600"} << true << "9600,N,8,1" << 1;
        // A checkable action flips its mark at every trigger unless something holds it, so a
        // second trigger could leave no speed marked. This row requires the mark to stay.
        QTest::newRow("the checked speed again stays checked")
            << QStringList{"Mnu_19200", "Mnu_19200"} << com1 << QStringList{"Mnu_19200"} << true
            << "19200,N,8,1" << 1;
        QTest::newRow("one speed after another") << QStringList{"Mnu_2400", "Mnu_4800"} << com1
                                                 << QStringList{"Mnu_4800"} << true << "4800,N,8,1" << 1;
        QTest::newRow("COM 1 when selected still closes")
            << QStringList{"Mnu_COM1"} << com1 << QStringList() << false << "9600,N,8,1" << 1;
        QTest::newRow("COM 2, COM 1, 4800") << QStringList{"Mnu_COM2", "Mnu_COM1", "Mnu_4800"} << com1
                                            << QStringList{"Mnu_4800"} << true << "4800,N,8,1" << 1;
        // The speed is set on the open port 1, then the port item closes the line. Mark and
        // settings both outlive the change: 19200 is still marked and still in the settings, while
        // the port is closed on device 2.
        QTest::newRow("speed kept across a port change")
            << QStringList{"Mnu_19200", "Mnu_COM2"} << com2 << QStringList{"Mnu_19200"} << false
            << "19200,N,8,1" << 2;
        QTest::newRow("other device")
            << QStringList{"other:/dev/ttyACM3"} << other << QStringList() << false << "9600,N,8,1" << 0;
        QTest::newRow("other device, then COM 2") << QStringList{"other:/dev/ttyACM3", "Mnu_COM2"} << com2
                                                  << QStringList() << false << "9600,N,8,1" << 2;
        // Cancelling must be told apart from choosing: the port that loading opened stays open,
        // and the mark stays on or returns to COM 1.
        QTest::newRow("other device cancelled changes nothing")
            << QStringList{"other:"} << com1 << QStringList() << true << "9600,N,8,1" << 1;
        // The path closes the line and marks the item, 2400 opens the device, and the cancelled
        // second question must leave all of that: other device marked, port open, same path.
        QTest::newRow("other device cancelled when it is the choice")
            << QStringList{"other:/dev/ttyACM3", "Mnu_2400", "other:"} << other << QStringList{"Mnu_2400"}
            << true << "2400,N,8,1" << 0;
    }
    void menuSequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, portItems);
        QFETCH(QStringList, speeds);
        QFETCH(bool, open);
        QFETCH(QString, settings);
        QFETCH(int, device);
        // Built after the row is fetched, so every sequence begins at the loaded state and no row
        // inherits the marks of the one before.
        ConsoleFixture f;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("other:"))) {
                // "other:" is six characters long, so "other:/dev/ttyACM3" leaves "/dev/ttyACM3"
                // and a bare "other:" leaves an empty path, which stands for cancel.
                const QString path = step.mid(6);
                if (path.isEmpty())
                    f.dialogs.cancelInput();
                else
                    f.dialogs.answerInput(path);
                // The answer has to be queued before this trigger, because the question is asked
                // while the trigger runs.
                item(*f.window, "Mnu_OtherDevice")->trigger();
            } else {
                item(*f.window, qPrintable(step))->trigger();
            }
        }
        QCOMPARE(checkedPortItems(*f.window), portItems);
        QCOMPARE(checkedSpeeds(*f.window), speeds);
        QCOMPARE(f.port.isOpen(), open);
        QCOMPARE(f.port.settings(), settings);
        QCOMPARE(f.port.portName(),
                 device == 0 ? QStringLiteral("/dev/ttyACM3") : f.window->deviceForPort(device));
    }

    // GIVEN an answer in the boxes
    // WHEN the operator changes the port and the line speed
    // THEN the boxes still show that request and answer.
    void portAndSpeedItemsKeepTheLastAnswer()
    {
        // The counterpart of portNoteGoesOnceThePortOpens: a real answer survives the port opening
        // again, while the note about a closed port does not.
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        f.window->commandButton(0x58)->click();
        const QString answer = f.response();
        // The box shows the answer as hex: STX, the command 58, then the status 20 handed to
        // answerEveryRequest. Checking the start makes sure that a true answer, not a note, is
        // what the later comparisons keep.
        QVERIFY(answer.startsWith(QStringLiteral("02 58 20")));
        item(*f.window, "Mnu_COM2")->trigger();
        QCOMPARE(f.response(), answer);
        item(*f.window, "Mnu_38400")->trigger();
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.response(), answer);
        // The request for 58h carries no data, so it is STX, command, ETX and the check byte,
        // 58^03 = 5B. The trailing blank is part of the text.
        QCOMPARE(f.syntax(), QStringLiteral("02 58 03 5B "));
    }

    void portNoteGoesOnceThePortOpens()
    {
        ConsoleFixture f;
        // Leaves the port closed with a device name set, which is the state in which a command
        // answers with the note instead of sending.
        item(*f.window, "Mnu_COM2")->trigger();
        f.window->commandButton(0x58)->click();
        QCOMPARE(f.response(), PortClosedText(f.port.portName()));
        // The whole note, also where it is wider than the box, once the mouse rests on it.
        QWidget* box = child(*f.window, "TxtResponse");
        // The help event is sent straight to the box, so the test does not depend on the hover
        // delay or on where the mouse really is.
        QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(box, &rest);
        QCOMPARE(box->toolTip(), f.response());
        // The tip is a window of its own; hiding it keeps it from staying up during the following
        // steps and tests.
        QToolTip::hideText();
        // Opening the port makes the note untrue, so the box must be empty afterwards, not merely
        // changed.
        item(*f.window, "Mnu_9600")->trigger();
        QCOMPARE(f.response(), QString());
    }

    // A note wider than the box, a long device name in it, is read whole: by the mouse in the tool tip,
    // by a screen reader as the box's value.
    void longPortNoteReadableWhole()
    {
        ConsoleFixture f;
        // Twenty characters of path and 480 of filler make a device name of 500, far wider than
        // the box of 553 pixels at ordinary font sizes.
        const QString device = QStringLiteral("/dev/serial/by-path/") + QString(480, QLatin1Char('x'));
        f.dialogs.answerInput(device);
        item(*f.window, "Mnu_OtherDevice")->trigger();
        f.window->commandButton(0x58)->click();
        QCOMPARE(f.response(), PortClosedText(device));
        QWidget* box = child(*f.window, "TxtResponse");
        QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(box, &rest);
        QCOMPARE(box->toolTip(), f.response());
        QToolTip::hideText();
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
        QVERIFY(reader);
        // Value and description are both compared with the full text, so a shortened display text
        // must not be what reaches the screen reader.
        QCOMPARE(reader->text(QAccessible::Value), f.response());
        QCOMPARE(reader->text(QAccessible::Description), f.response());
    }

    void windowLayout()
    {
        // The numbers here hold for the default font; largeFontScalesTheWindow covers the window
        // when it grows.
        ConsoleFixture f;
        FrmPelmora& w = *f.window;
        w.show();
        // The sizes are read only once the window is exposed, when its layout has been carried
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.centralWidget()->width(), 680);
        // The central area and the status bar share the height of 689, so a taller status bar
        // would have to take its pixels from the area above.
        QCOMPARE(w.centralWidget()->height() + w.statusBar()->height(), 689);
        QCOMPARE(w.width(), 680);
        // The index runs from 0 while the object names run from Line1, so Line1 belongs to y 200
        // and Line5 to y 520.
        for (int i = 0; i < 5; ++i) {
            auto* line = w.findChild<QFrame*>(QStringLiteral("Line%1").arg(i + 1));
            QVERIFY(line);
            const int y = QList<int>{200, 352, 408, 464, 520}.at(i);
            QCOMPARE(line->geometry().left(), 8);
            // QRect::right() is left + width - 1, one less than the true edge. The line spans 8 to
            // 672, a width of 664.
            QCOMPARE(line->geometry().right() + 1, 672);
            // A frame drawn as a line can be several pixels thick, so it only has to cover y; its
            // top need not equal it.
            QVERIFY2(line->geometry().top() <= y && line->geometry().bottom() >= y,
                     qPrintable(line->objectName()));
        }
        // The text is compared for labels only; the empty strings of the three boxes are
        // placeholders and are not checked.
        const struct {
            const char* name;
            QRect rect;
            const char* text;
        } controls[] = {
            {"lblCommand", {24, 528, 81, 25}, "Command :"},   {"TxtCommand", {120, 528, 33, 28}, ""},
            {"LblSyntax", {24, 596, 81, 25}, "Syntax :"},     {"TxtSyntax", {120, 592, 553, 28}, ""},
            {"LblResponse", {24, 640, 81, 25}, "Response :"}, {"TxtResponse", {120, 632, 553, 28}, ""},
        };
        for (const auto& c : controls) {
            QWidget* widget = child(w, c.name);
            QVERIFY2(widget, c.name);
            QCOMPARE(widget->geometry(), c.rect);
            if (auto* label = qobject_cast<QLabel*>(widget))
                QCOMPARE(label->text(), QLatin1String(c.text));
        }
        // The hints scroll inside a room of their own; the label starts where the room does.
        QCOMPARE(child(w, "LblHints")->mapTo(w.centralWidget(), QPoint(0, 0)), QPoint(168, 528));
        // The two panels, 380 and 300, add up to the window width of 680.
        QCOMPARE(child(w, "StatusPanel1")->width(), 380);
        QCOMPARE(child(w, "StatusPanel2")->width(), 300);
        QVERIFY(child(w, "StatusPanel2")->geometry().right() < w.statusBar()->width());
        QCOMPARE(w.statusBar()->objectName(), QStringLiteral("StatusBarFrmMain"));
    }

    // A large font scales the window with it: the box captions are whole, the grid keeps its shape, and
    // hints taller than their room are reached by Tab and scrolled by the keyboard.
    void largeFontScalesTheWindow_data()
    {
        QTest::addColumn<qreal>("pointSize");
        QTest::newRow("18 pt") << 18.0;
        QTest::newRow("24 pt") << 24.0;
    }
    void largeFontScalesTheWindow()
    {
        QFETCH(qreal, pointSize);
        // Kept so that the font can be put back; it is application-wide and would otherwise change
        // the sizes seen by later tests.
        const QFont before = QApplication::font();
        QFont large = before;
        large.setPointSizeF(pointSize);
        QApplication::setFont(large);
        ConsoleFixture f;
        // The window has been built under the large font and must keep its scale from here on.
        // Putting the font back before the first check means that a failing check, which returns
        // early, cannot leave it set.
        QApplication::setFont(before);
        FrmPelmora& w = *f.window;
        for (const char* name : {"lblCommand", "LblSyntax", "LblResponse"}) {
            auto* label = w.findChild<QLabel*>(QLatin1String(name));
            // The caption must fit inside its label, and the label must end left of the boxes, so
            // growing text is neither cut off nor laid over its neighbour.
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
            QVERIFY(label->geometry().right() < w.findChild<QWidget*>(QStringLiteral("TxtCommand"))->x());
        }
        // The ratio of the line heights of both fonts stands for the growth of the window. A
        // button is 105 wide at normal size; at a ratio of 2 it must be at least 105 * 2 * 0.8 =
        // 168, the 0.8 leaving room for rounding and for fonts whose width grows less than their
        // height.
        const qreal grow = QFontMetricsF(large).height() / QFontMetricsF(before).height();
        QVERIFY(w.commandButton(0x21)->width() >= qRound(105 * grow * 0.8));
        // Same grid: 25h right of 21h, 22h below it.
        QCOMPARE(w.commandButton(0x25)->y(), w.commandButton(0x21)->y());
        QVERIFY(w.commandButton(0x22)->y() > w.commandButton(0x21)->geometry().bottom());

        auto* hints = w.findChild<QScrollArea*>(QStringLiteral("HintsView"));
        // While the hints fit there is nothing to scroll, so the area must not be a stop for Tab.
        // The policy is expected to change below, once the scroll bar has a range.
        QCOMPARE(hints->focusPolicy(), Qt::NoFocus);
        f.answerEveryRequest(0x20, QByteArray(400, 'A'));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.commandButton(0x21)->click();
        // The range of the scroll bar can settle only after the event loop has run the layout, so
        // this retries instead of checking once.
        QTRY_VERIFY(hints->verticalScrollBar()->maximum() > 0);
        QCOMPARE(hints->focusPolicy(), Qt::TabFocus);
        hints->setFocus(Qt::TabFocusReason);
        // Starts from the top, so that a value above 0 after Page Down can only come from the key.
        hints->verticalScrollBar()->setValue(0);
        QTest::keyClick(hints, Qt::Key_PageDown);
        QVERIFY(hints->verticalScrollBar()->value() > 0);
    }

    // Tab goes through the button grid row by row, then down the boxes.
    void tabFollowsTheGrid_data()
    {
        // Each row is one step of Tab. A pair is enough to pin a turn in the order, such as the
        // end of a row, without listing the whole chain.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("next");
        QTest::newRow("along a row") << "Cmd21"
                                     << "Cmd25";
        QTest::newRow("end of a row to the next row") << "Cmd3B"
                                                      << "Cmd22";
        QTest::newRow("over the empty cells") << "Cmd32"
                                              << "Cmd40";
        QTest::newRow("4Dh after 4Eh, 44h after it") << "Cmd4E"
                                                     << "Cmd4D";
        QTest::newRow("the cancels in turn") << "Cmd54"
                                             << "Cmd55";
        QTest::newRow("reset to the last row") << "Cmd5F"
                                               << "Cmd58";
        QTest::newRow("Exit last of the grid") << "Cmd91"
                                               << "CmdExit";
        QTest::newRow("then the boxes") << "CmdExit"
                                        << "TxtCommand";
        QTest::newRow("down the boxes") << "TxtSyntax"
                                        << "TxtResponse";
    }
    void tabFollowsTheGrid()
    {
        QFETCH(QString, from);
        QFETCH(QString, next);
        ConsoleFixture f;
        f.window->show();
        // Qt has a focus widget only in an active window, so without this wait the Tab key might
        // move nothing.
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        auto* start = f.window->findChild<QWidget*>(from);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, Qt::Key_Tab);
        // Checked first, because focusWidget() may be null and the next line reads its name.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }

    // F10 opens the first menu; Alt, pressed and let go, takes the keyboard into the menu bar.
    void menusAnswerTheKeyboard()
    {
        ConsoleFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QTest::keyClick(f.window.get(), Qt::Key_F10);
        QAction* active = f.window->menuBar()->activeAction();
        QVERIFY(active);
        QCOMPARE(active->text(), QStringLiteral("&Setting"));
        // F10 may have opened the menu as a popup. Left open, it would hold the keyboard and the
        // Alt test below would not start from the plain window.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Clears the highlight as well, so that the Alt key has to bring the bar to life by
        // itself.
        f.window->menuBar()->setActiveAction(nullptr);

        // Press and release are separate because the menu bar reacts to Alt being let go with no
        // other key in between.
        QTest::keyPress(f.window.get(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(f.window.get(), Qt::Key_Alt);
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.window->menuBar()));
        // Right walks through every menu of the bar, About last.
        QStringList reached;
        // Alt has put the highlight on the first menu, so three steps to the right reach the
        // remaining three; a missing or extra menu would change the list.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(f.window->menuBar(), Qt::Key_Right);
            reached << f.window->menuBar()->activeAction()->text();
        }
        // The list has its own parentheses because the preprocessor would take the commas inside
        // the braces as separators of macro arguments.
        QCOMPARE(reached,
                 (QStringList{QStringLiteral("&View"), QStringLiteral("&Tools"), QStringLiteral("&About")}));
        // About has no menu to open, so Return runs it directly and the fake dialog service
        // records the box.
        QTest::keyClick(f.window->menuBar(), Qt::Key_Return);
        QCOMPARE(f.dialogs.asked.size(), 1);
        QCOMPARE(f.dialogs.asked.first().title,
                 QStringLiteral("Trelko Vantel/Corlis series Command Demonstration - Version 1.01"));
    }

    // Walked onto About from an open menu, the keys went back to the window (X11): the arrows still move
    // along the bar, Escape leaves it, and the button with the focus gets none of them.
    void arrowsGoOnFromAboutWhenTheKeysAreInTheWindow()
    {
        ConsoleFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QMenuBar* bar = f.window->menuBar();
        CommandButton* button = f.window->commandButton(0x21);
        button->setFocus();
        QAction* about = f.window->findChild<QAction*>(QStringLiteral("Mnu_About"));
        // Recreates the state by hand: the highlight is on About while the focus stays on the
        // button, so the keys below are sent to the button and not to the bar.
        bar->setActiveAction(about);
        QVERIFY(!QApplication::activePopupWidget());
        QTest::keyClick(button, Qt::Key_Right);
        // Right from the last entry wraps round to the first.
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("&Setting"));
        // Moving along the bar may open the menu arrived at. It is closed so that the next key
        // reaches the button again.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        // Each key is tried from About anew, since the one before has moved the highlight.
        bar->setActiveAction(about);
        QTest::keyClick(button, Qt::Key_Left);
        QCOMPARE(bar->activeAction()->text(), QStringLiteral("&Tools"));
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        bar->setActiveAction(about);
        QTest::keyClick(button, Qt::Key_Escape);
        QVERIFY(!bar->activeAction());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button));
        // An empty write list shows that no key press got through to the button and started its
        // command.
        QVERIFY(f.port.writes.isEmpty());
    }

    // The About box through the real message box: the title whole, only an OK button, no icon.
    void aboutBoxIsOkOnlyWithoutIcon()
    {
        FakeSerialPort port;
        // The real dialog service takes the place of the scripted one, so the test sees an actual
        // QMessageBox with its icon, buttons and width.
        QtDialogService dialogs;
        FrmPelmora w(port, dialogs, {});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString title =
            QStringLiteral("Trelko Vantel/Corlis series Command Demonstration - Version 1.01");
        // What the box showed, read while it is up and compared once it is closed.
        QString seenTitle;
        // -1 is no QMessageBox icon, while NoIcon is 0. Starting from 0 would let the icon check
        // pass even if the box had never been read.
        int icon = -1;
        QList<QMessageBox::StandardButton> buttons;
        int width = 0;
        int titleWidth = 0;
        // Armed before the trigger, which does not return until the box is closed. The timer fires
        // in the event loop of the box itself.
        QTimer::singleShot(50, &w, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no message box on screen the values keep their starting state, and the title
            // comparison below fails.
            if (!box)
                return;
            seenTitle = box->windowTitle();
            icon = box->icon();
            for (QAbstractButton* b : box->buttons())
                buttons << box->standardButton(b);
            width = box->width();
            titleWidth = box->fontMetrics().horizontalAdvance(title);
            // Return presses the default button; without it the trigger below would wait for an
            // operator.
            QTest::keyClick(box, Qt::Key_Return);
        });
        item(w, "Mnu_About")->trigger();
        QCOMPARE(seenTitle, title);
        QCOMPARE(icon, int(QMessageBox::NoIcon));
        QCOMPARE(buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
        // Room beside the title for the window manager's icon and buttons, so it is not cut short.
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 %2").arg(width).arg(titleWidth)));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // GIVEN a 52h cleaning that waits up to a minute
    // WHEN the operator closes the window
    // THEN the port closes and the wait ends, so the program does not linger without a window.
    void closingTheWindowEndsAWaitingTransaction()
    {
        ConsoleFixture f(6); // the minute becomes 10 s
        f.window->show();
        // Called when the request is written. Closing is put off by 20 ms, so that it arrives
        // while the transaction is waiting and not inside the write.
        f.port.onWrite = [&](const QByteArray&) {
            // The window is the timer's context object, so the call is dropped should the window
            // be destroyed first.
            QTimer::singleShot(20, f.window.get(), [&] { f.window->close(); });
        };
        QElapsedTimer clock;
        clock.start();
        // Blocks until the transaction is over; the event loop keeps running meanwhile, which is
        // how the timer gets to close the window.
        f.window->commandButton(0x52)->click();
        // Half of the shortened wait of 10 s, so running into the timeout cannot pass for an early
        // end, while slow machines still have room.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!f.port.isOpen());
        QVERIFY(!f.window->transactionRunning());
    }

    // GIVEN a read waiting for a card
    // WHEN the operator chooses another port meanwhile
    // THEN the read ends at once saying the chosen port is closed, the buttons are usable again, and a
    //      line speed opens the new port.
    void portChosenDuringAWaitEndsIt()
    {
        ConsoleFixture f(2); // 10 s
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(20, f.window.get(), [&] { item(*f.window, "Mnu_COM2")->trigger(); });
        };
        QElapsedTimer clock;
        clock.start();
        f.window->commandButton(0x21)->click();
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The menu item has already put the new device into the port, so portName() names the port
        // just chosen, not the one the read was started on.
        QCOMPARE(f.response(), PortClosedText(f.port.portName()));
        QVERIFY(f.window->commandButton(0x21)->isEnabled());
        item(*f.window, "Mnu_9600")->trigger();
        QVERIFY(f.port.isOpen());
    }

    // The option replaces the device of port 1 alone; port 2 must keep the name it has without any
    // option.
    void portOneStandsForTheGivenDevice()
    {
        FakeSerialPort port;
        ScriptedDialogs dialogs;
        StartOptions options;
        options.port1Device = QStringLiteral("/dev/ttyUSB0");
        FrmPelmora w(port, dialogs, options);
        // Has to come before the next line: the temporary window there shares this port and loads
        // with its own port 1, which sets the port name again.
        QCOMPARE(port.portName(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(w.deviceForPort(2), FrmPelmora(port, dialogs, {}).deviceForPort(2));
    }

    // A path typed in is treated like a port item: it closes the line and moves the mark, and a
    // speed then opens it.
    void otherDeviceAsksForAPath()
    {
        ConsoleFixture f;
        f.dialogs.answerInput(QStringLiteral("/dev/ttyACM3"));
        item(*f.window, "Mnu_OtherDevice")->trigger();
        QVERIFY(!f.port.isOpen());
        QCOMPARE(f.port.portName(), QStringLiteral("/dev/ttyACM3"));
        QVERIFY(item(*f.window, "Mnu_OtherDevice")->isChecked());
        QVERIFY(!item(*f.window, "Mnu_COM1")->isChecked());
        item(*f.window, "Mnu_4800")->trigger();
        QVERIFY(f.port.isOpen());
    }

    void openFailureIsReportedAndWindowStaysUsable()
    {
        FakeSerialPort port;
        // Set before the window is built, because the window opens the port while it loads.
        port.openError =
            QStringLiteral("Cannot open /dev/ttyS0: permission denied (on Linux the user must be "
                           "in the dialout group)");
        ScriptedDialogs dialogs;
        FrmPelmora w(port, dialogs, {});
        auto* response = w.findChild<LongLineBox*>(QStringLiteral("TxtResponse"));
        // The text is shown unchanged, so the advice about the group reaches the operator whole.
        QCOMPARE(response->text(), port.openError);
        // A command then says the port is closed, at once.
        w.commandButton(0x58)->click();
        // The closed-port note takes the place of the first error; the command does not try to
        // open the port itself.
        QCOMPARE(response->text(), PortClosedText(port.portName()));
        // The device comes back: a line speed opens it.
        port.openError.clear();
        w.findChild<QAction*>(QStringLiteral("Mnu_9600"))->trigger();
        QVERIFY(port.isOpen());
    }

    void lostDeviceBetweenTransactionsIsReportedOnce()
    {
        ConsoleFixture f;
        // The device goes while no command is waiting, so the loss has to reach the response box
        // by itself and not as the result of a transaction.
        f.port.vanish(QStringLiteral("gone"));
        QVERIFY(f.response().startsWith(QStringLiteral("Port lost (gone)")));
        QVERIFY(f.window->commandButton(0x58)->isEnabled());
    }

    // Exit has to do both: report the end through the fixture's flag and leave the port closed, so
    // that the device is free for other programs.
    void exitClosesThePortThenEnds()
    {
        ConsoleFixture f;
        f.window->findChild<QPushButton*>(QStringLiteral("CmdExit"))->click();
        QVERIFY(f.exited);
        QVERIFY(!f.port.isOpen());
    }

    void aboutBoxHasItsTitle()
    {
        ConsoleFixture f;
        item(*f.window, "Mnu_About")->trigger();
        QCOMPARE(f.dialogs.asked.size(), 1);
        QCOMPARE(f.dialogs.asked.first().title,
                 QStringLiteral("Trelko Vantel/Corlis series Command Demonstration - Version 1.01"));
        // The scripted service records the style asked for; aboutBoxIsOkOnlyWithoutIcon checks the
        // buttons that really appear.
        QCOMPARE(f.dialogs.asked.first().buttons, int(MsgBoxStyle::OkOnly));
        // The program's version is looked for in the text, while the 1.01 of the title is fixed.
        // PELMORA_VERSION must be a string literal for QStringLiteral to accept it.
        QVERIFY(f.dialogs.asked.first().text.contains(QStringLiteral(PELMORA_VERSION)));
    }

    void lineSettingsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The text has four fields split by commas: speed, parity, data bits, stop bits. Each
        // refused row spoils one thing, so it shows which rule turned it down; the empty text has
        // no field at all.
        QTest::newRow("9600") << "9600,N,8,1" << true;
        QTest::newRow("38400 even 7 2") << "38400,E,7,2" << true;
        QTest::newRow("missing field") << "9600,N,8" << false;
        QTest::newRow("letters") << "fast,N,8,1" << false;
        QTest::newRow("bad parity") << "9600,X,8,1" << false;
        QTest::newRow("bad stop bits") << "9600,N,8,3" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lineSettingsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // Only the return value is compared. The parsed fields are not read here, since they need
        // not mean anything after a refusal.
        LineSettings s;
        QCOMPARE(ParseLineSettings(text, &s), valid);
    }
};

QTEST_MAIN(TestPortLifecycle)
#include "test_port_lifecycle.moc"
