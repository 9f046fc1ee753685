// Whatever the operator types: very long texts, characters outside the code page, control characters,
// numbers far outside 16 bits, signs, blanks and fractions, in every input box and text box, and every
// composer closed at every step. Nothing crashes, the window stays usable, and the bytes on the line are
// the ones the rules give.
#include "charset.h"
#include "codec.h"
#include "console_fixture.h"
#include "frm_4e.h"
#include "frm_external_font.h"
#include "frm_print_buffer.h"
#include "long_line_box.h"
#include "qt_serial_port.h"
#include "transaction_view.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Long enough to pass both a signed 16-bit number and the default limit of a line edit. It must
// stay even: rawPacket sends this many hex digits and expects half as many bytes.
constexpr int kLong = 100000;
// Below the 32767 characters a line edit keeps by default (see composerBoxesKeepLongText).
constexpr int kBoxLong = 30000;
// Marks a pressed Cancel in a reply list. script() turns it into cancelInput(), so a row cannot
// use this same text as typed input.
const QString kCancel = QStringLiteral("<Cancel>");

// What the operator sees on the line for a command with these data bytes.
QByteArray packet(int code, const QByteArray& data)
{
    // Rows state just the data bytes. The command byte and the frame are added here by the codec,
    // so a change to FramePacket moves the expected bytes of every row with it.
    return HexToBytes(FramePacket(HexByte(unsigned(code)), BytesToHex(data)));
}
QByteArray encoded(const QString& text)
{
    // The expectation goes through the system's own charset, so rows built with it follow the code
    // page of the run instead of fixed bytes.
    return Charset::system().encode(text);
}

// Text beyond every code page the console runs with, and the control characters an operator can paste.
const QString kOutsideCodePage = QStringLiteral("\u4E2D\U0001F600\u0416");
// A \x escape takes in every hex digit that follows it, so a digit or a letter from A to F must
// not be put directly behind \x01, \x1B or \x7F.
const QString kControls = QStringLiteral("\x01\x1B\t\r\n\x7F");
// A multi-line box keeps a line break as one character: the same without the carriage return.
const QString kControlsNoCr = QStringLiteral("\x01\x1B\t\n\x7F");

// Queues the answers before the boxes exist. Call it before the click that opens them, because a
// modal box takes its answer while that click is still running.
void script(ScriptedDialogs& dialogs, int yesFirst, const QStringList& replies)
{
    for (int i = 0; i < yesFirst; ++i)
        dialogs.answerMsgBox(MsgBoxResult::Yes);
    for (const QString& r : replies) {
        if (r == kCancel)
            dialogs.cancelInput();
        else
            dialogs.answerInput(r);
    }
}

// Counts input boxes alone, so a reply that is refused and asked again shows up as a higher count,
// while the Yes to a preceding question does not.
int inputBoxesAsked(const ScriptedDialogs& dialogs)
{
    int n = 0;
    for (const AskedDialog& a : dialogs.asked)
        n += a.kind == AskedDialog::InputBox ? 1 : 0;
    return n;
}

// Keeps the order of appearance. Callers compare the whole list, so a missing, extra or swapped
// message fails.
QStringList messagesShown(const ScriptedDialogs& dialogs)
{
    QStringList out;
    for (const AskedDialog& a : dialogs.asked)
        if (a.kind == AskedDialog::MsgBox)
            out << a.text;
    return out;
}

// The window is usable again: not waiting, buttons unlocked, and a 58h goes out and is answered.
bool stillUsable(ConsoleFixture& f)
{
    if (f.window->transactionRunning() || !f.window->commandButton(0x21)->isEnabled())
        return false;
    // This helper writes a packet itself, so call it after the test's own checks on port.writes.
    // Earlier packets are still in the list, hence the comparison with before + 1. The fixture
    // must already be answering requests, or the response text never arrives.
    const int before = f.port.writes.size();
    f.window->commandButton(0x58)->click();
    return f.port.writes.size() == before + 1 && f.port.writes.last() == packet(0x58, {}) &&
           f.response().startsWith(QStringLiteral("02 58 20 "));
}

// Matches both the object name and the type T, so a control that changed its class is reported
// like one that was renamed. The warning gives the name, which the null result cannot.
template <typename T> T* child(QDialog* d, const QString& name)
{
    T* w = d->findChild<T*>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}
QPushButton* button(QDialog* d, const char* name)
{
    return child<QPushButton>(d, QString::fromLatin1(name));
}

// Pasted rather than typed: a number box's validator decides, as it does for a real paste.
void paste(QLineEdit* box, const QString& text)
{
    // With everything selected, insert() replaces the old content, and a result the validator
    // refuses leaves the box as it was. setText() would bypass the validator.
    box->selectAll();
    box->insert(text);
}

using Drive = std::function<void(QDialog*, ScriptedDialogs&)>;

} // namespace

// Makes Drive usable as a test data column. The macro specialises a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Drive)

class TestHostileInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --- The input boxes of the command handlers ------------------------------------------------------
    void typedReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("yesFirst"); // Yes to the question before the input box
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<bool>("sends");
        // The bytes inside the frame, without the command code. Rows that send nothing leave it
        // empty, and it is not compared for them.
        QTest::addColumn<QByteArray>("data");
        // How many input boxes must open in total: one for the first question and one more for
        // each refused reply.
        QTest::addColumn<int>("asked");
        const QString digits(kLong, QLatin1Char('9'));

        // Write-track choice: a number, held in 16 bits; negative or out of range asks again.
        QTest::newRow("31h 100000 digits, then 3")
            << 0x31 << 0 << QStringList{digits, "3"} << true << QByteArray("3") << 2;
        // 99999 and -70000 do not fit into -32768 to 32767, and -1 fits but is negative, so three
        // replies are asked again. The fourth, +3.5, rounds to the even neighbour 4.
        QTest::newRow("31h beyond 16 bits both ways, -1, then +3.5")
            << 0x31 << 0 << QStringList{"99999", "-70000", "-1", "+3.5"} << true << QByteArray("4") << 4;
        // Leading blanks and the tab are skipped, and reading stops at the first character that
        // cannot continue the number, so the words do no harm.
        QTest::newRow("31h blanks and a tab first, words after")
            << 0x31 << 0 << QStringList{" \t 5 apples"} << true << QByteArray("5") << 1;
        QTest::newRow("31h 1 with 100000 letters after")
            << 0x31 << 0 << QStringList{"1" + QString(kLong, QLatin1Char('x'))} << true << QByteArray("1")
            << 1;
        QTest::newRow("31h largest 16-bit number sends its first digit")
            << 0x31 << 0 << QStringList{"32767"} << true << QByteArray("3") << 1;
        QTest::newRow("31h exponent is not part of the number")
            << 0x31 << 0 << QStringList{"7e3"} << true << QByteArray("7") << 1;
        // Together with +3.5 giving 4 above, this pins rounding to even: always rounding halves up
        // would give 3 here, and always down would give 3 there.
        QTest::newRow("32h 2.5 halves to even")
            << 0x32 << 0 << QStringList{"2.5"} << true << QByteArray("2") << 1;
        // A reply without a number ends the command after one box, unlike a number out of range,
        // which is asked again.
        QTest::newRow("32h control characters are no number")
            << 0x32 << 0 << QStringList{kControls} << false << QByteArray() << 1;
        // These are digits to Unicode, and QChar::isDigit() accepts them, so the number reader has
        // to test for 0 to 9 itself.
        QTest::newRow("32h full-width digits are no number")
            << 0x32 << 0 << QStringList{QStringLiteral("\uFF11\uFF12")} << false << QByteArray() << 1;
        QTest::newRow("32h sign alone") << 0x32 << 0 << QStringList{"-"} << false << QByteArray() << 1;
        QTest::newRow("32h outside the code page")
            << 0x32 << 0 << QStringList{kOutsideCodePage} << false << QByteArray() << 1;

        // Discharge method: 0 to 2, anything else asks again.
        QTest::newRow("46h 3, 20 digits, then -0.4")
            << 0x46 << 0 << QStringList{"3", "99999999999999999999", "-0.4"} << true << QByteArray("0") << 3;
        // The long number is refused, and 1.5 rounds to the even 2, the highest method. In the row
        // before, 3 is just past the limit and -0.4 rounds to 0, so its minus sign does not count
        // as out of range.
        QTest::newRow("47h 100000 digits, then 1.5")
            << 0x47 << 0 << QStringList{digits, "1.5"} << true << QByteArray("2") << 2;
        // Exactly 0.5 would round to the even 0. The small excess must survive parsing to give 1.
        QTest::newRow("48h just above a half")
            << 0x48 << 0 << QStringList{"0.5000001"} << true << QByteArray("1") << 1;
        // An empty box that is confirmed is a reply, not a Cancel: a packet goes out after a
        // single box.
        QTest::newRow("48h empty reply is method 0")
            << 0x48 << 0 << QStringList{""} << true << QByteArray("0") << 1;

        // Setting text: sent as typed, character by character in the code page.
        QTest::newRow("91h 100000 characters") << 0x91 << 1 << QStringList{QString(kLong, QLatin1Char('A'))}
                                               << true << QByteArray(kLong, 'A') << 1;
        QTest::newRow("91h outside the code page and control characters")
            << 0x91 << 1 << QStringList{kOutsideCodePage + kControls} << true
            << encoded(kOutsideCodePage + kControls) << 1;
        // QString holds this character as two 16-bit units. Encoding unit by unit would give two
        // question marks, so the expected length is 3 bytes, not 4.
        QTest::newRow("91h a character beyond 16 bits is one unknown character")
            << 0x91 << 1 << QStringList{QStringLiteral("a\U0001F600b")} << true << QByteArray("a?b") << 1;
        // STX and ETX are neither refused nor escaped in a setting text, while the track texts
        // below refuse them.
        QTest::newRow("91h framing bytes travel as typed")
            << 0x91 << 1 << QStringList{QStringLiteral("\x02\x03")} << true << QByteArray("\x02\x03") << 1;
        // The question before the box was answered Yes, yet Cancel in the box still stops the
        // command before anything is written.
        QTest::newRow("91h Cancel") << 0x91 << 1 << QStringList{kCancel} << false << QByteArray() << 1;

        // Track texts: every character inside the range, never STX or ETX; else asked again.
        QTest::newRow("35h 100000 characters") << 0x35 << 1 << QStringList{QString(kLong, QLatin1Char('A'))}
                                               << true << QByteArray(kLong, 'A') << 1;
        // Four replies are refused and the fifth is taken, which makes five boxes. In the third,
        // one bad character is enough to refuse the whole text, although the A is allowed.
        QTest::newRow("35h outside the code page, STX, DEL refused; 01h 04h CR taken")
            << 0x35 << 1
            << QStringList{QStringLiteral("\u20AC"), kOutsideCodePage, QStringLiteral("A\x02"),
                           QStringLiteral("\x7F"), QStringLiteral("\x01\x04\r")}
            << true << QByteArray("\x01\x04\r") << 5;
        QTest::newRow("3Bh lower case and tab refused")
            << 0x3B << 1 << QStringList{"a", "\t", "A B"} << true << QByteArray("A B") << 3;
        // Here the digits are text, not a number, so the 16-bit limit of the track choice does not
        // apply.
        QTest::newRow("3Ch 100000 digits sent whole")
            << 0x3C << 1 << QStringList{QString(kLong, QLatin1Char('7'))} << true << QByteArray(kLong, '7')
            << 1;
        // Cancel does not stop this command as it does 91h: the packet goes out with 104
        // characters of '2' as its data.
        QTest::newRow("3Dh tab refused, Cancel sends the default")
            << 0x3D << 1 << QStringList{"\t", kCancel} << true << QByteArray(104, '2') << 2;
    }

    void typedReplies()
    {
        QFETCH(int, code);
        QFETCH(int, yesFirst);
        QFETCH(QStringList, replies);
        QFETCH(bool, sends);
        QFETCH(QByteArray, data);
        QFETCH(int, asked);
        ConsoleFixture f;
        f.answerEveryRequest();
        script(f.dialogs, yesFirst, replies);
        f.window->commandButton(std::uint8_t(code))->click();
        // A reply left over means that the handler stopped asking too early. The count of boxes
        // below catches the opposite case.
        QCOMPARE(f.dialogs.pending(), 0);
        QCOMPARE(inputBoxesAsked(f.dialogs), asked);
        if (sends) {
            QCOMPARE(f.port.writes.size(), 1);
            QCOMPARE(f.port.writes.first(), packet(code, data));
            // The window shows three characters for each byte, as in "02 58 20 ". A text of 100000
            // bytes must therefore appear uncut, with more than 300000 characters.
            QCOMPARE(f.syntax().size(), 3 * f.port.writes.first().size());
        } else {
            QVERIFY(f.port.writes.isEmpty());
        }
        QVERIFY(stillUsable(f));
    }

    // --- The composers, closed at every step ----------------------------------------------------------
    void composers_data()
    {
        QTest::addColumn<int>("code");
        // The operator's part of the row. It runs while the composer is open and may queue further
        // dialog answers for the buttons it presses.
        QTest::addColumn<Drive>("drive");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("messages");
        const QString longText = QString(kLong, QLatin1Char('x')) + kOutsideCodePage + kControls;
        // For single-line boxes: 30000 letters, 4 units outside the code page and 6 control
        // characters make 30010, still below the default limit of a line edit.
        const QString boxText = QString(kBoxLong, QLatin1Char('x')) + kOutsideCodePage + kControls;
        const QString digits(kLong, QLatin1Char('9'));
        const QString boxDigits(kBoxLong, QLatin1Char('9'));
        // Closing is not the same as cancelling. In the rows below, a plain close still sends a
        // packet for 41h, 43h and 4Eh, but none for 42h and 5Ah.
        const auto close = [](QDialog* d, ScriptedDialogs&) { d->close(); };

        // 41h and 42h: the print data composer.
        QTest::newRow("41h closed at once")
            << 0x41 << Drive(close) << true << QByteArray("2,0,47,Test Print") << QStringList();
        // The text box keeps CR LF as one line break, and the break goes out as CR LF again, so
        // the expected data can be the encoded input unchanged.
        QTest::newRow("41h long hostile print text, closed")
            << 0x41 << Drive([longText](QDialog* d, ScriptedDialogs&) {
                   child<QPlainTextEdit>(d, "TxtPrint")->setPlainText(longText);
                   d->close();
               })
            << true << QByteArray("2,0,47,") + encoded(longText) << QStringList();
        QTest::newRow("41h letters typed and digits pasted into the coordinates, closed")
            << 0x41 << Drive([boxDigits](QDialog* d, ScriptedDialogs&) {
                   // Neither the typed keys nor the paste may change X. "12;3" is refused whole,
                   // not cut to 12 or joined to 123, so X goes out as its initial 0 while Y
                   // carries all 30000 digits.
                   QLineEdit* x = child<QLineEdit>(d, "TxtXCoordinate");
                   QTest::keyClicks(x, QStringLiteral("ab-+. "));
                   paste(x, QStringLiteral("12;3"));
                   paste(child<QLineEdit>(d, "TxtYCoordinate"), boxDigits);
                   d->close();
               })
            << true << QByteArray("2,0,") + boxDigits.toLatin1() + ",Test Print" << QStringList();
        // 15.5 rounds to the even 16 and is refused, while 14.5 rounds to 14 and is sent as the
        // hex digit E. The button ends the composer by itself, and the initial "Test Print" is not
        // part of the data.
        QTest::newRow("41h ESC G: huge, negative, 16 bits and a half, then 14.5")
            << 0x41 << Drive([digits](QDialog* d, ScriptedDialogs& s) {
                   script(s, 0, {digits, "-1", "70000", "15.5", "14.5"});
                   button(d, "CmdEsc_G")->click();
               })
            << true << QByteArray("2,0,47,\x1BG") + "E" << QStringList();
        // Cancel is no way out of this box: it is asked again until 22 arrives. The text is then
        // sent twice, with four line ends and the escape sequence between. The literal is split
        // after \x1B because E22 would otherwise be read as part of the hex escape.
        QTest::newRow("41h ESC E/e: Cancel asks again, then 22, around a long text")
            << 0x41 << Drive([longText](QDialog* d, ScriptedDialogs& s) {
                   child<QPlainTextEdit>(d, "TxtPrint")->setPlainText(longText);
                   script(s, 0, {kCancel, "22"});
                   button(d, "CmdEsc_E")->click();
               })
            << true
            << QByteArray("2,0,47,") + encoded(longText) +
                   "\r\n\r\n\r\n\r\n\x1B"
                   "E22" +
                   encoded(longText)
            << QStringList();
        QTest::newRow("41h ESC i declined at the notice, then closed")
            << 0x41 << Drive([](QDialog* d, ScriptedDialogs& s) {
                   s.answerMsgBox(MsgBoxResult::No);
                   button(d, "CmdEsc_i")->click();
                   // No must leave the composer open with its text untouched. The close that
                   // follows then sends the plain "Test Print" without an escape sequence.
                   QVERIFY(d->isVisible());
                   d->close();
               })
            << true << QByteArray("2,0,47,Test Print")
            << QStringList{
                   QStringLiteral("This command is invalid for the printer with Japan, China, Taiwan & HK "
                                  "version.\nWill you proceed to execute this command?")};
        QTest::newRow("42h closed at once sends nothing")
            << 0x42 << Drive(close) << false << QByteArray() << QStringList();
        // The image number is sent as the digits in the box. Converting it to an integer on the
        // way would overflow with 30000 nines.
        QTest::newRow("42h 30000-digit image number, >>>")
            << 0x42 << Drive([boxDigits](QDialog* d, ScriptedDialogs&) {
                   paste(child<QLineEdit>(d, "TxtImageNo"), boxDigits);
                   button(d, "CmdNext")->click();
               })
            << true << QByteArray("2,0,47,") + boxDigits.toLatin1() << QStringList();

        // 43h and 4Dh: the external image editor.
        QTest::newRow("43h closed at once")
            << 0x43 << Drive(close) << true << QByteArray("0") << QStringList();
        QTest::newRow("43h X beyond 16 bits, Y 40, then Y 39")
            << 0x43 << Drive([digits](QDialog* d, ScriptedDialogs&) {
                   paste(child<QLineEdit>(d, "TxtXCoordinate"), digits);
                   button(d, "CmdSet")->click();
                   // A refused X is put back to 0 instead of staying in the box, which is why the
                   // data below starts with 0. Y is tried on both sides of its limit: 40 brings
                   // the second message, 39 is taken.
                   QCOMPARE(child<QLineEdit>(d, "TxtXCoordinate")->text(), QStringLiteral("0"));
                   paste(child<QLineEdit>(d, "TxtYCoordinate"), QStringLiteral("40"));
                   button(d, "CmdSet")->click();
                   paste(child<QLineEdit>(d, "TxtYCoordinate"), QStringLiteral("39"));
                   button(d, "CmdSet")->click();
                   button(d, "CmdNext")->click();
               })
            << true << QByteArray("0,39,00")
            << QStringList{QStringLiteral("X Coordinate should be within 0 - 479"),
                           QStringLiteral("Y Coordinate should be within 0 - 39")};
        // Closing after Set sends the same "0" as closing at once. In the row above, leaving with
        // CmdNext sends the coordinates and the pattern.
        QTest::newRow("4Dh set, drawn, then closed") << 0x4D << Drive([](QDialog* d, ScriptedDialogs&) {
            button(d, "CmdSet")->click();
            d->close();
        }) << true << QByteArray("0") << QStringList();

        // 44h and 45h: the external font editor; the registration number goes out as typed.
        QTest::newRow("44h long hostile registration number, >>")
            << 0x44 << Drive([boxText](QDialog* d, ScriptedDialogs&) {
                   // Set directly, not pasted, so the whole text is in the box. The message shows
                   // it as typed, while the packet carries it encoded, so the two expectations
                   // differ outside the code page.
                   child<QComboBox>(d, "ComboImageNo")->setEditText(boxText);
                   button(d, "CmdNext")->click();
               })
            << true << QByteArray("0,") + encoded(boxText) + "," + QByteArray(144, '0')
            << QStringList{QStringLiteral("0,") + boxText + "," + QString(144, QLatin1Char('0'))};
        // The pattern keeps its 144 characters with 16 dot chosen. Closing sends it alone, without
        // the "0," and registration number that CmdNext puts in front for 44h.
        QTest::newRow("45h 16 dot, Fill All, closed") << 0x45 << Drive([](QDialog* d, ScriptedDialogs&) {
            child<QRadioButton>(d, "Opt16dot")->click();
            button(d, "CmdAll0")->click();
            d->close();
        }) << true << QByteArray(144, 'F') << QStringList();

        // 4Eh: the barcode composer; only digits reach the coordinates, the key pad stops at its limit.
        QTest::newRow("4Eh closed at once") << 0x4E << Drive(close) << true << QByteArray() << QStringList();
        // The pressed key is dropped by closing, but a packet with no data still goes out, just as
        // when the composer is closed at once.
        QTest::newRow("4Eh keys pressed, then closed") << 0x4E << Drive([](QDialog* d, ScriptedDialogs&) {
            button(d, "CmdKey5")->click();
            d->close();
        }) << true << QByteArray() << QStringList();
        QTest::newRow("4Eh hostile coordinates, twelve keys, >>")
            << 0x4E << Drive([boxDigits](QDialog* d, ScriptedDialogs&) {
                   QLineEdit* start = child<QLineEdit>(d, "TxtStartCoordinate");
                   QTest::keyClicks(start, QStringLiteral("x-+. \t"));
                   QTest::keyClick(start, Qt::Key_Backspace);
                   paste(start, QStringLiteral("1\u4E2D"));
                   paste(child<QLineEdit>(d, "TxtEndCoordinate"), boxDigits);
                   // One press more than the key pad takes. Key 102 is 66 in hex and goes out as
                   // these two digits, so eleven accepted presses give "66" eleven times and the
                   // twelfth leaves no trace.
                   for (int i = 0; i < 12; ++i)
                       button(d, "CmdKey102")->click();
                   button(d, "CmdNext")->click();
               })
            << true
            << QByteArray("0,") + boxDigits.toLatin1() + ",0,A," + QByteArray(11, 'f').replace('f', "66")
            << QStringList();

        // 5Ah: the LED and buzzer composer.
        QTest::newRow("5Ah closed at once sends nothing")
            << 0x5A << Drive(close) << false << QByteArray() << QStringList();
    }

    void composers()
    {
        QFETCH(int, code);
        QFETCH(Drive, drive);
        QFETCH(bool, sends);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, messages);
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        // The click below blocks for as long as the composer is open, so the driver has to be
        // registered first. It captures by reference, which holds because the fixture and the
        // row's values outlive the click.
        f.dialogs.driveModal([&](QDialog* composer) {
            composer->activateWindow();
            drive(composer, f.dialogs);
        });
        f.window->commandButton(std::uint8_t(code))->click();
        QCOMPARE(messagesShown(f.dialogs), messages);
        if (sends) {
            QCOMPARE(f.port.writes.size(), 1);
            // Compared before the content, so a wrong length is reported as two numbers instead of
            // two dumps of very long byte arrays.
            QCOMPARE(f.port.writes.first().size(), packet(code, data).size());
            QCOMPARE(f.port.writes.first(), packet(code, data));
        } else {
            QVERIFY(f.port.writes.isEmpty());
        }
        QVERIFY(f.window->isVisible());
        QVERIFY(stillUsable(f));
    }

    // A paste into a composer's line edit is not cut at Qt's default 32767 characters: the barcode
    // coordinates in particular take any number of digits, and every other box sends what it holds.
    void composerBoxesKeepLongText_data()
    {
        QTest::addColumn<QString>("composer");
        QTest::addColumn<QString>("box");
        QTest::newRow("41h TxtYCoordinate") << "FrmPrintBuffer"
                                            << "TxtYCoordinate";
        QTest::newRow("42h TxtImageNo") << "FrmPrintBuffer"
                                        << "TxtImageNo";
        QTest::newRow("4Eh TxtStartCoordinate") << "Frm4E"
                                                << "TxtStartCoordinate";
        QTest::newRow("4Eh TxtEndCoordinate") << "Frm4E"
                                              << "TxtEndCoordinate";
        QTest::newRow("44h ComboImageNo") << "FrmExternalFont"
                                          << "ComboImageNo";
    }

    void composerBoxesKeepLongText()
    {
        QFETCH(QString, composer);
        QFETCH(QString, box);
        Common common;
        // FrmPrintBuffer serves both 41h and 42h. The flag is cleared for the image number box
        // alone, which belongs to 42h.
        common.PrintDataMode = box != QLatin1String("TxtImageNo");
        common.DoubleByteFont = true;
        // The composer is constructed with this object and with common, so both are declared
        // before it and are destroyed after it.
        ScriptedDialogs dialogs;
        std::unique_ptr<QDialog> d;
        if (composer == QLatin1String("FrmPrintBuffer"))
            d = std::make_unique<FrmPrintBuffer>(common, dialogs);
        else if (composer == QLatin1String("Frm4E"))
            d = std::make_unique<Frm4E>(common, dialogs);
        else
            d = std::make_unique<FrmExternalFont>(common, dialogs);
        d->show();
        QLineEdit* edit = d->findChild<QLineEdit*>(box);
        // The external font composer gives the name to the combo box, not to the line edit inside
        // it, so the first search finds nothing and the edit is fetched from the combo.
        if (!edit) {
            auto* combo = d->findChild<QComboBox*>(box);
            QVERIFY(combo);
            edit = combo->lineEdit();
        }
        QVERIFY(edit);
        // Digits, so that a box with a number validator takes them too. A line edit at its default
        // limit would cut the paste silently, and the length check below would see 32767.
        paste(edit, QString(kLong, QLatin1Char('7')));
        QCOMPARE(edit->text().size(), kLong);
        d->reject();
    }

    // --- The console's own boxes ----------------------------------------------------------------------
    void otherDevicePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("100000 characters") << QStringLiteral("/dev/") + QString(kLong, QLatin1Char('x'));
        QTest::newRow("control characters") << QStringLiteral("/dev/\x01\x1B[2J\x7F");
        QTest::newRow("outside the code page") << QStringLiteral("/dev/") + kOutsideCodePage;
        QTest::newRow("not a serial device") << QStringLiteral("/dev/null");
    }

    // The path typed into "Other device..." is tried and refused with a reason; the window stays usable.
    void otherDevicePath()
    {
        QFETCH(QString, path);
        QtSerialPortService port;
        ScriptedDialogs dialogs;
        StartOptions options;
        // A device that does not exist, so the window cannot open a real serial port of the
        // machine before the row's path is chosen.
        options.port1Device = QStringLiteral("/dev/pelmora-no-such-device");
        options.endProgram = [] {};
        FrmPelmora w(port, dialogs, options);
        auto* response = w.findChild<LongLineBox*>(QStringLiteral("TxtResponse"));
        dialogs.answerInput(path);
        w.findChild<QAction*>(QStringLiteral("Mnu_OtherDevice"))->trigger();
        // Blanks around the typed path are removed, so the port name and the closed-port text
        // below are compared with the trimmed path.
        QCOMPARE(port.portName(), path.trimmed());
        w.findChild<QAction*>(QStringLiteral("Mnu_9600"))->trigger();
        QVERIFY(!port.isOpen());
        // The failure message is limited to 200 characters because the response can contain a path
        // of 100000.
        QVERIFY2(response->text().startsWith(QStringLiteral("Cannot open ")),
                 qPrintable(response->text().left(200)));
        // With the port closed, a command must report this at once and leave the buttons enabled
        // instead of waiting for an answer.
        w.commandButton(0x58)->click();
        QCOMPARE(response->text(), PortClosedText(path.trimmed()));
        QVERIFY(w.commandButton(0x21)->isEnabled());
    }

    void rawPacket_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QByteArray>("bytes");
        // Two hex digits make one byte: 100000 times '4' is 50000 times 44h, the letter D. The
        // next row sends a byte per character instead.
        QTest::newRow("100000 hex digits")
            << "91" << QString(kLong, QLatin1Char('4')) << false << true << QByteArray(kLong / 2, 'D');
        QTest::newRow("100000 characters as text")
            << "91" << QString(kLong, QLatin1Char('z')) << true << true << QByteArray(kLong, 'z');
        QTest::newRow("text outside the code page")
            << "91" << kOutsideCodePage + kControlsNoCr << true
            << true
            // a line break in the text goes out as the unit's CR LF
            << encoded(QString(kOutsideCodePage + kControlsNoCr)
                           .replace(QLatin1Char('\n'), QLatin1String("\r\n")));
        // The two ways hex input can fail: "4G" has an even length but a wrong digit, while "414"
        // in the next row has valid digits but half a byte left over.
        QTest::newRow("not hex") << "91" << QStringLiteral("4G") << false << false << QByteArray();
        QTest::newRow("half a byte") << "91" << QStringLiteral("414") << false << false << QByteArray();
        QTest::newRow("control characters as hex") << "91" << kControls << false << false << QByteArray();
        // The data is empty and valid, so the error has to come from the command box alone.
        QTest::newRow("command not hex") << "\u4E2D1" << QString() << false << false << QByteArray();
    }

    void rawPacket()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(bool, asText);
        QFETCH(bool, sends);
        QFETCH(QByteArray, bytes);
        ConsoleFixture f;
        f.answerEveryRequest();
        // This dialog does not block as the composers do: the call returns with it open, and the
        // test works on its controls directly.
        f.window->showRawPacket();
        auto* dialog = f.window->findChild<QDialog*>(QStringLiteral("RawPacketDialog"));
        QVERIFY(dialog);
        child<QRadioButton>(dialog, asText ? "OptRawText" : "OptRawHex")->setChecked(true);
        child<QLineEdit>(dialog, "TxtRawCommand")->setText(command);
        child<QPlainTextEdit>(dialog, "TxtRawData")->setPlainText(data);
        QPushButton* send = button(dialog, "CmdRawSend");
        // The packet is built again once typing pauses.
        QTRY_COMPARE(send->isEnabled(), sends);
        // The error label and the button must agree: a reason is shown exactly when sending is
        // disabled.
        QCOMPARE(child<QLabel>(dialog, "LblRawError")->text().isEmpty(), sends);
        // click() does nothing on a disabled button, so the same line serves the refused rows,
        // which then check that no packet was written.
        send->click();
        if (sends) {
            QCOMPARE(f.port.writes.size(), 1);
            // The command is fixed here because every row that sends types 91.
            QCOMPARE(f.port.writes.first(), packet(0x91, bytes));
        } else {
            QVERIFY(f.port.writes.isEmpty());
        }
        QVERIFY(stillUsable(f));
    }
};

// The test class has Q_OBJECT in a .cpp file, so the moc output has to be included after it.
// Without it the meta-object is missing and the program does not link.
QTEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
