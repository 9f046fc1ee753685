// The JSON v1 records of what crossed the line: a chunk round-trips, malformed records are refused, and a
// transaction carries its version, type and time.
#include "line_record.h"
#include "transaction_engine.h"

#include <QJsonDocument>
#include <QTest>

using namespace pelmora;

class TestLineRecord : public QObject {
    Q_OBJECT
private slots:
    void chunkRoundTrips()
    {
        LineChunk chunk;
        chunk.direction = LineDirection::FromUnit;
        chunk.monotonicUs = 1234567;
        chunk.msSinceEpoch = 1798959845123; // 2027-01-03T07:04:05.123Z
        chunk.bytes = QByteArray("\x06\x02\x58\x00\xff\x03", 6);
        const QJsonObject o = ChunkJson(chunk);
        QCOMPARE(o.value("time").toString(), QStringLiteral("2027-01-03T07:04:05.123Z"));
        QCOMPARE(o.value("hex").toString(), QStringLiteral("0602580"
                                                           "0FF03"));
        const auto back = ChunkFromJson(QJsonDocument::fromJson(JsonLine(o)).object());
        QVERIFY(back.has_value());
        QCOMPARE(back->direction, chunk.direction);
        QCOMPARE(back->monotonicUs, chunk.monotonicUs);
        QCOMPARE(back->msSinceEpoch, chunk.msSinceEpoch);
        QCOMPARE(back->bytes, chunk.bytes);
    }

    void malformedChunkRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no version") << QByteArray(R"({"type":"bytes","us":1,"dir":"to-unit","hex":"02"})");
        QTest::newRow("other version")
            << QByteArray(R"({"v":2,"type":"bytes","us":1,"dir":"to-unit","hex":"02"})");
        QTest::newRow("transaction") << QByteArray(
            R"({"v":1,"type":"transaction","us":1,"dir":"to-unit","hex":"02"})");
        QTest::newRow("unknown direction")
            << QByteArray(R"({"v":1,"type":"bytes","us":1,"dir":"up","hex":"02"})");
        QTest::newRow("odd hex") << QByteArray(
            R"({"v":1,"type":"bytes","us":1,"dir":"to-unit","hex":"025"})");
        QTest::newRow("not hex") << QByteArray(R"({"v":1,"type":"bytes","us":1,"dir":"to-unit","hex":"0G"})");
        QTest::newRow("no time stamp") << QByteArray(R"({"v":1,"type":"bytes","dir":"to-unit","hex":"02"})");
        QTest::newRow("negative time stamp")
            << QByteArray(R"({"v":1,"type":"bytes","us":-5,"dir":"to-unit","hex":"02"})");
    }
    void malformedChunkRefused()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!ChunkFromJson(QJsonDocument::fromJson(json).object()).has_value());
    }

    void transactionCarriesVersionTimeAndTrimmedResponse()
    {
        TransactionOutcome outcome;
        outcome.end = TransactionEnd::Complete;
        outcome.request = QStringLiteral("0258035B");
        outcome.received = QByteArray("\x06\x02\x58\x20\x03\x79", 6);
        outcome.exitText = QStringLiteral("02 58 20 03 79 ");
        outcome.decoded = QStringLiteral("\r\nROM Version: V1.0");
        outcome.startedMsSinceEpoch = 1798959845123;
        const QJsonObject o = TransactionJson(outcome);
        QCOMPARE(o.value("v").toInt(), 1);
        QCOMPARE(o.value("type").toString(), QStringLiteral("transaction"));
        QCOMPARE(o.value("time").toString(), QStringLiteral("2027-01-03T07:04:05.123Z"));
        QCOMPARE(o.value("command").toString(), QStringLiteral("58"));
        QCOMPARE(o.value("status").toString(), QStringLiteral("20"));
        QCOMPARE(o.value("decoded").toString(), QStringLiteral("ROM Version: V1.0"));
        QCOMPARE(o.value("response").toString(), QStringLiteral("02 58 20 03 79"));
        QCOMPARE(o.value("nested").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestLineRecord)
#include "test_line_record.moc"
