// Option groups of every composer: an option checked without a click (assistive technology's toggle
// action, a program's setChecked) counts as chosen, and the packet says so.
#include "codec.h"
#include "console_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QRadioButton>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Builds an expected packet with the codec's own framing, so data such as "1,0,47,Test Print" can
// stand in the rows as text. FramePacket works on hex text, hence the turn into hex and back to
// raw bytes.
QByteArray packet(const char* command, const QByteArray& data)
{
    return HexToBytes(FramePacket(QString::fromLatin1(command), BytesToHex(data)));
}

// How the option becomes checked.
enum class Means { SetChecked, AccessibleToggle };

// A QVERIFY that fails here leaves only this helper. The caller goes on, finds the option
// unchecked and clears allChecked, and the row is failed either way.
void check(QRadioButton* option, Means means)
{
    if (means == Means::SetChecked) {
        option->setChecked(true);
        return;
    }
    // What AT-SPI's "Toggle" action runs.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(option);
    QVERIFY(face && face->actionInterface());
    QVERIFY(face->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

} // namespace

// Runs each composer entry twice, once for each Means, and compares the raw bytes written to the
// port with the expected packet.
class TestOptionGroups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void optionCheckedWithoutAClickIsSent_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("then"); // buttons clicked afterwards; none: the close box
        QTest::addColumn<QByteArray>("sent");
        // Means travels as an int, since the enum is not declared to Qt's meta-type system, and is
        // cast back when the row runs.
        QTest::addColumn<int>("means");
        const struct {
            const char* name;
            int code;
            QStringList options;
            QStringList then;
            // The first row spells its packet out: data 33 32 32 is "322", and the last byte is
            // the XOR from the command through ETX, 5A^33^32^32^03 = 6A. It thereby checks the
            // framing without relying on packet().
            QByteArray sent;
        } rows[] = {
            {"5Ah buzzer, colour, LED",
             0x5A,
             {"OptBuzzer4", "OptLEDColor2", "OptLED3"},
             {"CmdNext"},
             QByteArray::fromHex("025A333232036A")},
            {"41h direction", 0x41, {"Opt_direction1"}, {}, packet("41", "1,0,47,Test Print")},
            {"42h direction", 0x42, {"Opt_direction3"}, {"CmdNext"}, packet("42", "3,0,47,0")},
            {"4Eh type",
             0x4E,
             {"OptBarcodeType4"},
             {"CmdKey1", "CmdKey2", "CmdNext"},
             packet("4E", "0,47,4,12")},
            {"4Eh code set", 0x4E, {"OptCodeSet1"}, {"CmdKey33", "CmdNext"}, packet("4E", "0,47,0,B,21")},
            {"44h font size", 0x44, {"Opt16dot"}, {"CmdNext"}, packet("44", "1,0," + QByteArray(64, '0'))},
            {"45h font size", 0x45, {"Opt16dot"}, {"CmdNext"}, packet("45", "1,0," + QByteArray(32, '0'))},
        };
        // Seven entries give fourteen rows; the means is part of the row name, so a failure tells
        // which way of checking was lost.
        for (const auto& r : rows) {
            QTest::addRow("%s, setChecked", r.name)
                << r.code << r.options << r.then << r.sent << int(Means::SetChecked);
            QTest::addRow("%s, accessible toggle", r.name)
                << r.code << r.options << r.then << r.sent << int(Means::AccessibleToggle);
        }
    }
    // GIVEN a composer WHEN options are checked by a means other than a click
    // THEN they show checked and the packet carries their codes
    void optionCheckedWithoutAClickIsSent()
    {
        QFETCH(int, code);
        QFETCH(QStringList, options);
        QFETCH(QStringList, then);
        QFETCH(QByteArray, sent);
        QFETCH(int, means);
        ConsoleFixture f;
        f.window->show();
        f.answerEveryRequest();
        bool allChecked = true;
        // The callback has to be set before the click below, because that click returns only after
        // the composer has closed and the request has been written.
        f.dialogs.driveModal([&](QDialog* composer) {
            for (const QString& name : options) {
                auto* option = composer->findChild<QRadioButton*>(name);
                QVERIFY2(option, qPrintable(name));
                check(option, static_cast<Means>(means));
                // Collected here and verified after the click, because a QVERIFY inside the lambda
                // would return from the lambda alone and not from the test.
                allChecked = allChecked && option->isChecked();
            }
            for (const QString& name : then) {
                auto* button = composer->findChild<QAbstractButton*>(name);
                QVERIFY2(button, qPrintable(name));
                button->click();
            }
            // Only the 41h row has no further button: its composer sends what it holds when
            // closed.
            if (then.isEmpty())
                composer->close();
        });
        f.window->commandButton(std::uint8_t(code))->click();
        QVERIFY(allChecked);
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), sent);
    }
};

QTEST_MAIN(TestOptionGroups)
#include "test_option_groups.moc"
