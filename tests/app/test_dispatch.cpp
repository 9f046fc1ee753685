// From a click to a handler: every parameter kind of the catalogue has a handler, a kind without one fails
// loudly and sends nothing, and each handler waits as long as its row says.
#include "codec.h"
#include "command_dispatcher.h"
#include "console_fixture.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

class TestDispatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRowOfTheCatalogueHasAHandlerForItsKind()
    {
        for (const CommandInfo& row : CommandTable())
            QVERIFY2(CommandDispatcher::handlerForKind(row.kind) != nullptr,
                     qPrintable(QStringLiteral("%1h").arg(row.code, 2, 16, QLatin1Char('0'))));
    }

    void aRowWhoseKindHasNoHandlerFailsAndSendsNothing()
    {
        ConsoleFixture f;
        f.port.open();
        CommandInfo row = *FindCommand(0x58);
        row.kind = static_cast<ParamKind>(0x7F);
        QVERIFY(CommandDispatcher::handlerForKind(row.kind) == nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("58h.*no handler")));
        QVERIFY(!f.window->runCommand(row));
        QVERIFY(f.port.writes.isEmpty());
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    // GIVEN a row of each kind with a time-out of its own
    // WHEN its handler runs through its dialogs
    // THEN the request waits that long, not a constant of the handler.
    void theRowsOwnTimeOutIsUsed_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("inputs"); // answers to input boxes, in order
        QTest::addColumn<QList<int>>("buttons"); // answers to message boxes, in order
        QTest::addColumn<bool>("composer");      // the composer is closed with its close box
        QTest::newRow("fixed 58h") << 0x58 << QStringList() << QList<int>() << false;
        QTest::newRow("write track 31h") << 0x31 << QStringList{QStringLiteral("4")} << QList<int>() << false;
        QTest::newRow("track data 35h") << 0x35 << QStringList() << QList<int>{MsgBoxResult::No} << false;
        QTest::newRow("discharge method 46h")
            << 0x46 << QStringList{QStringLiteral("1")} << QList<int>() << false;
        QTest::newRow("discharge choice 50h")
            << 0x50 << QStringList() << QList<int>{MsgBoxResult::Yes} << false;
        QTest::newRow("setting 91h") << 0x91 << QStringList{QStringLiteral("A1")}
                                     << QList<int>{MsgBoxResult::Yes} << false;
        QTest::newRow("print buffer 41h") << 0x41 << QStringList() << QList<int>() << true;
        QTest::newRow("external image 43h") << 0x43 << QStringList() << QList<int>() << true;
        QTest::newRow("external font 44h") << 0x44 << QStringList() << QList<int>() << true;
        QTest::newRow("barcode 4Eh") << 0x4E << QStringList() << QList<int>() << true;
    }
    void theRowsOwnTimeOutIsUsed()
    {
        QFETCH(int, code);
        QFETCH(QStringList, inputs);
        QFETCH(QList<int>, buttons);
        QFETCH(bool, composer);
        ConsoleFixture f; // time-outs divided by 100
        f.answerEveryRequest();
        for (const int b : buttons)
            f.dialogs.answerMsgBox(b);
        for (const QString& text : inputs)
            f.dialogs.answerInput(text);
        if (composer)
            f.dialogs.driveModal([](QDialog* d) { d->close(); });
        CommandInfo row = *FindCommand(static_cast<std::uint8_t>(code));
        row.timeoutMs = 43100;
        int interval = -1;
        const auto watch = f.port.onWrite;
        f.port.onWrite = [&](const QByteArray& bytes) {
            interval = f.timeOut()->interval();
            watch(bytes);
        };
        QVERIFY(f.window->runCommand(row));
        QCOMPARE(f.port.writes.size(), 1);
        QCOMPARE(interval, 431);
    }
};

QTEST_MAIN(TestDispatch)
#include "test_dispatch.moc"
