// Setting > Port > "Network device...": the operator's answers become the device text of the port, which
// stays closed until a line speed is chosen, as with every port item.
#include "console_fixture.h"

#include <QAction>
#include <QLabel>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

class TestNetworkMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // GIVEN the console open on COM 1 WHEN "Network device..." is answered with `typed` and, when asked,
    // `kind` THEN the port is closed and named `device` (unchanged and open when the answers do not make
    // one), and only the network item is checked.
    void networkDeviceItem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind"); // -1: the kind is not asked
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("complaint");
        QTest::newRow("RFC 2217") << "192.168.1.20:4001" << MsgBoxResult::Yes << "rfc2217://192.168.1.20:4001"
                                  << false;
        QTest::newRow("raw TCP") << " unit-7:4000 " << MsgBoxResult::No << "tcp://unit-7:4000" << false;
        QTest::newRow("IPv6") << "[::1]:4001" << MsgBoxResult::Yes << "rfc2217://[::1]:4001" << false;
        QTest::newRow("a full device text names its kind")
            << "tcp://127.0.0.1:4000" << -1 << "tcp://127.0.0.1:4000" << false;
        QTest::newRow("kind cancelled") << "127.0.0.1:4001" << MsgBoxResult::Cancel << "" << false;
        QTest::newRow("no port") << "127.0.0.1" << MsgBoxResult::No << "" << true;
        QTest::newRow("port out of range") << "127.0.0.1:70000" << MsgBoxResult::Yes << "" << true;
        QTest::newRow("cancelled") << "" << -1 << "" << false;
    }
    void networkDeviceItem()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QString, device);
        QFETCH(bool, complaint);
        ConsoleFixture f;
        const QString before = f.port.portName();
        QVERIFY(f.port.isOpen());
        f.dialogs.answerInput(typed);
        if (kind >= 0)
            f.dialogs.answerMsgBox(kind);
        if (complaint)
            f.dialogs.answerMsgBox(MsgBoxResult::Ok);
        auto* item = f.window->findChild<QAction*>(QStringLiteral("Mnu_NetworkDevice"));
        QVERIFY(item);
        item->trigger();
        QCOMPARE(f.dialogs.pending(), 0);
        QCOMPARE(f.dialogs.asked.first().title, QStringLiteral("Network device"));
        if (complaint)
            QVERIFY2(f.dialogs.asked.last().text.contains(QStringLiteral("HOST:PORT")),
                     qPrintable(f.dialogs.asked.last().text));
        auto* com1 = f.window->findChild<QAction*>(QStringLiteral("Mnu_COM1"));
        if (device.isEmpty()) {
            QCOMPARE(f.port.portName(), before);
            QVERIFY(f.port.isOpen());
            QVERIFY(!item->isChecked());
            QVERIFY(com1->isChecked());
            return;
        }
        QCOMPARE(f.port.portName(), device);
        QVERIFY(!f.port.isOpen());
        QVERIFY(item->isChecked());
        QVERIFY(!com1->isChecked());
        f.window->findChild<QAction*>(QStringLiteral("Mnu_19200"))->trigger();
        QVERIFY(f.port.isOpen());
        QCOMPARE(f.port.settings(), QStringLiteral("19200,N,8,1"));
    }

    void networkDeviceOffersTheCurrentServer()
    {
        ConsoleFixture f;
        f.dialogs.answerInput(QStringLiteral("127.0.0.1:4001"));
        f.dialogs.answerMsgBox(MsgBoxResult::Yes);
        f.window->findChild<QAction*>(QStringLiteral("Mnu_NetworkDevice"))->trigger();
        f.dialogs.cancelInput();
        f.window->findChild<QAction*>(QStringLiteral("Mnu_NetworkDevice"))->trigger();
        QCOMPARE(f.dialogs.asked.last().defaultText, QStringLiteral("127.0.0.1:4001"));
        QCOMPARE(f.port.portName(), QStringLiteral("rfc2217://127.0.0.1:4001"));
    }

    // GIVEN the console open on COM 1 WHEN "Other device..." is answered with `typed` THEN the item that
    // stands for that device is the one checked, and the menu bar's corner names the device and whether it
    // is open, before and after a line speed opens it.
    void deviceInUseIsShownAndChecked_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("checked");
        QTest::newRow("a path") << "/dev/ttyUSB3"
                                << "Mnu_OtherDevice";
        QTest::newRow("raw TCP") << "tcp://127.0.0.1:4000"
                                 << "Mnu_NetworkDevice";
        QTest::newRow("RFC 2217") << "rfc2217://unit-7:4001"
                                  << "Mnu_NetworkDevice";
    }
    void deviceInUseIsShownAndChecked()
    {
        QFETCH(QString, typed);
        QFETCH(QString, checked);
        ConsoleFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        auto* line = f.window->findChild<QLabel*>(QStringLiteral("LblPortInUse"));
        QVERIFY(line);
        // The corner is as wide as its text whenever the text changes: a longer one is not cut off, so a
        // closed port never reads as an open one.
        const auto shownWhole = [line] {
            return line->isVisible() && line->width() >= line->sizeHint().width() &&
                   line->geometry().right() < line->parentWidget()->width();
        };
        QCOMPARE(line->accessibleName(), QStringLiteral("Port: %1").arg(f.port.portName()));
        QTRY_VERIFY(shownWhole());
        f.dialogs.answerInput(typed);
        f.window->findChild<QAction*>(QStringLiteral("Mnu_OtherDevice"))->trigger();
        QCOMPARE(line->text(), QStringLiteral("Port: %1 (closed)").arg(typed));
        QTRY_VERIFY(shownWhole());
        for (const char* name : {"Mnu_COM1", "Mnu_COM2", "Mnu_OtherDevice", "Mnu_NetworkDevice"}) {
            auto* item = f.window->findChild<QAction*>(QLatin1String(name));
            QCOMPARE(item->isChecked(), checked == QLatin1String(name));
        }
        f.window->findChild<QAction*>(QStringLiteral("Mnu_9600"))->trigger();
        QCOMPARE(line->text(), QStringLiteral("Port: %1").arg(typed));
        QCOMPARE(line->toolTip(), line->text());
        QTRY_VERIFY(shownWhole());
    }
};

QTEST_MAIN(TestNetworkMenu)
#include "test_network_menu.moc"
