// The command transaction in the real main window on a fake line: every exit, answers in pieces,
// resends, the nested transaction, a closed port and a vanished device.
#include "codec.h"
#include "console_fixture.h"
#include "transaction.h"
#include "transaction_view.h"

#include <QAccessible>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {
const QString k21 = QStringLiteral("02210322");

// What assistive technology was last told of a result: the text of the shown notification.
QString announced(const ConsoleFixture& f)
{
    auto* announcer = f.window->findChild<QWidget*>(QStringLiteral("Announcer"));
    if (!announcer || announcer->isHidden())
        return QStringLiteral("(none shown)");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(announcer);
    if (!iface || iface->role() != QAccessible::Notification)
        return QStringLiteral("(not a notification)");
    return iface->text(QAccessible::Name);
}
} // namespace

class TestTransaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestIsShownAndWrittenInOneWrite()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "A");
        f.window->SendCommand(k21, 20000);
        QCOMPARE(f.command(), QStringLiteral("21"));
        QCOMPARE(f.syntax(), QStringLiteral("02 21 03 22 "));
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(f.port.writes.first(), QByteArray("\x02\x21\x03\x22", 4));
        QCOMPARE(f.response(), QStringLiteral("02 21 20 41 03 43 "));
        QVERIFY(f.hints().endsWith(QStringLiteral("\r\nFirst Track: A")));
        QCOMPARE(announced(f), QStringLiteral("First Track: A"));
    }

    void exits_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("response");
        QTest::newRow("reject, whatever follows") << QByteArray("\x10\x06\x02", 3) << QString(kRejectText);
        QTest::newRow("unexpected byte")
            << QByteArray("\x07\x02", 2) << QString(kUnknownControlText) + QStringLiteral("0702");
        QTest::newRow("unexpected byte, all that came with it")
            << QByteArray("\x07\x02\x21\x20", 4) << QString(kUnknownControlText) + QStringLiteral("07022120");
        QTest::newRow("other command never completes") << AnswerFrame(0x22, 0x20) << QString(kTimeUpText);
        QTest::newRow("wrong BCC never completes")
            << QByteArray("\x06\x02\x21\x20\x41\x03\x44", 7) << QString(kTimeUpText);
        QTest::newRow("silence") << QByteArray() << QString(kTimeUpText);
        QTest::newRow("answer without end past the limit")
            << QByteArray("\x06\x02\x21\x20", 4) + QByteArray(kMaxAnswerBytes, 'A')
            << QString(kAnswerTooLongText);
    }
    void exits()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, response);
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray&) {
            if (!answer.isEmpty())
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(answer); });
        };
        f.window->SendCommand(k21, 20000);
        QCOMPARE(f.response(), response);
        QCOMPARE(announced(f), response);
        QVERIFY(f.window->commandButton(0x21)->isEnabled());
        QCOMPARE(f.panel(1), QString());
    }

    void answerInPiecesCompletes()
    {
        ConsoleFixture f;
        const QByteArray frame = AnswerFrame(0x58, 0x20, "V1.0");
        f.port.onWrite = [&](const QByteArray&) {
            for (int i = 0; i < frame.size(); ++i)
                QTimer::singleShot(2 * i, &f.port, [&f, b = frame.mid(i, 1)] { f.port.deliver(b); });
        };
        f.window->SendCommand(QStringLiteral("0258035B"), 5000);
        QCOMPARE(f.response(), SpacedHex(BytesToHex(frame.mid(1))));
        QVERIFY(f.hints().endsWith(QStringLiteral("\r\nROM Version: V1.0")));
    }

    // Whatever arrives is kept, and what waits to be sent is not dropped, when a port event comes.
    void receiveEventsAppendAcrossPieces()
    {
        ConsoleFixture f;
        f.port.open();
        const int inputDiscards = f.port.inputDiscards;
        const int outputDiscards = f.port.outputDiscards;
        f.port.deliver(QByteArray("\x06", 1));
        f.port.deliver(QByteArray("\x02\x21", 2));
        QCOMPARE(f.window->receivedHex(), QStringLiteral("060221"));
        QCOMPARE(f.port.inputDiscards, inputDiscards);
        QCOMPARE(f.port.outputDiscards, outputDiscards);
    }

    void resendRepeatsRequestByteByByteWithoutRestartingTimeOut()
    {
        ConsoleFixture f;
        int requests = 0;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.size() == 4 || (bytes.size() == 1 && bytes.at(0) == '\x22'))
                ++requests; // a whole request, or the last byte of a repeated one
            if (requests <= 2 && (bytes.size() == 4 || bytes.at(0) == '\x22'))
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(QByteArray(1, '\x15')); });
            else if (requests == 3 && bytes.at(bytes.size() - 1) == '\x22')
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x21, 0x20, "Z")); });
        };
        f.window->SendCommand(k21, 20000);
        // One write of 4 bytes, then two repeats of one byte per write.
        QCOMPARE(f.port.writes.size(), 1 + 2 * 4);
        QCOMPARE(f.port.written, QByteArray("\x02\x21\x03\x22", 4).repeated(3));
        QCOMPARE(f.response(), QStringLiteral("02 21 20 5A 03 58 "));
    }

    void resendThenSilenceEndsInTimeUpWithResendText()
    {
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.size() == 4)
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(QByteArray(1, '\x15')); });
        };
        f.window->SendCommand(k21, 20000);
        QCOMPARE(f.response(), QString(kTimeUpText) + QString(kResendText));
    }

    void timeOutKeepsRunningAfterAnEarlyExit()
    {
        ConsoleFixture f;
        f.answerEveryRequest();
        f.window->SendCommand(k21, 20000);
        QVERIFY(f.timeOut()->isActive());
        // The next transaction stops it before it waits, so a stale time-up never ends it.
        f.window->SendCommand(QStringLiteral("0258035B"), 5000);
        QVERIFY(f.response().startsWith(QStringLiteral("02 58 20")));
        // Also once it has fired between transactions.
        QTRY_VERIFY(!f.timeOut()->isActive());
        f.window->SendCommand(QStringLiteral("0259035A"), 5000);
        QVERIFY(f.response().startsWith(QStringLiteral("02 59 20")));
    }

    void ordinaryButtonsLockedDuringTransactionCancelAndResetNot()
    {
        ConsoleFixture f;
        bool checked = false;
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(0, &f.port, [&] {
                for (const CommandInfo& c : CommandTable())
                    QCOMPARE(f.window->commandButton(c.code)->isEnabled(), QByteArray(c.tag) != "1");
                QVERIFY(f.window->findChild<QPushButton*>(QStringLiteral("CmdExit"))->isEnabled());
                checked = true;
                f.port.deliver(QByteArray(1, '\x10'));
            });
        };
        f.window->SendCommand(k21, 20000);
        QVERIFY(checked);
        for (const CommandInfo& c : CommandTable())
            QVERIFY(f.window->commandButton(c.code)->isEnabled());
    }

    // GIVEN a 21h read waiting for a card
    // WHEN the operator clicks 54h and the unit answers the cancel
    // THEN the 54h transaction runs to its end inside the wait, and the 21h one ends by time-up.
    void nestedCancelSharesTheWindowState()
    {
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.at(1) == '\x21')
                QTimer::singleShot(5, &f.port, [&] { f.window->commandButton(0x54)->click(); });
            if (bytes.at(1) == '\x54')
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x54, 0x20)); });
        };
        f.window->commandButton(0x21)->click();
        QCOMPARE(f.port.writes.size(), 2);
        QCOMPARE(f.command(), QStringLiteral("54"));
        QCOMPARE(f.syntax(), QStringLiteral("02 54 03 57 "));
        // The outer one found the inner answer (command 54h) and timed out on the inner time-out.
        QCOMPARE(f.response(), QStringLiteral("Time up! 02 54 20 03 77 "));
        QVERIFY(f.window->commandButton(0x21)->isEnabled());
    }

    // GIVEN a 21h read waiting with a long time-out
    // WHEN 54h is clicked and its own transaction ends in each of its ways
    // THEN the outer one applies its tests to what the inner one left.
    void nestedOutcomes_data()
    {
        QTest::addColumn<QByteArray>("innerAnswer"); // empty: the inner one times out
        QTest::addColumn<QString>("innerResponse");
        QTest::addColumn<QString>("outerResponse");
        const QByteArray complete = AnswerFrame(0x54, 0x20);
        QTest::newRow("inner complete")
            << complete << QStringLiteral("02 54 20 03 77 ") << QStringLiteral("Time up! 02 54 20 03 77 ");
        QTest::newRow("inner reject")
            << QByteArray(1, '\x10') << QString(kRejectText) << QString(kRejectText);
        QTest::newRow("inner unexpected byte")
            << QByteArray(1, '\x07') << QString(kUnknownControlText) + QStringLiteral("07")
            << QString(kUnknownControlText) + QStringLiteral("07");
        QTest::newRow("inner time-up")
            << QByteArray() << QString(kTimeUpText) << QString(kTimeUpText) + QString(kTimeUpText);
    }
    void nestedOutcomes()
    {
        QFETCH(QByteArray, innerAnswer);
        QFETCH(QString, innerResponse);
        QFETCH(QString, outerResponse);
        ConsoleFixture f;
        QString seenAfterInner;
        bool unlockedAfterInner = false;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.at(1) == '\x21')
                QTimer::singleShot(5, &f.port, [&] {
                    f.window->commandButton(0x54)->click();
                    // The inner one has run to its end inside the outer wait.
                    seenAfterInner = f.response();
                    unlockedAfterInner = f.window->commandButton(0x58)->isEnabled();
                });
            if (bytes.at(1) == '\x54' && !innerAnswer.isEmpty())
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(innerAnswer); });
        };
        QElapsedTimer clock;
        clock.start();
        f.window->SendCommand(k21, 60000); // 600 ms here; the inner 54h has 50 ms
        QCOMPARE(seenAfterInner, innerResponse);
        QVERIFY(unlockedAfterInner);
        QCOMPARE(f.response(), outerResponse);
        QCOMPARE(f.command(), QStringLiteral("54"));
        QVERIFY(clock.elapsed() < 500); // ended on the inner one's state, not its own time-out
        QVERIFY(f.window->commandButton(0x21)->isEnabled());
        QCOMPARE(f.panel(1), QString());
    }

    void nestedRejectEndsBothWithTheSameExit()
    {
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.at(1) == '\x21')
                QTimer::singleShot(5, &f.port, [&] { f.window->commandButton(0x55)->click(); });
            if (bytes.at(1) == '\x55')
                QTimer::singleShot(0, &f.port, [&] { f.port.deliver(QByteArray(1, '\x10')); });
        };
        QElapsedTimer clock;
        clock.start();
        f.window->commandButton(0x21)->click();
        QCOMPARE(f.response(), QString(kRejectText));
        QVERIFY(clock.elapsed() < 150); // not the 200 ms of the shortened 21h time-out
    }

    // Also for the first click into a window the window system has not yet made active (no window
    // manager): the button takes the focus, and the next Space would otherwise go to a later button.
    // While it waits, the focus rests where Space or Enter sends no other command: on the 54h cancel when
    // the command waits for a card, else on the Response box; reached in one move, not through each
    // button locked after the clicked one.
    void keyboardFocusComesBackToTheClickedButton_data()
    {
        QTest::addColumn<bool>("activeFirst");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("restsOn");
        QTest::newRow("active window, 59h") << true << 0x59 << QStringLiteral("TxtResponse");
        QTest::newRow("window not yet active, 59h") << false << 0x59 << QStringLiteral("TxtResponse");
        QTest::newRow("active window, 95h, Exit next in the chain")
            << true << 0x95 << QStringLiteral("TxtResponse");
        QTest::newRow("active window, 21h waits for a card") << true << 0x21 << QStringLiteral("Cmd54");
        QTest::newRow("active window, 52h waits for the cleaning card")
            << true << 0x52 << QStringLiteral("Cmd54");
        QTest::newRow("window not yet active, 22h") << false << 0x22 << QStringLiteral("Cmd54");
    }
    void keyboardFocusComesBackToTheClickedButton()
    {
        QFETCH(bool, activeFirst);
        QFETCH(int, code);
        QFETCH(QString, restsOn);
        ConsoleFixture f;
        f.answerEveryRequest();
        f.window->show();
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        if (!activeFirst)
            QApplication::setActiveWindow(nullptr);
        CommandButton* clicked = f.window->commandButton(static_cast<std::uint8_t>(code));
        clicked->setFocus(Qt::MouseFocusReason);
        QSignalSpy moves(qApp, &QApplication::focusChanged);
        QWidget* focusWhileLocked = nullptr;
        int movesWhileLocked = -1;
        const auto answer = f.port.onWrite;
        f.port.onWrite = [&](const QByteArray& bytes) {
            focusWhileLocked = f.window->focusWidget();
            movesWhileLocked = static_cast<int>(moves.count());
            answer(bytes);
        };
        QTest::mouseClick(clicked, Qt::LeftButton);
        QCOMPARE(f.port.writes.size(), 1);
        QVERIFY(focusWhileLocked);
        QCOMPARE(focusWhileLocked->objectName(), restsOn);
        if (activeFirst)
            QCOMPARE(movesWhileLocked, 1);
        QCOMPARE(f.window->focusWidget(), static_cast<QWidget*>(clicked));
        if (activeFirst)
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(clicked));
    }

    void closedPortEndsAtOnceWithAMessage()
    {
        ConsoleFixture f;
        f.port.close();
        QElapsedTimer clock;
        clock.start();
        f.window->SendCommand(k21, 20000);
        QVERIFY(clock.elapsed() < 150);
        QCOMPARE(f.response(), PortClosedText(f.port.portName()));
        QCOMPARE(announced(f), PortClosedText(f.port.portName()));
        QCOMPARE(f.syntax(), QStringLiteral("02 21 03 22 "));
        QVERIFY(f.port.writes.isEmpty());
        QVERIFY(f.window->commandButton(0x21)->isEnabled());
    }

    void vanishedDeviceEndsTheWaitWithThatMessage()
    {
        ConsoleFixture f;
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(5, &f.port, [&] { f.port.vanish(QStringLiteral("gone")); });
        };
        QElapsedTimer clock;
        clock.start();
        f.window->SendCommand(k21, 20000);
        QVERIFY(clock.elapsed() < 150);
        QVERIFY(f.response().startsWith(QStringLiteral("Port lost (gone)")));
        QVERIFY(!f.port.isOpen());
    }

    // GIVEN a line that delivers a whole answer and goes away in the same moment (a server answering,
    // then closing) THEN the answer is decoded, and the loss is told after it as between transactions.
    void wholeAnswerBeforeTheLossIsShown()
    {
        ConsoleFixture f;
        const QByteArray answer = AnswerFrame(0x58, 0x20, "V1.0");
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(5, &f.port, [&] {
                f.port.deliver(answer);
                f.port.vanish(QStringLiteral("gone"));
            });
        };
        f.window->SendCommand(QStringLiteral("0258035B"), 5000);
        QVERIFY2(f.hints().endsWith(QStringLiteral("ROM Version: V1.0")), qPrintable(f.hints()));
        QCOMPARE(f.response(), PortLostText(QStringLiteral("gone")));
        QVERIFY(!f.port.isOpen());
        f.window->SendCommand(QStringLiteral("0258035B"), 5000);
        QCOMPARE(f.response(), PortClosedText(f.port.portName()));
    }

    void longTimeOutIsAccepted()
    {
        ConsoleFixture f(1000);
        QElapsedTimer clock;
        clock.start();
        f.window->SendCommand(QStringLiteral("02520351"), 60000);
        QVERIFY(clock.elapsed() >= 55);
        QCOMPARE(f.response(), QString(kTimeUpText));
    }
};

QTEST_MAIN(TestTransaction)
#include "test_transaction.moc"
