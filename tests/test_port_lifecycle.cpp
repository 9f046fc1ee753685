// Port settings menu, window load and exit, and open failures, on a fake line.
#include "console_fixture.h"
#include "serial_port.h"

#include <QAction>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
// The name must be that of an existing action, as the callers use the result unchecked.
QAction* item(FrmPelmora& w, const char* name)
{
    return w.findChild<QAction*>(QString::fromLatin1(name));
}
// Lists the marked speeds in ascending order. Comparing the result with a list of one name
// therefore shows both that this speed is marked and that no other is.
QStringList checkedSpeeds(FrmPelmora& w)
{
    QStringList out;
    for (const char* n : {"Mnu_2400", "Mnu_4800", "Mnu_9600", "Mnu_19200", "Mnu_38400"})
        if (item(w, n)->isChecked())
            out << QString::fromLatin1(n);
    return out;
}
} // namespace

// Each case builds its own port and window, so no case depends on what an earlier one left open or
// marked.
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
        // The port is open at 9600 here, yet Mnu_9600 carries no mark: a speed item is marked once
        // it has been chosen, not by the load.
        QVERIFY(checkedSpeeds(*f.window).isEmpty());
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Trelko Rewrite Card Command"));
    }

    // Choosing a port and opening it are two steps: the port item closes the line and changes the
    // device name, and the line stays closed until a speed item is chosen.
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
        // Loading the window has already opened the port, so the count is compared with its value
        // from here and not with zero. An equal count after two speed changes shows that the port
        // was not closed and opened again.
        const int opens = f.port.opens;
        item(*f.window, "Mnu_19200")->trigger();
        item(*f.window, "Mnu_9600")->trigger();
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.port.opens, opens);
        QCOMPARE(checkedSpeeds(*f.window), QStringList{QStringLiteral("Mnu_9600")});
    }

    void selectedPortItemStillCloses()
    {
        ConsoleFixture f;
        // Port one is already the selected port after loading. Choosing it again must still close
        // the line, and its mark must not toggle off.
        item(*f.window, "Mnu_COM1")->trigger();
        QVERIFY(!f.port.isOpen());
        QVERIFY(item(*f.window, "Mnu_COM1")->isChecked());
    }

    void portOneStandsForTheGivenDevice()
    {
        FakeSerialPort port;
        ScriptedDialogs dialogs;
        StartOptions options;
        options.port1Device = QStringLiteral("/dev/ttyUSB0");
        FrmPelmora w(port, dialogs, options);
        QCOMPARE(port.portName(), QStringLiteral("/dev/ttyUSB0"));
        // A second window without options gives the default name of port 2; equal names show that
        // port1Device changes port 1 alone.
        QCOMPARE(w.deviceForPort(2), FrmPelmora(port, dialogs, {}).deviceForPort(2));
    }

    void otherDeviceAsksForAPath()
    {
        ConsoleFixture f;
        // Queued before the trigger, because the input box is asked and answered inside trigger().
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
        // Set before the window is built, because the constructor already tries to open the port;
        // the fixture would build its window too early for this.
        port.openError =
            QStringLiteral("Cannot open /dev/ttyS0: permission denied (on Linux the user must be "
                           "in the dialout group)");
        ScriptedDialogs dialogs;
        FrmPelmora w(port, dialogs, {});
        auto* response = w.findChild<QLineEdit*>(QStringLiteral("TxtResponse"));
        QCOMPARE(response->text(), port.openError);
        // A command then says the port is closed, at once.
        w.commandButton(0x58)->click();
        // The click gets the closed-port text in place of the open error, so the first failure
        // does not stay on display for later commands.
        QCOMPARE(response->text(), PortClosedText(port.portName()));
        // The device comes back: a line speed opens it.
        port.openError.clear();
        // The same window recovers without being rebuilt: with the error cleared, the speed item
        // opens the port as it does after a change of port.
        w.findChild<QAction*>(QStringLiteral("Mnu_9600"))->trigger();
        QVERIFY(port.isOpen());
    }

    void lostDeviceBetweenTransactionsIsReportedOnce()
    {
        ConsoleFixture f;
        // No command is running at this point, so the loss has to reach the response field by
        // itself, and the command buttons must stay usable.
        f.port.vanish(QStringLiteral("gone"));
        QVERIFY(f.response().startsWith(QStringLiteral("Port lost (gone)")));
        QVERIFY(f.window->commandButton(0x58)->isEnabled());
    }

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
        // Checked before first() is used: a failed QCOMPARE leaves the case, so first() is not
        // called on an empty list. No answer is queued, so the box gets the script's default
        // button.
        QCOMPARE(f.dialogs.asked.size(), 1);
        QCOMPARE(f.dialogs.asked.first().title,
                 QStringLiteral("Trelko Vantel/Corlis series Command Demonstration - Version 1.01"));
        QCOMPARE(f.dialogs.asked.first().buttons, int(MsgBoxStyle::OkOnly));
        // The title holds a fixed version text, while the version of the build is looked for in
        // the message.
        QVERIFY(f.dialogs.asked.first().text.contains(QStringLiteral(PELMORA_VERSION)));
    }

    // The fields are speed, parity, data bits and stop bits. The two valid rows differ in all
    // four, and the bad rows from "letters" to "bad stop bits" each spoil one field of
    // "9600,N,8,1".
    void lineSettingsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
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
        LineSettings s;
        // Compares the verdict alone; s only gives the parser somewhere to put the fields.
        QCOMPARE(ParseLineSettings(text, &s), valid);
    }
};

// Creates the QApplication that the windows need. The moc include below belongs to it, as the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPortLifecycle)
#include "test_port_lifecycle.moc"
