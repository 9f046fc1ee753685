// Framing a line into records: what each direction's bytes are, however they are split, which request
// an answer answers, and that neither a flood nor an endless frame makes the decoder hold more than a
// frame's worth.
#include "codec.h"
#include "commands.h"
#include "line_decoder.h"
#include "pcapng_writer.h"
#include "response.h"

#include <QBuffer>
#include <QJsonObject>
#include <QtTest>

using namespace pelmora;

namespace {

constexpr qint64 kStepUs = 1000;

// A script line: ">" host to unit, "<" unit to host, then hex; "~" lets the line fall quiet.
std::vector<LineRecord> decodeScript(const QStringList& script, bool byteByByte)
{
    LineDecoder decoder;
    std::vector<LineRecord> out;
    qint64 us = 0;
    const auto take = [&](std::vector<LineRecord> records) {
        for (LineRecord& r : records)
            out.push_back(std::move(r));
    };
    for (const QString& line : script) {
        us += kStepUs;
        if (line == QLatin1String("~")) {
            us += decoder.quietUs() + 1;
            take(decoder.flush(us));
            continue;
        }
        LineChunk chunk;
        chunk.direction = line.startsWith(QLatin1Char('>')) ? LineDirection::ToUnit : LineDirection::FromUnit;
        const QByteArray bytes = HexToBytes(line.mid(1).remove(QLatin1Char(' ')));
        if (!byteByByte) {
            chunk.monotonicUs = us;
            chunk.bytes = bytes;
            take(decoder.feed(chunk));
            continue;
        }
        for (const char c : bytes) {
            chunk.monotonicUs = ++us;
            chunk.bytes = QByteArray(1, c);
            take(decoder.feed(chunk));
        }
    }
    take(decoder.finish());
    return out;
}

// One word a record: direction, kind, command, outcome, the paired request's command, decoded line.
QString summary(const std::vector<LineRecord>& records)
{
    QStringList words;
    for (const LineRecord& r : records) {
        QString w = QStringLiteral("%1 %2")
                        .arg(r.direction == LineDirection::ToUnit ? QLatin1Char('>') : QLatin1Char('<'))
                        .arg(QLatin1String(LineRecordKindName(r.kind)));
        if (r.command >= 0)
            w += QLatin1Char(' ') + HexByte(static_cast<unsigned>(r.command));
        w += QLatin1Char(' ') + QLatin1String(r.outcome());
        if (!r.request.isEmpty())
            w += QStringLiteral(" for ") + BytesToHex(r.request.mid(1, 1));
        if (!r.decoded.isEmpty())
            w += QStringLiteral(" \"%1\"").arg(r.decoded);
        words << w;
    }
    return words.join(QStringLiteral("; "));
}

} // namespace

class TestLineDecoder : public QObject {
    Q_OBJECT
private slots:
    void framesEachDirection_data();
    void framesEachDirection();
    void endlessFrameAndFloodStayBounded();
    void jsonHoldsEveryField();
    void logTransactionBecomesPackets();
    void dissectorKnowsTheTables();
};

void TestLineDecoder::framesEachDirection_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("expected");

    QTest::newRow("request, ACK and answer paired")
        << QStringList{">02 21 03 22", "<06", "<02 21 20 41 03 43"}
        << "> request 21 ok; < ack 21 ok for 21; < answer 21 ok for 21 \"First Track: A\"";
    QTest::newRow("ACK and answer in one piece")
        << QStringList{">02 58 03 5B", "<06 02 58 20 56 31 2E 30 03 02"}
        << "> request 58 ok; < ack 58 ok for 58; < answer 58 ok for 58 \"ROM Version: V1.0\"";
    QTest::newRow("reject") << QStringList{">02 40 03 43", "<10"}
                            << "> request 40 ok; < reject 40 reject for 40";
    QTest::newRow("resend, the request again, then the answer")
        << QStringList{">02 40 03 43", "<15", ">02 40 03 43", "<06 02 40 20 03 63"}
        << "> request 40 ok; < resend 40 resend for 40; > request 40 ok; < ack 40 ok for 40; "
           "< answer 40 ok for 40 \"20h: Normal Status\"";
    QTest::newRow("garbage before ACK resynchronised on STX")
        << QStringList{">02 58 03 5B", "<07 02 58 20 56 03 2D"}
        << "> request 58 ok; < garbage garbage; < answer 58 ok for 58 \"ROM Version: V\"";
    QTest::newRow("ETX and wrong BCC inside data: the frame runs on to its real end")
        << QStringList{">02 5A 03 01 03 5B"} << "> request 5A ok";
    QTest::newRow("wrong block check ends when the line falls quiet")
        << QStringList{">02 40 03 43", "<06 02 40 20 03 00", "~"}
        << "> request 40 ok; < ack 40 ok for 40; < answer 40 bad BCC for 40";
    QTest::newRow("the unit's resend waits for the wrong request it answers, which began first")
        << QStringList{">02 40 03 00", "<15", "~"} << "> request 40 bad BCC; < resend 40 resend for 40";
    QTest::newRow("a resend answers the wrong request, not an older one still waiting")
        << QStringList{">02 58 03 5B", "<15", ">02 5A 31 03 00", "<15", "~", ">02 59 03", "~", "<10"}
        << "> request 58 ok; < resend 58 resend for 58; > request 5A bad BCC; < resend 5A resend for 5A; "
           "> request 59 cut off; < reject 59 reject for 59";
    QTest::newRow("a wrong block check ends when the unit asks again, and the request sent again is its own")
        << QStringList{">02 40 03 00", "<15", ">02 40 03 43", "<06 02 40 20 03 63"}
        << "> request 40 bad BCC; < resend 40 resend for 40; > request 40 ok; < ack 40 ok for 40; "
           "< answer 40 ok for 40 \"20h: Normal Status\"";
    QTest::newRow("an answer with a wrong block check ends when the host speaks")
        << QStringList{">02 58 03 5B", "<06 02 58 20 56 03 00", ">02 58 03 5B", "<06 02 58 20 56 03 2D"}
        << "> request 58 ok; < ack 58 ok for 58; < answer 58 bad BCC for 58; > request 58 ok; "
           "< ack 58 ok for 58; < answer 58 ok for 58 \"ROM Version: V\"";
    QTest::newRow("frame cut off before ETX")
        << QStringList{">02 41 30 2C", "~", ">02 40 03 43"} << "> request 41 cut off; > request 40 ok";
    QTest::newRow("another status") << QStringList{">02 22 03 21", "<06 02 22 22 41 03 42"}
                                    << "> request 22 ok; < ack 22 ok for 22; < answer 22 status for 22 "
                                       "\"Second Track: 22h: No targeted Card\"";
    QTest::newRow("nested: the cancel's answer, then the waiting read's")
        << QStringList{">02 21 03 22", "<06", ">02 54 03 57", "<06 02 54 20 03 77", "<06 02 21 20 41 03 43"}
        << "> request 21 ok; < ack 21 ok for 21; > request 54 ok; < ack 54 ok for 54; "
           "< answer 54 ok for 54 \"20h: Normal Status\"; < ack 21 ok for 21; < answer 21 ok for 21 \"First "
           "Track: A\"";
    QTest::newRow("answer without a request")
        << QStringList{"<06 02 59 20 03 7A"} << "< ack ok; < answer 59 ok \"Status Request: \"";
}

void TestLineDecoder::framesEachDirection()
{
    QFETCH(QStringList, script);
    QFETCH(QString, expected);
    QCOMPARE(summary(decodeScript(script, false)), expected);
    // The same bytes one at a time, as a slow line delivers them, make the same records.
    QCOMPARE(summary(decodeScript(script, true)), expected);
}

void TestLineDecoder::endlessFrameAndFloodStayBounded()
{
    // GIVEN a frame that never ends, then a request
    LineDecoder decoder;
    LineChunk chunk;
    chunk.direction = LineDirection::FromUnit;
    chunk.bytes = QByteArray("\x02\x41", 2) + QByteArray(64 * 1024, 'x');
    std::vector<LineRecord> records;
    for (int i = 0; i < 20; ++i) {
        chunk.monotonicUs = i;
        for (LineRecord& r : decoder.feed(chunk))
            records.push_back(std::move(r));
        chunk.bytes = QByteArray(64 * 1024, 'x');
    }
    // THEN it is told as garbage once past the bound, in records of bounded size
    QVERIFY(!records.empty());
    QCOMPARE(records.front().kind, LineRecordKind::Garbage);
    QVERIFY(records.front().byteCount > LineDecoder::kMaxFrameBytes);
    for (const LineRecord& r : records)
        QVERIFY(r.bytes.size() <= LineDecoder::kGarbageRecordBytes);
    // AND the framing resumes at the next STX
    chunk.bytes = HexToBytes(QStringLiteral("0602582056032D"));
    std::vector<LineRecord> after = decoder.feed(chunk);
    QVERIFY(after.size() >= 2);
    QCOMPARE(after.back().kind, LineRecordKind::Answer);
    QCOMPARE(after.back().bcc, BccVerdict::Ok);
}

void TestLineDecoder::jsonHoldsEveryField()
{
    const std::vector<LineRecord> records = decodeScript(
        {QStringLiteral(">02 58 03 5B"), QStringLiteral("<06 02 58 20 56 31 2E 30 03 02")}, false);
    const QJsonObject o = LineRecordJson(records.back());
    QCOMPARE(o.value("v").toInt(), 1);
    QCOMPARE(o.value("type").toString(), QStringLiteral("line"));
    QCOMPARE(o.value("dir").toString(), QStringLiteral("from-unit"));
    QCOMPARE(o.value("hex").toString(), QStringLiteral("02582056312E300302"));
    QCOMPARE(o.value("kind").toString(), QStringLiteral("answer"));
    QCOMPARE(o.value("bcc").toString(), QStringLiteral("ok"));
    QCOMPARE(o.value("command").toString(), QStringLiteral("58"));
    QCOMPARE(o.value("name").toString(), QStringLiteral("ROM Version Request"));
    QCOMPARE(o.value("status").toString(), QStringLiteral("20"));
    QCOMPARE(o.value("statusText").toString(), QStringLiteral("20h: Normal Status"));
    QCOMPARE(o.value("decoded").toString(), QStringLiteral("ROM Version: V1.0"));
    QCOMPARE(o.value("request").toString(), QStringLiteral("0258035B"));
    QCOMPARE(o.value("sinceRequestUs").toInteger(), kStepUs);
    QVERIFY(o.contains("time") && o.contains("us") && o.contains("requestUs"));
    QVERIFY(LineRecordText(records.back()).contains(QStringLiteral("ROM Version: V1.0")));
}

void TestLineDecoder::logTransactionBecomesPackets()
{
    LineDecoder decoder;
    const std::vector<LineRecord> records = TransactionLineRecords(
        HexToBytes("0258035B"), HexToBytes("06025820563103"), 1'700'000'000'000, 12, &decoder);
    QCOMPARE(summary(records),
             QStringLiteral("> request 58 ok; < ack 58 ok for 58; < answer 58 cut off for 58"));
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    PcapngWriter writer(file);
    QVERIFY(writer.begin(QStringLiteral("test")));
    for (const LineRecord& r : records)
        QVERIFY(writer.write(r));
    // Section header, two interfaces, then one packet a record.
    const QByteArray bytes = file.data();
    QCOMPARE(bytes.left(4), QByteArray("\x0A\x0D\x0D\x0A", 4));
    QCOMPARE(writer.packets(), qint64(records.size()));
    QCOMPARE(bytes.count(QByteArray("to-unit")), 1);
}

void TestLineDecoder::dissectorKnowsTheTables()
{
    // The Wireshark dissector carries its own copy of the command names, status texts and answer labels.
    QFile lua(QStringLiteral(PELMORA_SOURCE_DIR "/data/wireshark/pelmora.lua"));
    QVERIFY(lua.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(lua.readAll());
    const auto entry = [](unsigned code, const QString& value) {
        return QStringLiteral("[0x%1] = \"%2\"").arg(HexByte(code), value);
    };
    for (const CommandInfo& c : CommandTable()) {
        QString caption = QString::fromLatin1(c.caption);
        caption.chop(3); // " 21"
        QVERIFY2(text.contains(entry(c.code, caption)), qPrintable(caption));
        if (!AnswerLabel(c.code).isEmpty())
            QVERIFY2(text.contains(entry(c.code, AnswerLabel(c.code))), qPrintable(AnswerLabel(c.code)));
    }
    for (unsigned status = 0; status < 256; ++status)
        if (StatusText(std::uint8_t(status)) != QLatin1String("Unknown response"))
            QVERIFY2(text.contains(entry(status, StatusText(std::uint8_t(status)))),
                     qPrintable(HexByte(status)));
}

QTEST_GUILESS_MAIN(TestLineDecoder)
#include "test_line_decoder.moc"
