// The Telnet framing and the COM-PORT-OPTION session of rfc2217:// ports, byte by byte: escaping, option
// negotiation without answer loops, sequences cut between two reads, and the checks of the server's
// answers to the line settings.
#include "telnet_codec.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::telnet;

namespace {

// "IAC SB COMPORT 65 00 00 96 00 IAC SE": names for the Telnet bytes, two hex digits for any other.
QByteArray wire(const QString& text)
{
    // Built once and shared by every call. None of the names is made of hex digits alone, so a
    // token cannot mean both a name and a number; a name added here must keep to that.
    static const QHash<QString, std::uint8_t> names{
        {QStringLiteral("IAC"), kIac},
        {QStringLiteral("DONT"), kDont},
        {QStringLiteral("DO"), kDo},
        {QStringLiteral("WONT"), kWont},
        {QStringLiteral("WILL"), kWill},
        {QStringLiteral("SB"), kSb},
        {QStringLiteral("SE"), kSe},
        {QStringLiteral("NOP"), 0xF1},
        {QStringLiteral("GA"), 0xF9},
        {QStringLiteral("BINARY"), kOptBinary},
        {QStringLiteral("ECHO"), kOptEcho},
        {QStringLiteral("SGA"), kOptSuppressGoAhead},
        {QStringLiteral("COMPORT"), kOptComPort},
        {QStringLiteral("TTYPE"), 24},
    };
    QByteArray out;
    // Empty parts are skipped, so doubled or trailing blanks in a vector add no byte.
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Names come first, then hex. toUInt returns 0 for text it cannot read, so a misspelled
        // name ends up as a 00 byte in the vector. Nothing is escaped here: an FFh meant as data
        // has to be written twice.
        if (names.contains(token))
            out += static_cast<char>(names.value(token));
        else
            out += static_cast<char>(token.toUInt(nullptr, 16));
    }
    return out;
}

// The comparisons go through this text so that a failing QCOMPARE prints readable bytes. Expected
// literals have to match its form: upper case, one blank between bytes, none at the end.
QString spaced(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Short form of an event for the expected tables. The option number is decimal and the payload
// hex, so COMPORT (2Ch) shows as 44: "DO 44", "SB 44 66 08".
QString eventText(const Event& e)
{
    // trimmed() takes off the blank that an empty payload would leave behind the option number.
    if (e.kind == Event::Kind::Subnegotiation)
        return QStringLiteral("SB %1 %2").arg(e.option).arg(spaced(e.payload)).trimmed();
    // Any verb other than WILL, WONT and DO is shown as DONT.
    const char* verb = e.verb == kWill ? "WILL" : e.verb == kWont ? "WONT" : e.verb == kDo ? "DO" : "DONT";
    return QStringLiteral("%1 %2").arg(QLatin1String(verb)).arg(e.option);
}

LineSettings settingsOf(const char* text)
{
    LineSettings s;
    // Unreadable settings are a mistake in the test itself, so qFatal ends the whole program
    // instead of failing one row.
    if (!ParseLineSettings(QString::fromLatin1(text), &s))
        qFatal("bad settings text %s", text);
    return s;
}

// What the session sends for these settings once the server takes the option.
QByteArray settingsRequest(const char* baudHex, const char* size, const char* parity, const char* stop)
{
    // One subnegotiation per setting, in the order speed, data bits, parity, stop bits. The speed
    // takes four bytes, highest first: 38400 is 9600h, so "00 00 96 00". The other three take one
    // byte each.
    return wire(
        QStringLiteral("IAC SB COMPORT 01 %1 IAC SE IAC SB COMPORT 02 %2 IAC SE "
                       "IAC SB COMPORT 03 %3 IAC SE IAC SB COMPORT 04 %4 IAC SE")
            .arg(QLatin1String(baudHex), QLatin1String(size), QLatin1String(parity), QLatin1String(stop)));
}

// The server's side of settingsRequest(): the same four blocks with 64h added to each code, so 01
// is answered by 65 and 04 by 68. The values are what the server claims to have set, which need
// not be what was asked.
QByteArray settingsAnswer(const char* baudHex, const char* size, const char* parity, const char* stop)
{
    return wire(
        QStringLiteral("IAC SB COMPORT 65 %1 IAC SE IAC SB COMPORT 66 %2 IAC SE "
                       "IAC SB COMPORT 67 %3 IAC SE IAC SB COMPORT 68 %4 IAC SE")
            .arg(QLatin1String(baudHex), QLatin1String(size), QLatin1String(parity), QLatin1String(stop)));
}

// A serial device server's greeting: binary and suppress-go-ahead both ways, echo offered and declined,
// and the COM-PORT-OPTION asked for.
QByteArray greeting()
{
    // SGA and BINARY only confirm what the session has offered and asked for itself, so they need
    // no reply. WILL ECHO does need one, and the closing DO COMPORT releases the line settings.
    return wire(QStringLiteral("IAC WILL SGA IAC DO SGA IAC WILL ECHO IAC DONT ECHO IAC DO BINARY "
                               "IAC WILL BINARY IAC DO COMPORT"));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus "_data" fills the
// rows for it. The tests go from the plain functions over the Decoder to the ComPortSession, which
// is driven by start(), receive() and takeOutbox() without any socket.
class TestTelnetCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapingDoublesEveryIac_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("no IAC") << wire("02 58 03 5B") << wire("02 58 03 5B");
        QTest::newRow("one FFh") << wire("FF") << wire("FF FF");
        // Each FFh is doubled by itself, also within a run: the five bytes become eight.
        QTest::newRow("a run of FFh") << wire("00 FF FF 41 FF") << wire("00 FF FF FF FF 41 FF FF");
    }
    void escapingDoublesEveryIac()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, escaped);
        QCOMPARE(spaced(EscapeData(data)), spaced(escaped));
    }

    void everyByteValueSurvivesEscapingAndDecoding()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += static_cast<char>(i);
        // The loop ends with FFh, so these bytes extend it to a run of three, then add CR NUL, CR
        // LF and an FFh as the very last byte, which is complete only once its second half has
        // arrived.
        all += wire("FF FF 0D 00 0D 0A FF");
        const QByteArray escaped = EscapeData(all);
        // Fed one byte at a time, so every sequence is cut between two reads.
        Decoder decoder;
        // Without binary mode the decoder would take the NUL behind the CR away, and the data
        // would not come back whole.
        decoder.setBinary(true);
        QByteArray data;
        std::vector<Event> events;
        // The one decoder has to carry its state from call to call, and feed() has to append to
        // both outputs, as the results are compared only after the last byte.
        for (const char c : escaped)
            decoder.feed(QByteArray(1, c), &data, &events);
        QCOMPARE(spaced(data), spaced(all));
        QVERIFY(events.empty());
    }

    void decoderSplitsDataFromCommands_data()
    {
        QTest::addColumn<QStringList>("chunks"); // read by read
        QTest::addColumn<bool>("binary");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("events");
        const QStringList none;
        QTest::newRow("plain data") << QStringList{"41 42 43"} << true << wire("41 42 43") << none;
        QTest::newRow("doubled IAC is one FFh")
            << QStringList{"41 IAC IAC 42"} << true << wire("41 FF 42") << none;
        // An IAC at the end of a read may start a command or be half of an FFh, so it has to be
        // held back until the next byte decides.
        QTest::newRow("doubled IAC cut in two")
            << QStringList{"41 IAC", "IAC 42"} << true << wire("41 FF 42") << none;
        QTest::newRow("negotiation") << QStringList{"IAC WILL BINARY 41"} << true << wire("41")
                                     << QStringList{"WILL 0"};
        QTest::newRow("negotiation cut after IAC")
            << QStringList{"41 IAC", "DO COMPORT 42"} << true << wire("41 42") << QStringList{"DO 44"};
        QTest::newRow("negotiation cut before the option")
            << QStringList{"IAC DONT", "ECHO"} << true << QByteArray() << QStringList{"DONT 1"};
        // The option number is kept apart from the payload, which starts with the code 65 and
        // holds the doubled FFh once.
        QTest::newRow("subnegotiation with an escaped FFh")
            << QStringList{"IAC SB COMPORT 65 00 00 FF FF IAC SE 41"} << true << wire("41")
            << QStringList{"SB 44 65 00 00 FF"};
        // Within a subnegotiation an IAC at the end of a read is open in the same way: SE would
        // end the block, a second IAC would be an FFh in the payload. This row and the next take
        // one way each.
        QTest::newRow("subnegotiation cut inside IAC SE") << QStringList{"IAC SB COMPORT 66 08 IAC", "SE 41"}
                                                          << true << wire("41") << QStringList{"SB 44 66 08"};
        QTest::newRow("subnegotiation cut inside an escaped FFh")
            << QStringList{"IAC SB COMPORT 65 IAC", "IAC 00 IAC SE"} << true << QByteArray()
            << QStringList{"SB 44 65 FF 00"};
        // These commands are two bytes long. The byte behind them is data again and must not be
        // swallowed as an option number.
        QTest::newRow("commands without option are dropped")
            << QStringList{"41 IAC NOP 42 IAC GA 43"} << true << wire("41 42 43") << none;
        // The unfinished block gives no event at all, while the command that broke into it still
        // counts and the data behind it goes on.
        QTest::newRow("subnegotiation cut short by a command")
            << QStringList{"IAC SB COMPORT 65 00 IAC WILL BINARY 41"} << true << wire("41")
            << QStringList{"WILL 0"};
        // Outside binary mode Telnet sends a bare CR as CR NUL, so that NUL is padding and goes.
        // CR LF stays as it is.
        QTest::newRow("NUL after CR goes without binary mode")
            << QStringList{"0D 00 41 0D 0A"} << false << wire("0D 41 0D 0A") << none;
        // The decoder has to remember across reads that the last data byte was a CR.
        QTest::newRow("NUL after CR cut in two")
            << QStringList{"41 0D", "00 42"} << false << wire("41 0D 42") << none;
        QTest::newRow("NUL after CR stays in binary mode")
            << QStringList{"0D 00"} << true << wire("0D 00") << none;
        // Only a NUL directly behind a CR is padding; these two are data even without binary mode.
        QTest::newRow("NUL elsewhere stays") << QStringList{"00 41 00"} << false << wire("00 41 00") << none;
    }
    void decoderSplitsDataFromCommands()
    {
        QFETCH(QStringList, chunks);
        QFETCH(bool, binary);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, events);
        Decoder decoder;
        decoder.setBinary(binary);
        QByteArray gotData;
        std::vector<Event> got;
        // All reads add to the same two outputs, so the expected columns hold the totals of a row,
        // not the result of each read.
        for (const QString& chunk : chunks)
            decoder.feed(wire(chunk), &gotData, &got);
        QCOMPARE(spaced(gotData), spaced(data));
        QStringList gotEvents;
        for (const Event& e : got)
            gotEvents << eventText(e);
        QCOMPARE(gotEvents, events);
    }

    // The decoder has to stop collecting a block that grows too long, yet still look for its IAC
    // SE. If it lost track of the end, the "x" bytes or the 41 would show up wrongly. The 100000
    // bytes only need to be above the decoder's limit.
    void overlongSubnegotiationIsDroppedAndDataGoesOn()
    {
        Decoder decoder;
        decoder.setBinary(true);
        QByteArray data;
        std::vector<Event> events;
        decoder.feed(wire("IAC SB COMPORT") + QByteArray(100000, 'x') + wire("IAC SE 41"), &data, &events);
        QCOMPARE(spaced(data), QStringLiteral("41"));
        QVERIFY(events.empty());
    }

    // The offers go out before anything is received. COMPORT is only offered with WILL, and no
    // line setting goes along with it: those wait for the server's DO COMPORT.
    void sessionOffersItsOptionsFirst()
    {
        ComPortSession session;
        session.start(settingsOf("9600,N,8,1"));
        QCOMPARE(spaced(session.takeOutbox()),
                 spaced(wire("IAC WILL BINARY IAC WILL SGA IAC WILL COMPORT IAC DO BINARY IAC DO SGA")));
        QCOMPARE(session.state(), ComPortSession::State::Negotiating);
    }

    // GIVEN a session opened for `settings` WHEN the server sends `server` (read by read) THEN the session
    // sends `reply` back, ends in `state`, and a failure names what was refused.
    void sessionNegotiatesAndChecksTheSettings_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QList<QByteArray>>("server");
        // Holds what the session sends after its opening offers, which the test takes out first.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("failure");
        const int negotiating = static_cast<int>(ComPortSession::State::Negotiating);
        const int ready = static_cast<int>(ComPortSession::State::Ready);
        const int failed = static_cast<int>(ComPortSession::State::Failed);
        const QByteArray request38400 = settingsRequest("00 00 96 00", "08", "01", "01");
        const QByteArray answer38400 = settingsAnswer("00 00 96 00", "08", "01", "01");

        // The state stays Negotiating, because sending the four settings is not enough: their
        // answers are still to come.
        QTest::newRow("greeting: echo declined, settings sent once the option is taken")
            << "38400,N,8,1" << QList<QByteArray>{greeting()} << wire("IAC DONT ECHO") + request38400
            << negotiating << QString();
        QTest::newRow("answers as asked: ready")
            << "38400,N,8,1" << QList<QByteArray>{greeting(), answer38400}
            << wire("IAC DONT ECHO") + request38400 << ready << QString();
        // The first cut falls inside the speed, after its first byte. The second falls between the
        // code 66 and its value, as 5 + 9 bytes cover the ten of the speed block and four of the
        // next.
        QTest::newRow("answers cut anywhere: ready")
            << "38400,N,8,1"
            << QList<QByteArray>{greeting(), answer38400.left(5), answer38400.mid(5, 9), answer38400.mid(14)}
            << wire("IAC DONT ECHO") + request38400 << ready << QString();
        // 19200 is 4B00h. Parity E travels as 03 and N as 01, while data bits and stop bits travel
        // as their own number.
        QTest::newRow("even parity, 7 data bits, 2 stop bits")
            << "19200,E,7,2" << QList<QByteArray>{greeting(), settingsAnswer("00 00 4B 00", "07", "03", "02")}
            << wire("IAC DONT ECHO") + settingsRequest("00 00 4B 00", "07", "03", "02") << ready << QString();
        // The code 6B is none of the answers 65 to 68, so it must neither count as one nor be
        // compared with a setting.
        QTest::newRow("a notification between the answers changes nothing")
            << "38400,N,8,1"
            << QList<QByteArray>{greeting(), wire("IAC SB COMPORT 6B 30 IAC SE"), answer38400}
            << wire("IAC DONT ECHO") + request38400 << ready << QString();
        // The last block is seven bytes long, so taking six away leaves three full answers and a
        // lone IAC.
        QTest::newRow("one answer missing: not ready yet")
            << "38400,N,8,1" << QList<QByteArray>{greeting(), answer38400.left(answer38400.size() - 6)}
            << wire("IAC DONT ECHO") + request38400 << negotiating << QString();
        // The answer holds 2580h, which is 9600, against the 38400 asked for. The request is still
        // sent in full, since all four settings go out before the first answer is read.
        QTest::newRow("speed refused")
            << "38400,N,8,1" << QList<QByteArray>{greeting(), settingsAnswer("00 00 25 80", "08", "01", "01")}
            << wire("IAC DONT ECHO") + request38400 << failed
            << QStringLiteral("the server refused 38400 bit/s (it set 9600 bit/s)");
        QTest::newRow("parity refused")
            << "38400,E,8,1" << QList<QByteArray>{greeting(), settingsAnswer("00 00 96 00", "08", "01", "01")}
            << wire("IAC DONT ECHO") + settingsRequest("00 00 96 00", "08", "03", "01") << failed
            << QStringLiteral("the server refused parity E (it set parity N)");
        QTest::newRow("stop bits refused")
            << "38400,N,8,2" << QList<QByteArray>{greeting(), settingsAnswer("00 00 96 00", "08", "01", "01")}
            << wire("IAC DONT ECHO") + settingsRequest("00 00 96 00", "08", "01", "02") << failed
            << QStringLiteral("the server refused 2 stop bits (it set 1 stop bits)");
        // Refusing COMPORT ends the attempt at once. The reply is empty: no settings are sent, and
        // the two BINARY verbs only confirm the session's own offers.
        QTest::newRow("server without the option")
            << "9600,N,8,1" << QList<QByteArray>{wire("IAC DONT COMPORT IAC WILL BINARY IAC DO BINARY")}
            << QByteArray() << failed << QStringLiteral("the server takes no line settings");
        // Answering a verb that changes nothing could make both sides confirm each other without
        // end, so the repeated BINARY verbs stay without reply.
        QTest::newRow("unknown options declined, agreed ones not answered again")
            << "9600,N,8,1"
            << QList<QByteArray>{wire(
                   "IAC DO TTYPE IAC WILL BINARY IAC WILL BINARY IAC DO BINARY IAC DO BINARY")}
            << wire("IAC WONT TTYPE") << negotiating << QString();
        // Each direction is refused once, WILL with DONT and DO with WONT. The refusals are
        // remembered over reads, so the repeats and the final WONT, which only states what already
        // holds, get no answer.
        QTest::newRow("an option refused once is not answered again")
            << "9600,N,8,1"
            << QList<QByteArray>{wire("IAC WILL C8 IAC DO C8 IAC WILL C8"),
                                 wire("IAC WILL C8 IAC DO C8 IAC WONT C8")}
            << wire("IAC DONT C8 IAC WONT C8") << negotiating << QString();
        // The first WILL confirms the DO BINARY sent at the start and gets no reply. Each of the
        // three verbs after it changes the state, so each gets one: DONT, DO, DONT.
        QTest::newRow("an option withdrawn and offered again is answered each time")
            << "9600,N,8,1"
            << QList<QByteArray>{wire("IAC WILL BINARY IAC WONT BINARY IAC WILL BINARY IAC WONT BINARY")}
            << wire("IAC DONT BINARY IAC DO BINARY IAC DONT BINARY") << negotiating << QString();
        // Only the first WONT changes anything; the second finds the option already off.
        QTest::newRow("an option the server withdraws is acknowledged")
            << "9600,N,8,1" << QList<QByteArray>{wire("IAC WILL BINARY IAC WONT BINARY IAC WONT BINARY")}
            << wire("IAC DONT BINARY") << negotiating << QString();
    }
    void sessionNegotiatesAndChecksTheSettings()
    {
        QFETCH(QString, settings);
        QFETCH(QList<QByteArray>, server);
        QFETCH(QByteArray, reply);
        QFETCH(int, state);
        QFETCH(QString, failure);
        ComPortSession session;
        // start() queues the opening offers. They are taken out and dropped here, since another
        // test checks them and the reply column leaves them out.
        session.start(settingsOf(settings.toLatin1().constData()));
        (void)session.takeOutbox();
        QByteArray sent;
        for (const QByteArray& chunk : server) {
            // The rows consist of commands only, so no byte may come out as data.
            QCOMPARE(spaced(session.receive(chunk)), QString());
            // takeOutbox() has to empty the outbox, or earlier replies would be counted again
            // after the next read.
            sent += session.takeOutbox();
        }
        QCOMPARE(spaced(sent), spaced(reply));
        QCOMPARE(static_cast<int>(session.state()), state);
        // An empty column demands an empty failure. Otherwise only the beginning is compared,
        // which leaves the session free to add more text behind it.
        if (failure.isEmpty())
            QVERIFY2(session.failure().isEmpty(), qPrintable(session.failure()));
        else
            QVERIFY2(session.failure().startsWith(failure), qPrintable(session.failure()));
    }

    void settingsChangedTwiceAreCheckedEachAgainstItsOwnAnswer()
    {
        ComPortSession session;
        session.start(settingsOf("9600,N,8,1"));
        // The answers come in the same read as the greeting. They still count, because DO COMPORT
        // has queued the requests by the time the answers are decoded.
        session.receive(greeting() + settingsAnswer("00 00 25 80", "08", "01", "01"));
        QCOMPARE(session.state(), ComPortSession::State::Ready);
        (void)session.takeOutbox();
        // The second change is asked for before any answer to the first has come.
        session.requestSettings(settingsOf("19200,N,8,1"));
        session.requestSettings(settingsOf("38400,N,8,1"));
        QCOMPARE(spaced(session.takeOutbox()), spaced(settingsRequest("00 00 4B 00", "08", "01", "01") +
                                                      settingsRequest("00 00 96 00", "08", "01", "01")));
        // Two changes with four settings each.
        QCOMPARE(session.pendingAnswers(), 8);
        // These answers belong to 19200 although 38400 is the latest wish. Checked against the
        // latest, the speed would look refused and the state would turn to Failed.
        session.receive(settingsAnswer("00 00 4B 00", "08", "01", "01"));
        QCOMPARE(session.state(), ComPortSession::State::Ready);
        session.receive(settingsAnswer("00 00 96 00", "08", "01", "01"));
        QCOMPARE(session.state(), ComPortSession::State::Ready);
        QCOMPARE(session.pendingAnswers(), 0);
    }

    void dataAroundCommandsReachesTheOwner()
    {
        ComPortSession session;
        session.start(settingsOf("9600,N,8,1"));
        // Data stands before, between and behind the commands of a single read. It has to come out
        // in order and joined: 06 FF 02 ahead of the greeting, 58 behind it, 03 after the
        // notification.
        const QByteArray data =
            session.receive(wire("06 IAC IAC 02") + greeting() + wire("58 IAC SB COMPORT 6B 00 IAC SE 03"));
        QCOMPARE(spaced(data), QStringLiteral("06 FF 02 58 03"));
    }

    void sentDataIsEscapedAndStuffedOnlyWithoutBinaryMode()
    {
        ComPortSession session;
        session.start(settingsOf("9600,N,8,1"));
        // Binary mode not agreed yet: a CR carries a NUL behind it.
        QCOMPARE(spaced(session.encodeData(wire("0D FF 41"))), QStringLiteral("0D 00 FF FF 41"));
        // The greeting agrees on binary mode, but the settings are still unanswered. The NUL goes
        // as soon as binary mode holds, without waiting for Ready; the FFh is doubled either way.
        session.receive(greeting());
        QCOMPARE(spaced(session.encodeData(wire("0D FF 41"))), QStringLiteral("0D FF FF 41"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below it for the
// program to link.
QTEST_MAIN(TestTelnetCodec)
#include "test_telnet_codec.moc"
