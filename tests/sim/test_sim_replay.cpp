// What the replaying unit makes of a recording: which bytes of the host it waits for before each of its
// chunks, when it answers, and which requests it tells apart and leaves unanswered.
#include "codec.h"
#include "replay_script.h"
#include "session_file.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::sim;

namespace {

// "S" opens a session; ">HEX@US" is a chunk to the unit, "<HEX@US" one from it.
SessionContents recording(const QStringList& lines)
{
    // The recording is written as JSON lines and parsed back, so the steps under test come from
    // ParseSessionText rather than from hand-built structures.
    QByteArray text;
    for (const QString& line : lines) {
        if (line == QLatin1String("S")) {
            text += JsonLine(SessionHeaderJson({})) + '\n';
            continue;
        }
        LineChunk chunk;
        // Any line that is neither "S" nor begins with '>' counts as a chunk from the unit, so a
        // mistyped mark is not noticed here.
        chunk.direction = line.startsWith(QLatin1Char('>')) ? LineDirection::ToUnit : LineDirection::FromUnit;
        const QStringList parts = line.mid(1).split(QLatin1Char('@'));
        chunk.bytes = HexToBytes(parts.at(0));
        // A line without '@' gets time 0.
        chunk.monotonicUs = parts.value(1).toLongLong();
        text += JsonLine(ChunkJson(chunk)) + '\n';
    }
    return ParseSessionText(text);
}

// One text per difference, received/expected in hex. Nothing stands after the slash when the
// recording expected no more, as in "0259035A/".
QStringList told(const std::vector<ReplayDifference>& differences)
{
    QStringList out;
    for (const ReplayDifference& d : differences)
        out << BytesToHex(d.received) + QLatin1Char('/') + BytesToHex(d.expected);
    return out;
}

} // namespace

class TestSimReplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostBytesAreMatchedInRecordedOrder_data();
    void hostBytesAreMatchedInRecordedOrder();
    void pauseIsFromTheHostsLastByte();
};

// The requests carry a true block check, the xor of all that follows 02h: 58h xor 03h is 5Bh, 59h
// xor 03h is 5Ah. A changed request is thus still a well-formed frame, and differs from the
// recorded one only in content.
void TestSimReplay::hostBytesAreMatchedInRecordedOrder_data()
{
    QTest::addColumn<QStringList>("recorded");
    QTest::addColumn<QStringList>("hostReads");   // what the unit reads from the host, piece by piece
    QTest::addColumn<QString>("sent");            // every answer the unit sent, in order
    QTest::addColumn<QStringList>("differences"); // received/expected
    // False where a recorded answer is still waiting for its request at the end.
    QTest::addColumn<bool>("exhausted");

    const QString rom = QStringLiteral("060258205631037F");
    QTest::newRow("a request split across reads")
        << QStringList{"S", ">0258035B@10", "<" + rom + "@90"} << QStringList{"0258", "035B"} << rom
        << QStringList{} << true;
    // The second request was recorded as four chunks, yet the host sends it whole: how the bytes
    // were cut in the recording must not matter.
    QTest::newRow("a resend: the request again, one byte a write")
        << QStringList{"S",      ">0258035B@10", "<15@50", ">02@60",
                       ">58@61", ">03@62",       ">5B@63", "<" + rom + "@90"}
        << QStringList{"0258035B", "0258035B"} << "15" + rom << QStringList{} << true;
    QTest::newRow("a changed request is not answered, the recorded one then is")
        << QStringList{"S", ">0258035B@10", "<" + rom + "@90"} << QStringList{"0259035A", "0258035B"} << rom
        << QStringList{"0259035A/0258035B"} << true;
    // 0258 fits the recording until 02h comes in place of 03h. The two bytes are then told on
    // their own, and the new frame from its own 02h on.
    QTest::newRow("a request changed after its first bytes is taken whole")
        << QStringList{"S", ">0258035B@10", "<" + rom + "@90"} << QStringList{"0258", "0259035A"} << QString()
        << QStringList{"0258/0258035B", "0259035A/0258035B"} << false;
    QTest::newRow("a request after the end of the recording")
        << QStringList{"S", ">0258035B@10", "<" + rom + "@90"} << QStringList{"0258035B0259035A"} << rom
        << QStringList{"0259035A/"} << true;
    // No host bytes lie between the two chunks of the unit, so the second is due as soon as the
    // first has gone out.
    QTest::newRow("a late chunk of the unit follows its answer without a request")
        << QStringList{"S", ">02210322@10", ">02540357@500", "<060254200377@600", "<060221220300@700"}
        << QStringList{"02210322", "02540357"} << "060254200377060221220300" << QStringList{} << true;
    // The first request is taken without a difference and without an answer; it must not hold up
    // the second session.
    QTest::newRow("a session that ended unanswered, then the next")
        << QStringList{"S", ">0258035B@10", "S", ">0259035A@10", "<06025920037F@50"}
        << QStringList{"0258035B", "0259035A"} << "06025920037F" << QStringList{} << true;
    // 41h data 03h 30h: the first 03h is data, the frame ends at the ETX its block check follows.
    QTest::newRow("a data byte 03h does not end a frame")
        << QStringList{"S", ">024103300371@10", "<06024120037F@50"} << QStringList{"024103310370"}
        << QString() << QStringList{"024103310370/024103300371"} << false;
    QTest::newRow("garbage from the host before the request")
        << QStringList{"S", ">0258035B@10", "<" + rom + "@90"} << QStringList{"FFFF0258035B"} << rom
        << QStringList{"FFFF/0258035B"} << true;
}

void TestSimReplay::hostBytesAreMatchedInRecordedOrder()
{
    QFETCH(QStringList, recorded);
    QFETCH(QStringList, hostReads);
    QFETCH(QString, sent);
    QFETCH(QStringList, differences);
    QFETCH(bool, exhausted);

    ReplayMatcher matcher(BuildReplaySteps(recording(recorded)));
    QString answers;
    QStringList saw;
    // The answer is copied before answered() moves the matcher on, without which the loop would
    // not end. answered() can give differences too, so they join those of feed(). The recorded
    // pauses are not waited for.
    const auto answerDue = [&] {
        while (const ReplayStep* step = matcher.due()) {
            answers += BytesToHex(step->answer);
            saw << told(matcher.answered());
        }
    };
    // Asked before the first read as well, since a recording may begin with a chunk of the unit.
    answerDue();
    for (const QString& read : hostReads) {
        saw << told(matcher.feed(HexToBytes(read)));
        answerDue();
    }
    // The host sends no more. What flush() gives, and any step due after it, must be gathered
    // before the comparisons.
    saw << told(matcher.flush());
    answerDue();
    QCOMPARE(answers, sent.toUpper());
    QCOMPARE(saw, differences);
    QCOMPARE(matcher.exhausted(), exhausted);
    // The matcher's own count must agree with the differences handed out by feed(), answered() and
    // flush() together.
    QCOMPARE(matcher.differences(), differences.size());
}

void TestSimReplay::pauseIsFromTheHostsLastByte()
{
    // Three chunks of the unit give three steps, even with 200 us between two of them. The first
    // pause is 41500 - 1500, not 41500 - 1000, and the clock starts anew with the second "S".
    const std::vector<ReplayStep> steps = BuildReplaySteps(
        recording({"S", ">0258@1000", ">035B@1500", "<06@41500", "<0602@41700", "S", "<15@300"}));
    QCOMPARE(steps.size(), size_t(3));
    QCOMPARE(steps.at(0).gapUs, 40000); // after the request's last byte
    QCOMPARE(steps.at(1).gapUs, 200);   // after the unit's own chunk
    QCOMPARE(steps.at(2).gapUs, 300);   // from the start of its session
    QCOMPARE(steps.at(2).session, 1);
    // The two host chunks are joined into one expected request.
    QCOMPARE(steps.at(0).expect, (std::vector<QByteArray>{QByteArray::fromHex("0258035B")}));
}

QTEST_GUILESS_MAIN(TestSimReplay)
#include "test_sim_replay.moc"
