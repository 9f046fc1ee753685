// The print data composer: the 41h and 42h data it leaves behind, the eighteen control-sequence buttons
// with their prompts, accepted values and bodies, the Notice, the range checks when the focus leaves a
// number box, and the key filter of the number boxes. Model tables first, then the real window offscreen.
#include "codec.h"
#include "common.h"
#include "composer_window.h"
#include "frm_print_buffer.h"
#include "number_box.h"
#include "print_buffer_fixture.h"
#include "scripted_dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// The escape character that stands before the command letters in the expected bodies.
const QString kEsc = QString(QChar(0x1B));
const QString kCrLf = QStringLiteral("\r\n");

// Looks a button up by its exact caption in the table the window itself uses. The comparison minds
// upper and lower case, which it must: "ESC S" and "ESC s", or "ESC I" and "ESC i", are different
// commands. Returns -1 for an unknown caption, and the caller has to check for it before using the
// index.
int buttonIndex(const QString& caption)
{
    const auto& buttons = SequenceButtons();
    for (int i = 0; i < kSequenceButtonCount; ++i) {
        if (QLatin1String(buttons.at(static_cast<std::size_t>(i)).caption) == caption)
            return i;
    }
    return -1;
}

// Turns composed data into the bytes as sent, written as spaced hex, so that a whole packet can be
// compared at a glance. Outer blanks are trimmed to keep the expected strings simple. For code 42
// and "2,0,47,0" the result is 02, the code, the eight data characters, 03 and a check byte of 5C.
QString packet(const QString& code, const QString& data)
{
    return SpacedHex(FramePacket(code, AsciiToHex(data))).trimmed();
}

// A window of the given mode, shown and active so that focus moves as the operator's would.
struct Window : pelmora::test::ComposerWindow<FrmPrintBuffer> {
    // The shared values have to be in place before open(), because the window picks its mode and
    // texts from them while opening. composedBefore plants a value that tests can later find
    // untouched.
    explicit Window(bool printDataMode, const QString& composedBefore = {})
    {
        common.PrintDataMode = printDataMode;
        common.ComposedData = composedBefore;
        common.CardArrangement = QStringLiteral("3"); // as an earlier opening may have left it
        open();
    }
    // Searches the whole tree below the window, hidden widgets included, and gives null when no
    // child has that name and type. Tests whose names are built from data check for null before
    // using the result.
    template <typename T> T* find(const QString& name) const { return window->findChild<T*>(name); }
    QLineEdit* box(const QString& name) const { return find<QLineEdit>(name); }
    // n is the number in the label's object name, 1 or 2 in these tests. The text can still be
    // read after the window has closed, since the window object lives on.
    [[nodiscard]] QString panel(int n) const
    {
        return find<QLabel>(QStringLiteral("StatusBarFrmPrintBuffer_Panel%1").arg(n))->text();
    }
};

} // namespace

// The bodies are checked on the model alone through PrintBufferFixture; prompts, focus and keys
// need the real window. In both, the answers to message and input boxes are queued before the
// action that asks for them, because the questions come up while that action is still running.
class TestFrmPrintBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- 41h and 42h data -------------------------------------------------------------------------

    void closedAtOnceIn41hSendsTheDesignText()
    {
        Window w(true);
        QCOMPARE(w.common.ComposedData, QStringLiteral("Test Print")); // set on activation
        w.window->close();
        // Closing is enough to compose in this mode. The header "2,0,47," holds direction, X and Y
        // as the window opened with them, and is put before the text that was there since
        // activation.
        QCOMPARE(w.common.ComposedData, QStringLiteral("2,0,47,Test Print"));
        QVERIFY(w.window->composed());
        // The last byte is the exclusive or of the bytes from the code 41 up to and including 03,
        // here 28h. A single changed character in the header or text would give another value, so
        // the two bytes stand for the whole packet.
        QVERIFY(packet(QStringLiteral("41"), w.common.ComposedData).endsWith(QStringLiteral("03 28")));
    }

    // The values are read at the moment of closing, so edits made by program count without the
    // focus ever leaving a box. It ends the window through reject(), the other way out beside
    // close(), and expects the same composing.
    void closingIn41hTakesThePrintTextAsItStands()
    {
        // GIVEN the print text edited after the window opened, over two lines, and direction 1
        Window w(true);
        auto* text = w.find<QPlainTextEdit>(QStringLiteral("TxtPrint"));
        text->setPlainText(QStringLiteral("AB\nCD"));
        w.find<QRadioButton>(QStringLiteral("Opt_direction1"))->click();
        w.box(QStringLiteral("TxtXCoordinate"))->setText(QStringLiteral("12"));
        // WHEN the close box closes it
        w.window->reject();
        // THEN the edited text goes, with the unit's CR LF line break
        QCOMPARE(w.common.ComposedData, QStringLiteral("1,12,47,AB\r\nCD"));
    }

    void nextIn42hComposesTheImageData()
    {
        Window w(false, QStringLiteral("earlier"));
        // Unlike 41h, opening in this mode does not write to ComposedData; the earlier value stays
        // until ">>>" is pressed.
        QCOMPARE(w.common.ComposedData, QStringLiteral("earlier"));
        w.find<QPushButton>(QStringLiteral("CmdNext"))->click();
        QVERIFY(!w.window->isVisible());
        // Direction, X, Y and the image number, joined by commas. Here the image number takes the
        // place the text has in 41h.
        QCOMPARE(w.common.ComposedData, QStringLiteral("2,0,47,0"));
        QVERIFY(w.window->composed());
        QCOMPARE(packet(QStringLiteral("42"), w.common.ComposedData),
                 QStringLiteral("02 42 32 2C 30 2C 34 37 2C 30 03 5C"));
    }

    // The changed image number is there to show that nothing is picked up on closing: in 42h the
    // button alone composes, and composed() tells the caller that it was not used.
    void closedIn42hWithoutNextComposesNothing()
    {
        Window w(false, QStringLiteral("earlier"));
        w.box(QStringLiteral("TxtImageNo"))->setText(QStringLiteral("12"));
        w.window->close();
        QVERIFY(!w.window->composed());
        QCOMPARE(w.common.ComposedData, QStringLiteral("earlier"));
    }

    // --- Opening state and layout ------------------------------------------------------------------

    void opens41hWithTheDesignValues()
    {
        Window w(true);
        // Window plants "3" before opening, so "2" here proves that the opening itself sets the
        // value and does not carry over the last choice.
        QCOMPARE(w.common.CardArrangement, QStringLiteral("2"));
        QCOMPARE(w.window->windowTitle(),
                 QStringLiteral("41h Data String = Control Header String + Text Data String"));
        QVERIFY(w.find<QRadioButton>(QStringLiteral("Opt_direction2"))->isChecked());
        QCOMPARE(w.box(QStringLiteral("TxtXCoordinate"))->text(), QStringLiteral("0"));
        QCOMPARE(w.box(QStringLiteral("TxtYCoordinate"))->text(), QStringLiteral("47"));
        QCOMPARE(w.find<QPlainTextEdit>(QStringLiteral("TxtPrint"))->toPlainText(),
                 QStringLiteral("Test Print"));
        QVERIFY(w.find<QWidget>(QStringLiteral("FraDescription0"))->isVisible());
        QVERIFY(!w.find<QWidget>(QStringLiteral("FraDescription1"))->isVisible());
        QVERIFY(!w.find<QWidget>(QStringLiteral("FraImageNo"))->isVisible());
        QVERIFY(w.find<QWidget>(QStringLiteral("FraPrintText"))->isVisible());
        // Two columns: the print text and the buttons to the right of the direction frame.
        const auto* direction = w.find<QWidget>(QStringLiteral("FraDirection"));
        const auto* printText = w.find<QWidget>(QStringLiteral("FraPrintText"));
        // Both positions are mapped to the window so they can be compared even if the frames have
        // different parents: the left edge of the print text against the right edge of the
        // direction frame.
        QVERIFY(printText->mapTo(w.window.get(), QPoint()).x() >=
                direction->mapTo(w.window.get(), QPoint(direction->width(), 0)).x());
    }

    void opens42hNarrowWithTheImageNumber()
    {
        Window w(false);
        QCOMPARE(w.common.CardArrangement, QStringLiteral("2"));
        QCOMPARE(w.window->windowTitle(), QStringLiteral("42h Internal image data expand command"));
        QCOMPARE(w.panel(1), QStringLiteral("Internal Image No : 0 - 1999"));
        QVERIFY(!w.find<QWidget>(QStringLiteral("FraPrintText"))->isVisible());
        QVERIFY(!w.find<QWidget>(QStringLiteral("FraCmdBtn"))->isVisible());
        QVERIFY(w.find<QWidget>(QStringLiteral("FraImageNo"))->isVisible());
        QCOMPARE(w.box(QStringLiteral("TxtImageNo"))->text(), QStringLiteral("0"));
        QCOMPARE(w.find<QPushButton>(QStringLiteral("CmdNext"))->text(), QStringLiteral(">>>"));
        // frameGeometry() counts the window frame as well as the contents, so 416 is the outer
        // width.
        QCOMPARE(w.window->frameGeometry().width(), 416);
    }

    // Each frame's caption and the texts inside it, as they stand (the illustration's typo included).
    void framesCarryTheirCaptionsAndTexts_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("texts"); // labels, or the options' captions
        // Both illustrations carry these three labels; their rows add just the two ranges, which
        // change places between vertical and horizontal.
        const QStringList shared{"Origin (0,0)", "Insert Card Direction",
                                 "Reference Point (X,Y) = Left Bootom"};
        QTest::newRow("direction") << "FraDirection"
                                   << "Card Arrangement Direction"
                                   << QStringList{"'0': Vertical + Overwrite", "'1': Horizontal + Overwrite",
                                                  "'2': Vertical + Added Writing",
                                                  "'3': Horizontal + Added Writing"};
        QTest::newRow("coordinate") << "FraCoordinate"
                                    << "Printing Coordinate" << QStringList{"X-Coordinate", "Y-Coordinate"};
        QTest::newRow("print text") << "FraPrintText"
                                    << "Print Text" << QStringList{};
        QTest::newRow("sequence buttons") << "FraCmdBtn"
                                          << "" << QStringList{};
        QTest::newRow("image number") << "FraImageNo"
                                      << "Image No" << QStringList{};
        QTest::newRow("vertical") << "FraDescription0"
                                  << "Vertical" << QStringList{"X: 0 - 319", "Y: 0 - 479"} + shared;
        QTest::newRow("horizontal") << "FraDescription1"
                                    << "Horizontal" << QStringList{"X: 0 - 479", "Y: 0 - 319"} + shared;
    }
    void framesCarryTheirCaptionsAndTexts()
    {
        QFETCH(QString, frame);
        QFETCH(QString, caption);
        QFETCH(QStringList, texts);
        Window w(true);
        auto* box = w.find<QGroupBox>(frame);
        QVERIFY2(box, qPrintable(frame));
        QCOMPARE(box->title(), caption);
        // Collects the texts by widget type, and hidden frames are found like visible ones, so a
        // single 41h window serves all rows. Sorting both lists removes the order in which the
        // children were created, while an extra, absent or doubled text still makes them differ.
        QStringList seen;
        for (const QLabel* label : box->findChildren<QLabel*>())
            seen << label->text();
        for (const QRadioButton* option : box->findChildren<QRadioButton*>())
            seen << option->text();
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
    }

    void sequenceButtonsStandInThreeColumnsOfSix()
    {
        Window w(true);
        // Listed from top to bottom, one line for each column from left to right.
        const QStringList columns[3] = {
            {"ESC E/e", "ESC G", "ESC I", "ESC g", "ESC i", "ESC S"},
            {"ESC s", "ESC L/I", "ESC M/m", "ESC X/x", "ESC Y/y", "ESC D"},
            {"ESC d", "ESC W/w", "ESC V/v", "ESC B/b", "ESC J/j", "ESC F/f"},
        };
        // Checks the order and not exact places: within a column each button is lower than the one
        // before, and each column's last button is further right than that of the column before.
        // Starting at -1 lets the first button stand at 0.
        int previousX = -1;
        for (const QStringList& column : columns) {
            int previousY = -1;
            int x = -1;
            for (const QString& caption : column) {
                // The object name is worked out from the caption by the same function the other
                // tests use, so a change to the naming rule is followed here. The fixed names
                // below the loop pin the rule down for "ESC E/e", "ESC i" and "ESC I".
                const QString name = SequenceButtonObjectName(caption.toLatin1().constData());
                auto* button = w.find<QPushButton>(name);
                QVERIFY2(button, qPrintable(name));
                QCOMPARE(button->text(), caption);
                QVERIFY(button->isVisible());
                QVERIFY(button->y() > previousY);
                previousY = button->y();
                x = button->x();
            }
            QVERIFY(x > previousX);
            previousX = x;
        }
        QVERIFY(w.find<QPushButton>(QStringLiteral("CmdEsc_E")));
        // The two names differ in the case of one letter. They must lead to two buttons, or a test
        // meant for one command would press the other.
        QVERIFY(w.find<QPushButton>(QStringLiteral("CmdEsc_i")) !=
                w.find<QPushButton>(QStringLiteral("CmdEsc_I")));
    }

    void directionOptionSwitchesIllustrationAndHeader_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("vertical");
        // Even options, 0 and 2, are vertical; odd ones, 1 and 3, are horizontal. The later tables
        // rely on the same split for their ranges.
        for (int i = 0; i < 4; ++i)
            QTest::addRow("option %d", i) << i << (i % 2 == 0);
    }
    void directionOptionSwitchesIllustrationAndHeader()
    {
        QFETCH(int, option);
        QFETCH(bool, vertical);
        Window w(true);
        // From a start that differs, so the option's click really changes something.
        w.find<QRadioButton>(QStringLiteral("Opt_direction%1").arg(option == 1 ? 0 : 1))->click();
        w.find<QRadioButton>(QStringLiteral("Opt_direction%1").arg(option))->click();
        // The shared value changes with the click itself, before the window closes; the header
        // composed at the end must then start with the same digit.
        QCOMPARE(w.common.CardArrangement, QString::number(option));
        QCOMPARE(w.find<QWidget>(QStringLiteral("FraDescription0"))->isVisible(), vertical);
        QCOMPARE(w.find<QWidget>(QStringLiteral("FraDescription1"))->isVisible(), !vertical);
        w.window->close();
        QCOMPARE(w.common.ComposedData, QStringLiteral("%1,0,47,Test Print").arg(option));
    }

    // --- Sequence buttons ---------------------------------------------------------------------------

    void sequenceBodies_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("answers"); // a null entry is Cancel
        QTest::addColumn<QString>("body");

        // Two texts are used on purpose. Bodies that leave the print text out are tried with the
        // long one, which would show at once if it slipped in. "AB" keeps the bodies short where
        // the text appears before or after the command.
        const QString t = QStringLiteral("Test Print");
        const QString ab = QStringLiteral("AB");
        // Makes the QString for the button column here, so the rows can give plain literals. The
        // answers are in the order of the questions, with the last one being accepted.
        auto row = [](const char* name, const char* button, int direction, const QString& text,
                      const QStringList& answers, const QString& body) {
            QTest::newRow(name) << QString::fromLatin1(button) << direction << text << answers << body;
        };
        row("E/e 12", "ESC E/e", 2, ab, {"12"}, ab + kCrLf.repeated(4) + kEsc + "E12" + ab);
        // A cancelled box is not one of the four sizes, so the question comes again. Compare "G
        // Cancel is 0", where cancelling counts as 0, a value in range, and ends the questions.
        row("E/e Cancel asks again", "ESC E/e", 2, ab, {QString(), "22"},
            ab + kCrLf.repeated(4) + kEsc + "E22" + ab);
        row("E/e 13 asks again", "ESC E/e", 2, ab, {"13", "11"}, ab + kCrLf.repeated(4) + kEsc + "E11" + ab);
        row("G 5", "ESC G", 2, t, {"5"}, kEsc + "G5");
        // The value is sent as a single hex digit, which is why the range ends at 15: 15 becomes
        // F, 10 becomes A in the row for "ESC g", and 16 would need a second digit and is asked
        // again.
        row("G 15 is F", "ESC G", 2, t, {"15"}, kEsc + "GF");
        row("G 16 asks again", "ESC G", 2, t, {"16", "0"}, kEsc + "G0");
        row("G Cancel is 0", "ESC G", 2, t, {QString()}, kEsc + "G0");
        // 70000 does not fit in 16 bits. It must count as out of range and be asked again, not be
        // cut down to some smaller number or end the entry.
        row("G beyond 16 bits asks again", "ESC G", 2, t, {"70000", "3"}, kEsc + "G3");
        // The number is read from the start of the answer: blanks before it are skipped and
        // reading stops at the first character that is not part of it, so "  7abc" counts as 7.
        row("G leading blanks and trailing text", "ESC G", 2, t, {"  7abc"}, kEsc + "G7");
        row("I 3", "ESC I", 2, t, {"3"}, kEsc + "I3");
        row("g 10", "ESC g", 2, t, {"10"}, kEsc + "gA");
        row("i 15", "ESC i", 2, t, {"15"}, kEsc + "iF");
        row("S 29", "ESC S", 2, ab, {"29"}, ab + kEsc + "S29" + ab);
        // Here the number stays decimal and is padded to two digits, so 3 is sent as 03 while 30
        // is just past the limit of 29.
        row("S 30 asks again", "ESC S", 2, ab, {"30", "3"}, ab + kEsc + "S03" + ab);
        row("s 7", "ESC s", 2, ab, {"7"}, ab + kEsc + "s07" + ab);
        row("s 59", "ESC s", 2, ab, {"59"}, ab + kEsc + "s59" + ab);
        row("L 19", "ESC L/I", 2, ab, {"19"}, ab + kEsc + "L19" + ab);
        row("L Cancel is 0", "ESC L/I", 2, ab, {QString()}, ab + kEsc + "L00" + ab);
        row("M 10", "ESC M/m", 2, ab, {"10"}, kEsc + "MA10" + (kCrLf + ab).repeated(4));
        // The value appears twice, padded to three digits first and plain after it: 5 gives 005
        // and 5, while 319 fills three digits anyway and gives 319319.
        row("X 5", "ESC X/x", 2, t, {"5"}, kEsc + "X0055");
        row("X vertical 319", "ESC X/x", 0, t, {"319"}, kEsc + "X319319");
        // The limit follows the direction. Vertical, options 0 and 2, allows up to 319 here and
        // horizontal up to 479; for "ESC Y/y" the two limits are the other way round.
        row("X vertical 320 asks again", "ESC X/x", 2, t, {"320", "100"}, kEsc + "X100100");
        row("X horizontal 479", "ESC X/x", 1, t, {"479"}, kEsc + "X479479");
        row("Y vertical 479", "ESC Y/y", 2, t, {"479"}, kEsc + "Y479479");
        row("Y horizontal 320 asks again", "ESC Y/y", 3, t, {"320", "319"}, kEsc + "Y319319");
        // The 12 shows up in two forms: as decimal after five blanks on the first line, and as the
        // hex digit C in the command on the second.
        row("D 12", "ESC D", 2, ab, {"12"}, ab + "     12" + kCrLf + kEsc + "DC" + ab + ab);
        row("d 15", "ESC d", 2, ab, {"15"}, ab + kCrLf + kEsc + "dF" + ab);
        row("W 2", "ESC W/w", 2, ab, {"2"}, ab + kCrLf.repeated(2) + kEsc + "W2" + ab);
        row("W 0 asks again", "ESC W/w", 2, ab, {"0", "1"}, ab + kCrLf.repeated(2) + kEsc + "W1" + ab);
        // Halves are rounded to the even neighbour: 1.5 goes up to 2, and 2.5 in the next row goes
        // down to 2 as well. Rounding halves upwards would give 3 there.
        row("V 1.5 is 2", "ESC V/v", 2, ab, {"1.5"}, ab + kCrLf.repeated(2) + kEsc + "V2" + ab);
        row("V 2.5 is 2", "ESC V/v", 2, ab, {"2.5"}, ab + kCrLf.repeated(2) + kEsc + "V2" + ab);
        // Two cancelled boxes in a row, so the question has to be repeated as often as needed and
        // not just once.
        row("V Cancel asks again", "ESC V/v", 2, ab, {QString(), QString(), "1"},
            ab + kCrLf.repeated(2) + kEsc + "V1" + ab);
        row("B 2", "ESC B/b", 2, ab, {"2"}, ab + kCrLf.repeated(2) + kEsc + "B2" + ab);
        row("B 3 asks again", "ESC B/b", 2, ab, {"3", "0"}, ab + kCrLf.repeated(2) + kEsc + "B0" + ab);
        row("J 1", "ESC J/j", 2, ab, {"1"}, ab + kEsc + "J1" + ab);
        row("F 0", "ESC F/f", 2, ab, {"0"}, ab + kEsc + "F0" + ab);
        row("F 2 asks again", "ESC F/f", 2, ab, {"2", "1"}, ab + kEsc + "F1" + ab);
    }
    void sequenceBodies()
    {
        QFETCH(QString, button);
        QFETCH(int, direction);
        QFETCH(QString, text);
        QFETCH(QStringList, answers);
        QFETCH(QString, body);
        PrintBufferFixture f(direction);
        // The text must be in the model before the click, as the body is built around it at that
        // moment.
        f.model.printText = text;
        const int index = buttonIndex(button);
        QVERIFY(index >= 0);
        // Buttons marked with a notice in the table ask for consent before the input box. Without
        // a queued Yes the entry would never be reached.
        if (SequenceButtons().at(static_cast<std::size_t>(index)).notice)
            f.dialogs.answerMsgBox(MsgBoxResult::Yes);
        for (const QString& a : answers) {
            // isNull() tells a cancelled box from one confirmed with empty text; isEmpty() would
            // treat both alike.
            if (a.isNull())
                f.dialogs.cancelInput();
            else
                f.dialogs.answerInput(a);
        }
        QVERIFY(f.model.CmdSequence_Click(index));
        QVERIFY(!f.dialogs.exhausted);
        // Together with the check above it, this fixes the number of questions: no box came up
        // without an answer, and no answer was left over. A row with {"16", "0"} therefore proves
        // that 16 was refused and that 0 was accepted at once.
        QCOMPARE(f.dialogs.pending(), 0);
        QCOMPARE(f.common.ComposedData, body);
        f.model.Form_Unload();
        // The click leaves the bare body, and unloading puts the header before it. Both stages are
        // compared, so a header added twice or too early would show.
        QCOMPARE(f.common.ComposedData, QStringLiteral("%1,0,47,").arg(direction) + body);
    }

    void sequencePromptsAndPanels_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("panel2");

        QTest::newRow("E/e four lines")
            << "ESC E/e" << 2
            << "Normal Size: Input '11'\nHorizontal double size: Input '12'\nVertical double size: Input "
               "'21'\nVertical/Horizontal double Size: Input '22'"
            << "ESC E/e : Specifies font size"
            << "11" << QString();
        // The title ends in a blank, and so does the text expected in the first panel, which is
        // cut out of it.
        QTest::newRow("s with both panels")
            << "ESC s" << 2 << "Input '0 - 59' for specifying the dots space"
            << "ESC s : Moves the next print character to the right an N character amount "
            << "0"
            << "by calculating the position to expand the expansion buffer memory in one byte";
        // The title has a small l where the caption has a capital I. The button is looked up by
        // its caption, so both spellings have to stay as they are.
        QTest::newRow("L/I titled L/l")
            << "ESC L/I" << 2 << "Input '0 - 19' for specifying the dots space"
            << "ESC L/l : Moves the next print character to below the N line (including line space)"
            << "1"
            << "by calculating the position to expand the expansion buffer memory";
        QTest::newRow("d without default") << "ESC d" << 2 << "Input '0 - 15' for specifying the dots space"
                                           << "ESC d : Sets the dot space for gaps in one-byte character"
                                           << ""
                                           << "Dots spaces are applied to the right side of character";
        QTest::newRow("F/f note") << "ESC F/f" << 2
                                  << "Input '1' for specifying 24 dots fonts or '0' for 16 dots fonts"
                                  << "ESC F/f : Sets 24/16 dot fonts for ANK character"
                                  << ""
                                  << "Invalid command for DBSC";
        // The upper limit named in the prompt changes with the direction, 319 for vertical and 479
        // for horizontal; the two rows for "ESC Y/y" have them the other way round.
        QTest::newRow("X/x vertical") << "ESC X/x" << 0 << "Input '000 - 319' for setting the Y coordinate"
                                      << "ESC X/x : Sets the Y coordinate to expand character"
                                      << "100" << QString();
        QTest::newRow("X/x horizontal") << "ESC X/x" << 3 << "Input '000 - 479' for setting the Y coordinate"
                                        << "ESC X/x : Sets the Y coordinate to expand character"
                                        << "100" << QString();
        QTest::newRow("Y/y vertical") << "ESC Y/y" << 2 << "Input '000 - 479' for setting the Y coordinate"
                                      << "ESC Y/y : Sets the Y coordinate to expand character"
                                      << "100" << QString();
        QTest::newRow("Y/y horizontal") << "ESC Y/y" << 1 << "Input '000 - 319' for setting the Y coordinate"
                                        << "ESC Y/y : Sets the Y coordinate to expand character"
                                        << "100" << QString();
    }
    void sequencePromptsAndPanels()
    {
        QFETCH(QString, button);
        QFETCH(int, direction);
        QFETCH(QString, prompt);
        QFETCH(QString, title);
        QFETCH(QString, defaultText);
        QFETCH(QString, panel2);
        // Through the real window, so the panels are seen while the input box is open.
        Window w(true);
        w.find<QRadioButton>(QStringLiteral("Opt_direction%1").arg(direction))->click();
        // Three answers are queued because the buttons accept different values: 1 suits a plain
        // number, while "ESC E/e" wants one of its sizes, such as 11. The checks below look at the
        // first question alone, so it does not matter which answer ends the entry.
        w.dialogs.answerInput(QStringLiteral("1"));
        w.dialogs.answerInput(QStringLiteral("11"));
        w.dialogs.answerInput(QStringLiteral("100"));
        auto* target = w.find<QPushButton>(SequenceButtonObjectName(button.toLatin1().constData()));
        QVERIFY(target);
        target->click();
        QVERIFY(!w.window->isVisible());
        const AskedDialog& asked = w.dialogs.asked.first();
        QCOMPARE(asked.kind, AskedDialog::InputBox);
        QCOMPARE(asked.text, prompt);
        QCOMPARE(asked.title, title);
        QCOMPARE(asked.defaultText, defaultText);
        // The first panel repeats the part of the title after " : "; the 3 skips the blank, the
        // colon and the blank. For "ESC E/e : Specifies font size" that leaves "Specifies font
        // size".
        QCOMPARE(w.panel(1), title.mid(title.indexOf(QStringLiteral(" : ")) + 3));
        QCOMPARE(w.panel(2), panel2);
    }

    void noticeAnsweredNoLeavesEverything_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("ESC i") << "ESC i";
        QTest::newRow("ESC I") << "ESC I";
    }
    void noticeAnsweredNoLeavesEverything()
    {
        QFETCH(QString, button);
        Window w(true);
        w.dialogs.answerMsgBox(MsgBoxResult::No);
        w.find<QPushButton>(SequenceButtonObjectName(button.toLatin1().constData()))->click();
        // Exactly one question: after No, the input box must not come up.
        QCOMPARE(w.dialogs.asked.size(), 1);
        const AskedDialog& notice = w.dialogs.asked.first();
        QCOMPARE(notice.kind, AskedDialog::MsgBox);
        QCOMPARE(notice.buttons, MsgBoxStyle::YesNo);
        QCOMPARE(notice.title, QStringLiteral("Notice"));
        QCOMPARE(
            notice.text,
            QStringLiteral("This command is invalid for the printer with Japan, China, Taiwan & HK version.\n"
                           "Will you proceed to execute this command?"));
        QVERIFY(w.window->isVisible());
        // Still the text from activation, without a header or a command, and the first panel is
        // empty, so neither the data nor the status was touched before the answer was known.
        QCOMPARE(w.common.ComposedData, QStringLiteral("Test Print"));
        QCOMPARE(w.panel(1), QString());
    }

    void sequenceButtonClosesWithHeaderAndPacket()
    {
        Window w(true);
        w.dialogs.answerInput(QStringLiteral("5"));
        w.find<QPushButton>(QStringLiteral("CmdEsc_G"))->click();
        QVERIFY(!w.window->isVisible());
        QCOMPARE(w.common.ComposedData, QStringLiteral("2,0,47,") + kEsc + QStringLiteral("G5"));
        // 1B 47 35 is the body, ESC, G and 5, right after the header's last comma. The closing 06
        // is the exclusive or of the bytes from 41 through 03.
        QCOMPARE(packet(QStringLiteral("41"), w.common.ComposedData),
                 QStringLiteral("02 41 32 2C 30 2C 34 37 2C 1B 47 35 03 06"));
    }

    // --- Range checks when the focus leaves a number box --------------------------------------------

    void rangeChecks_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::addColumn<QString>("title");

        const QString xV =
            QStringLiteral("X Coordinate should be within 0 - 319 if the printing direction is vertical");
        const QString xH =
            QStringLiteral("X Coordinate should be within 0 - 479 if the printing direction is horizontal");
        const QString yV =
            QStringLiteral("Y Coordinate should be within 0 - 479 if the printing direction is vertical");
        const QString yH =
            QStringLiteral("Y Coordinate should be within 0 - 319 if the printing direction is horizontal");
        const QString img =
            QStringLiteral("Image No should be within 0 - 1999.\nIf the printer does not have the "
                           "corresponding image, a rejected response will be issued");
        const QString invX = QStringLiteral("Invalid X coordinate");
        const QString invY = QStringLiteral("Invalid Y coordinate");
        // The same 400 is refused when vertical and accepted when horizontal in the next row, so
        // the limit must come from the chosen direction. The numbers in brackets are the option
        // pressed.
        QTest::newRow("X 400 vertical (2)") << 2 << "TxtXCoordinate"
                                            << "400" << xV << invX;
        QTest::newRow("X 400 horizontal (1)") << 1 << "TxtXCoordinate"
                                              << "400" << QString() << QString();
        QTest::newRow("X 319 vertical (0)") << 0 << "TxtXCoordinate"
                                            << "319" << QString() << QString();
        QTest::newRow("X 320 vertical (0)") << 0 << "TxtXCoordinate"
                                            << "320" << xV << invX;
        QTest::newRow("X 480 horizontal (3)") << 3 << "TxtXCoordinate"
                                              << "480" << xH << invX;
        // An empty box counts as 0 and passes, and it stays empty: the test compares the text with
        // "" at the end, so no 0 may be written into it.
        QTest::newRow("X empty reads 0") << 2 << "TxtXCoordinate"
                                         << "" << QString() << QString();
        // Eight digits are far beyond 16 bits and must still lead to the range message, not to a
        // wrapped value that happens to fit.
        QTest::newRow("X many digits") << 3 << "TxtXCoordinate"
                                       << "99999999" << xH << invX;
        QTest::newRow("Y 479 vertical") << 2 << "TxtYCoordinate"
                                        << "479" << QString() << QString();
        QTest::newRow("Y 480 vertical") << 2 << "TxtYCoordinate"
                                        << "480" << yV << invY;
        QTest::newRow("Y 320 horizontal") << 1 << "TxtYCoordinate"
                                          << "320" << yH << invY;
        QTest::newRow("Y 319 horizontal") << 3 << "TxtYCoordinate"
                                          << "319" << QString() << QString();
        QTest::newRow("image 1999") << 1 << "TxtImageNo"
                                    << "1999" << QString() << QString();
        // The message for the image number has no title, so the empty title here is an expected
        // value. It is the empty message, not the title, that marks a row as accepted.
        QTest::newRow("image 2000") << 2 << "TxtImageNo"
                                    << "2000" << img << QString();
    }
    void rangeChecks()
    {
        QFETCH(int, direction);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // GIVEN the box holding the text, with the focus in it
        Window w(box != QLatin1String("TxtImageNo"));
        // Sets the direction before the number is typed, because the limit used is that of the
        // moment the focus leaves the box.
        w.find<QRadioButton>(QStringLiteral("Opt_direction%1").arg(direction))->click();
        QLineEdit* edit = w.box(box);
        edit->setFocus();
        edit->setText(text);
        QVERIFY(edit->hasFocus());
        // WHEN the focus leaves by Tab
        QTest::keyClick(edit, Qt::Key_Tab);
        // Gives the event loop a turn before looking, so that a report or a return of the focus
        // that was posted for later has taken place.
        QCoreApplication::processEvents();
        // THEN an outside value is reported with an OK box, the focus comes back, the text stays
        if (message.isEmpty()) {
            QVERIFY(w.dialogs.asked.isEmpty());
            QVERIFY(!edit->hasFocus());
        } else {
            QCOMPARE(w.dialogs.asked.size(), 1);
            QCOMPARE(w.dialogs.asked.first().kind, AskedDialog::MsgBox);
            QCOMPARE(w.dialogs.asked.first().buttons, MsgBoxStyle::OkOnly);
            QCOMPARE(w.dialogs.asked.first().text, message);
            QCOMPARE(w.dialogs.asked.first().title, title);
            QVERIFY(edit->hasFocus());
        }
        // Holds for both outcomes: unlike the external image editor, which puts a refused box back
        // to 0, the value stays as typed.
        QCOMPARE(edit->text(), text);
    }

    void failedCheckIsReportedBeforeTheClickRuns_data()
    {
        QTest::addColumn<bool>("printDataMode");
        QTest::addColumn<bool>("heldPress"); // the operator's click: events run while the button is down
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("composed");

        const QString xV =
            QStringLiteral("X Coordinate should be within 0 - 319 if the printing direction is vertical");
        const QString img =
            QStringLiteral("Image No should be within 0 - 1999.\nIf the printer does not have the "
                           "corresponding image, a rejected response will be issued");
        // Both ways of pressing are tried with each mode. In the quick click, press and release
        // follow each other directly; in the held one, events run in between, which is when a
        // delayed report could come too early.
        for (const bool held : {false, true}) {
            const char* how = held ? "held" : "quick";
            QTest::addRow("41h X 400, ESC G, %s", how)
                << true << held << "TxtXCoordinate"
                << "400"
                << "CmdEsc_G" << xV << QStringLiteral("2,400,47,") + kEsc + QStringLiteral("G5");
            QTest::addRow("42h image 2500, >>>, %s", how)
                << false << held << "TxtImageNo"
                << "2500"
                << "CmdNext" << img << QStringLiteral("2,0,47,2500");
        }
    }
    void failedCheckIsReportedBeforeTheClickRuns()
    {
        QFETCH(bool, printDataMode);
        QFETCH(bool, heldPress);
        QFETCH(QString, box);
        QFETCH(QString, value);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, composed);
        // GIVEN a value outside its range, the focus in its box
        Window w(printDataMode);
        QLineEdit* edit = w.box(box);
        edit->setFocus();
        edit->setText(value);
        // One answer for the range message and one for the input box of "ESC G", queued together
        // since the click may lead to both before control comes back here.
        w.dialogs.answerMsgBox(MsgBoxResult::Ok);
        w.dialogs.answerInput(QStringLiteral("5"));
        // WHEN the operator clicks the button with the mouse
        auto* target = w.find<QPushButton>(button);
        if (heldPress) {
            QTest::mousePress(target, Qt::LeftButton);
            QCoreApplication::processEvents();
            // A message box opening now would take the release away from the button, and the click
            // would be lost.
            QVERIFY(w.dialogs.asked.isEmpty()); // nothing while the button is held down
            QTest::mouseRelease(target, Qt::LeftButton);
        } else {
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        // THEN the message comes first, then the button does its work with the value as typed
        QVERIFY(!w.dialogs.asked.isEmpty());
        QCOMPARE(w.dialogs.asked.first().kind, AskedDialog::MsgBox);
        QCOMPARE(w.dialogs.asked.first().text, message);
        QVERIFY(!w.window->isVisible());
        // The range check warns but does not block: after OK the button goes on, and 400 or 2500
        // is sent although it was reported.
        QCOMPARE(w.common.ComposedData, composed);
        QVERIFY(w.window->composed());
    }

    // Putting the focus back into X takes it away from Y, whose 999 is out of range too. If that
    // counted as leaving Y, the two boxes would report each other in turn without end.
    void twoBoxesOutsideTheirRangesReportOnce()
    {
        // GIVEN X and Y both outside their vertical ranges, the focus in X
        Window w(true);
        QLineEdit* x = w.box(QStringLiteral("TxtXCoordinate"));
        QLineEdit* y = w.box(QStringLiteral("TxtYCoordinate"));
        y->setText(QStringLiteral("999"));
        x->setFocus();
        x->setText(QStringLiteral("400"));
        // WHEN the operator clicks into Y
        QTest::mouseClick(y, Qt::LeftButton);
        // Several rounds, because handling one posted event may post another. A second report set
        // off by the first would have come up by then.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // THEN only X is reported and the focus is back in X; Y was left by the program, not the operator
        QCOMPARE(w.dialogs.asked.size(), 1);
        QCOMPARE(w.dialogs.asked.first().title, QStringLiteral("Invalid X coordinate"));
        QVERIFY(x->hasFocus());
        QVERIFY(w.window->isVisible());
    }

    // The message has been seen and the focus is back in X, but the value is not corrected.
    // Closing must still compose, with the 400 unchanged in the header.
    void closingAfterAFailedCheckSendsTheValueAsTyped()
    {
        Window w(true);
        QLineEdit* x = w.box(QStringLiteral("TxtXCoordinate"));
        x->setFocus();
        x->setText(QStringLiteral("400"));
        QTest::keyClick(x, Qt::Key_Tab);
        QCoreApplication::processEvents();
        QCOMPARE(w.dialogs.asked.size(), 1);
        QVERIFY(x->hasFocus());
        w.window->close();
        QCOMPARE(w.common.ComposedData, QStringLiteral("2,400,47,Test Print"));
    }

    void checkUsesTheOrientationWhenTheFocusLeaves()
    {
        // X at 400 is fine while horizontal; clicking the vertical option checks against horizontal.
        Window w(true);
        w.find<QRadioButton>(QStringLiteral("Opt_direction1"))->click();
        QLineEdit* x = w.box(QStringLiteral("TxtXCoordinate"));
        x->setFocus();
        x->setText(QStringLiteral("400"));
        auto* vertical = w.find<QRadioButton>(QStringLiteral("Opt_direction0"));
        QTest::mouseClick(vertical, Qt::LeftButton, {},
                          QPoint(8, vertical->height() / 2)); // on its indicator
        QCoreApplication::processEvents();
        // The press moves the focus and the release changes the option, so X is checked while the
        // direction is still 1. There 400 is within 479; against the vertical limit of 319 it
        // would have been reported.
        QVERIFY(w.dialogs.asked.isEmpty());
        QCOMPARE(w.common.CardArrangement, QStringLiteral("0"));
    }

    // --- Key filter of the number boxes -------------------------------------------------------------

    void keyFilter_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("X") << "TxtXCoordinate";
        QTest::newRow("Y") << "TxtYCoordinate";
        QTest::newRow("image") << "TxtImageNo";
    }
    void keyFilter()
    {
        QFETCH(QString, box);
        Window w(box != QLatin1String("TxtImageNo"));
        QLineEdit* edit = w.box(box);
        edit->setFocus();
        edit->clear();
        // The unwanted characters are dropped one at a time and the digits around them are kept,
        // so "1a2 -.3" leaves 123.
        QTest::keyClicks(edit, QStringLiteral("1a2 -.3"));
        QCOMPARE(edit->text(), QStringLiteral("123"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("123"));
        // Home puts the cursor before the 1, so Delete takes that digit and leaves 23. Delete and
        // the cursor keys work, while Backspace just before had no effect.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QCOMPARE(edit->text(), QStringLiteral("23"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("23"));
        // Return was the last key sent; it must neither press a button nor close the window.
        QVERIFY(w.window->isVisible());
    }

    // Ctrl+A comes from X11 with the text 01h: it selects the box's text, and the digits typed next
    // replace it.
    void selectAllThenDigitsReplaceTheText_data() { keyFilter_data(); }
    void selectAllThenDigitsReplaceTheText()
    {
        QFETCH(QString, box);
        // The image number is shown in 42h and the coordinates are tried in 41h, so the mode is
        // chosen from the name of the box; a hidden box could not take the focus.
        Window w(box != QLatin1String("TxtImageNo"));
        QLineEdit* edit = w.box(box);
        edit->setFocus();
        // Sent as a ready-made event so that its text is certain to be 01h. A filter looking at
        // the text alone would drop it as a non-digit, nothing would be selected, and the digits
        // would be added to the old value.
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QApplication::sendEvent(edit, &selectAll);
        QTest::keyClicks(edit, QStringLiteral("400"));
        QCOMPARE(edit->text(), QStringLiteral("400"));
    }

    // Tries the decision itself, without a window, on pairs of key and text. Neither is enough
    // alone: the text tells digits from other characters, and the key is what lets Delete and Tab
    // through although their texts are control characters.
    void keyFilterDecision_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digit 0") << int(Qt::Key_0) << "0" << true;
        QTest::newRow("digit 9") << int(Qt::Key_9) << "9" << true;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << false;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << false;
        // U+FF11 is a digit in Unicode and comes with the key code of 1, yet it is refused: the
        // text must be one of the characters 0 to 9, not merely something that counts as a digit.
        QTest::newRow("full-width digit") << int(Qt::Key_1) << QString(QChar(0xFF11)) << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << false;
        QTest::newRow("delete with DEL text") << int(Qt::Key_Delete) << QString(QChar(0x7F)) << true;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << "" << true;
        // Tab has to pass, or the focus could not leave the box by keyboard and the range check
        // would not be reached that way.
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << false;
    }
    void keyFilterDecision()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, taken);
        QCOMPARE(NumberBoxTakesKey(key, text), taken);
    }

    // A QDialog answers Escape with reject() unless told otherwise. In this mode reject() also
    // composes the data, so a stray Escape would end the entry and hand over whatever was typed so
    // far.
    void escapeDoesNotClose()
    {
        Window w(true);
        QTest::keyClick(w.window.get(), Qt::Key_Escape);
        QVERIFY(w.window->isVisible());
    }
};

// Supplies main() and the QApplication the windows need. The moc output is included below it
// because the test class is declared in this .cpp file and not in a header.
QTEST_MAIN(TestFrmPrintBuffer)
#include "test_frm_print_buffer.moc"
