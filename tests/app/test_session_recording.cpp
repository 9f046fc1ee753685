// Session files as they are written and read back, and the console's Tools > Record Session... item:
// appended sessions each with their header, a line cut by a crash, lines that are not records.
#include "codec.h"
#include "console_fixture.h"
#include "session_file.h"
#include "session_recording.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

using namespace pelmora;
using namespace pelmora::test;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSessionRecording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readerKeepsEveryWholeRecord_data();
    void readerKeepsEveryWholeRecord();
    void consoleRecordsWhileItemIsChecked();
    void unwritableFileIsToldAndLeavesItemUnchecked();

private:
    QTemporaryDir m_dir;
};

void TestSessionRecording::readerKeepsEveryWholeRecord_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("sessions");
    QTest::addColumn<int>("chunks");       // of the last session
    QTest::addColumn<int>("transactions"); // of the last session
    QTest::addColumn<bool>("cut");
    QTest::addColumn<int>("skipped");

    const QByteArray header =
        R"({"v":1,"type":"session","format":"pelmora-session","program":"pelmora-cli"})";
    const QByteArray chunk = R"({"v":1,"type":"bytes","us":5,"dir":"to-unit","hex":"0258035B"})";
    const QByteArray answer = R"({"v":1,"type":"transaction","command":"58","outcome":"time-up"})";
    QTest::newRow("one session") << header + '\n' + chunk + '\n' + answer + '\n' << 1 << 1 << 1 << false << 0;
    QTest::newRow("two sessions appended")
        << header + '\n' + chunk + '\n' + header + '\n' + chunk + '\n' + chunk + '\n'
        << 2 << 2 << 0 << false << 0;
    QTest::newRow("the last line cut by a crash")
        << header + '\n' + chunk + '\n' + chunk.left(30) << 1 << 1 << 0 << true << 0;
    QTest::newRow("a cut line followed by a new session")
        << header + '\n' + chunk.left(30) + '\n' + header + '\n' + chunk + '\n'
        << 2 << 1 << 0 << false << 1;
    QTest::newRow("a later version and an unknown type are left out")
        << header + '\n' + R"({"v":2,"type":"bytes"})" + '\n' + R"({"v":1,"type":"note"})" + '\n' + chunk +
               '\n'
        << 1 << 1 << 0 << false << 2;
    QTest::newRow("a chunk with bad hex is left out")
        << header + '\n' + R"({"v":1,"type":"bytes","us":5,"dir":"to-unit","hex":"0G"})" + '\n'
        << 1 << 0 << 0 << false << 1;
    QTest::newRow("records before any header") << chunk + '\n' << 1 << 1 << 0 << false << 0;
}

void TestSessionRecording::readerKeepsEveryWholeRecord()
{
    QFETCH(QByteArray, text);
    QFETCH(int, sessions);
    QFETCH(int, chunks);
    QFETCH(int, transactions);
    QFETCH(bool, cut);
    QFETCH(int, skipped);
    const SessionContents contents = ParseSessionText(text);
    QCOMPARE(int(contents.sessions.size()), sessions);
    QCOMPARE(int(contents.sessions.back().chunks.size()), chunks);
    QCOMPARE(int(contents.sessions.back().transactions.size()), transactions);
    QCOMPARE(contents.cutAtEnd, cut);
    QCOMPARE(contents.skippedLines, skipped);
}

void TestSessionRecording::consoleRecordsWhileItemIsChecked()
{
    // GIVEN a file cut in the middle of a line by an earlier crash
    const QString path = m_dir.filePath(QStringLiteral("console.jsonl"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"v":1,"type":"bytes","us":5,"di)");
    }
    ConsoleFixture fx;
    fx.port.setPortName(QStringLiteral("/dev/ttyUSB0"));
    fx.answerEveryRequest();
    auto* item = fx.window->findChild<SessionRecordingItem*>(QStringLiteral("SessionRecording"));
    QVERIFY(item);
    QVERIFY(item->action()->isCheckable());
    item->setPathChooser([&path] { return path; });

    // WHEN one transaction runs while recording, then one after it stopped
    item->action()->trigger();
    QVERIFY(item->action()->isChecked());
    fx.window->SendCommand(FramePacket(QStringLiteral("58"), {}), 5000);
    item->action()->trigger();
    QVERIFY(!item->action()->isChecked());
    fx.window->SendCommand(FramePacket(QStringLiteral("59"), {}), 5000);
    // and a second recording is appended
    item->action()->trigger();
    fx.window->SendCommand(FramePacket(QStringLiteral("5F"), {}), 5000);
    item->action()->trigger();

    // THEN the file holds two sessions after the cut line, each with its header, chunks and transaction
    const SessionContents contents = ParseSessionText(readAll(path));
    QCOMPARE(contents.skippedLines, 1);
    QCOMPARE(int(contents.sessions.size()), 2);
    const RecordedSession& first = contents.sessions.front();
    QCOMPARE(first.header.value(QStringLiteral("format")).toString(), QStringLiteral("pelmora-session"));
    QCOMPARE(first.header.value(QStringLiteral("program")).toString(), QStringLiteral("pelmora"));
    QCOMPARE(first.header.value(QStringLiteral("port")).toString(), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(first.header.value(QStringLiteral("settings")).toString(), fx.port.settings());
    QCOMPARE(first.chunks.size(), size_t(2));
    QCOMPARE(BytesToHex(first.chunks.at(0).bytes), QStringLiteral("0258035B"));
    QVERIFY(first.chunks.at(0).direction == LineDirection::ToUnit);
    QCOMPARE(BytesToHex(first.chunks.at(1).bytes), BytesToHex(AnswerFrame(0x58, 0x20)));
    QVERIFY(first.chunks.at(1).direction == LineDirection::FromUnit);
    QVERIFY(first.chunks.at(0).monotonicUs <= first.chunks.at(1).monotonicUs);
    QCOMPARE(first.transactions.size(), size_t(1));
    QCOMPARE(first.transactions.front().value(QStringLiteral("command")).toString(), QStringLiteral("58"));
    QCOMPARE(contents.sessions.back().transactions.front().value(QStringLiteral("command")).toString(),
             QStringLiteral("5F"));
}

void TestSessionRecording::unwritableFileIsToldAndLeavesItemUnchecked()
{
    ConsoleFixture fx;
    auto* item = fx.window->findChild<SessionRecordingItem*>(QStringLiteral("SessionRecording"));
    item->setPathChooser([this] { return m_dir.filePath(QStringLiteral("no-such-folder/session.jsonl")); });
    fx.dialogs.answerMsgBox(MsgBoxResult::Ok);
    item->action()->trigger();
    QVERIFY(!item->action()->isChecked());
    QCOMPARE(fx.dialogs.asked.size(), 1);
    QVERIFY(fx.dialogs.asked.constFirst().text.startsWith(QLatin1String("Could not record to ")));
    // A dialog left with Cancel (no path) leaves it as it was, and asks nothing.
    item->setPathChooser([] { return QString(); });
    item->action()->trigger();
    QVERIFY(!item->action()->isChecked());
    QCOMPARE(fx.dialogs.asked.size(), 1);
}

QTEST_MAIN(TestSessionRecording)
#include "test_session_recording.moc"
