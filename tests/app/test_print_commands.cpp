// The print buffer and image commands: each opens its composer with the main window hidden and sends
// what the composer left behind.
#include "codec.h"
#include "console_fixture.h"
#include "dot_grid_widget.h"
#include "frm_external_font.h"
#include "frm_external_image.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
// Wraps readable data in the real framing. The 42h and 4Eh expectations are written out byte by
// byte instead, so the framing itself is also held to fixed bytes.
QByteArray packet(const char* command, const QByteArray& data)
{
    return HexToBytes(FramePacket(QString::fromLatin1(command), BytesToHex(data)));
}

// Everything an operator or a screen reader can tell of an editor window as it opens, one line a control,
// and the data it would leave if closed now.
QStringList describeEditor(QDialog* editor, const Common& common)
{
    // The first line covers the editor as a whole. A dash stands for no focus widget, so that
    // losing the focus shows as a difference and not as a crash.
    QStringList out{QStringLiteral("title %1 size %2x%3 focus %4 data %5")
                        .arg(editor->windowTitle())
                        .arg(editor->width())
                        .arg(editor->height())
                        .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                         : QStringLiteral("-"))
                        .arg(common.ComposedData)};
    // The search goes through all levels and returns the widgets in the order of the object tree,
    // so two openings can be compared line by line.
    for (QWidget* w : editor->findChildren<QWidget*>()) {
        // A line starts with the object name; without one a difference could not be traced to a
        // control.
        if (w->objectName().isEmpty())
            continue;
        QString line = QStringLiteral("%1 visible %2 enabled %3")
                           .arg(w->objectName())
                           .arg(w->isVisible())
                           .arg(w->isEnabled());
        // Cursor, selection and undo are included because they can survive although the text looks
        // untouched, as after typing something and deleting it again.
        if (auto* box = qobject_cast<QLineEdit*>(w))
            line += QStringLiteral(" text %1 cursor %2 selected %3 undo %4")
                        .arg(box->text())
                        .arg(box->cursorPosition())
                        .arg(box->selectedText())
                        .arg(box->isUndoAvailable());
        if (auto* label = qobject_cast<QLabel*>(w))
            line += QStringLiteral(" text %1").arg(label->text());
        if (auto* frame = qobject_cast<QGroupBox*>(w))
            line += QStringLiteral(" title %1").arg(frame->title());
        if (auto* option = qobject_cast<QRadioButton*>(w))
            line += QStringLiteral(" checked %1").arg(option->isChecked());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            line += QStringLiteral(" text %1 index %2 undo %3")
                        .arg(combo->currentText())
                        .arg(combo->currentIndex())
                        .arg(combo->lineEdit()->isUndoAvailable());
        if (auto* grid = qobject_cast<DotGridWidget*>(w)) {
            // The dots live in the editor and not in the widget, so the model is taken from
            // whichever of the two editor types this is. A grid in a third type would leave it
            // null.
            const DotGrid* model = nullptr;
            if (auto* image = qobject_cast<FrmExternalImage*>(editor))
                model = &image->grid();
            else if (auto* font = qobject_cast<FrmExternalFont*>(editor))
                model = &font->grid();
            QString cells;
            // One digit a cell joins dot and visibility: 0 is clear and hidden, 1 set but hidden,
            // 2 clear and visible, 3 set and visible. Hidden cells count too, so a dot left behind
            // outside the current size is noticed.
            for (int i = 0; i < model->cellCount(); ++i)
                cells += QString::number(model->DotState(i) + 2 * model->cellVisible(i));
            QString selectors;
            // Row selectors first, then column selectors, in one string without a separator.
            for (int r = 0; r < model->rows(); ++r)
                selectors += QString::number(model->rowSelectorVisible(r));
            for (int c = 0; c < model->columns(); ++c)
                selectors += QString::number(model->columnSelectorVisible(c));
            line += QStringLiteral(" cells %1 selectors %2").arg(cells, selectors);
            // A widget never shown has not been laid out yet.
            if (grid->isVisible())
                line += QStringLiteral(" size %1x%2").arg(grid->width()).arg(grid->height());
        }
        out << line;
    }
    return out;
}

// The first opening of an editor: everything changed that can be, then closed with ">>" or the close box.
void useEditor(QDialog* editor, bool image, bool next, ScriptedDialogs& dialogs)
{
    // The two kinds of editor have different controls; what they share, the grid, the window state
    // and the way out, follows after the branch.
    if (image) {
        editor->findChild<QLineEdit*>(QStringLiteral("TxtXCoordinate"))->setText(QStringLiteral("470"));
        editor->findChild<QLineEdit*>(QStringLiteral("TxtYCoordinate"))->setText(QStringLiteral("37"));
        editor->findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
        // Moves the focus to a definite box, so that the next opening has to set it again by
        // itself.
        editor->findChild<QLineEdit*>(QStringLiteral("TxtYCoordinate"))->setFocus();
    } else {
        editor->findChild<QRadioButton*>(QStringLiteral("Opt16dot"))->click();
        // Typed over the first entry, which stays the current one, and typed back to its text: what was
        // typed stays in the undo history.
        auto* number = editor->findChild<QComboBox*>(QStringLiteral("ComboImageNo"));
        // Two keys and two backspaces bring the text back, leaving the undo history as the only
        // trace, which describeEditor reports.
        QTest::keyClicks(number->lineEdit(), QStringLiteral("12"));
        QTest::keyClick(number->lineEdit(), Qt::Key_Backspace);
        QTest::keyClick(number->lineEdit(), Qt::Key_Backspace);
        number->setFocus();
        editor->findChild<QPushButton*>(QStringLiteral("CmdAll0"))->click();
    }
    auto* grid = editor->findChild<DotGridWidget*>(QStringLiteral("DotGrid"));
    // Sets a dot in the second cell, after CmdAll0 in the font editor has run, so that the drawing
    // is not empty when the editor closes.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(1).center());
    // A minimised state left on the window would carry over to its next opening.
    editor->setWindowState(Qt::WindowMinimized);
    if (next) {
        // The font editor asks a question of its own on the way out, so the answer must be waiting
        // before the button is clicked; the image editor asks none.
        if (!image)
            dialogs.answerMsgBox(MsgBoxResult::Ok);
        editor->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click();
    } else {
        editor->close();
    }
}
} // namespace

// Drives the composers through callbacks that run while they are open, and judges the commands by
// the bytes written, the dialogs asked and the texts in the main window.
class TestPrintCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void closedComposerSends_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QString>("title");
        // An empty title means that the title is not compared, as for the two image commands.
        QTest::newRow("41h print text") << 0x41 << packet("41", "2,0,47,Test Print")
                                        << "41h Data String = Control Header String + Text Data String";
        QTest::newRow("43h line image") << 0x43 << packet("43", "0") << QString();
        QTest::newRow("4Dh block image") << 0x4D << packet("4D", "0") << QString();
        QTest::newRow("44h font") << 0x44 << packet("44", QByteArray(144, 'F'))
                                  << "44h Double byte external character registered font command";
        QTest::newRow("45h font") << 0x45 << packet("45", QByteArray(144, 'F'))
                                  << "45h Single byte external character registered font command";
        // The length is given because the bytes are binary. With no data the check byte is 4E^03 =
        // 4D.
        QTest::newRow("4Eh barcode") << 0x4E << QByteArray("\x02\x4E\x03\x4D", 4)
                                     << "4Eh Barcode Data Setting command";
    }
    // GIVEN a composer command WHEN the operator closes the composer with its close box
    // THEN the main window was hidden meanwhile, comes back, and the composer's opening data is sent.
    void closedComposerSends()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, sent);
        QFETCH(QString, title);
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        // Starts as false, so a command that never opens its composer fails at the check below
        // instead of passing unseen.
        bool mainHidden = false;
        QString shownTitle;
        // Visibility and title are copied while the composer is up, since neither can be read in
        // that state once the click has returned.
        f.dialogs.driveModal([&](QDialog* composer) {
            mainHidden = !f.window->isVisible();
            shownTitle = composer->windowTitle();
            composer->close();
        });
        f.window->commandButton(std::uint8_t(code))->click();
        QVERIFY(mainHidden);
        QVERIFY(f.window->isVisible());
        if (!title.isEmpty())
            QCOMPARE(shownTitle, title);
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), sent);
    }

    // Unlike the commands of closedComposerSends, 42h sends nothing when its composer is just
    // closed; only the next button produces a request.
    void fortyTwoSendsOnlyWhatNextComposed()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.driveModal([](QDialog* composer) { composer->close(); });
        f.window->commandButton(0x42)->click();
        QVERIFY(f.port.writes.isEmpty());

        f.dialogs.driveModal(
            [](QDialog* composer) { composer->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click(); });
        f.window->commandButton(0x42)->click();
        QCOMPARE(f.port.writes.size(), 1);
        // The data is "2,0,47,0" and the check byte is the XOR from 42 through the ETX 03, which
        // comes to 5C. Twelve bytes: STX, command, eight of data, ETX and check byte.
        QCOMPARE(f.port.writes.first(), QByteArray("\x02\x42\x32\x2C\x30\x2C\x34\x37\x2C\x30\x03\x5C", 12));
    }

    // GIVEN an editor command WHEN the operator draws and presses ">>" THEN the request carries exactly
    // what the editor composed, one byte per character.
    void editorResultIsSent_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("sent");
        // The dot of cell 0 turns the first pair of digits into 01. For 44h, 2 + 142 digits of
        // four dots each make 576, or 24 by 24.
        QTest::newRow("44h") << 0x44 << packet("44", "0,0,01" + QByteArray(142, '0'));
        // 2 + 70 digits hold 288 dots, half of what 44h carries.
        QTest::newRow("45h") << 0x45 << packet("45", "0,0,01" + QByteArray(70, '0'));
        QTest::newRow("43h") << 0x43 << packet("43", "7,38,0100");
        // The four digits of the 43h row are followed here by 36 more, and a field "2" stands
        // before them.
        QTest::newRow("4Dh") << 0x4D << packet("4D", "470,38,2,0100" + QByteArray(36, '0'));
    }
    void editorResultIsSent()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, sent);
        ConsoleFixture f;
        f.answerEveryRequest();
        const bool font = code == 0x44 || code == 0x45;
        f.dialogs.driveModal([&](QDialog* editor) {
            // The image editors need a position first: it is typed and then taken over with CmdSet
            // before the dot is drawn. Both coordinates come back at the head of the data.
            if (!font) {
                editor->findChild<QLineEdit*>(QStringLiteral("TxtXCoordinate"))
                    ->setText(code == 0x43 ? QStringLiteral("7") : QStringLiteral("470"));
                editor->findChild<QLineEdit*>(QStringLiteral("TxtYCoordinate"))
                    ->setText(QStringLiteral("38"));
                editor->findChild<QPushButton*>(QStringLiteral("CmdSet"))->click();
            }
            auto* grid = editor->findChild<DotGridWidget*>(QStringLiteral("DotGrid"));
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).center());
            editor->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click();
        });
        // Queued before the command is clicked, because the font editor shows its box while that
        // click is still running.
        if (font)
            f.dialogs.answerMsgBox(MsgBoxResult::Ok);
        f.window->commandButton(std::uint8_t(code))->click();
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), sent);
        // The font editor shows its data ("Print Data", OK only) before it closes; the image editor says
        // nothing.
        int boxes = 0;
        // The record holds other kinds of dialog as well, so only message boxes are counted.
        for (const AskedDialog& asked : f.dialogs.asked) {
            if (asked.kind != AskedDialog::MsgBox)
                continue;
            ++boxes;
            QCOMPARE(asked.title, QStringLiteral("Print Data"));
            QCOMPARE(asked.buttons, MsgBoxStyle::OkOnly);
            // Drops STX and command in front and ETX and check byte behind, four bytes in all. The
            // box must show the very data that is sent.
            QCOMPARE(asked.text.toLatin1(), sent.mid(2, sent.size() - 4));
        }
        QCOMPARE(boxes, font ? 1 : 0);
        QVERIFY(f.window->isVisible());
    }

    // The panels are read after the click has returned, when the transaction is over, so texts
    // left by the transaction itself would fail the comparison.
    void fontCommandsSetThePanelsAgainAfterTheTransaction_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::newRow("44h") << 0x44 << "Expand the registered font to print buffer by command 41h"
                             << "24 dot Double byte -> ESC G; 16 dot Double byte -> ESC I";
        QTest::newRow("45h") << 0x45 << "Single byte external character font register command"
                             << "Expand the registered font to print buffer by command 41h";
    }
    void fontCommandsSetThePanelsAgainAfterTheTransaction()
    {
        QFETCH(int, code);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.driveModal([](QDialog* composer) { composer->close(); });
        f.window->commandButton(std::uint8_t(code))->click();
        QCOMPARE(f.panel(1), panel1);
        QCOMPARE(f.panel(2), panel2);
    }

    // GIVEN an editor used and closed WHEN it is opened again, by the same command or its twin THEN it
    // opens exactly as it does the first time, and sends what a first opening sends.
    void editorOpensAgainAsNew_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("next");
        // 43h and 4Dh use the image editor, 44h and 45h the font editor, so the rows cover the
        // same command twice as well as a change to its twin, and both ways of closing.
        QTest::newRow("4Dh >> then 4Dh") << 0x4D << 0x4D << true;
        QTest::newRow("4Dh closed then 43h") << 0x4D << 0x43 << false;
        QTest::newRow("43h >> then 4Dh") << 0x43 << 0x4D << true;
        QTest::newRow("44h >> then 44h") << 0x44 << 0x44 << true;
        QTest::newRow("44h closed then 45h") << 0x44 << 0x45 << false;
        QTest::newRow("45h >> then 44h") << 0x45 << 0x44 << true;
    }
    void editorOpensAgainAsNew()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, next);
        const bool image = first == 0x43 || first == 0x4D;
        // Shared by the baseline and the reused window so that both are described at the same
        // moment, after opening and before anything is touched. The callback runs during the click
        // below, while f and seen are still alive.
        const auto openAndDescribe = [](ConsoleFixture& f, int code, QStringList* seen) {
            f.dialogs.driveModal([&f, seen](QDialog* editor) {
                *seen = describeEditor(editor, f.window->common());
                editor->close();
            });
            f.window->commandButton(std::uint8_t(code))->click();
        };

        // The baseline: a window in which the second command is the first one ever used. Whatever
        // the editor looks like here is what a later opening must match.
        ConsoleFixture fresh;
        fresh.window->show();
        fresh.answerEveryRequest();
        QStringList asNew;
        openAndDescribe(fresh, second, &asNew);

        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        f.dialogs.driveModal([&](QDialog* editor) { useEditor(editor, image, next, f.dialogs); });
        f.window->commandButton(std::uint8_t(first))->click();
        // Confirms that the first use sent its request, so the last write further down belongs to
        // the second opening.
        QCOMPARE(f.port.writes.size(), 1);
        QStringList again;
        openAndDescribe(f, second, &again);
        // Compares every control at once; a setting added to an editor is covered as soon as
        // describeEditor reports it.
        QCOMPARE(again, asNew);
        QCOMPARE(f.port.writes.size(), 2);
        // The look of the window can be right while the data is stale, so the bytes sent are
        // compared too.
        QCOMPARE(f.port.writes.last(), fresh.port.writes.last());
        QCOMPARE(f.dialogs.asked.last().title, fresh.dialogs.asked.last().title);
    }

    void hintAndPanelsWhileTheComposerIsOpen()
    {
        ConsoleFixture f;
        QString hint;
        QString p1;
        // Hint and panel are read from inside the callback because the transaction that follows
        // the composer can replace them.
        f.dialogs.driveModal([&](QDialog* composer) {
            hint = f.hints();
            p1 = f.panel(1);
            composer->close();
        });
        f.window->commandButton(0x4E)->click();
        // The text is compared to the character, including the leading blanks and the line break
        // as \r\n.
        QCOMPARE(hint, QStringLiteral("         Send: STX 4Eh 'BarCode Control Header String' 'Barcode Data "
                                      "String' ETX BCC\r\nResponse: STX 4Eh Status ETX BCC"));
        QCOMPARE(p1, QStringLiteral("Barcode Data Setting Command"));
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
