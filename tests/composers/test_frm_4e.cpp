// The barcode composer: its opening state, the key layouts and limits of the four families, the key
// count up to "Data is full!!", Clear, the code sets, the CODABAR start and stop characters and the
// header that ">>" leaves in ComposedData. The window is driven offscreen, as the operator would.
#include "announcer.h"
#include "common.h"
#include "composer_window.h"
#include "frm_4e.h"
#include "scripted_dialogs.h"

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

// Opens the composer and reaches its controls by object name, the way an operator would see them.
// Keys, barcode types and code sets are numbered by the suffix of those names, such as CmdKey33 or
// OptCodeSet2.
struct Window : pelmora::test::ComposerWindow<Frm4E> {
    Window()
    {
        // The leftover text has to be stored before open(). Without it, the opening test could not
        // tell a window that empties ComposedData from one that never touches it.
        common.ComposedData = QStringLiteral("left by an earlier command");
        open();
    }
    template <typename T> T* find(const QString& name) const
    {
        T* w = window->findChild<T*>(name);
        // The helpers below use the result without testing it. The warning puts the name of the
        // missing control in the log before such a use fails.
        if (!w)
            qWarning("no control %s", qPrintable(name));
        return w;
    }
    QPushButton* key(int k) const { return find<QPushButton>(QStringLiteral("CmdKey%1").arg(k)); }
    // click() does nothing on a disabled button, and a button in a disabled group box is disabled
    // too. Pressing a key on a full pad is therefore a valid step that changes nothing.
    void press(int k) const { key(k)->click(); }
    void chooseType(int t) const { find<QRadioButton>(QStringLiteral("OptBarcodeType%1").arg(t))->click(); }
    void chooseSet(int s) const { find<QRadioButton>(QStringLiteral("OptCodeSet%1").arg(s))->click(); }
    [[nodiscard]] QString data() const { return find<QLabel>(QStringLiteral("LblBarcodeData"))->text(); }
    [[nodiscard]] QString prompt() const
    {
        return find<QLabel>(QStringLiteral("StatusBarFrm4E_Panel1"))->text();
    }
    [[nodiscard]] QString limit() const
    {
        return find<QLabel>(QStringLiteral("StatusBarFrm4E_Panel2"))->text();
    }
    [[nodiscard]] bool keyPadEnabled() const
    {
        return find<QGroupBox>(QStringLiteral("FraKey"))->isEnabled();
    }
    [[nodiscard]] QPushButton* next() const { return find<QPushButton>(QStringLiteral("CmdNext")); }
    // isVisible() is true only while the parents are shown as well, so this counts correctly only
    // when the window is open.
    [[nodiscard]] int shownKeys() const
    {
        int n = 0;
        for (int k = 0; k < kKeyCount; ++k)
            n += key(k)->isVisible() ? 1 : 0;
        return n;
    }
};

// The escapes are full-width forms of the symbols, while the key captions use plain ASCII. The
// prompts are compared whole, so the doubled spaces and the space before a comma count as well.
const QString kCode39Prompt =
    QString::fromUtf16(u"Press 0 -  9, \uFF0D, \uFF0E, <Space> , \uFF04, \uFF0F, \uFF0B, \uFF05");
const QString kCode39Limit =
    QString::fromUtf16(u"Max 10 characters.   \uFF0A(the start and stop code) is automatically applied. ");
const QString kCodabarPrompt =
    QString::fromUtf16(u"Press 0 -  9, \uFF0D, \uFF0E, \uFF1A, \uFF04, \uFF0F, \uFF0B");

} // namespace

// Each test opens its own Window and the class has no members, so a family, a code set or composed
// data from one test cannot reach the next.
class TestFrm4E : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheDesignState()
    {
        Window w;
        QCOMPARE(w.common.ComposedData, QString());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType0"))->isChecked());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptCodeSet0"))->isChecked());
        QVERIFY(w.find<QWidget>(QStringLiteral("FraCodeSet"))->isVisible());
        QVERIFY(!w.find<QWidget>(QStringLiteral("FraStartStop"))->isVisible());
        QCOMPARE(w.find<QLineEdit>(QStringLiteral("TxtStartCoordinate"))->text(), QStringLiteral("0"));
        QCOMPARE(w.find<QLineEdit>(QStringLiteral("TxtEndCoordinate"))->text(), QStringLiteral("47"));
        QCOMPARE(w.find<QComboBox>(QStringLiteral("ComboStart"))->currentText(), QStringLiteral("A"));
        QCOMPARE(w.find<QComboBox>(QStringLiteral("ComboEnd"))->currentText(), QStringLiteral("A"));
        QCOMPARE(w.find<QComboBox>(QStringLiteral("ComboEnd"))->count(), 4);
        QCOMPARE(w.data(), QString());
        QVERIFY(!w.next()->isEnabled());
        QCOMPARE(w.find<QPushButton>(QStringLiteral("CmdClear"))->text(), QStringLiteral("Clear"));
        QVERIFY(w.keyPadEnabled());
        QCOMPARE(w.shownKeys(), kKeyCount);
        QCOMPARE(w.key(0)->text(), QStringLiteral("SPC"));
        QCOMPARE(w.key(33)->text(), QStringLiteral("A"));
        QCOMPARE(w.key(64)->text(), QStringLiteral("NUL"));
        QCOMPARE(w.prompt(), QString());
        QCOMPARE(w.limit(), QStringLiteral("Max 11 characters."));
        // The expected captions come from the same BarcodeTypes() table that other code can read.
        // This checks that button t carries entry t, not the wording itself.
        for (int t = 0; t < kBarcodeTypeCount; ++t)
            QCOMPARE(w.find<QRadioButton>(QStringLiteral("OptBarcodeType%1").arg(t))->text(),
                     QLatin1String(BarcodeTypes().at(static_cast<std::size_t>(t)).caption));
    }

    void code128Captions_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("pt");
        // Each entry is code set (0, 1, 2 for A, B, C), key, caption and point size. "&&" is how
        // Qt writes one visible ampersand on a button, and text() returns both characters. Control
        // and function names are 9 points; single characters, two-digit numbers, SPC and DEL are
        // 13.
        const QList<std::tuple<int, int, const char*, int>> rows = {
            {0, 0, "SPC", 13},    {0, 1, "!", 13},     {0, 2, "\"", 13},    {0, 6, "&&", 13},
            {0, 16, "0", 13},     {0, 33, "A", 13},    {0, 60, "\\", 13},   {0, 63, "_", 13},
            {0, 64, "NUL", 9},    {0, 77, "CR", 9},    {0, 95, "US", 9},    {0, 96, "FNC3", 9},
            {0, 97, "FNC2", 9},   {0, 98, "Shift", 9}, {0, 99, "CodeC", 9}, {0, 100, "CodeB", 9},
            {0, 101, "FNC4", 9},  {0, 102, "FNC1", 9}, {1, 0, "SPC", 13},   {1, 6, "&&", 13},
            {1, 63, "_", 13},     {1, 64, "`", 13},    {1, 65, "a", 13},    {1, 94, "~", 13},
            {1, 95, "DEL", 13},   {1, 96, "FNC3", 9},  {1, 99, "CodeC", 9}, {1, 100, "FNC4", 9},
            {1, 101, "CodeA", 9}, {1, 102, "FNC1", 9}, {2, 0, "00", 13},    {2, 7, "07", 13},
            {2, 63, "63", 13},    {2, 95, "95", 13},   {2, 99, "99", 13},   {2, 100, "CodeB", 9},
            {2, 101, "CodeA", 9}, {2, 102, "FNC1", 9},
        };
        // The row name is formed from the numbers, for example "set B key 95", so a failure points
        // at its entry in the list.
        for (const auto& [set, key, caption, pt] : rows)
            QTest::addRow("set %c key %d", 'A' + set, key)
                << set << key << QString::fromLatin1(caption) << pt;
    }
    void code128Captions()
    {
        QFETCH(int, set);
        QFETCH(int, key);
        QFETCH(QString, caption);
        QFETCH(int, pt);
        Window w;
        // Set A is not clicked because the window opens with it. The rows for set 0 therefore
        // check the opening layout, and the others check a change of set.
        if (set != 0)
            w.chooseSet(set);
        QPushButton* b = w.key(key);
        QCOMPARE(b->text(), caption);
        QCOMPARE(b->font().pointSize(), pt);
        QVERIFY(b->isVisible());
    }

    void families_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("maxCharacters");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QStringList>("symbolCaptions"); // keys 10 onwards
        QTest::addColumn<bool>("codeSetShown");
        QTest::addColumn<bool>("startStopShown");

        // The captions of keys 10 and up; keys 0 to 9 are the digits in these families. The seven
        // symbols of Code 39 make 17 keys, the six of CODABAR make 16.
        const QStringList code39 = {"-", ".", "SPC", "$", "/", "+", "%"};
        const QStringList codabar = {"-", ".", ":", "$", "/", "+"};
        // In set A the keys follow ASCII from the space on, so keys 10 and 11 are codes 42 and 43,
        // "*" and "+". The digits start only at key 16.
        for (int t : {0, 1})
            QTest::addRow("type %d Code 128", t) << t << kKeyCount << 11 << QString() << "Max 11 characters."
                                                 << QStringList{"*", "+"} << true << false;
        for (int t : {2, 3})
            QTest::addRow("type %d Code 39", t)
                << t << 17 << 10 << kCode39Prompt << kCode39Limit << code39 << false << false;
        for (int t : {4, 5})
            QTest::addRow("type %d ITF", t) << t << 10 << 20 << "Press '0' - ' 9'"
                                            << "Max 20 characters" << QStringList() << false << false;
        for (int t : {6, 7})
            QTest::addRow("type %d CODABAR", t)
                << t << 16 << 13 << kCodabarPrompt << "Max 13 characters" << codabar << false << true;
    }
    void families()
    {
        QFETCH(int, type);
        QFETCH(int, shown);
        QFETCH(int, maxCharacters);
        QFETCH(QString, prompt);
        QFETCH(QString, limit);
        QFETCH(QStringList, symbolCaptions);
        QFETCH(bool, codeSetShown);
        QFETCH(bool, startStopShown);
        // GIVEN another family chosen first, with keys pressed
        Window w;
        // The first choice always belongs to another family: ITF for types 0 to 3, Code 39 for
        // types 4 to 7. Choosing the tested type is then a real change, with data from key 1
        // waiting to be emptied.
        w.chooseType(type < 4 ? 5 : 2);
        w.press(1);
        // WHEN the type is chosen
        w.chooseType(type);
        // THEN its keys, captions, panels and frames; empty data, ">>" disabled
        QCOMPARE(w.shownKeys(), shown);
        for (int k = 0; k < shown; ++k)
            QVERIFY(w.key(k)->isVisible());
        for (int k = 0; k <= 9; ++k) {
            // Code 128 is left out because its keys 0 to 9 are not digits; key 0 is the space
            // there.
            if (type >= 2)
                QCOMPARE(w.key(k)->text(), QString::number(k));
        }
        for (int i = 0; i < symbolCaptions.size(); ++i)
            QCOMPARE(w.key(10 + i)->text(), symbolCaptions.at(i));
        // Code 128 shows all the keys, so only the other families have hidden ones to check.
        if (type >= 2) {
            // Hidden keys have lost their captions.
            for (int k = shown; k < kKeyCount; ++k)
                QCOMPARE(w.key(k)->text(), QString());
        }
        QCOMPARE(w.prompt(), prompt);
        QCOMPARE(w.limit(), limit);
        QCOMPARE(w.find<QWidget>(QStringLiteral("FraCodeSet"))->isVisible(), codeSetShown);
        QCOMPARE(w.find<QWidget>(QStringLiteral("FraStartStop"))->isVisible(), startStopShown);
        QCOMPARE(w.data(), QString());
        QVERIFY(!w.next()->isEnabled());
        QVERIFY(w.keyPadEnabled());

        // AND the key pad takes exactly the family's limit
        for (int i = 0; i < maxCharacters - 1; ++i)
            w.press(i % 10);
        // The pad must still be open one key before the limit. The presses run through keys 0 to
        // 9, which each family shows, and start over for longer limits. For Code 39 these are keys
        // 0 to 8, and the next press is the tenth.
        QVERIFY(w.keyPadEnabled());
        QVERIFY(w.prompt() != QStringLiteral("Data is full!!"));
        w.press(9);
        QVERIFY(!w.keyPadEnabled());
        QCOMPARE(w.prompt(), QStringLiteral("Data is full!!"));
        QVERIFY(w.next()->isEnabled());
        // The model counts keys, not characters of the data text. For Code 128 the two differ, as
        // the last comparison shows.
        QCOMPARE(w.window->model().keyCount(), maxCharacters);
        const QString full = w.data();
        w.press(1); // a disabled key pad takes nothing
        QCOMPARE(w.data(), full);
        // Code 128 writes each key as two hex digits, so 11 keys give 22 characters. The other
        // families add one character per key: 10, 20 or 13.
        QCOMPARE(full.size(), type < 2 ? 2 * maxCharacters : maxCharacters);
    }

    void workedExamples_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("codeSet"); // -1: not a Code 128 type
        QTest::addColumn<QString>("startStop");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("composed");
        // Keys 33 and 17 are 21h and 11h, hence "2111". The composed text is start coordinate, end
        // coordinate, type, code set letter and data, joined by commas.
        QTest::newRow("Code 128 Set B") << 0 << 1 << QString() << QList<int>{33, 17} << "2111"
                                        << "0,47,0,B,2111";
        // For CODABAR the fourth field holds the start and the stop character together, here "AD",
        // in the place where Code 128 has its set letter.
        QTest::newRow("CODABAR with Subscript A D") << 7 << -1 << "AD" << QList<int>{1, 2, 3} << "123"
                                                    << "0,47,7,AD,123";
        QTest::newRow("CODABAR B C") << 6 << -1 << "BC" << QList<int>{12, 15} << ":+"
                                     << "0,47,6,BC,:+";
        // Key 12 has the caption SPC but adds a real space, and key 13 adds "$". Code 39 has no
        // letter field, so the data follows the type directly.
        QTest::newRow("Code 39") << 2 << -1 << QString() << QList<int>{1, 12, 13} << "1 $"
                                 << "0,47,2,1 $";
        QTest::newRow("Code 39 symbols") << 3 << -1 << QString() << QList<int>{10, 11, 14, 15, 16} << "-./+%"
                                         << "0,47,3,-./+%";
        QTest::newRow("ITF with Subscript")
            << 5 << -1 << QString() << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << "12345678"
            << "0,47,5,12345678";
        // 98, 99, 102 and 0 are 62h, 63h, 66h and 00h. Key 0 shows that a small value keeps its
        // leading zero.
        QTest::newRow("Code 128 function keys")
            << 1 << 0 << QString() << QList<int>{98, 99, 102, 0} << "62636600"
            << "0,47,1,A,62636600";
    }
    void workedExamples()
    {
        QFETCH(int, type);
        QFETCH(int, codeSet);
        QFETCH(QString, startStop);
        QFETCH(QList<int>, keys);
        QFETCH(QString, data);
        QFETCH(QString, composed);
        Window w;
        w.chooseType(type);
        // Set 0 needs no click because choosing a Code 128 type selects it, and -1 marks the
        // families without code sets.
        if (codeSet > 0)
            w.chooseSet(codeSet);
        // This comes after the type is chosen, the same order the operator follows, since the
        // lists are shown only for CODABAR. "AD" is split into "A" for the start list and "D" for
        // the end list.
        if (!startStop.isEmpty()) {
            w.find<QComboBox>(QStringLiteral("ComboStart"))->setCurrentText(startStop.left(1));
            w.find<QComboBox>(QStringLiteral("ComboEnd"))->setCurrentText(startStop.mid(1));
        }
        // One option of each kind stays selected.
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType%1").arg(type))->isChecked());
        if (codeSet >= 0)
            QVERIFY(w.find<QRadioButton>(QStringLiteral("OptCodeSet%1").arg(codeSet))->isChecked());
        QStringList captionsBefore;
        for (int k = 0; k < kKeyCount; ++k)
            captionsBefore << w.key(k)->text();
        for (int k : keys)
            w.press(k);
        QCOMPARE(w.data(), data);
        // Shift and the code keys append their values and change no caption.
        for (int k = 0; k < kKeyCount; ++k)
            QCOMPARE(w.key(k)->text(), captionsBefore.at(k));
        w.next()->click();
        // The button both writes ComposedData and closes the window. The text is therefore read
        // from common, which is still there after the window has closed.
        QVERIFY(!w.window->isVisible());
        QCOMPARE(w.common.ComposedData, composed);
    }

    void clearEmptiesDataAndPromptOnly()
    {
        // GIVEN a Code 39 type with a full key pad
        Window w;
        w.chooseType(2);
        // Ten presses are exactly the Code 39 limit, so Clear has a full message, a disabled pad
        // and an enabled ">>" to undo.
        for (int i = 0; i < 10; ++i)
            w.press(i);
        QCOMPARE(w.prompt(), QStringLiteral("Data is full!!"));
        // WHEN Clear is pressed
        w.find<QPushButton>(QStringLiteral("CmdClear"))->click();
        // THEN the data and prompt are empty, the key pad takes keys again, type and limit stay
        QCOMPARE(w.data(), QString());
        QCOMPARE(w.prompt(), QString());
        QVERIFY(w.keyPadEnabled());
        QVERIFY(!w.next()->isEnabled());
        QCOMPARE(w.window->model().keyCount(), 0);
        // The limit belongs to the chosen type and not to the data. If Clear reset it as well, a
        // Code 39 pad would no longer stop at ten keys.
        QCOMPARE(w.window->model().maxCharacters(), 10);
        QCOMPARE(w.limit(), kCode39Limit);
        QCOMPARE(w.key(12)->text(), QStringLiteral("SPC"));
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType2"))->isChecked());
    }

    void code128FullAfterElevenKeys()
    {
        Window w;
        // Presses keys 102 down to 92, the high end of the layout. Their values run from 66h down
        // to 5Ch, which gives the eleven pairs compared below and shows that the data keeps the
        // order of pressing.
        for (int i = 0; i < 11; ++i)
            w.press(102 - i);
        QVERIFY(!w.keyPadEnabled());
        QCOMPARE(w.data().size(), 22);
        QCOMPARE(w.data(), QStringLiteral("666564636261605F5E5D5C"));
        QVERIFY(w.next()->isEnabled());
        // Another type empties the data and opens the key pad with that type's keys.
        w.chooseType(4);
        QVERIFY(w.keyPadEnabled());
        QCOMPARE(w.data(), QString());
        QCOMPARE(w.shownKeys(), 10);
    }

    // The key keeps the focus, so what it added is handed to the window's notification: its caption.
    void eachKeySpeaksWhatItAdded()
    {
        Window w;
        // Exactly one Announcer is expected in the window. With none or several, the returned text
        // states the number, so the comparison fails with a readable reason instead of picking one
        // at random.
        const auto announced = [&w] {
            const auto all = w.window->findChildren<Announcer*>();
            return all.size() == 1 ? all.front()->text() : QStringLiteral("<%1 announcers>").arg(all.size());
        };
        // The key is found by its caption instead of a fixed number, so the expected announcement
        // and the pressed key belong together. The loop stops at the first match, and -1 means
        // none was found.
        int keyA = -1;
        for (int k = 0; k < kKeyCount && keyA < 0; ++k)
            keyA = w.key(k)->text() == QLatin1String("A") ? k : -1;
        QVERIFY(keyA >= 0);
        w.press(keyA);
        QCOMPARE(announced(), QStringLiteral("A"));
        // Together with "A" these ten make the eleven keys that fill the pad. The last one pressed
        // is key 93, so the announcement has moved on from "A".
        for (int i = 0; i < 10; ++i)
            w.press(102 - i);
        QVERIFY(!w.keyPadEnabled());
        const QString last = announced();
        QVERIFY(last != QLatin1String("A"));
        // Nothing added, nothing said.
        w.press(keyA);
        // The press fell on a disabled key. Had it been announced all the same, the text would be
        // "A" again.
        QCOMPARE(announced(), last);
    }

    void setCAfterKeysKeepsNextEnabled()
    {
        Window w;
        w.press(1);
        w.press(2);
        QVERIFY(w.next()->isEnabled());
        w.chooseSet(2);
        QCOMPARE(w.data(), QString());
        QCOMPARE(w.window->model().keyCount(), 0);
        QCOMPARE(w.key(10)->text(), QStringLiteral("10"));
        // Changing the code set empties the data but leaves ">>" as it was. This differs from
        // choosing a barcode type, which disables the button.
        QVERIFY(w.next()->isEnabled());
        QCOMPARE(w.prompt(), QString());
        QCOMPARE(w.limit(), QStringLiteral("Max 11 characters."));
        w.next()->click();
        // With no data the header still ends in its comma. Code that reads ComposedData has to
        // expect an empty last field.
        QCOMPARE(w.common.ComposedData, QStringLiteral("0,47,0,C,"));
    }

    void code128TypeSelectsSetA()
    {
        // GIVEN "Set C" chosen, then another family
        Window w;
        w.chooseSet(2);
        w.chooseType(2);
        // WHEN a Code 128 type is chosen again
        w.chooseType(1);
        // THEN Set A is both laid out and selected, so the header letter matches the captions
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptCodeSet0"))->isChecked());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType1"))->isChecked());
        QCOMPARE(w.key(64)->text(), QStringLiteral("NUL"));
        QCOMPARE(w.key(64)->font().pointSize(), 9);
        QCOMPARE(w.shownKeys(), kKeyCount);
        w.press(33);
        w.next()->click();
        // Key 33 is 21h, so the data is "21". A set letter left over from the earlier "Set C"
        // would show up in the fourth field, where A is expected.
        QCOMPARE(w.common.ComposedData, QStringLiteral("0,47,1,A,21"));
    }

    void clickingTheSelectedOptionsKeepsThem()
    {
        // The code-set options sit inside the type frame; each kind still keeps one selected option.
        Window w;
        w.press(1);
        w.chooseType(0);
        w.chooseSet(0);
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType0"))->isChecked());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptCodeSet0"))->isChecked());
        // Changing the set must leave the barcode type alone. If both kinds of option excluded one
        // another, selecting Set B would deselect type 0.
        w.chooseSet(1);
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptBarcodeType0"))->isChecked());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("OptCodeSet1"))->isChecked());
        QVERIFY(!w.find<QRadioButton>(QStringLiteral("OptCodeSet0"))->isChecked());
    }

    void captionSizesStayFromTheLastCodeSet()
    {
        Window w;
        w.chooseSet(2);
        w.chooseType(2); // Code 39 keeps the sizes; keys 0 to 16 are 13 points in every layout
        for (int k = 0; k <= 16; ++k)
            QCOMPARE(w.key(k)->font().pointSize(), 13);
    }

    void codabarMovesTheFocusToTheStartList()
    {
        Window w;
        // Type 6 is the first CODABAR type. Choosing it shows the start and stop frame and puts
        // the focus on its first list, whose entry stays at "A".
        w.chooseType(6);
        QVERIFY(w.find<QComboBox>(QStringLiteral("ComboStart"))->hasFocus());
        QCOMPARE(w.find<QComboBox>(QStringLiteral("ComboStart"))->currentText(), QStringLiteral("A"));
    }

    // The key pad is one Tab stop: the arrows move among the keys in rows of ten, Tab reaches the key last
    // used and leaves the pad; the data also reads as the captions.
    void keyPadIsOneFocusStop_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("lands");
        // With ten keys to a row, Left and Right change the index by 1, Up and Down by 10.
        QTest::newRow("right") << 33 << int(Qt::Key_Right) << 34;
        QTest::newRow("down a row") << 34 << int(Qt::Key_Down) << 44;
        QTest::newRow("up a row") << 44 << int(Qt::Key_Up) << 34;
        // Keys 30 to 39 form one row. Left on 30 and Right on 39 must not wrap round to the
        // neighbouring rows.
        QTest::newRow("left at the row's start stays") << 30 << int(Qt::Key_Left) << 30;
        QTest::newRow("right at the row's end stays") << 39 << int(Qt::Key_Right) << 39;
    }
    void keyPadIsOneFocusStop()
    {
        QFETCH(int, start);
        QFETCH(int, arrow);
        QFETCH(int, lands);
        Window w; // Code 128, set A
        w.key(start)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.key(start), static_cast<Qt::Key>(arrow));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.key(lands)));
        // Only one key at a time accepts the focus from Tab, and that role moves with the arrows.
        // The count rules out a second stop, and the check after it shows that the key landed on
        // is the one.
        int tabStops = 0;
        for (int k = 0; k < kKeyCount; ++k)
            tabStops += (w.key(k)->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        QCOMPARE(tabStops, 1);
        QVERIFY(w.key(lands)->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(w.key(lands), Qt::Key_Space);
        // The label shows hex values, but its accessible description lists captions. Key 34 is "B"
        // in set A: the data reads "22" and the description ends in "B". The doubled ampersand of
        // a caption is reduced to the single one it stands for.
        QCOMPARE(w.find<QLabel>(QStringLiteral("LblBarcodeData"))->accessibleDescription(),
                 QStringLiteral("Barcode Data, as characters: ") +
                     w.key(lands)->text().replace(QStringLiteral("&&"), QStringLiteral("&")));
        QTest::keyClick(w.key(lands), Qt::Key_Tab);
        QVERIFY(!w.find<QGroupBox>(QStringLiteral("FraKey"))->isAncestorOf(QApplication::focusWidget()));
    }

    // Ctrl+A comes from X11 with the text 01h: it selects the field's text, and the digits typed next
    // replace it.
    void selectAllThenDigitsReplaceTheText()
    {
        Window w;
        auto* end = w.find<QLineEdit>(QStringLiteral("TxtEndCoordinate"));
        end->setFocus();
        // The event is built by hand to carry the control character as its text. A filter that
        // looks only at the text would take it for a non-digit and swallow the shortcut.
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
        QApplication::sendEvent(end, &selectAll);
        QTest::keyClicks(end, QStringLiteral("90"));
        // The field opens with "47". Without the selection the new digits would be added to it,
        // giving four digits instead of "90".
        QCOMPARE(end->text(), QStringLiteral("90"));
    }

    void coordinateFieldsTakeDigitsOnly()
    {
        Window w;
        auto* start = w.find<QLineEdit>(QStringLiteral("TxtStartCoordinate"));
        auto* end = w.find<QLineEdit>(QStringLiteral("TxtEndCoordinate"));
        start->setFocus();
        QTest::keyClick(start, Qt::Key_End);
        QTest::keyClicks(start, QStringLiteral("x5"));
        QTest::keyClick(start, Qt::Key_Backspace);
        QCOMPARE(start->text(), QStringLiteral("05"));
        QTest::keyClick(start, Qt::Key_Home);
        QTest::keyClick(start, Qt::Key_Delete);
        QTest::keyClick(start, Qt::Key_Delete);
        // Home goes before both characters and each Delete removes one, so a field may be left
        // empty.
        QCOMPARE(start->text(), QString());
        end->setFocus();
        QTest::keyClick(end, Qt::Key_End);
        QTest::keyClicks(end, QStringLiteral("0a"));
        // End puts the cursor behind "47", "0" is added and "a" is refused.
        QCOMPARE(end->text(), QStringLiteral("470"));
        // No other check: an empty start and a start above the end pass unchanged.
        w.chooseType(4);
        w.press(3);
        w.next()->click();
        // The empty start leaves nothing before the first comma, and 470 goes into the header as
        // typed. Key 3 of the ITF type supplies the data.
        QCOMPARE(w.common.ComposedData, QStringLiteral(",470,4,3"));
    }

    void closedWithoutNextLeavesNothing()
    {
        Window w;
        w.press(5);
        w.window->close();
        // Opening has already emptied the earlier text, and only ">>" writes a new one. The key
        // pressed here is lost with the window.
        QCOMPARE(w.common.ComposedData, QString());
    }

    void layoutPlacesTheFramesAsDescribed()
    {
        Window w;
        // Converts a frame's position to window coordinates, so frames with different parents can
        // be compared with each other.
        const auto pos = [&](const char* name) {
            auto* f = w.find<QWidget>(QLatin1String(name));
            return QRect(f->mapTo(w.window.get(), QPoint()), f->size());
        };
        const QRect type = pos("FraBarcodeType");
        const QRect y = pos("FraYCoordinate");
        const QRect keys = pos("FraKey");
        const QRect data = pos("FraBarcodeData");
        const QRect bar = pos("StatusBarFrm4E");
        // QRect::bottom() is top + height - 1 and right() follows the same rule, so frames that
        // touch without a gap still pass.
        QVERIFY(y.top() >= type.bottom());
        QVERIFY(keys.left() >= type.right());
        QVERIFY(data.top() >= keys.bottom());
        // The type and coordinate frames stand on the left, the keys and the data on the right.
        // The bar has to lie below whichever side reaches further down.
        QVERIFY(bar.top() >= qMax(y.bottom(), data.bottom()));
        // Ten keys to a row in index order.
        QCOMPARE(w.key(10)->y() > w.key(9)->y(), true);
        QCOMPARE(w.key(10)->x(), w.key(0)->x());
        // 102 = 10 * 10 + 2, so the key stands in the same column as key 2, in the eleventh row.
        QCOMPARE(w.key(102)->x(), w.key(2)->x());
    }
};

// The macro supplies main() and creates the QApplication before any test runs; widgets cannot be
// built without one.
QTEST_MAIN(TestFrm4E)
#include "test_frm_4e.moc"
