// The network kinds of port come from a module loaded when such a device first opens. A module that is
// missing or cannot be used makes the device one that cannot be opened, with the reason, in the window as
// anywhere; once the module is there, the same service opens the device.
#include "command_button.h"
#include "frm_pelmora.h"
#include "long_line_box.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "transaction_view.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr char kOverride[] = "PELMORA_NETWORK_MODULE";
// Nothing listens on it, so a loaded module answers "connection refused" at once.
const QString kDevice = QStringLiteral("tcp://127.0.0.1:1");
const QString kModuleFailure =
    QStringLiteral("Cannot open %1: the module pelmora-network cannot be loaded: ");

} // namespace

class TestNetworkModule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableModule_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "not found at ";
        QTest::newRow("a file that is no library") << "no library"
                                                   << "Cannot load library ";
        QTest::newRow("a library without the network line")
            << "other library"
            << "is no such module (it lacks pelmora_network_line_create)";
    }

    void unusableModule()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString module = dir.filePath(QStringLiteral("pelmora-network.so"));
        if (kind == QLatin1String("no library")) {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a library\n");
        } else if (kind == QLatin1String("other library")) {
            module = QFileInfo(QStringLiteral(PELMORA_CLI_PATH)).absolutePath() +
                     QStringLiteral("/pelmora-cli-pictures.so");
            QVERIFY(QFileInfo::exists(module));
        }
        qputenv(kOverride, module.toLocal8Bit());

        QtSerialPortService port;
        QSignalSpy lost(&port, &SerialPortService::lost);
        port.setPortName(kDevice);
        QVERIFY(!port.open());
        QVERIFY(!port.isOpen());
        QVERIFY2(port.errorText().startsWith(kModuleFailure.arg(kDevice)), qPrintable(port.errorText()));
        QVERIFY2(port.errorText().contains(reason), qPrintable(port.errorText()));
        QVERIFY(!port.waitUntilReady());
        QVERIFY(!port.write(QByteArrayLiteral("\x02X\x03[")));
        QVERIFY(port.readAll().isEmpty());
        port.discardInput();
        port.close();
        QCOMPARE(lost.count(), 0);

        // The window says so as for any device it cannot open, and a command reports the closed port.
        ScriptedDialogs dialogs;
        StartOptions options;
        options.port1Device = kDevice;
        options.endProgram = [] {};
        QtSerialPortService windowPort;
        FrmPelmora window(windowPort, dialogs, options);
        auto* response = window.findChild<LongLineBox*>(QStringLiteral("TxtResponse"));
        QVERIFY2(response->text().startsWith(kModuleFailure.arg(kDevice)), qPrintable(response->text()));
        window.commandButton(0x58)->click();
        QCOMPARE(response->text(), PortClosedText(kDevice));
        QVERIFY(dialogs.asked.isEmpty());
        qunsetenv(kOverride);
    }

    // Run last: a failed look-up is not remembered, so the module of the build tree is found now.
    void moduleFoundAfterAFailure()
    {
        qputenv(kOverride, QByteArrayLiteral("/nonexistent/pelmora-network.so"));
        QtSerialPortService port;
        port.setPortName(kDevice);
        QVERIFY(!port.open());
        qunsetenv(kOverride);
        QVERIFY2(port.open(), qPrintable(port.errorText()));
        QVERIFY(!port.waitUntilReady());
        QVERIFY2(port.errorText().contains(QStringLiteral("connection refused")),
                 qPrintable(port.errorText()));
    }
};

QTEST_MAIN(TestNetworkModule)
#include "test_network_module.moc"
