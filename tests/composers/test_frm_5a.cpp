// The LED and buzzer composer: the code of every option, the data ">>" leaves behind, and closing
// without it.
#include "common.h"
#include "frm_5a.h"
#include "scripted_dialogs.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Drives a window over its own Common and scripted dialogs, by its buttons or its click handlers,
// and checks the six digits that land in LedBuzzerData. The digits are three pairs in fixed order,
// buzzer, colour and LED, so the opening state is 20 31 20. A test picks options first and then
// presses CmdNext, which stores the choice in Common and closes the window; before that,
// selection() shows the pending codes. Each test makes a fresh Composer, so no choice carries
// over.
struct Composer {
    Common common;
    ScriptedDialogs dialogs;
    // Declared last because members are initialised in declaration order and the window is handed
    // the two above. It writes its result into this same common, where the tests read it.
    Frm5A window{common, dialogs};

    // Gives null when no child has that name, which the opening test uses to show that OptBuzzer5
    // is the last of its group.
    QRadioButton* option(const QString& name) { return window.findChild<QRadioButton*>(name); }
    void next() { window.findChild<QPushButton*>(QStringLiteral("CmdNext"))->click(); }
};

} // namespace

class TestFrm5A : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheFirstOptionOfEachGroup()
    {
        Composer c;
        QCOMPARE(c.window.windowTitle(), QStringLiteral("Form5A"));
        QCOMPARE(c.window.findChild<QGroupBox*>(QStringLiteral("FraBuzzer"))->title(),
                 QStringLiteral("Buzzer - Alert Cycles"));
        QCOMPARE(c.window.findChild<QGroupBox*>(QStringLiteral("FraLEDColor"))->title(),
                 QStringLiteral("LED Color"));
        QCOMPARE(c.window.findChild<QGroupBox*>(QStringLiteral("FraLED"))->title(),
                 QStringLiteral("LED - Alert Cycle"));
        QCOMPARE(c.window.findChild<QPushButton*>(QStringLiteral("CmdNext"))->text(), QStringLiteral(">>"));
        // Only the first entry names std::pair: the element type is deduced from it and the other
        // braces convert to it.
        for (const auto& [name, count] : {std::pair{"OptBuzzer", 6}, {"OptLEDColor", 3}, {"OptLED", 6}})
            for (int i = 0; i < count; ++i) {
                QRadioButton* o = c.option(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
                QVERIFY2(o, name);
                QCOMPARE(o->isChecked(), i == 0);
            }
        QVERIFY(!c.option(QStringLiteral("OptBuzzer6")));
        c.next();
        QCOMPARE(c.common.LedBuzzerData, QStringLiteral("203120"));
        QCOMPARE(c.window.result(), int(QDialog::Accepted));
    }

    // Each row clicks one option while the other two groups stay on their first, so at most one
    // pair differs from 203120: "buzzer 3 cycles" gives 34 31 20, "LED on" gives 20 31 31.
    void optionCodes_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("data");
        QTest::newRow("buzzer keep") << "OptBuzzer0"
                                     << "Keep Current Setting"
                                     << "203120";
        QTest::newRow("buzzer off") << "OptBuzzer1"
                                    << "Turn OFF buzzer"
                                    << "303120";
        QTest::newRow("buzzer on") << "OptBuzzer2"
                                   << "Turn ON buzzer"
                                   << "313120";
        QTest::newRow("buzzling") << "OptBuzzer3"
                                  << "Buzzling"
                                  << "323120";
        QTest::newRow("buzzer 1 cycle") << "OptBuzzer4"
                                        << "1 Cycle"
                                        << "333120";
        QTest::newRow("buzzer 3 cycles") << "OptBuzzer5"
                                         << "3 Cycles"
                                         << "343120";
        QTest::newRow("green") << "OptLEDColor0"
                               << "Green"
                               << "203120";
        // The colour codes do not follow the button order: option 1 gives 33 and option 2 gives
        // 32. For the buzzer and the LED, options 1 to 5 do run in order from 30 to 34.
        QTest::newRow("orange is 33h") << "OptLEDColor1"
                                       << "Orange"
                                       << "203320";
        QTest::newRow("red is 32h") << "OptLEDColor2"
                                    << "Red"
                                    << "203220";
        QTest::newRow("LED keep") << "OptLED0"
                                  << "Keep Current Setting"
                                  << "203120";
        QTest::newRow("LED off") << "OptLED1"
                                 << "Turn OFF LED"
                                 << "203130";
        QTest::newRow("LED on") << "OptLED2"
                                << "Turn ON LED"
                                << "203131";
        QTest::newRow("flashing") << "OptLED3"
                                  << "Flashing"
                                  << "203132";
        QTest::newRow("LED 1 cycle") << "OptLED4"
                                     << "1 Cycle"
                                     << "203133";
        QTest::newRow("LED 3 cycles") << "OptLED5"
                                      << "3 Cycles"
                                      << "203134";
    }
    void optionCodes()
    {
        QFETCH(QString, option);
        QFETCH(QString, caption);
        QFETCH(QString, data);
        Composer c;
        // Shown first so that the layout gives the option its real size for the mouse click, and
        // so that the last isVisible() check proves the window closed.
        c.window.show();
        QRadioButton* o = c.option(option);
        QCOMPARE(o->text(), caption);
        // Where a person aims: the middle of the option.
        QTest::mouseClick(o, Qt::LeftButton);
        // A radio button reacts only on its indicator and label, so this fails if an option is
        // stretched so wide that its middle lies beyond the text.
        QVERIFY(o->isChecked());
        QTest::mouseClick(c.window.findChild<QPushButton*>(QStringLiteral("CmdNext")), Qt::LeftButton);
        QCOMPARE(c.common.LedBuzzerData, data);
        QVERIFY(!c.window.isVisible());
    }

    // A later click replaces the earlier one in its own group only: the buzzer ends on option 5
    // (34), the colour goes back from 2 to 1 (33), and the untouched LED stays at 20.
    void lastOptionOfAGroupWins()
    {
        Composer c;
        c.option(QStringLiteral("OptBuzzer2"))->click();
        c.option(QStringLiteral("OptBuzzer5"))->click();
        c.option(QStringLiteral("OptLEDColor2"))->click();
        c.option(QStringLiteral("OptLEDColor1"))->click();
        QVERIFY(!c.option(QStringLiteral("OptBuzzer2"))->isChecked());
        QVERIFY(c.option(QStringLiteral("OptBuzzer5"))->isChecked());
        QVERIFY(!c.option(QStringLiteral("OptBuzzer0"))->isChecked());
        c.next();
        QCOMPARE(c.common.LedBuzzerData, QStringLiteral("343320"));
    }

    // No button is touched here, so the handler itself has to move the check mark as well as set
    // the code.
    void handlerCalledDirectlyShowsItsChoice()
    {
        Composer c;
        c.window.OptLED_Click(3);
        QVERIFY(c.option(QStringLiteral("OptLED3"))->isChecked());
        QVERIFY(!c.option(QStringLiteral("OptLED0"))->isChecked());
        QCOMPARE(c.window.selection().ledCode(), QStringLiteral("32"));
    }

    // The group number picks the handler: 0 buzzer, 1 colour, 2 LED. The indexes lie just outside
    // the valid range: 6, 3 and 6 are one past the last option, -1 is one before the first.
    void optionWithoutCodeIsReported_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("buzzer 6") << 0 << 6 << "Error found in the option of Buzzer"
                                  << "Buzzer Frame";
        QTest::newRow("buzzer -1") << 0 << -1 << "Error found in the option of Buzzer"
                                   << "Buzzer Frame";
        QTest::newRow("colour 3") << 1 << 3 << "Error found in the option of LED Color"
                                  << "LED Color Frame";
        QTest::newRow("LED 6") << 2 << 6 << "Error found in the option of LED Operation"
                               << "LED Operation Frame";
    }
    void optionWithoutCodeIsReported()
    {
        QFETCH(int, group);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Composer c;
        // Moves the buzzer off its opening code first. Otherwise a handler that reset the codes on
        // a bad index would end at 203120 and look the same as one that left them alone.
        c.window.OptBuzzer_Click(3);
        if (group == 0)
            c.window.OptBuzzer_Click(index);
        else if (group == 1)
            c.window.OptLEDColor_Click(index);
        else
            c.window.OptLED_Click(index);
        // A count of one also shows that the valid click above raised no message. QCOMPARE leaves
        // the test on failure, so first() is not reached with an empty list.
        QCOMPARE(c.dialogs.asked.size(), 1);
        QCOMPARE(c.dialogs.asked.first().text, text);
        QCOMPARE(c.dialogs.asked.first().title, title);
        QCOMPARE(c.dialogs.asked.first().buttons, MsgBoxStyle::OkOnly);
        QCOMPARE(c.window.selection().data(), QStringLiteral("323120")); // codes left as they were
    }

    // Option 4 is chosen when the window closes, so empty data shows that a click alone stores
    // nothing in Common. A QDialog's result starts out as Rejected, which makes the data the more
    // telling check.
    void closingWithoutNextLeavesNoData()
    {
        Composer c;
        c.option(QStringLiteral("OptBuzzer4"))->click();
        c.window.show();
        c.window.close();
        QCOMPARE(c.window.result(), int(QDialog::Rejected));
        QVERIFY(c.common.LedBuzzerData.isEmpty());
    }
};

QTEST_MAIN(TestFrm5A)
#include "test_frm_5a.moc"
