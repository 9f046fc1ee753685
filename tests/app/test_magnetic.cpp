// The magnetic stripe handlers in the real window: the write-track choice of 31h and 32h, and the track
// data presets 35h to 3Dh with their question, their input check and their default texts.
#include "codec.h"
#include "console_fixture.h"
#include "real_console.h"
#include "real_operator.h"

#include <QDateTime>
#include <QLocale>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Clicks the magnetic stripe commands and compares the bytes that reach the port with the frame
// the replies call for. Most tests use a console with a scripted port and scripted dialogs, whose
// replies are queued before the click; the operator tests drive the real boxes with keys instead.
// Hints, panels and the time-out are captured while the request is being written, because panel 1
// is emptied once the transaction ends. The character ranges and default texts are also tested
// directly, without a window. The expected texts here are compared letter for letter with what the
// program shows.
const QString kCancel = kCancelReply;
const QString kPreset = QStringLiteral("Please preset the data by 35h - 3Dh before excuting this command");
const QString kWait54 = QStringLiteral("Press '54h' to cancel this command/card waiting status...");
// The write commands' question, with its choices.
const QString kWritePrompt =
    QStringLiteral("Vantel Series: support reading & writing all 3\r\n"
                   "Corlis Series: support reading all 3 track & writing only track 3\r\n"
                   "\r\n"
                   "Please input the Number of your choice:-\r\n"
                   "Press '1': Enable magnetic writing to track 1\r\n"
                   "Press '2': Enable magnetic writing to track 2\r\n"
                   "Press '3': Enable magnetic writing to track 1 and 2\r\n"
                   "Press '4': Enable magnetic writing to track 3\r\n"
                   "Press '5': Enable magnetic writing to track 1 and 3\r\n"
                   "Press '6': Enable magnetic writing to track 2 and 3\r\n"
                   "Press '7': Enable magnetic writing to track 1, 2 and 3\r\n");

int inputBoxes(const ScriptedDialogs& dialogs)
{
    // Message boxes are left out of the count, so the Yes/No question before the track data does
    // not add to the number of times the input was asked for.
    int n = 0;
    for (const AskedDialog& a : dialogs.asked)
        n += a.kind == AskedDialog::InputBox;
    return n;
}

QByteArray packet(int code, const QString& dataHex)
{
    // For 31h with data "34" this gives 02 31 34 03 06, the BCC being 31h ^ 34h ^ 03h. The framing
    // is the program's own codec, so the rows that spell out a whole frame in hex are the ones
    // that check it independently.
    return HexToBytes(FramePacket(HexByte(code), dataHex));
}

// The date and time as a default text may show them: in the regional short formats, or in digits.
QStringList dateTimeForms(const QDateTime& moment)
{
    const QLocale locale = QLocale::system();
    // The order matters: callers pair entries 0 and 1 as the regional date and time, and entries 2
    // and 3 as the ones in digits.
    return {locale.toString(moment.date(), QLocale::ShortFormat),
            locale.toString(moment.time(), QLocale::ShortFormat),
            moment.date().toString(QStringLiteral("yyyy/MM/dd")),
            moment.time().toString(QStringLiteral("HH:mm:ss"))};
}

QString hintOf(int code, bool withBlanks = true)
{
    // The result of FindCommand is used without a null check, so the code must be one from the
    // command table. Callers for 31h and 32h pass false, since their hint starts without blanks.
    const CommandInfo& c = *FindCommand(static_cast<std::uint8_t>(code));
    return (withBlanks ? QStringLiteral("         ") : QString()) + QLatin1String(c.sendLine) +
           QStringLiteral("\r\n") + QLatin1String(c.responseLine);
}

} // namespace

// Each function whose name ends in _data fills the rows for the test of the same name, which Qt
// Test runs once per row. Tests that click build a new console each time, so queued replies and
// panel texts do not pass from one row to the next.
class TestMagnetic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeTrackChoice_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QByteArray>("sent"); // empty: nothing sent
        // Several rows send nothing. This count is what tells a reply that ends the command, with
        // one box, from one that makes the program ask again, with two.
        QTest::addColumn<int>("asks");
        const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        // The reply's digit travels as its ASCII code: "3" is 33h, and the BCC is 31h ^ 33h ^ 03h
        // = 01h.
        QTest::newRow("3 writes tracks 1 and 2") << 0x31 << QStringList{"3"} << hex("0231330301") << 1;
        QTest::newRow("0 ends") << 0x31 << QStringList{"0"} << QByteArray() << 1;
        QTest::newRow("empty reply ends") << 0x31 << QStringList{""} << QByteArray() << 1;
        QTest::newRow("Cancel ends") << 0x31 << QStringList{kCancel} << QByteArray() << 1;
        QTest::newRow("not a number ends") << 0x31 << QStringList{"abc"} << QByteArray() << 1;
        // A negative number brings the box back, while 0 above ends the command. The Cancel that
        // follows is there to get out of the second box.
        QTest::newRow("-1 asks again") << 0x31 << QStringList{"-1", kCancel} << QByteArray() << 2;
        QTest::newRow("-1 then 3") << 0x31 << QStringList{"-1", "3"} << hex("0231330301") << 2;
        // Twelve is not refused as a number. Just "1", 31h, goes out, so the frame is the same as
        // for a plain 1.
        QTest::newRow("12 sends its first digit") << 0x31 << QStringList{"12"} << hex("0231310303") << 1;
        QTest::newRow("2.5 rounds to 2") << 0x31 << QStringList{"2.5"} << hex("0231320300") << 1;
        // The prompt offers 1 to 7, but 8 is sent as 38h all the same, with BCC 31h ^ 38h ^ 03h =
        // 0Ah.
        QTest::newRow("8 has no upper bound") << 0x31 << QStringList{"8"} << hex("023138030A") << 1;
        QTest::newRow("leading blanks skipped") << 0x31 << QStringList{"  7"} << hex("0231370305") << 1;
        // Unlike 8 or 12, a number of this size is not sent: it is handled like -1 and the box
        // comes back.
        QTest::newRow("99999 asks again") << 0x31 << QStringList{"99999", kCancel} << QByteArray() << 2;
        QTest::newRow("99999 then 1") << 0x31 << QStringList{"99999", "1"} << hex("0231310303") << 2;
        QTest::newRow("32h with 3") << 0x32 << QStringList{"3"} << hex("0232330302") << 1;
        QTest::newRow("32h with Cancel") << 0x32 << QStringList{kCancel} << QByteArray() << 1;
    }
    void writeTrackChoice()
    {
        // Only asks is read here. ClickWithInputReplies gets nothing but the fixture, so it has to
        // take the code, the replies and the expected bytes from the current row. Columns are
        // found by name, so renaming one here means changing the helper too.
        QFETCH(int, asks);
        ConsoleFixture f;
        ClickWithInputReplies(f);
        QCOMPARE(inputBoxes(f.dialogs), asks);
    }

    void writeTrackDialogAndHint_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("panel2");
        // Only 31h tells the operator how to cancel the wait; for 32h panel 2 must be empty.
        QTest::newRow("31h") << 0x31 << kWait54;
        QTest::newRow("32h") << 0x32 << QString();
    }
    void writeTrackDialogAndHint()
    {
        QFETCH(int, code);
        QFETCH(QString, panel2);
        ConsoleFixture f;
        QString hint, panel1Seen, panel2Seen;
        int interval = -1;
        // Runs at the moment the request is written, when the hint, panels and timer still belong
        // to this command. After the click returns it would be too late to read them.
        f.port.onWrite = [&](const QByteArray&) {
            hint = f.hints();
            panel1Seen = f.panel(1);
            panel2Seen = f.panel(2);
            interval = f.timeOut()->interval();
            // The zero timer delivers the answer from the event loop, after the write has
            // returned, and not from inside the write. With the port as its context, a pending
            // call is dropped if the port is destroyed first.
            QTimer::singleShot(0, &f.port,
                               [&f, code] { f.port.deliver(AnswerFrame(std::uint8_t(code), 0x20)); });
        };
        f.dialogs.answerInput(QStringLiteral("4"));
        f.window->commandButton(static_cast<std::uint8_t>(code))->click();

        QCOMPARE(f.dialogs.asked.size(), 1);
        const AskedDialog& box = f.dialogs.asked.first();
        QCOMPARE(box.kind, AskedDialog::InputBox);
        QCOMPARE(box.title, QStringLiteral("Write Track specifying parameters"));
        QCOMPARE(box.defaultText, QStringLiteral("2"));
        QCOMPARE(box.text, kWritePrompt);
        // No leading blanks on the write commands' hint.
        const QString c = HexByte(code);
        // Both places marked %1 are filled by the one arg() call, so the command code appears in
        // the request line and in the response line.
        QCOMPARE(hint, QStringLiteral("Send: STX %1h Write track specification ETX BCC\r\n"
                                      "Response: STX %1h Status ETX BCC")
                           .arg(c));
        QCOMPARE(panel1Seen, kPreset); // 4 leaves panel 1 as it was
        QCOMPARE(panel2Seen, panel2);
        // The expected interval is a hundredth of 20000, that is 200. The track data commands are
        // checked in the same way against 5000, which gives 50.
        QCOMPARE(interval, 20000 / 100);
        // The reply "4" is sent as 34h. For 31h the frame is 02 31 34 03 06 and for 32h it is 02
        // 32 34 03 05.
        QCOMPARE(f.port.written, packet(code, QStringLiteral("34")));
    }

    void trackOneChoiceSaysSoInPanelOne()
    {
        // Choice 1 replaces the preset text in panel 1, while choice 4 in the test before leaves
        // it alone. The new text has to be caught during the write, since the panel is empty by
        // the end.
        ConsoleFixture f;
        QString panel1Seen;
        f.port.onWrite = [&](const QByteArray&) {
            panel1Seen = f.panel(1);
            QTimer::singleShot(0, &f.port, [&f] { f.port.deliver(AnswerFrame(0x31, 0x20)); });
        };
        f.dialogs.answerInput(QStringLiteral("1"));
        f.window->commandButton(0x31)->click();
        QCOMPARE(panel1Seen, QStringLiteral("Write Data to Track 1"));
        QCOMPARE(f.port.written, QByteArray::fromHex("0231310303"));
        QCOMPARE(f.panel(1), QString()); // emptied when the transaction ends
    }

    void defaultTextWhenOperatorDeclines_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("trackName");
        QTest::addColumn<QString>("pattern"); // %1 the date, %2 the time
        QTest::addColumn<QString>("range");
        // Taken from the track table and not written out again; its length and characters have a
        // test of their own further down.
        const QString sample = QString::fromLatin1(FindTrackData(0x36)->defaultText);
        const QString jis = QStringLiteral("01h - 7Eh");
        QTest::newRow("35h") << 0x35 << "Track 1" << QStringLiteral("Track 1 Data    Date: %1") << jis;
        QTest::newRow("36h") << 0x36 << "Track 2" << sample << jis;
        QTest::newRow("37h") << 0x37 << "Track 3" << QStringLiteral("Track 3 Data    Time: %2") << jis;
        QTest::newRow("38h") << 0x38 << "Track 1" << QStringLiteral("Track 1 Data    Date: %1") << jis;
        QTest::newRow("39h") << 0x39 << "Track 2" << sample << jis;
        QTest::newRow("3Ah") << 0x3A << "Track 3" << QStringLiteral("Track 3 Data    Time: %2") << jis;
        QTest::newRow("3Bh") << 0x3B << "Track 1" << QStringLiteral("TRACK1 DATA     DATE: %1     TIME: %2")
                             << "20h - 5Eh";
        QTest::newRow("3Ch") << 0x3C << "Track 2" << QStringLiteral("1234567890123456789012345678901234567")
                             << "30h - 3Eh";
        // 104 is also the maximum that the prompt for 3Dh names, so this default fills the track
        // completely.
        QTest::newRow("3Dh") << 0x3D << "Track 3" << QString(104, QLatin1Char('2')) << "30h - 3Eh";
    }
    void defaultTextWhenOperatorDeclines()
    {
        QFETCH(int, code);
        QFETCH(QString, trackName);
        QFETCH(QString, pattern);
        QFETCH(QString, range);
        QCOMPARE(TrackCharRange(*FindTrackData(std::uint8_t(code))), range);
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.answerMsgBox(MsgBoxResult::No);
        // replace() is used and not arg(), which fills the lowest numbered marker present: in a
        // pattern holding only %2, the first arg() would put the date where the time belongs.
        const auto fill = [&pattern](const QString& date, const QString& time) {
            QString text = pattern;
            return text.replace(QStringLiteral("%1"), date).replace(QStringLiteral("%2"), time);
        };
        // The moments before and after the click enclose the one the program used, so a second or
        // a day that changes in between does not fail the test.
        const QDateTime before = QDateTime::currentDateTime();
        f.window->commandButton(static_cast<std::uint8_t>(code))->click();
        const QDateTime after = QDateTime::currentDateTime();

        QCOMPARE(f.dialogs.asked.size(), 1);
        const AskedDialog& ask = f.dialogs.asked.first();
        QCOMPARE(ask.kind, AskedDialog::MsgBox);
        QCOMPARE(ask.text, QStringLiteral("Do you want to input the data?"));
        QCOMPARE(ask.buttons, MsgBoxStyle::YesNo);
        // The question's title ends with a blank, and the input box's title, checked in
        // typedTrackData, does not.
        QCOMPARE(ask.title, trackName + QStringLiteral(" - Magnetic Stripe "));
        // The clock may tick during the click; the text is the one of either moment, and it has the
        // pattern's fixed parts around a date and time in one of their two forms.
        const QByteArray sent = f.port.written;
        const TrackDataSpec& track = *FindTrackData(std::uint8_t(code));
        // This shows only that the window sends what TrackDefaultText returns. Whether that text
        // is right is checked below, against a pattern that does not come from that function.
        QVERIFY2(sent == packet(code, AsciiToHex(TrackDefaultText(track, before, QLocale::system()))) ||
                     sent == packet(code, AsciiToHex(TrackDefaultText(track, after, QLocale::system()))),
                 sent.toHex().constData());
        QStringList fits;
        for (const QDateTime& moment : {before, after}) {
            const QStringList forms = dateTimeForms(moment);
            // Date and time are filled in from the same form, so a text mixing a regional date
            // with a time in digits, where the two differ, does not fit.
            fits << fill(forms.at(0), forms.at(1)) << fill(forms.at(2), forms.at(3));
        }
        // Dropping two bytes at each end removes STX and the command in front, and ETX and the BCC
        // behind, which leaves the text alone.
        QVERIFY2(fits.contains(QString::fromLatin1(sent.mid(2, sent.size() - 4))), sent.constData());
    }

    // The date and time follow the regional settings where the track can hold them, and fall back to
    // digits where it cannot: the unit answers "34h: Erroneous character" to a month name on track 1.
    void defaultTextAtAMoment_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale c = QLocale::c();
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale ko(QLocale::Korean, QLocale::SouthKorea);
        // The small letters of "Dec", 65h and 63h, lie within the range 01h - 7Eh of 35h, so the
        // regional form is kept.
        QTest::newRow("35h C keeps the month name") << 0x35 << c << "Track 1 Data    Date: 18 Dec 2026";
        QTest::newRow("37h C time") << 0x37 << c << "Track 3 Data    Time: 16:23:17";
        // The same date fails here, because 3Bh allows nothing above 5Eh and small letters begin
        // at 61h. The date therefore changes to digits.
        QTest::newRow("3Bh C month name to digits")
            << 0x3B << c << "TRACK1 DATA     DATE: 2026/12/18     TIME: 16:23:17";
        QTest::newRow("3Bh en_US regional")
            << 0x3B << us << "TRACK1 DATA     DATE: 12/18/26     TIME: 4:23 PM";
        QTest::newRow("3Bh de_DE regional") << 0x3B << de << "TRACK1 DATA     DATE: 18.12.26     TIME: 16:23";
        // The Korean afternoon mark is written in Hangul, far above 7Eh, so the time falls back.
        // The Korean date in the next row is only digits, dots and blanks, and is kept.
        QTest::newRow("3Ah ko_KR afternoon mark to digits") << 0x3A << ko << "Track 3 Data    Time: 16:23:17";
        QTest::newRow("38h ko_KR date regional") << 0x38 << ko << "Track 1 Data    Date: 26. 12. 18.";
        QTest::newRow("3Ch has no date") << 0x3C << c << "1234567890123456789012345678901234567";
    }
    void defaultTextAtAMoment()
    {
        QFETCH(int, code);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const TrackDataSpec& track = *FindTrackData(std::uint8_t(code));
        // Day 18 cannot be mistaken for a month and hour 16 differs between the 12 and 24 hour
        // clocks, so a swapped or wrongly formatted part shows up in the text.
        const QDateTime moment(QDate(2026, 12, 18), QTime(16, 23, 17));
        QCOMPARE(TrackDefaultText(track, moment, locale), text);
        // Checked apart from the comparison, so an expected text that the track could not hold
        // would fail as well.
        QVERIFY(TrackTextAllowed(text, TrackCharRange(track)));
    }

    void trackOneDefaultFitsTrackOne()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.answerMsgBox(MsgBoxResult::No);
        // The window uses the regional settings of the machine running the test. The checks below
        // therefore look at the fixed parts and the range, and not at one exact date.
        f.window->commandButton(0x3B)->click();
        const QByteArray sent = f.port.written;
        QVERIFY(sent.startsWith(QByteArray("\x02\x3B"
                                           "TRACK1 DATA     DATE: ")));
        const QString text = QString::fromLatin1(sent.mid(2, sent.size() - 4));
        QVERIFY2(TrackTextAllowed(text, QStringLiteral("20h - 5Eh")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("     TIME: ")));
    }

    void sampleTextOfTrackTwoIs65PrintableCharacters()
    {
        // Both commands for track 2 have to keep a sample of this length. Characters from 20h to
        // 7Eh can never include STX or ETX, which frame the packet.
        for (const int code : {0x36, 0x39}) {
            const QString sample = QString::fromLatin1(FindTrackData(std::uint8_t(code))->defaultText);
            QCOMPARE(sample.size(), 65);
            for (const QChar c : sample)
                QVERIFY(c.unicode() >= 0x20 && c.unicode() <= 0x7E);
        }
    }

    void track2DefaultPacketIsExact()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.dialogs.answerMsgBox(MsgBoxResult::No);
        f.window->commandButton(0x3C)->click();
        // The BCC can be followed by hand. Each run "1234567890" XORs to 01h, so three of them
        // give 01h; "1234567" gives 30h; and 3Ch ^ 01h ^ 30h ^ 03h = 0Eh.
        QCOMPARE(f.port.written, QByteArray::fromHex("023C") +
                                     QByteArray("1234567890123456789012345678901234567") +
                                     QByteArray::fromHex("030E"));
    }

    void typedTrackData_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("dataHex"); // null: the default text
        QTest::addColumn<int>("asks");
        const QString digits50 = QStringLiteral("12345678901234567890123456789012345678901234567890");
        // "A" is 41h, above the upper end 3Eh, so the whole text is refused and asked for again.
        // The colon is 3Ah and passes, although it is not a digit.
        QTest::newRow("3Ch refuses A, takes a colon") << 0x3C << QStringList{"12A", "12:"} << "31323A" << 2;
        // "/" is 2Fh, just under the lower end, and "0" is 30h, the first character allowed.
        QTest::newRow("3Ch refuses below 30h") << 0x3C << QStringList{"/", "0"} << "30" << 2;
        // Cancel after a refusal does not end the command. The default text goes out, as it does
        // when the operator cancels at once.
        QTest::newRow("3Ch refused then Cancel sends the default")
            << 0x3C << QStringList{"1A", kCancel} << QString() << 2;
        // The default for this track has 37 digits. A longer typed text is neither cut nor
        // refused.
        QTest::newRow("3Ch sends 50 digits whole")
            << 0x3C << QStringList{digits50} << AsciiToHex(digits50) << 1;
        QTest::newRow("3Bh refuses lower case") << 0x3B << QStringList{"abc", "ABC"} << "414243" << 2;
        QTest::newRow("3Bh refuses 7Eh, takes 5Eh") << 0x3B << QStringList{"~", "^"} << "5E" << 2;
        QTest::newRow("35h takes lower case") << 0x35 << QStringList{"abc"} << "616263" << 1;
        // Blanks alone count as no text. In the next row the same blanks are kept as 20h, because
        // there is text between them.
        QTest::newRow("35h blanks only send the default") << 0x35 << QStringList{"   "} << QString() << 1;
        QTest::newRow("35h keeps the blanks around text") << 0x35 << QStringList{" AB "} << "20414220" << 1;
        // Both 02h and 03h fall inside 01h - 7Eh but would look like the frame's own STX and ETX.
        // They are refused one after the other, and 01h is accepted at the third box.
        QTest::newRow("35h never takes STX or ETX")
            << 0x35 << QStringList{"A\x02", "A\x03", "A\x01"} << "4101" << 3;
        QTest::newRow("35h empty reply sends the default") << 0x35 << QStringList{""} << QString() << 1;
        QTest::newRow("3Dh Cancel sends 104 twos") << 0x3D << QStringList{kCancel} << QString() << 1;
    }
    void typedTrackData()
    {
        QFETCH(int, code);
        QFETCH(QStringList, replies);
        QFETCH(QString, dataHex);
        QFETCH(int, asks);
        ConsoleFixture f;
        f.answerEveryRequest();
        // Yes is what leads to the input box. With No the default would be sent at once and the
        // typed replies would never be asked for.
        f.dialogs.answerMsgBox(MsgBoxResult::Yes);
        ScriptInputs(f.dialogs, replies);
        const TrackDataSpec& track = *FindTrackData(std::uint8_t(code));
        const CommandInfo& command = *FindCommand(std::uint8_t(code));
        f.window->commandButton(std::uint8_t(code))->click();

        QCOMPARE(inputBoxes(f.dialogs), asks);
        // Every input box is checked, so one that comes back after a refusal must have the same
        // text and title, and must open empty without the refused reply.
        for (const AskedDialog& a : f.dialogs.asked) {
            if (a.kind != AskedDialog::InputBox)
                continue;
            QCOMPARE(a.text,
                     QStringLiteral("Please input the data :-\r\n\r\n") + QLatin1String(command.panel1));
            QCOMPARE(a.title, TrackName(track) + QStringLiteral(" - Magnetic Stripe"));
            QCOMPARE(a.defaultText, QString());
        }
        // The default texts of these rows hold no time; a date only changes at midnight.
        if (dataHex.isNull())
            dataHex = AsciiToHex(TrackDefaultText(track, QDateTime::currentDateTime(), QLocale::system()));
        QCOMPARE(f.port.written, packet(code, dataHex));
    }

    void trackDataHintPanelsAndTimeOut()
    {
        ConsoleFixture f;
        QString hint, panel1, panel2;
        int interval = -1;
        f.port.onWrite = [&](const QByteArray&) {
            hint = f.hints();
            panel1 = f.panel(1);
            panel2 = f.panel(2);
            interval = f.timeOut()->interval();
            QTimer::singleShot(0, &f.port, [&f] { f.port.deliver(AnswerFrame(0x35, 0x20)); });
        };
        // No keeps the run to a single question. The hint and panels do not depend on what is
        // typed, so the default text is enough here.
        f.dialogs.answerMsgBox(MsgBoxResult::No);
        f.window->commandButton(0x35)->click();
        // This hint starts with blanks, unlike that of the write commands, and the comparison
        // includes them.
        QCOMPARE(hint, QStringLiteral("         Send: STX 35h 'Write Data String' ETX BCC\r\n"
                                      "Response: STX 35h Status ETX BCC"));
        QCOMPARE(
            panel1,
            QStringLiteral("Set JIS(7-bit) format data (01h,04h - 7Eh) in reverse direction, Max 69 Bytes"));
        QCOMPARE(panel2, QStringLiteral("Send 31h or 32h to write the data"));
        QCOMPARE(interval, 5000 / 100);
    }

    // GIVEN the real message and input boxes
    // WHEN the operator answers them with the keyboard or the close box
    // THEN the request is the one the answers call for, and the boxes carry their titles
    void operatorAtRealBoxes_data()
    {
        QTest::addColumn<int>("code");
        // One entry for each action at a box. "type:" enters the text after the colon and accepts
        // it, so no "Return" follows; "key:" presses a single letter.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("dataHex"); // null: nothing sent; "default": the track's default text
        // The titles are listed in the order in which the boxes appear. The same title twice means
        // that the box came back after a refused reply.
        QTest::addColumn<QStringList>("titles");
        const QString write = QStringLiteral("Write Track specifying parameters");
        const QString ask2 = QStringLiteral("Track 2 - Magnetic Stripe ");
        const QString input2 = QStringLiteral("Track 2 - Magnetic Stripe");
        const QString ask3 = QStringLiteral("Track 3 - Magnetic Stripe ");
        const QString input3 = QStringLiteral("Track 3 - Magnetic Stripe");
        const QString dflt = QStringLiteral("default");
        QTest::newRow("31h Enter takes the default 2")
            << 0x31 << QStringList{"Return"} << "32" << QStringList{write};
        QTest::newRow("31h Escape sends nothing")
            << 0x31 << QStringList{"Escape"} << QString() << QStringList{write};
        QTest::newRow("31h close box sends nothing")
            << 0x31 << QStringList{"Close"} << QString() << QStringList{write};
        QTest::newRow("31h -1 asks again")
            << 0x31 << QStringList{"type:-1", "type:1"} << "31" << QStringList{write, write};
        QTest::newRow("32h Enter takes the default 2")
            << 0x32 << QStringList{"Return"} << "32" << QStringList{write};
        // Return at the question chooses Yes, its default button, which is why an input box title
        // follows.
        QTest::newRow("35h Yes and a typed text")
            << 0x35 << QStringList{"Return", "type: AB "} << "20414220"
            << QStringList{"Track 1 - Magnetic Stripe ", "Track 1 - Magnetic Stripe"};
        QTest::newRow("3Ch No") << 0x3C << QStringList{"key:n"} << dflt << QStringList{ask2};
        // The question waits for Yes or No: Escape and the close box leave it up and send nothing.
        QTest::newRow("3Ch Escape and the close box, then No")
            << 0x3C << QStringList{"Escape", "Close", "key:n"} << dflt << QStringList{ask2};
        QTest::newRow("3Ch close box and Escape, then Yes")
            << 0x3C << QStringList{"Close", "Escape", "key:y", "type:12"} << "3132"
            << QStringList{ask2, input2};
        QTest::newRow("3Ch refused, asked again") << 0x3C << QStringList{"key:y", "type:12A", "type:12:"}
                                                  << "31323A" << QStringList{ask2, input2, input2};
        QTest::newRow("3Ch empty OK sends the default")
            << 0x3C << QStringList{"Return", "type:"} << dflt << QStringList{ask2, input2};
        // Leaving the input box with Escape still sends the default text. At the write commands'
        // box, the same key sends nothing.
        QTest::newRow("3Dh Escape at the input")
            << 0x3D << QStringList{"Return", "Escape"} << dflt << QStringList{ask3, input3};
        QTest::newRow("3Dh close box at the input")
            << 0x3D << QStringList{"Return", "Close"} << dflt << QStringList{ask3, input3};
    }
    void operatorAtRealBoxes()
    {
        QFETCH(int, code);
        QFETCH(QString, dataHex);
        // The table text is used as it stands, which suits 3Ch and 3Dh because their defaults hold
        // no date or time. A "default" row for a dated track would need TrackDefaultText and a
        // moment.
        if (dataHex == QLatin1String("default"))
            dataHex = AsciiToHex(QString::fromLatin1(FindTrackData(std::uint8_t(code))->defaultText));
        // A null string gives an empty array, meaning that nothing may be sent. Passing it to
        // packet() would build a frame without data, which is a different expectation.
        OperatorAtRealBoxes(dataHex.isNull() ? QByteArray() : packet(code, dataHex));
    }

    // What the main window shows while each box is up: the write commands' hint without the blanks,
    // the track prompt in panel 1 before the question, and the same panel inside the input box.
    void realBoxesComeAfterTheirHint_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("value"); // reply of the last box as it opened
        // Used twice in the 3Dh row: as panel 1 and as the end of the input box's text.
        const QString track3 = QStringLiteral("Set data(30h - 3Eh) for Track 3: Max 104 Bytes");
        // Panel 1 still shows the preset text, since the box is up before any track has been
        // chosen.
        QTest::newRow("31h") << 0x31 << QStringList{"Escape"} << hintOf(0x31, false) << kPreset << kWait54
                             << QStringList{kWritePrompt} << "2";
        QTest::newRow("32h") << 0x32 << QStringList{"Escape"} << hintOf(0x32, false) << kPreset << QString()
                             << QStringList{kWritePrompt} << "2";
        QTest::newRow("3Dh") << 0x3D << QStringList{"Return", "Escape"} << hintOf(0x3D) << track3
                             << QStringLiteral("Send 31h or 32h to write the data")
                             << QStringList{QStringLiteral("Do you want to input the data?"),
                                            QStringLiteral("Please input the data :-\r\n\r\n") + track3}
                             << QString();
    }
    void realBoxesComeAfterTheirHint()
    {
        QFETCH(int, code);
        QFETCH(QStringList, steps);
        QFETCH(QString, hint);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        QFETCH(QStringList, texts);
        QFETCH(QString, value);
        RealConsole c;
        const OperatorRun op = ClickAsTheOperator(c, code, steps);
        // A mismatch returns from the test here, so the loop below does not index past the boxes
        // that were seen.
        QCOMPARE(op.seen.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            const SeenWindow& s = op.seen.at(i);
            // A lone "&" of the prompt is doubled for the box's label, where it would mark a shortcut.
            QCOMPARE(QString(s.text).replace(QStringLiteral("&&"), QStringLiteral("&")), texts.at(i));
            QCOMPARE(s.hint, hint);
            QCOMPARE(s.panel1, panel1);
            QCOMPARE(s.panel2, panel2);
            QCOMPARE(s.icon, int(QMessageBox::NoIcon));
        }
        // For 31h and 32h this is the offered "2". For 3Dh the last box is the input, which opens
        // empty.
        QCOMPARE(op.seen.last().value, value);
    }

    void allowedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("allowed");
        // The range check has no objection to an empty text. Replacing it with the default is done
        // elsewhere, as the empty reply rows of typedTrackData show.
        QTest::newRow("empty") << QString() << "30h - 3Eh" << true;
        // "0" is 30h and ">" is 3Eh, so both limits belong to the range. The next two rows try 2Fh
        // and 3Fh, one step outside on either side.
        QTest::newRow("both ends") << "0>"
                                   << "30h - 3Eh" << true;
        QTest::newRow("one below") << "0/"
                                   << "30h - 3Eh" << false;
        QTest::newRow("one above") << "0?"
                                   << "30h - 3Eh" << false;
        QTest::newRow("01h in JIS range") << "\x01"
                                          << "01h - 7Eh" << true;
        QTest::newRow("STX never") << "\x02"
                                   << "01h - 7Eh" << false;
        QTest::newRow("ETX never") << "\x03"
                                   << "01h - 7Eh" << false;
        QTest::newRow("04h in JIS range") << "\x04"
                                          << "01h - 7Eh" << true;
        QTest::newRow("DEL above 7Eh") << "\x7F"
                                       << "01h - 7Eh" << false;
        QTest::newRow("beyond ASCII") << QStringLiteral("\u00E9") << "01h - 7Eh" << false;
        // Only the final "a", 61h, is above 5Eh. A check that stopped before the last character
        // would let this text through.
        QTest::newRow("last character counts") << "ABCDEFa"
                                               << "20h - 5Eh" << false;
    }
    void allowedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, range);
        QFETCH(bool, allowed);
        QCOMPARE(TrackTextAllowed(text, range), allowed);
    }
};

// Runs every test slot with its rows under a QApplication, which the real windows and boxes need.
QTEST_MAIN(TestMagnetic)
#include "test_magnetic.moc"
