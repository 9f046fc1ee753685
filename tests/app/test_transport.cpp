// The transport, maintenance and settings handlers in the real window: the discharge method of 46h to
// 48h, the 50h choice, 5Ah through Frm5A, the 5Bh cleaning-button setting and the 91h setting text.
#include "codec.h"
#include "console_fixture.h"
#include "real_console.h"
#include "real_operator.h"

#include <QInputDialog>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Marks pressing Cancel in a reply column. variousSetting compares its reply with this value to
// decide whether to queue a cancel or a typed text, so it must differ from any text a row wants
// typed, the empty one included.
const QString kCancel = kCancelReply;
// Expected in panel 2 for 46h to 48h both during the transaction and after a 46h has been
// cancelled at its input box.
const QString kWait54 = QStringLiteral("Press '54h' to cancel this command/card waiting status...");
// Panel 1 text shared by 5Bh and 91h. The comparison is exact, so the spelling here has to match
// what the window shows, letter for letter.
const QString kCleaningPanel =
    QStringLiteral("The cleaning button will take effect after receiving this coammnd");

// The code goes in as text because it lands directly before the "h" of the sentence: "5B" gives
// "use of 5Bh command". The comparison with the shown box is exact, so letter case and the \r\n
// breaks count.
QString warning(const char* code)
{
    return QStringLiteral("The volatile memory writing life is approximately one million times.\r\n"
                          "The expected life will be reached by frequent use of %1h command which can cause "
                          "problems in the operation of the rewrite card R/W.\r\n"
                          "Will you continuously proceed this command?")
        .arg(QLatin1String(code));
}

// Clicks the button and records the hint, the panels and the time-out while the transaction waits.
struct Seen {
    QString hint;
    QString panel1;
    QString panel2;
    // Stays -1 when the click sends no request, because only the write callback fills this struct.
    // Rows that send nothing must therefore read the window itself after the click, not the
    // returned record.
    int interval = -1;
    int dialogsAsked = -1; // dialogs shown before the request went out
};

// Runs one whole transaction: the click makes the handler ask its dialogs and write, the write
// callback takes the snapshot and schedules a normal answer, and the record is returned once the
// click is over. Answers for the dialogs must be queued on the fixture before the call.
Seen clickAndWatch(ConsoleFixture& f, int code)
{
    Seen seen;
    f.port.onWrite = [&f, &seen](const QByteArray& bytes) {
        // Filled by position, so the order of the values must follow the order of the fields in
        // Seen. The dialog count taken here shows which boxes came before the request.
        seen = {f.hints(), f.panel(1), f.panel(2), f.timeOut()->interval(), int(f.dialogs.asked.size())};
        // Byte 0 is STX and byte 1 the command code, so the answer carries the same code as the
        // request: 02 46 31 03 74 is answered for 46h.
        const auto command = static_cast<std::uint8_t>(bytes.at(1));
        // The zero timer puts the answer off until control is back in the event loop; delivered
        // directly, it would arrive while the write call is still running. The command is captured
        // by value because the bytes are gone by then.
        QTimer::singleShot(0, &f.port, [&f, command] { f.port.deliver(AnswerFrame(command, 0x20)); });
    };
    f.window->commandButton(static_cast<std::uint8_t>(code))->click();
    return seen;
}

// Builds the expected hint from the same command table entry the test names by code: nine blanks,
// the send line, a line break, the response line. A finished transaction adds its status line
// after this text.
QString hintOf(int code)
{
    // The lookup result is dereferenced unchecked, so the code has to be one that is in the
    // command table.
    const CommandInfo& c = *FindCommand(static_cast<std::uint8_t>(code));
    return QStringLiteral("         ") + QLatin1String(c.sendLine) + QStringLiteral("\r\n") +
           QLatin1String(c.responseLine);
}

} // namespace

// Qt Test finds the private slots by name and runs a slot once per row of the slot with the same
// name plus "_data", so the two must be renamed together. QFETCH looks columns up by name and
// type. The ConsoleFixture tests queue the dialog answers first, then click a command button, then
// compare the bytes written, the dialogs asked and the texts in the window; each row builds a
// fresh fixture, so queued answers never leak into the next.
class TestTransport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected frames are STX, code, one ASCII digit, ETX and BCC, where BCC is the XOR of
    // everything after STX: 46 ^ 31 ^ 03 = 74. The asks column counts input boxes, so an
    // out-of-range reply such as 3 costs a second one before the 1 is sent.
    void dischargeMethod_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("asks");
        const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        QTest::newRow("default 1 discharges") << 0x46 << QStringList{"1"} << hex("0246310374") << 1;
        QTest::newRow("2 to the back side") << 0x46 << QStringList{"2"} << hex("0246320377") << 1;
        QTest::newRow("0 holds the card") << 0x46 << QStringList{"0"} << hex("0246300375") << 1;
        // An empty text confirmed with OK is a valid choice of 0 and does send a frame, whereas
        // Cancel in the row further down sends none. The handler must keep the two apart.
        QTest::newRow("empty OK reads as 0") << 0x46 << QStringList{""} << hex("0246300375") << 1;
        QTest::newRow("not a number reads as 0") << 0x46 << QStringList{"x"} << hex("0246300375") << 1;
        QTest::newRow("Cancel sends nothing") << 0x46 << QStringList{kCancel} << QByteArray() << 1;
        QTest::newRow("3 asks again") << 0x46 << QStringList{"3", "1"} << hex("0246310374") << 2;
        QTest::newRow("-1 asks again") << 0x46 << QStringList{"-1", kCancel} << QByteArray() << 2;
        QTest::newRow("99999 asks again") << 0x46 << QStringList{"99999", "2"} << hex("0246320377") << 2;
        // A fraction is rounded before it is judged, so 1.5 becomes 2 and goes out as 32h instead
        // of being asked for again.
        QTest::newRow("1.5 rounds to 2") << 0x46 << QStringList{"1.5"} << hex("0246320377") << 1;
        QTest::newRow("47h") << 0x47 << QStringList{"1"} << hex("0247310375") << 1;
        QTest::newRow("48h") << 0x48 << QStringList{"2"} << hex("0248320379") << 1;
    }
    // Only the number of boxes is compared here. The code, replies and sent columns are not read
    // in this body, so check ClickWithInputReplies before renaming them.
    void dischargeMethod()
    {
        QFETCH(int, asks);
        ConsoleFixture f;
        ClickWithInputReplies(f);
        QCOMPARE(f.dialogs.asked.size(), asks);
    }

    // Panel 1 is the text that differs between the three commands; the box, the panel 2 text and
    // the time-out are expected to be the same for all of them.
    void dischargePromptHintAndPanels_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("panel1");
        QTest::newRow("46h") << 0x46 << QStringLiteral("Erase + Print -> Card Discharge");
        QTest::newRow("47h") << 0x47 << QStringLiteral("Print -> Card Discharge");
        QTest::newRow("48h") << 0x48 << QStringLiteral("Erase -> discharge command");
    }
    // The valid reply 1 is queued so that the request goes out, since the hint, panels and
    // interval are recorded only at the moment of writing.
    void dischargePromptHintAndPanels()
    {
        QFETCH(int, code);
        QFETCH(QString, panel1);
        ConsoleFixture f;
        f.dialogs.answerInput(QStringLiteral("1"));
        const Seen seen = clickAndWatch(f, code);
        const AskedDialog& box = f.dialogs.asked.first();
        QCOMPARE(box.kind, AskedDialog::InputBox);
        QCOMPARE(box.title, QStringLiteral("Discharge method"));
        QCOMPARE(box.defaultText, QStringLiteral("1"));
        QCOMPARE(box.text,
                 QStringLiteral("'0': Card after erase + print is stopped at front idling position and held."
                                "Card becomes a process target card.\r\n\r\n"
                                "'1': Card after erase + print is discharged."
                                "Cards waits to be pulled out and is not a process target card.\r\n\r\n"
                                "'2': Card after erase + print is discharged to back side."
                                "Cannot be used with case accessory parts. Reject response is issued."));
        QCOMPARE(seen.hint, QStringLiteral("         Send: STX %1h Discharge method specification ETX BCC\r\n"
                                           "Response: STX %1h Status ETX BCC")
                                .arg(HexByte(code)));
        QCOMPARE(seen.panel1, panel1);
        QCOMPARE(seen.panel2, kWait54);
        // The discharge commands wait on an interval of 300 here, six times the 50 expected for
        // 50h, 5Ah and 5Bh.
        QCOMPARE(seen.interval, 30000 / 100);
    }

    // The discharge handler relies on the real input box telling a Cancel from an empty reply.
    void realInputBoxTellsCancelFromEmptyOk_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("empty reply with OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void realInputBoxTellsCancelFromEmptyOk()
    {
        QFETCH(bool, accept);
        QtDialogService dialogs;
        QString label;
        QString shownText;
        // Starts as true so that the final check fails if no label is found in the box.
        bool shownBuddy = true;
        // Has to be scheduled before inputBox is called, because that call blocks in its own modal
        // loop and the timer fires inside it.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            label = box->labelText();
            if (auto* shown = box->findChild<QLabel*>())
                shownText = shown->text(), shownBuddy = shown->buddy() != nullptr;
            // Clears the default "1", so that OK really returns an empty text.
            box->setTextValue(QString());
            accept ? box->accept() : box->reject();
        });
        // Starts as the opposite of the expected result, so the comparison passes only if inputBox
        // writes the flag in both cases.
        bool cancelled = !accept;
        const QString reply = dialogs.inputBox(QStringLiteral("reading & writing"), QStringLiteral("t"),
                                               QStringLiteral("1"), &cancelled);
        QCOMPARE(cancelled, !accept);
        QVERIFY(reply.isEmpty());
        // Both replies are empty, but only Cancel gives a null string: OK must yield an empty one
        // that is not null.
        QCOMPARE(reply.isNull(), !accept);
        // The prompt as written, and no shortcut mark drawn for its lone "&".
        QCOMPARE(label, QStringLiteral("reading & writing"));
        QCOMPARE(shownText, QStringLiteral("reading & writing"));
        // A QLabel turns "&" into a shortcut mark only when it has a buddy, so the missing buddy
        // is what keeps the character visible.
        QVERIFY(!shownBuddy);
    }

    // The hint and panel 1 are written before the input box comes up, and cancelling does not take
    // them back. declinedWarningTouchesNothing relies on this to have something on screen.
    void cancelledDischargeLeavesHintAndPanels()
    {
        ConsoleFixture f;
        f.dialogs.cancelInput();
        f.window->commandButton(0x46)->click();
        QVERIFY(f.port.written.isEmpty());
        QCOMPARE(f.hints(), hintOf(0x46));
        QCOMPARE(f.panel(1), QStringLiteral("Erase + Print -> Card Discharge"));
    }

    // Yes is sent as the digit 1 (31h) and No as 0 (30h); with ETX the check bytes are 50 ^ 31 ^
    // 03 = 62 and 50 ^ 30 ^ 03 = 63.
    void cardDischargeChoice_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("Yes discharges completely") << MsgBoxResult::Yes << QByteArray::fromHex("0250310362");
        QTest::newRow("No at the front side") << MsgBoxResult::No << QByteArray::fromHex("0250300363");
        QTest::newRow("Cancel sends nothing") << MsgBoxResult::Cancel << QByteArray();
    }
    void cardDischargeChoice()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, sent);
        ConsoleFixture f;
        f.dialogs.answerMsgBox(answer);
        const Seen seen = clickAndWatch(f, 0x50);
        QCOMPARE(f.port.written, sent);
        QCOMPARE(f.dialogs.asked.size(), 1);
        const AskedDialog& box = f.dialogs.asked.first();
        QCOMPARE(box.title, QStringLiteral("Card Discharge Method"));
        QCOMPARE(box.buttons, MsgBoxStyle::YesNoCancel);
        QCOMPARE(box.text, QStringLiteral("Press 'Y' to discharge the card completely => Non-Target Card\r\n"
                                          "Press 'N' to discharge the card at front side => Target Card\r\n"
                                          "Press 'Cancel' to cancel this command"));
        // On Cancel nothing is written, so the record was never filled and the hint is read from
        // the window after the click instead.
        if (!sent.isEmpty()) {
            QCOMPARE(seen.hint, hintOf(0x50));
            QCOMPARE(seen.panel1, QString());
            QCOMPARE(seen.panel2, QString());
            QCOMPARE(seen.interval, 5000 / 100);
        } else {
            QCOMPARE(f.hints(), hintOf(0x50));
        }
    }

    // The 5Ah request carries three data bytes. Untouched, the form gives 20 31 20; with one
    // option changed in each of the three groups it gives 33 32 32, so no group may keep its
    // initial byte.
    void ledBuzzer_data()
    {
        QTest::addColumn<QStringList>("options"); // object names clicked before ">>"; empty list: close box
        QTest::addColumn<bool>("next");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("initial choices") << QStringList() << true
                                         << QByteArray::fromHex("025A20312003"
                                                                "68");
        QTest::newRow("1 Cycle, Red, Flashing") << QStringList{"OptBuzzer4", "OptLEDColor2", "OptLED3"}
                                                << true << QByteArray::fromHex("025A333232036A");
        QTest::newRow("close box sends nothing") << QStringList{"OptBuzzer2"} << false << QByteArray();
    }
    void ledBuzzer()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, next);
        QFETCH(QByteArray, sent);
        ConsoleFixture f;
        // The main window must be visible first, since the test checks that the composer opens
        // over it.
        f.window->show();
        f.window->common().LedBuzzerData = QStringLiteral("343434"); // a stale result is never sent
        bool overVisibleMain = false;
        // Set before the click because the dialog is driven while the handler is still waiting for
        // it. The flag starts as false, so the test also fails if this function never runs. The
        // option names must be the object names of the radio buttons.
        f.dialogs.driveModal([&](QDialog* dialog) {
            overVisibleMain =
                f.window->isVisible() && dialog->parentWidget() == f.window.get() && dialog->isVisible();
            for (const QString& name : options)
                dialog->findChild<QRadioButton*>(name)->click();
            if (next)
                dialog->findChild<QPushButton*>(QStringLiteral("CmdNext"))->click();
            else
                dialog->close();
        });
        const Seen seen = clickAndWatch(f, 0x5A);
        QVERIFY(overVisibleMain);
        QCOMPARE(f.dialogs.asked.first().title, QStringLiteral("Form5A"));
        QCOMPARE(f.port.written, sent);
        QCOMPARE(f.hints(),
                 sent.isEmpty() ? hintOf(0x5A) : hintOf(0x5A) + QStringLiteral("\r\n20h: Normal Status"));
        // After the close box the shared result must be empty although it held 343434 before the
        // click; otherwise the old value could be taken for a new choice.
        if (!sent.isEmpty())
            QCOMPARE(seen.interval, 5000 / 100);
        else
            QVERIFY(f.window->common().LedBuzzerData.isEmpty());
        QCOMPARE(f.panel(1), QString());
        QCOMPARE(f.panel(2), QString());
    }

    // GIVEN the real message boxes, input boxes and Frm5A
    // WHEN the operator answers them with the keyboard, the mouse or the close box
    // THEN the request is the one the answers call for, and each box came up in its turn
    void operatorAtRealBoxes_data()
    {
        // Steps and titles need not match in number: a step may pick an option or be ignored by a
        // box that stays up, while titles holds one entry per box shown. A "type:" step also
        // confirms the box, so "type:3", "type:2" answers two boxes in a row.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QStringList>("titles");
        const auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        const QStringList discharge{"Discharge method"};
        const QStringList choice{"Card Discharge Method"};
        const QStringList composer{"Form5A"};
        const QStringList warned{"Warning Message"};
        const QStringList cleaning{"Warning Message", "Please select"};
        const QStringList setting{"Warning Message", "91h Command"};
        QTest::newRow("46h Enter takes the default 1")
            << 0x46 << QStringList{"Return"} << hex("0246310374") << discharge;
        QTest::newRow("46h empty OK reads 0")
            << 0x46 << QStringList{"type:"} << hex("0246300375") << discharge;
        QTest::newRow("46h Escape sends nothing")
            << 0x46 << QStringList{"Escape"} << QByteArray() << discharge;
        QTest::newRow("46h close box sends nothing")
            << 0x46 << QStringList{"Close"} << QByteArray() << discharge;
        QTest::newRow("48h 3 asks again")
            << 0x48 << QStringList{"type:3", "type:2"} << hex("0248320379") << discharge + discharge;
        QTest::newRow("50h Y") << 0x50 << QStringList{"key:y"} << hex("0250310362") << choice;
        QTest::newRow("50h Enter is Yes") << 0x50 << QStringList{"Return"} << hex("0250310362") << choice;
        QTest::newRow("50h N") << 0x50 << QStringList{"key:n"} << hex("0250300363") << choice;
        // This box has a Cancel button, so Escape and the close box end it, unlike the Yes/No
        // boxes of 5Bh.
        QTest::newRow("50h Escape sends nothing") << 0x50 << QStringList{"Escape"} << QByteArray() << choice;
        QTest::newRow("50h close box sends nothing")
            << 0x50 << QStringList{"Close"} << QByteArray() << choice;
        QTest::newRow("5Ah Enter takes the initial choices")
            << 0x5A << QStringList{"Return"} << hex("025A2031200368") << composer;
        QTest::newRow("5Ah options and >>")
            << 0x5A << QStringList{"click:OptBuzzer4", "click:OptLEDColor2", "click:OptLED3", "click:CmdNext"}
            << hex("025A333232036A") << composer;
        QTest::newRow("5Ah Escape sends nothing")
            << 0x5A << QStringList{"click:OptBuzzer1", "Escape"} << QByteArray() << composer;
        QTest::newRow("5Ah close box sends nothing")
            << 0x5A << QStringList{"click:OptLED2", "Close"} << QByteArray() << composer;
        // A Yes/No box waits for Yes or No: Escape and the close box leave it up and send nothing.
        QTest::newRow("5Bh Escape and the close box at the warning, then No")
            << 0x5B << QStringList{"Escape", "Close", "key:n"} << QByteArray() << warned;
        QTest::newRow("5Bh Escape and the close box at Please select, then No")
            << 0x5B << QStringList{"key:y", "Escape", "Close", "key:n"} << hex("025B300368") << cleaning;
        QTest::newRow("5Bh close box and Escape at Please select, then Yes")
            << 0x5B << QStringList{"key:y", "Close", "Escape", "key:y", "Return"} << hex("025B310369")
            << cleaning + QStringList{"Reset Printer"};
        // The first Return accepts the warning through its default Yes, "key:y" enables the
        // button, and the last Return dismisses the notice that only the enabling path shows.
        QTest::newRow("5Bh enable, then the notice")
            << 0x5B << QStringList{"Return", "key:y", "Return"} << hex("025B310369")
            << cleaning + QStringList{"Reset Printer"};
        QTest::newRow("5Bh disable") << 0x5B << QStringList{"key:y", "key:n"} << hex("025B300368")
                                     << cleaning;
        QTest::newRow("91h typed setting") << 0x91 << QStringList{"Return", "type:12"}
                                           << hex("0291313203"
                                                  "91")
                                           << setting;
        QTest::newRow("91h No at the warning") << 0x91 << QStringList{"key:n"} << QByteArray() << warned;
        QTest::newRow("91h Escape at the input")
            << 0x91 << QStringList{"Return", "Escape"} << QByteArray() << setting;
        // Unlike 46h, where an empty OK counts as 0, an empty parameter for 91h sends nothing.
        QTest::newRow("91h empty OK") << 0x91 << QStringList{"Return", "type:"} << QByteArray() << setting;
    }
    void operatorAtRealBoxes()
    {
        QFETCH(QByteArray, sent);
        OperatorAtRealBoxes(sent);
    }

    // What the main window shows while each box is up: 5Bh and 91h warn before they explain anything,
    // 5Ah shows its composer over the main window with the hint already there, and the notice after 5Bh
    // carries the exclamation icon.
    void realBoxesAndTheHintBehindThem_data()
    {
        // The list columns other than steps run in parallel, with one entry per box in the order
        // the boxes appear, so a row for a command with three boxes needs three entries in each.
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("hints"); // per box: the command whose hint shows, "" none yet
        QTest::addColumn<QStringList>("panel1s");
        QTest::addColumn<QStringList>("panel2s");
        QTest::addColumn<QList<int>>("icons");
        const QString none;
        const QString noticeNote = QStringLiteral("and switch off & on the power button");
        QTest::newRow("46h") << 0x46 << QStringList{"Escape"} << QStringList{"46"}
                             << QStringList{"Erase + Print -> Card Discharge"} << QStringList{kWait54}
                             << QList<int>{QMessageBox::NoIcon};
        QTest::newRow("50h") << 0x50 << QStringList{"Escape"} << QStringList{"50"} << QStringList{none}
                             << QStringList{none} << QList<int>{QMessageBox::NoIcon};
        QTest::newRow("5Ah") << 0x5A << QStringList{"Close"} << QStringList{"5A"} << QStringList{none}
                             << QStringList{none} << QList<int>{QMessageBox::NoIcon};
        // At the warning nothing is shown yet, at the choice the hint and both panels are up, and
        // at the notice the hint remains but the panels are blank again.
        QTest::newRow("5Bh") << 0x5B << QStringList{"key:y", "key:y", "Return"} << QStringList{"", "5B", "5B"}
                             << QStringList{none, kCleaningPanel, none} << QStringList{none, noticeNote, none}
                             << QList<int>{QMessageBox::NoIcon, QMessageBox::NoIcon, QMessageBox::Warning};
        QTest::newRow("91h") << 0x91 << QStringList{"key:y", "Escape"} << QStringList{"", "91"}
                             << QStringList{none, kCleaningPanel} << QStringList{none, none}
                             << QList<int>{QMessageBox::NoIcon, QMessageBox::NoIcon};
    }
    void realBoxesAndTheHintBehindThem()
    {
        QFETCH(int, code);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, hints);
        QFETCH(QStringList, panel1s);
        QFETCH(QStringList, panel2s);
        QFETCH(QList<int>, icons);
        RealConsole c;
        const OperatorRun op = ClickAsTheOperator(c, code, steps);
        // Checked before the loop, which indexes the recorded boxes by the length of the expected
        // list.
        QCOMPARE(op.seen.size(), hints.size());
        for (int i = 0; i < hints.size(); ++i) {
            const SeenWindow& s = op.seen.at(i);
            // The entry is read as hexadecimal, so "5B" finds the command 0x5B; an empty entry
            // means that no hint is expected yet.
            const QString hint = hints.at(i).isEmpty() ? QString() : hintOf(hints.at(i).toInt(nullptr, 16));
            // The notice after 5Bh comes once the transaction has added its result line.
            QVERIFY2(s.hint == hint || s.hint == hint + QStringLiteral("\r\n20h: Normal Status"),
                     qPrintable(s.hint));
            QCOMPARE(s.panel1, panel1s.at(i));
            QCOMPARE(s.panel2, panel2s.at(i));
            QCOMPARE(s.icon, icons.at(i));
            QVERIFY(s.mainVisible);
        }
    }

    // GIVEN the hint and the panels of a 46h that the operator cancelled
    // WHEN the writing-life warning of 5Bh or 91h is declined
    // THEN the hint and both panels still read as the 46h left them and nothing is sent
    void declinedWarningTouchesNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("codeHex");
        QTest::newRow("5Bh") << 0x5B << "5B";
        QTest::newRow("91h") << 0x91 << "91";
    }
    // The cancelled 46h first leaves its own texts in the window. A handler that wrote its hint
    // before asking the warning would overwrite them and fail here.
    void declinedWarningTouchesNothing()
    {
        QFETCH(int, code);
        QFETCH(QString, codeHex);
        ConsoleFixture f;
        f.dialogs.cancelInput();
        f.window->commandButton(0x46)->click();
        // Drops the 46h input box from the record, so that the count of 1 and first() below refer
        // to the warning alone.
        f.dialogs.asked.clear();
        f.dialogs.answerMsgBox(MsgBoxResult::No);
        f.window->commandButton(static_cast<std::uint8_t>(code))->click();
        QVERIFY(f.port.written.isEmpty());
        QCOMPARE(f.hints(), hintOf(0x46));
        QCOMPARE(f.panel(1), QStringLiteral("Erase + Print -> Card Discharge"));
        QCOMPARE(f.panel(2), kWait54);
        QCOMPARE(f.dialogs.asked.size(), 1);
        QCOMPARE(f.dialogs.asked.first().title, QStringLiteral("Warning Message"));
        QCOMPARE(f.dialogs.asked.first().buttons, MsgBoxStyle::YesNo);
        QCOMPARE(f.dialogs.asked.first().text, warning(qPrintable(codeHex)));
    }

    // Enabling sends the digit 1 and brings a third box; disabling sends 0 and ends after the
    // second.
    void cleaningButtonChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("notice");
        QTest::newRow("enable, then the Reset Printer notice")
            << MsgBoxResult::Yes << QByteArray::fromHex("025B310369") << true;
        QTest::newRow("disable, no notice") << MsgBoxResult::No << QByteArray::fromHex("025B300368") << false;
    }
    void cleaningButtonChoice()
    {
        QFETCH(int, choice);
        QFETCH(QByteArray, sent);
        QFETCH(bool, notice);
        ConsoleFixture f;
        // Answers are used in the order queued: the warning, the choice, the notice. On the
        // disable row the last one is left over, because no notice comes up.
        f.dialogs.answerMsgBox(MsgBoxResult::Yes);
        f.dialogs.answerMsgBox(choice);
        f.dialogs.answerMsgBox(MsgBoxResult::Ok);
        const Seen seen = clickAndWatch(f, 0x5B);
        QCOMPARE(f.port.written, sent);
        QCOMPARE(seen.hint, hintOf(0x5B));
        QCOMPARE(seen.panel1, kCleaningPanel);
        QCOMPARE(seen.panel2, QStringLiteral("and switch off & on the power button"));
        QCOMPARE(seen.interval, 5000 / 100);
        QCOMPARE(seen.dialogsAsked, 2); // the notice comes after the transaction
        const AskedDialog& select = f.dialogs.asked.at(1);
        QCOMPARE(select.title, QStringLiteral("Please select"));
        QCOMPARE(select.buttons, MsgBoxStyle::YesNo);
        QCOMPARE(select.text, QStringLiteral("Press 'Yes' to enable the cleaning button OR\r\n"
                                             "Press 'NO' to disable the cleaning button"));
        QCOMPARE(f.dialogs.asked.size(), notice ? 3 : 2);
        if (notice) {
            const AskedDialog& reset = f.dialogs.asked.at(2);
            QCOMPARE(reset.title, QStringLiteral("Reset Printer"));
            QCOMPARE(reset.buttons, MsgBoxStyle::OkOnly + MsgBoxStyle::Exclamation);
            QCOMPARE(reset.text,
                     QStringLiteral(
                         "Please turn off the power and restart the printer to initialize the new setting!"));
        }
    }

    // The text goes out character by character, so "12" becomes 31 32 with BCC 91 ^ 31 ^ 32 ^ 03 =
    // 91. Both an empty text and Cancel send nothing.
    void variousSetting_data()
    {
        QTest::addColumn<int>("warningAnswer");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("12") << MsgBoxResult::Yes << "12"
                            << QByteArray::fromHex("0291313203"
                                                   "91");
        // The leading blank is kept as 20h: the setting is text, not a number to be trimmed or
        // converted.
        QTest::newRow("blanks are sent as typed") << MsgBoxResult::Yes << " 1"
                                                  << QByteArray::fromHex("0291203103"
                                                                         "83");
        QTest::newRow("Cancel") << MsgBoxResult::Yes << kCancel << QByteArray();
        QTest::newRow("empty") << MsgBoxResult::Yes << "" << QByteArray();
        // The reply 12 is queued but never used, since the input box must not appear after a No.
        QTest::newRow("warning declined") << MsgBoxResult::No << "12" << QByteArray();
    }
    void variousSetting()
    {
        QFETCH(int, warningAnswer);
        QFETCH(QString, reply);
        QFETCH(QByteArray, sent);
        ConsoleFixture f;
        f.dialogs.answerMsgBox(warningAnswer);
        if (reply == kCancel)
            f.dialogs.cancelInput();
        else
            f.dialogs.answerInput(reply);
        const Seen seen = clickAndWatch(f, 0x91);
        QCOMPARE(f.port.written, sent);
        QCOMPARE(f.dialogs.asked.first().text, warning("91"));
        QCOMPARE(f.dialogs.asked.first().title, QStringLiteral("Warning Message"));
        // Only one box was shown in this case, so the test has to return before it reads the
        // second. The hint is still empty because the warning comes before any text is written to
        // the window.
        if (warningAnswer == MsgBoxResult::No) {
            QCOMPARE(f.dialogs.asked.size(), 1);
            QCOMPARE(f.hints(), QString());
            return;
        }
        const AskedDialog& box = f.dialogs.asked.at(1);
        QCOMPARE(box.kind, AskedDialog::InputBox);
        QCOMPARE(box.title, QStringLiteral("91h Command"));
        QCOMPARE(box.text, QStringLiteral("Input the paremeter"));
        QCOMPARE(box.defaultText, QString());
        // With no request the record is unfilled, so the texts come from the window, where the
        // hint and panel 1 remain after the input box was cancelled or left empty.
        if (sent.isEmpty()) {
            QCOMPARE(f.hints(), hintOf(0x91));
            QCOMPARE(f.panel(1), kCleaningPanel);
        } else {
            QCOMPARE(seen.hint, hintOf(0x91));
            QCOMPARE(seen.panel1, kCleaningPanel);
            QCOMPARE(seen.panel2, QString());
        }
    }
};

// Creates the application object the widgets need and runs the slots. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTransport)
#include "test_transport.moc"
