// A combo box as assistive technology reads it: its current value as its text, and a value changed by its
// own keys on the closed box handed to its window's notification, once.
#include "announcer.h"
#include "combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace pelmora;

namespace {

QString textOf(QAccessibleInterface* iface)
{
    QAccessibleTextInterface* text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
}

QString announced(QWidget* window)
{
    for (Announcer* a : window->findChildren<Announcer*>())
        if (a->window() == window)
            return a->text();
    return {};
}

} // namespace

class TestComboBoxAccessible : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InstallComboBoxAccessible(); }

    void readsItsValueAsText()
    {
        QComboBox combo;
        combo.addItems({QStringLiteral("1x"), QStringLiteral("2x")});
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&combo);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(textOf(iface), QStringLiteral("1x"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("1x"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("1x"));
        QVERIFY(iface->state().expandable);
        QVERIFY(!iface->state().expanded);
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->object(), combo.view());
        combo.setCurrentIndex(1);
        QCOMPARE(textOf(iface), QStringLiteral("2x"));
        QCOMPARE(iface->textInterface()->text(1, 2), QStringLiteral("x"));

        // An editable box keeps Qt's own interface: its entry is what a screen reader reads.
        QComboBox editable;
        editable.setEditable(true);
        QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&editable);
        QVERIFY(own);
        QVERIFY(!own->textInterface());
    }

    void ownKeysSpeakTheNewValueOnce()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("1x"), QStringLiteral("2x"), QStringLiteral("3x")});
        layout->addWidget(combo);
        QVERIFY(QAccessible::queryAccessibleInterface(combo));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());

        QTest::keyClick(combo, Qt::Key_Down);
        QTRY_COMPARE(announced(&window), QStringLiteral("2x"));
        // A change the program makes, or one without the focus, is not the person's: nothing is said.
        combo->setCurrentIndex(2);
        QTest::qWait(50);
        QCOMPARE(announced(&window), QStringLiteral("2x"));
        // A key that changes nothing says nothing either.
        QTest::keyClick(combo, Qt::Key_Down);
        QTest::qWait(50);
        QCOMPARE(announced(&window), QStringLiteral("2x"));
        QTest::keyClick(combo, Qt::Key_Up);
        QTest::keyClick(combo, Qt::Key_Up);
        QTRY_COMPARE(announced(&window), QStringLiteral("1x"));
    }
};

QTEST_MAIN(TestComboBoxAccessible)
#include "test_combo_box_accessible.moc"
