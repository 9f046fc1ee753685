// The transaction log and the raw packet dialog.
#include "console_fixture.h"
#include "raw_packet_dialog.h"
#include "transaction_log.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

class TestOperatorTools : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logRecordsEveryTransactionNewestLast()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        f.window->commandButton(0x58)->click();
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(0, &f.port, [&] { f.port.deliver(QByteArray(1, '\x10')); });
        };
        f.window->commandButton(0x40)->click();
        auto* log = f.window->findChild<TransactionLogWindow*>();
        QVERIFY(log);
        const TransactionLogModel& m = log->model();
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.cell(0, TransactionLogModel::Command), QStringLiteral("58"));
        QCOMPARE(m.cell(0, TransactionLogModel::Request), QStringLiteral("02 58 03 5B"));
        QCOMPARE(m.cell(0, TransactionLogModel::Decoded), QStringLiteral("ROM Version: V1.0"));
        QVERIFY(m.record(0).received.startsWith(QByteArray("\x06\x02\x58\x20")));
        QCOMPARE(m.cell(0, TransactionLogModel::Answer), QStringLiteral("02 58 20 56 31 2E 30 03 02"));
        QCOMPARE(m.cell(1, TransactionLogModel::Answer), QStringLiteral("&H10: Reject Response"));
        QVERIFY(m.record(1).startedMsSinceEpoch >= m.record(0).startedMsSinceEpoch);
        QCOMPARE(m.cell(1, TransactionLogModel::Nested), QString());
    }

    void logMarksNestedAndCountsResends()
    {
        ConsoleFixture f;
        int first = 0;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.size() == 4 && bytes.at(1) == '\x21' && first++ == 0)
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(QByteArray(1, '\x15')); });
            else if (bytes.size() == 1 && bytes.at(0) == '\x22')
                QTimer::singleShot(5, &f.port, [&] { f.window->commandButton(0x54)->click(); });
            else if (bytes.size() == 4 && bytes.at(1) == '\x54')
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x54, 0x20)); });
        };
        f.window->commandButton(0x21)->click();
        const TransactionLogModel& m = f.window->findChild<TransactionLogWindow*>()->model();
        QCOMPARE(m.rowCount(), 2);
        // The inner one ends first.
        QCOMPARE(m.record(0).command, QStringLiteral("54"));
        QVERIFY(m.record(0).nested);
        QCOMPARE(m.record(1).command, QStringLiteral("21"));
        QCOMPARE(m.record(1).resends, 1);
        QVERIFY(!m.record(1).nested);
    }

    void logIsBoundedAndCopiesAndSaves()
    {
        TransactionLogWindow w;
        TransactionRecord r;
        r.command = QStringLiteral("58");
        r.request = QByteArray::fromHex("0258035B");
        r.requestBytes = r.request.size();
        r.end = TransactionEnd::Complete;
        r.received = QByteArray::fromHex("060258200378");
        r.receivedBytes = r.received.size();
        r.decoded = QStringLiteral("ROM Version: a,b");
        for (int i = 0; i < TransactionLogModel::kMaxRows + 5; ++i) {
            r.durationMs = i;
            w.append(r);
        }
        QCOMPARE(w.model().rowCount(), TransactionLogModel::kMaxRows);
        QCOMPARE(w.model().record(0).durationMs, 5);

        w.copySelection();
        const QStringList lines =
            QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), TransactionLogModel::kMaxRows + 1);
        QVERIFY(lines.at(1).contains(QStringLiteral("02 58 03 5B")));

        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("log.csv"));
        QVERIFY(w.saveTo(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().split('\n');
        QVERIFY(rows.at(1).contains("\"ROM Version: a,b\""));
        QVERIFY(!w.saveTo(dir.filePath(QStringLiteral("missing/dir/log.txt"))));
    }

    void rawPacketFraming_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<QString>("packet");
        QTest::newRow("58h") << "58"
                             << "" << false << "0258035B";
        QTest::newRow("hex with blanks") << "5a"
                                         << "20 31 20" << false << "025A2031200368";
        QTest::newRow("text") << "91"
                              << "12" << true << "029131320391";
        QTest::newRow("odd digits refused") << "58"
                                            << "123" << false << "";
        QTest::newRow("not hex refused") << "58"
                                         << "0G" << false << "";
        QTest::newRow("short code refused") << "5"
                                            << "" << false << "";
        QTest::newRow("three-digit code refused") << "581"
                                                  << "" << false << "";
    }
    void rawPacketFraming()
    {
        QFETCH(QString, command);
        QFETCH(QString, data);
        QFETCH(bool, asText);
        QFETCH(QString, packet);
        const RawPacket p = BuildRawPacket(command, data, asText);
        QCOMPARE(p.packet, packet);
        QCOMPARE(p.error.isEmpty(), !packet.isEmpty());
    }

    void rawPacketDialogShowsPacketAndSends()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        f.window->findChild<QAction*>(QStringLiteral("Mnu_SendRawPacket"))->trigger();
        auto* d = f.window->findChild<RawPacketDialog*>();
        QVERIFY(d && d->isVisible());
        auto* data = d->findChild<QPlainTextEdit*>(QStringLiteral("TxtRawData"));
        auto* send = d->findChild<QPushButton*>(QStringLiteral("CmdRawSend"));
        // The packet is built again once typing pauses.
        data->setPlainText(QStringLiteral("4"));
        QTRY_VERIFY(!send->isEnabled());
        QVERIFY(!d->findChild<QLabel*>(QStringLiteral("LblRawError"))->text().isEmpty());
        data->clear();
        QTRY_COMPARE(d->findChild<QLineEdit*>(QStringLiteral("TxtRawPacket"))->text(),
                     QStringLiteral("02 58 03 5B"));
        QVERIFY(send->isEnabled());
        send->click();
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), QByteArray("\x02\x58\x03\x5B", 4));
        QVERIFY(f.hints().endsWith(QStringLiteral("ROM Version: V1.0")));
    }

    // A raw packet's answer is decoded under a line that names the raw packet, not under the previous
    // command's hint, where it would read as that command's answer; the buttons go on showing theirs.
    void rawPacketHintNamesTheRawPacket_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("hints");
        QTest::newRow("labelled answer, no data")
            << "59"
            << ""
            << "Raw packet: command 59h, no data\r\nStatus Request: V1.0";
        QTest::newRow("three bytes of data")
            << "5a"
            << "33 32 32"
            << "Raw packet: command 5Ah, 3 bytes of data\r\n20h: Normal StatusV1.0";
        QTest::newRow("code outside the table, one byte")
            << "24"
            << "01"
            << "Raw packet: command 24h, 1 byte of data\r\n20h: Normal StatusV1.0";
    }
    void rawPacketHintNamesTheRawPacket()
    {
        QFETCH(QString, code);
        QFETCH(QString, data);
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        // GIVEN the hints of the 58h button and its answer
        f.window->commandButton(0x58)->click();
        const QString buttonHints = f.hints();
        QVERIFY(buttonHints.contains(QLatin1String("Send: STX 58h")));
        QVERIFY(buttonHints.endsWith(QLatin1String("ROM Version: V1.0")));
        // WHEN a raw packet is sent and answered
        f.window->findChild<QAction*>(QStringLiteral("Mnu_SendRawPacket"))->trigger();
        auto* d = f.window->findChild<RawPacketDialog*>();
        d->findChild<QLineEdit*>(QStringLiteral("TxtRawCommand"))->setText(code);
        d->findChild<QPlainTextEdit*>(QStringLiteral("TxtRawData"))->setPlainText(data);
        d->send();
        QCOMPARE(f.port.writes.size(), 2);
        // THEN the hints name the raw packet, then its decoded answer
        QTEST(f.hints(), "hints");
        // and the button shows its own hint and answer again, as before
        f.window->commandButton(0x58)->click();
        QCOMPARE(f.hints(), buttonHints);
    }

    void rawPacketSendKeepsTheFocusForTheNextEnter()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        // The main window's focus, on a button the buttons' lock disables: it must not be handed on to
        // the next usable one (the 54h cancel), where the keyboard would land when the dialog closes.
        QWidget* mainFocus = f.window->commandButton(0x36);
        mainFocus->setFocus();
        f.window->findChild<QAction*>(QStringLiteral("Mnu_SendRawPacket"))->trigger();
        auto* d = f.window->findChild<RawPacketDialog*>();
        auto* send = d->findChild<QPushButton*>(QStringLiteral("CmdRawSend"));
        QApplication::setActiveWindow(d);
        QCOMPARE(f.window->focusWidget(), mainFocus);
        send->setFocus();
        QTRY_VERIFY(send->hasFocus());
        // Send is disabled while its transaction runs; afterwards Enter must send again, not close.
        QTest::keyClick(d, Qt::Key_Return);
        QCOMPARE(f.port.writes.size(), 1);
        QVERIFY(send->hasFocus());
        QTest::keyClick(d, Qt::Key_Return);
        QCOMPARE(f.port.writes.size(), 2);
        QVERIFY(d->isVisible());
        QCOMPARE(f.window->focusWidget(), mainFocus);
    }

    // Tab leaves the data box for the next control, as in the dialog's other boxes, and types nothing.
    void rawPacketTabLeavesTheDataBox()
    {
        ConsoleFixture f;
        f.window->findChild<QAction*>(QStringLiteral("Mnu_SendRawPacket"))->trigger();
        auto* d = f.window->findChild<RawPacketDialog*>();
        auto* data = d->findChild<QPlainTextEdit*>(QStringLiteral("TxtRawData"));
        QApplication::setActiveWindow(d);
        data->setFocus();
        QTRY_VERIFY(data->hasFocus());
        QTest::keyClicks(data, QStringLiteral("41"));
        QTest::keyClick(data, Qt::Key_Tab);
        QVERIFY(!data->hasFocus());
        QCOMPARE(data->toPlainText(), QStringLiteral("41"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(data->hasFocus());
        QCOMPARE(data->toPlainText(), QStringLiteral("41"));
    }

    void rawPacketSentBeforeTypingPausesIsWhatTheBoxHoldsNow()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        f.window->findChild<QAction*>(QStringLiteral("Mnu_SendRawPacket"))->trigger();
        auto* d = f.window->findChild<RawPacketDialog*>();
        auto* data = d->findChild<QPlainTextEdit*>(QStringLiteral("TxtRawData"));
        auto* packet = d->findChild<QLineEdit*>(QStringLiteral("TxtRawPacket"));
        // GIVEN data typed a moment ago (the preview still shows the packet without it)
        data->setPlainText(QStringLiteral("4"));
        QCOMPARE(packet->text(), QStringLiteral("02 58 03 5B"));
        // WHEN Send is pressed at once THEN the half byte is refused, and nothing goes out
        d->send();
        QVERIFY(f.port.writes.isEmpty());
        QVERIFY(!d->findChild<QLabel*>(QStringLiteral("LblRawError"))->text().isEmpty());
        QCOMPARE(packet->text(), QString());
        // and a whole byte typed just before Send goes out with it
        data->setPlainText(QStringLiteral("41"));
        d->send();
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), QByteArray("\x02\x58\x41\x03\x1A", 5));
    }
};

QTEST_MAIN(TestOperatorTools)
#include "test_operator_tools.moc"
