// The real QSerialPort service against a pseudo-terminal peer that the test opens itself.
#include "codec.h"
#include "console_fixture.h"
#include "pty_peer.h"
#include "qt_serial_port.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

class TestSerialPty : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exchangeThroughTheRealPort()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        QtSerialPortService port;
        ScriptedDialogs dialogs;
        StartOptions options;
        options.port1Device = peer.devicePath();
        options.timeDivisor = 10;
        FrmPelmora w(port, dialogs, options);
        QVERIFY2(port.isOpen(), qPrintable(port.errorText()));

        // The peer answers once it has read the request.
        QTimer poll;
        QByteArray seen;
        connect(&poll, &QTimer::timeout, this, [&] {
            seen += peer.read(0, 0);
            if (seen.size() >= 4) {
                poll.stop();
                peer.write(AnswerFrame(0x58, 0x20, "V1.0"));
            }
        });
        poll.start(1);
        w.commandButton(0x58)->click();
        QCOMPARE(seen, QByteArray("\x02\x58\x03\x5B", 4));
        auto* hints = w.findChild<QLabel*>(QStringLiteral("LblHints"));
        QVERIFY2(hints->text().endsWith(QStringLiteral("\r\nROM Version: V1.0")), qPrintable(hints->text()));
    }

    void vanishedPeerClosesThePortAndReportsOnce()
    {
        auto peer = std::make_unique<PtyPeer>();
        QtSerialPortService port;
        port.setPortName(peer->devicePath());
        QVERIFY2(port.open(), qPrintable(port.errorText()));
        QSignalSpy lost(&port, &SerialPortService::lost);
        peer.reset(); // both ends of the peer go away
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, 2000);
        QVERIFY(!port.isOpen());
        QTest::qWait(100);
        QCOMPARE(lost.count(), 1);
    }

    // A peer that stops reading fills the line's output: later writes wait for it, the port stays open,
    // and every byte goes out in order once the peer reads again.
    // A request is on the line when write() returns, without a turn of the event loop: the answer can
    // start to come back at once.
    void writeReachesTheLineAtOnce()
    {
        PtyPeer peer;
        QtSerialPortService port;
        port.setPortName(peer.devicePath());
        QVERIFY2(port.open(), qPrintable(port.errorText()));
        const QByteArray request = QByteArray::fromHex("0258035B");
        QVERIFY(port.write(request));
        QCOMPARE(peer.read(request.size(), 2000), request); // waits on the descriptor, not in Qt
    }

    void fullOutputWaitsAndKeepsThePort()
    {
        PtyPeer peer;
        QtSerialPortService port;
        port.setPortName(peer.devicePath());
        QVERIFY2(port.open(), qPrintable(port.errorText()));
        QSignalSpy lost(&port, &SerialPortService::lost);
        QByteArray sent;
        for (int i = 0; i < 64 * 1024; ++i) { // one byte per write, as resends go out
            const QByteArray byte(1, char('A' + i % 26));
            QVERIFY(port.write(byte));
            sent += byte;
        }
        QTest::qWait(50);
        QVERIFY2(port.isOpen(), qPrintable(port.errorText()));
        QCOMPARE(lost.count(), 0);
        QByteArray seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen += peer.read(0, 0)).size() >= sent.size(), 5000);
        QCOMPARE(seen, sent);
        QCOMPARE(lost.count(), 0);
    }

    void missingDeviceSaysSo()
    {
        QtSerialPortService port;
        port.setPortName(QStringLiteral("/dev/pelmora-no-such-device"));
        QVERIFY(!port.open());
        QVERIFY2(port.errorText().contains(QStringLiteral("/dev/pelmora-no-such-device")),
                 qPrintable(port.errorText()));
        QVERIFY2(port.errorText().contains(QStringLiteral("does not exist")), qPrintable(port.errorText()));
    }

    void busyDeviceSaysInUse()
    {
        PtyPeer peer;
        QtSerialPortService first;
        first.setPortName(peer.devicePath());
        QVERIFY(first.open());
        QtSerialPortService second;
        second.setPortName(peer.devicePath());
        QVERIFY(!second.open());
        QVERIFY2(second.errorText().contains(QStringLiteral("in use")), qPrintable(second.errorText()));
    }
};

QTEST_MAIN(TestSerialPty)
#include "test_serial_pty.moc"
