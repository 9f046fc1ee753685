// The simulated unit without its pseudo-terminal: framing, the state model fed request by request,
// the faults it puts on the line, its console and its options.
#include "codec.h"
#include "commands.h"
#include "frame_reader.h"
#include "line_faults.h"
#include "unit_console.h"
#include "unit_model.h"
#include "unit_options.h"
#include "unit_report.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::sim;

namespace {

// The framing function works on hex text, so the code and data are converted to hex and the result
// back to bytes. Code 58h without data gives 02 58 03 5B: STX, the code, ETX, and the XOR of code
// to ETX (58h ^ 03h = 5Bh).
QByteArray frameBytes(std::uint8_t code, const QByteArray& data)
{
    return HexToBytes(FramePacket(HexByte(code), BytesToHex(data)));
}

// Turns answers into one comparable line, such as "54 20 | 21 22 (after cancel)". No replies give
// an empty string, which is how the tables express a command that waits.
QString describe(const std::vector<Reply>& replies)
{
    QStringList parts;
    for (const Reply& r : replies) {
        if (r.reject) {
            parts << QStringLiteral("reject");
            continue;
        }
        QString text = HexByte(r.code) + QLatin1Char(' ') + HexByte(r.status);
        if (!r.data.isEmpty())
            text += QLatin1Char(' ') + QString::fromLatin1(r.data);
        if (r.afterCancel)
            text += QStringLiteral(" (after cancel)");
        parts << text;
    }
    return parts.join(QStringLiteral(" | "));
}

// A good frame becomes the code, a colon and the data, so a frame without data reads "58:" and
// stays distinct from no event at all, which is an empty string.
QString describe(const std::vector<FrameEvent>& events)
{
    QStringList parts;
    for (const FrameEvent& e : events)
        parts << (e.kind == FrameEvent::Kind::BadBcc
                      ? QStringLiteral("bad")
                      : HexByte(e.code) + QLatin1Char(':') + QString::fromLatin1(e.data));
    return parts.join(QLatin1Char(' '));
}

// A step is an action at the unit ("insert", "remove", "open", "close", "jam", "give up") or a request: two
// hex digits of the command code, then after one blank the data as text.
Outcome runStep(UnitModel& model, const QString& step)
{
    // The words for actions are tested first, since whatever is left is parsed as a request. A
    // mistyped action word would otherwise be sent as a command whose code is its first two
    // characters.
    if (step == QLatin1String("insert"))
        return model.insertCard();
    if (step == QLatin1String("remove"))
        return model.removeCard();
    if (step == QLatin1String("open"))
        return model.openCover();
    if (step == QLatin1String("close"))
        return model.closeCover();
    if (step == QLatin1String("jam"))
        return model.jam();
    if (step == QLatin1String("give up"))
        return model.giveUpWait();
    const auto code = static_cast<std::uint8_t>(step.left(2).toUInt(nullptr, 16));
    // mid(3) skips the two digits and the one blank and keeps further blanks, so "5A  1 " sends
    // the three bytes " 1 ". A step with nothing after the code gives empty data.
    return model.request(code, step.mid(3).toLatin1());
}

// The flags are searched as substrings, so their order does not matter and "card corlis" sets two
// of them. An empty string gives a unit with no card, no Corlis setting and no case accessory
// parts.
UnitSettings settingsFrom(const QString& flags)
{
    UnitSettings s;
    s.cardInside = flags.contains(QLatin1String("card"));
    s.corlis = flags.contains(QLatin1String("corlis"));
    s.caseAccessory = flags.contains(QLatin1String("case"));
    return s;
}

// The outcome of the last of the steps, on a fresh unit.
Outcome runSteps(const QString& flags, const QStringList& steps)
{
    // All steps run on the same model, so buffers, card and waits carry over from one to the next.
    // The outcomes before the last are dropped: if an early step is refused, that shows only
    // through its effect on the last answer.
    UnitModel model(settingsFrom(flags));
    Outcome out;
    for (const QString& step : steps)
        out = runStep(model, step);
    return out;
}

QString repeat(const char* text, int times)
{
    return QString::fromLatin1(text).repeated(times);
}

} // namespace

// The tables drive the parts of the simulator directly, with no line in between. Each row builds
// its own reader, model or fault object, so rows do not depend on the order in which they run.
class TestSimUnit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void framing_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QString>("events");
        const QByteArray rom = frameBytes(0x58, {});
        // This frame is 02 3B 41 42 03 3B, six bytes, and the check byte happens to equal the
        // command code (3Bh ^ 41h ^ 42h ^ 03h = 3Bh). The rows below cut it by these positions.
        const QByteArray track = frameBytes(0x3B, "AB");
        QTest::newRow("whole frame") << QList<QByteArray>{rom} << QStringLiteral("58:");
        QTest::newRow("one byte per read")
            << QList<QByteArray>{track.mid(0, 1), track.mid(1, 1), track.mid(2, 1),
                                 track.mid(3, 1), track.mid(4, 1), track.mid(5, 1)}
            << QStringLiteral("3B:AB");
        QTest::newRow("two frames in one read")
            << QList<QByteArray>{rom + track} << QStringLiteral("58: 3B:AB");
        // The cut falls after the "A" of the second frame, so one read completes a frame and
        // leaves half of another in the reader.
        QTest::newRow("split inside the second")
            << QList<QByteArray>{rom + track.left(3), track.mid(3)} << QStringLiteral("58: 3B:AB");
        // The lengths are given explicitly because the first noise byte is 00h, where a plain
        // literal would end. The noise holds ETX and other control bytes but no STX, as an STX
        // would begin a frame.
        QTest::newRow("noise around frames ignored")
            << QList<QByteArray>{QByteArray("\x00\xFFxyz\x03\x15", 7) + rom + QByteArray("\x06\x10junk", 6)}
            << QStringLiteral("58:");
        // The right check byte would be 5Bh. A complete frame that fails the check is reported and
        // not swallowed, and the next row shows that the reader is ready for a good frame straight
        // afterwards.
        QTest::newRow("wrong BCC") << QList<QByteArray>{QByteArray("\x02\x58\x03\x5A", 4)}
                                   << QStringLiteral("bad");
        QTest::newRow("wrong BCC, then a good frame")
            << QList<QByteArray>{QByteArray("\x02\x58\x03\x00", 4), rom} << QStringLiteral("bad 58:");
        // There is no ETX before the second STX, so the reader drops what it has gathered and
        // begins anew. No "bad" event is reported for the part dropped.
        QTest::newRow("STX inside a frame starts it again")
            << QList<QByteArray>{QByteArray("\x02\x41garbage", 9) + rom} << QStringLiteral("58:");
        QTest::newRow("BCC that is STX") << QList<QByteArray>{frameBytes(0x21, "\x21")} // 21 21 03 -> 03
                                         << QStringLiteral("21:!");
        // The check byte 03h is right for a frame that holds nothing but ETX, so it is not a "bad"
        // frame. It carries no code to serve either, hence no event.
        QTest::newRow("no command code") << QList<QByteArray>{QByteArray("\x02\x03\x03", 3)} << QString();
        // More bytes than the reader's limit arrive without an end. They are dropped with no
        // event, and the complete frame in the next read is still recognised.
        QTest::newRow("over-long frame dropped")
            << QList<QByteArray>{QByteArray(1, '\x02') + QByteArray(kMaxFrameBytes + 10, 'A') + "\x03\x00",
                                 rom}
            << QStringLiteral("58:");
    }
    void framing()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QString, events);
        // One reader is fed all chunks in order, since the unfinished part of a frame has to
        // survive from one read to the next. A chunk may give no event, one or several.
        FrameReader reader;
        std::vector<FrameEvent> all;
        for (const QByteArray& c : chunks)
            for (const FrameEvent& e : reader.feed(c))
                all.push_back(e);
        QCOMPARE(describe(all), events);
    }

    void requests_data()
    {
        // The third column describes the answers of the last step alone. Across the rows 20h is
        // the normal status, 41h refuses a code or a malformed request, 34h a track character, 51h
        // something too long or off the card, and 4Ch image or character data.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("last"); // the answers of the last step

        const QString rom = QStringLiteral("58 20 RWSIM Ver 1.00");
        QTest::newRow("ROM version") << "" << QStringList{"58"} << rom;
        QTest::newRow("code outside the table") << "" << QStringList{"24"} << "24 41";
        QTest::newRow("code 99h") << "" << QStringList{"99"} << "99 41";
        QTest::newRow("data where none is taken") << "" << QStringList{"58 X"} << "58 41";
        // The count starts at zero on a new unit, so the one discharge by 50h gives "1". The
        // answer is the number as text, not a binary value.
        QTest::newRow("counts as decimal text") << "card" << QStringList{"50 1", "95"} << "95 20 1";
        // 47h prints the text that 41h put in the buffer, and that one print is what 96h reports.
        QTest::newRow("print count") << "card" << QStringList{"41 2,0,47,Hi", "47 0", "96"} << "96 20 1";

        // Track presets: character ranges and lengths.
        QTest::newRow("3Bh in range") << "" << QStringList{"3B HELLO ^"} << "3B 20";
        QTest::newRow("3Bh lower case refused") << "" << QStringList{"3B hello"} << "3B 34";
        // 76 and 77 characters are the two sides of the limit of track 1. The letters are valid
        // for 3Bh, so the second row can fail for its length alone.
        QTest::newRow("3Bh 76 characters") << "" << QStringList{"3B " + repeat("A", 76)} << "3B 20";
        QTest::newRow("3Bh 77 characters too long") << "" << QStringList{"3B " + repeat("A", 77)} << "3B 51";
        QTest::newRow("3Ch colon allowed") << "" << QStringList{"3C 12:34"} << "3C 20";
        QTest::newRow("3Ch letter refused") << "" << QStringList{"3C 12A"} << "3C 34";
        QTest::newRow("3Ch 38 digits") << "" << QStringList{"3C " + repeat("1", 38)} << "3C 51";
        QTest::newRow("3Dh 104 digits") << "" << QStringList{"3D " + repeat("2", 104)} << "3D 20";
        QTest::newRow("3Dh 105 digits") << "" << QStringList{"3D " + repeat("2", 105)} << "3D 51";
        QTest::newRow("35h lower case and 01h") << "" << QStringList{QStringLiteral("35 abc\x01")} << "35 20";
        QTest::newRow("38h DEL refused") << "" << QStringList{QStringLiteral("38 a\x7F")} << "38 34";
        // The text breaks the length limit on purpose. Because the character check comes first,
        // the answer 51h also shows that 05h passed it.
        QTest::newRow("38h 05h allowed, 70 too long")
            << "" << QStringList{"38 " + repeat("\x05", 70)} << "38 51";
        // Fifty letters break both rules of 3Ch: they are not in 30h - 3Eh, and they are longer
        // than the track takes. The answer 34h fixes the order of the two checks.
        QTest::newRow("wrong character wins over length")
            << "" << QStringList{"3C " + repeat("A", 50)} << "3C 34";

        // Write and read back.
        QTest::newRow("preset, write, read")
            << "card" << QStringList{"3B HELLO", "31 1", "21"} << "21 20 HELLO";
        // 29h returns the preset buffer, so no write to the card is needed before it. 21h in the
        // row above reads the card and does need the 31h.
        QTest::newRow("buffer read") << "card" << QStringList{"3B HELLO", "29"} << "29 20 HELLO";
        // 35h presets the same track as 3Bh but has the text written backwards. The reversal
        // happens at the write: the card then holds "CBA", while the buffer read by 29h in the
        // next row is still "ABC".
        QTest::newRow("reverse preset written reversed")
            << "card" << QStringList{"35 ABC", "31 1", "21"} << "21 20 CBA";
        QTest::newRow("reverse preset buffer as sent")
            << "card" << QStringList{"35 ABC", "29"} << "29 20 ABC";
        // The mask adds 1 for track 1, 2 for track 2 and 4 for track 3, so 6 = 2 + 4 writes tracks
        // 2 and 3 from their own buffers.
        QTest::newRow("mask 6 writes track 2")
            << "card" << QStringList{"3C 123", "3D 456", "31 6", "22"} << "22 20 123";
        QTest::newRow("mask 6 writes track 3")
            << "card" << QStringList{"3C 123", "3D 456", "31 6", "23"} << "23 20 456";
        // The buffer of track 1 is filled, but bit 1 is missing from the mask 6. The track stays
        // blank, and reading it answers 32h.
        QTest::newRow("mask 6 leaves track 1 blank")
            << "card" << QStringList{"3B X", "31 6", "21"} << "21 32";
        QTest::newRow("32h writes the card inside")
            << "card" << QStringList{"3D 77", "32 4", "27"} << "27 20 77";
        // The largest mask is 7 (1 + 2 + 4), and it has to be a single digit. "12" is refused as a
        // whole and not read as its first digit.
        QTest::newRow("write mask 8 refused") << "card" << QStringList{"31 8"} << "31 41";
        QTest::newRow("write mask of two digits refused") << "card" << QStringList{"31 12"} << "31 41";
        QTest::newRow("Corlis writes track 3")
            << "card corlis" << QStringList{"3D 9", "31 4", "23"} << "23 20 9";
        QTest::newRow("Corlis cannot write track 1") << "card corlis" << QStringList{"31 1"} << "31 37";
        // A Corlis unit writes track 3 alone. Mask 6 includes track 3 but also track 2, and one
        // track it cannot write is enough for 37h.
        QTest::newRow("Corlis cannot write tracks 2 and 3")
            << "card corlis" << QStringList{"32 6"} << "32 37";
        // 32h and 25h work on the card that is inside and answer 22h at once when there is none.
        // 31h and 21h wait for a card in the same situation.
        QTest::newRow("32h without a card") << "" << QStringList{"32 1"} << "32 22";
        QTest::newRow("25h without a card") << "" << QStringList{"25"} << "25 22";
        // Taking the card out does not discard it: the next insert brings back the same card with
        // its tracks, which is why "KEEP" can still be read.
        QTest::newRow("card is the same after remove and insert")
            << "card" << QStringList{"3B KEEP", "31 1", "remove", "insert", "25"} << "25 20 KEEP";

        // Waiting for a card.
        QTest::newRow("21h waits") << "" << QStringList{"21"} << "";
        // The answer comes out of the insert step and not of the request. It is 32h because the
        // card is blank: the 3Bh preset fills a buffer and does not write to the card.
        QTest::newRow("insert releases the wait") << "" << QStringList{"3B X", "21", "insert"} << "21 32";
        // The wait applies even though 29h reads no track, so the answer is held back until a card
        // is there.
        QTest::newRow("29h waits, then answers the buffer")
            << "" << QStringList{"3B X", "29", "insert"} << "29 20 X";
        // One request gives two answers here. The cancelling command answers first, and then the
        // cancelled one ends with 22h, marked as sent after a cancel.
        QTest::newRow("54h cancels: both answers")
            << "" << QStringList{"21", "54"} << "54 20 | 21 22 (after cancel)";
        QTest::newRow("55h cancels too") << "" << QStringList{"31 1", "55"} << "55 20 | 31 22 (after cancel)";
        QTest::newRow("the unit gives up waiting") << "" << QStringList{"21", "give up"} << "21 22";
        // Giving up has to leave no wait behind, otherwise the ROM version request would meet the
        // bare reject for a busy unit.
        QTest::newRow("after giving up it serves again") << "" << QStringList{"21", "give up", "58"} << rom;
        QTest::newRow("54h without a wait") << "" << QStringList{"54"} << "54 20";
        QTest::newRow("busy while waiting") << "" << QStringList{"21", "58"} << "reject";
        QTest::newRow("reset cancels the wait")
            << "" << QStringList{"21", "5F"} << "5F 20 | 21 22 (after cancel)";
        // 50h with method 1 puts the card out for the operator to take. The next card command must
        // not pull it back in, so it waits for the removal first.
        QTest::newRow("discharged card: removal wait") << "card" << QStringList{"50 1", "22"} << "";
        // The wait has two stages: the removal ends the first, and the same 22h then waits for an
        // insert. Track 2 was written before the discharge, so "5" proves that the card came back
        // with its data.
        QTest::newRow("removal wait, remove, insert")
            << "card" << QStringList{"3C 5", "31 2", "50 1", "22", "remove", "insert"} << "22 20 5";
        // An insert that cannot happen gives no reply, since no request is waiting. The outcome
        // therefore looks like a wait in this table.
        QTest::newRow("insert refused while a discharged card is out")
            << "card" << QStringList{"50 1", "insert"} << "";
        // Method 0 holds the card at the front instead of giving it out. A card held there can be
        // written and read without the operator touching it.
        QTest::newRow("front idle card is a target")
            << "card" << QStringList{"50 0", "3B A", "31 1", "21"} << "21 20 A";

        // Cover and jam.
        QTest::newRow("cover open") << "" << QStringList{"open", "58"} << "58 40";
        // An open cover makes other requests answer 40h without their data. 59h carries the same
        // status but still adds the sensor digits, and the second digit is 1 while the cover is
        // open.
        QTest::newRow("cover open: sensor status still reported")
            << "" << QStringList{"open", "59"} << "59 40 01001000";
        QTest::newRow("cover closed again") << "" << QStringList{"open", "close", "58"} << rom;
        // An open cover or a jam ends a wait straight away with its own status, 40h here and 38h
        // below, instead of leaving the command waiting for a card.
        QTest::newRow("cover opened during a wait") << "" << QStringList{"21", "open"} << "21 40";
        QTest::newRow("jam") << "card" << QStringList{"jam", "58"} << "58 38";
        // A jam stays until the reset 5Fh, unlike the cover, which the operator closes by hand.
        QTest::newRow("jam until reset") << "card" << QStringList{"jam", "5F", "58"} << rom;
        QTest::newRow("jam during a wait") << "" << QStringList{"21", "jam"} << "21 38";
        // The first digit tells where the card is: 2 for inside, 1 for the front idle position, 4
        // once discharged, 0 for none. The sixth is 1 while the print buffer holds something, and
        // the seventh while the image register does.
        QTest::newRow("sensor status")
            << "card" << QStringList{"41 2,0,47,x", "43 0,0,FF", "59"} << "59 20 20001110";

        // Print buffer: 41h, 42h.
        QTest::newRow("41h design values") << "" << QStringList{"41 2,0,47,Test Print"} << "41 20";
        // Only the first three commas separate fields. The rest of the data is the text, whatever
        // it contains, so a further comma or an ESC sequence must not make the request malformed.
        QTest::newRow("41h body with commas and ESC")
            << "" << QStringList{QStringLiteral("41 2,0,47,\x1BG5,x")} << "41 20";
        QTest::newRow("41h vertical Y 480 off the card") << "" << QStringList{"41 2,0,480,x"} << "41 51";
        QTest::newRow("41h vertical X 320 off the card") << "" << QStringList{"41 0,320,0,x"} << "41 51";
        QTest::newRow("41h horizontal X 479") << "" << QStringList{"41 1,479,319,x"} << "41 20";
        QTest::newRow("41h horizontal Y 320") << "" << QStringList{"41 3,0,320,x"} << "41 51";
        // A header that cannot be read gives 41h, whereas a readable position off the card gives
        // 51h. An empty coordinate counts as unreadable and is not taken as 0.
        QTest::newRow("41h no header") << "" << QStringList{"41 Test"} << "41 41";
        QTest::newRow("41h arrangement 4") << "" << QStringList{"41 4,0,0,x"} << "41 41";
        QTest::newRow("41h empty coordinate") << "" << QStringList{"41 2,,47,x"} << "41 41";
        // The text by itself is as long as the buffer, and the fields in front of it come on top.
        // The request is well formed and on the card, so 51h comes from the lack of room.
        QTest::newRow("41h buffer full")
            << "" << QStringList{"41 2,0,0," + repeat("x", kPrintBufferBytes)} << "41 51";
        QTest::newRow("42h image the unit has") << "" << QStringList{"42 2,0,47,0"} << "42 20";
        // The number is well formed but names an image that this unit does not hold, which gives
        // the bare reject without a status. A number that cannot be parsed gives 41h in the next
        // row.
        QTest::newRow("42h image the unit lacks") << "" << QStringList{"42 2,0,47,10"} << "reject";
        QTest::newRow("42h image number not a number") << "" << QStringList{"42 2,0,47,x"} << "42 41";

        // Image register: 43h, 4Dh.
        QTest::newRow("43h full column") << "" << QStringList{"43 0,0,FFFFFFFFFF"} << "43 20";
        QTest::newRow("43h lower-case hex") << "" << QStringList{"43 0,0,ff"} << "43 20";
        // A band is 8 dots high, so band 35 plus 5 bytes ends at (35 + 5) x 8 = 320, the edge.
        // Band 36 plus 5 would end at 328 and is refused as a whole, not cut.
        QTest::newRow("43h band 35 + 5 reaches 320") << "" << QStringList{"43 0,35,FFFFFFFFFF"} << "43 20";
        QTest::newRow("43h band 36 + 5 passes 320") << "" << QStringList{"43 0,36,FFFFFFFFFF"} << "reject";
        QTest::newRow("43h band 37 + 3") << "" << QStringList{"43 0,37,FFFFFF"} << "43 20";
        QTest::newRow("43h X 480") << "" << QStringList{"43 480,0,FF"} << "reject";
        QTest::newRow("43h editor closed at once") << "" << QStringList{"43 0"} << "43 4C";
        // These rows have a valid position and bad dots: an odd number of digits, six bytes where
        // a line has at most five, a character that is not hex, and nothing at all. Bad dots give
        // 4Ch, a place outside the area the bare reject.
        QTest::newRow("43h odd hex") << "" << QStringList{"43 0,0,FFF"} << "43 4C";
        QTest::newRow("43h six bytes") << "" << QStringList{"43 0,0," + repeat("FF", 6)} << "43 4C";
        QTest::newRow("43h not hex") << "" << QStringList{"43 0,0,FG"} << "43 4C";
        QTest::newRow("43h no data") << "" << QStringList{"43 0,0,"} << "43 4C";
        // The third number is the bytes per column. Five bytes are 40 dots, and 40 columns x 5
        // bytes = 200 bytes, here 01h and 199 zeros.
        QTest::newRow("4Dh 40 x 40") << "" << QStringList{"4D 100,10,5,01" + repeat("00", 199)} << "4D 20";
        // 40 hex digits are 20 bytes, and at 2 bytes per column that is 10 columns: 470 + 10 = 480
        // and 38 + 2 = 40, so the block ends exactly in the corner.
        QTest::newRow("4Dh clipped at the corner")
            << "" << QStringList{"4D 470,38,2," + repeat("0", 40)} << "4D 20";
        // 441 + 40 columns = 481, one more than the area has. The row below fails in height, with
        // 36 + 5 = 41 bands.
        QTest::newRow("4Dh passes 480 columns")
            << "" << QStringList{"4D 441,0,5," + repeat("00", 200)} << "reject";
        QTest::newRow("4Dh passes 320 dots") << "" << QStringList{"4D 0,36,5," + repeat("00", 5)} << "reject";
        // The number of columns is the data size divided by the length, so a length of 0 has to be
        // refused before that. Three bytes at a length of 2 make one and a half columns and are
        // refused too.
        QTest::newRow("4Dh length 0") << "" << QStringList{"4D 0,0,0,00"} << "4D 4C";
        QTest::newRow("4Dh data not whole columns") << "" << QStringList{"4D 0,0,2,000000"} << "4D 4C";
        QTest::newRow("4Dh 41 columns") << "" << QStringList{"4D 0,0,1," + repeat("00", 41)} << "4D 4C";
        QTest::newRow("4Dh length missing") << "" << QStringList{"4D 0,0,FF"} << "4D 4C";

        // External characters: 44h, 45h.
        QTest::newRow("44h 24 dot") << "" << QStringList{"44 0,3,FF" + repeat("00", 71)} << "44 20";
        // The first field chooses the matrix, 0 for 24 dots and 1 for 16. 16 x 16 dots are 32
        // bytes or 64 hex digits, and 24 x 24 dots are 72 bytes or 144 digits; the data must have
        // exactly the size chosen.
        QTest::newRow("44h 16 dot") << "" << QStringList{"44 1,F," + repeat("F", 64)} << "44 20";
        QTest::newRow("44h editor closed at once") << "" << QStringList{"44 " + repeat("F", 144)} << "44 4C";
        QTest::newRow("44h 16 dot with 24 dot data")
            << "" << QStringList{"44 1,0," + repeat("0", 144)} << "44 4C";
        // The registration number is a single hex digit. "G" is no such digit, "12" has two and an
        // empty field has none, and the dots are of the right size in all three rows.
        QTest::newRow("44h number G") << "" << QStringList{"44 0,G," + repeat("0", 144)} << "44 4C";
        QTest::newRow("44h number 12") << "" << QStringList{"44 0,12," + repeat("0", 144)} << "44 4C";
        QTest::newRow("44h empty number") << "" << QStringList{"44 0,," + repeat("0", 144)} << "44 4C";
        // Single-byte characters are half as wide: 8 x 16 dots are 16 bytes (2 + 12 + 2 here), and
        // 12 x 24 dots are 36 bytes or 72 digits.
        QTest::newRow("45h 8 x 16") << "" << QStringList{"45 1,A,0100" + repeat("0000", 6) + "0080"}
                                    << "45 20";
        QTest::newRow("45h 12 x 24") << "" << QStringList{"45 0,0," + repeat("0", 72)} << "45 20";
        QTest::newRow("45h with 44h data") << "" << QStringList{"45 0,0," + repeat("0", 144)} << "45 4C";

        // Barcodes: 4Eh.
        QTest::newRow("4Eh Code 128") << "" << QStringList{"4E 0,47,0,B,2111"} << "4E 20";
        QTest::newRow("4Eh CODABAR") << "" << QStringList{"4E 0,47,7,AD,123"} << "4E 20";
        QTest::newRow("4Eh Code 39 with a space") << "" << QStringList{"4E 0,47,2,1 $"} << "4E 20";
        QTest::newRow("4Eh ITF") << "" << QStringList{"4E 0,47,5,12345678"} << "4E 20";
        QTest::newRow("4Eh window closed: no data") << "" << QStringList{"4E"} << "4E 41";
        // The code set field is there and nothing follows its comma. An empty barcode is treated
        // as malformed, not as a barcode of length zero.
        QTest::newRow("4Eh empty barcode data") << "" << QStringList{"4E 0,47,0,C,"} << "4E 41";
        QTest::newRow("4Eh Code 128 symbol 67h") << "" << QStringList{"4E 0,47,0,A,67"} << "4E 41";
        // Too many symbols give 51h, while a symbol that does not exist, such as 67h, gives 41h.
        // The same split holds for the length of ITF and the colon in Code 39.
        QTest::newRow("4Eh Code 128 12 symbols")
            << "" << QStringList{"4E 0,47,0,A," + repeat("01", 12)} << "4E 51";
        QTest::newRow("4Eh ITF 21 digits") << "" << QStringList{"4E 0,47,4," + repeat("1", 21)} << "4E 51";
        QTest::newRow("4Eh Code 39 colon") << "" << QStringList{"4E 0,47,2,1:"} << "4E 41";
        QTest::newRow("4Eh CODABAR stop E") << "" << QStringList{"4E 0,47,6,AE,1"} << "4E 41";
        // The two leading numbers are the start and end heights, and the start has to be the
        // smaller. 47 before 0 is a malformed request, while 480 in the next row is in order but
        // beyond the last dot 479.
        QTest::newRow("4Eh start below end") << "" << QStringList{"4E 47,0,4,12"} << "4E 41";
        QTest::newRow("4Eh end off the card") << "" << QStringList{"4E 0,480,4,12"} << "4E 51";

        // Erase, print, discharge.
        QTest::newRow("46h method 1") << "card" << QStringList{"46 1"} << "46 20";
        QTest::newRow("46h method 3") << "card" << QStringList{"46 3"} << "46 41";
        // Method 2 takes the card away from the reading position for good: 25h finds no card
        // afterwards. With the case accessory parts fitted the same method gets the bare reject.
        QTest::newRow("46h method 2") << "card" << QStringList{"46 2", "25"} << "25 22";
        QTest::newRow("46h method 2 with case accessory parts")
            << "card case" << QStringList{"46 2"} << "reject";
        QTest::newRow("47h waits for a card") << "" << QStringList{"47 1"} << "";
        // Status 32h means that 25h did find a card and its track is blank. With the card gone the
        // answer would be 22h.
        QTest::newRow("48h method 0 holds the card") << "card" << QStringList{"48 0", "25"} << "25 32";
        QTest::newRow("50h without a card") << "" << QStringList{"50 1"} << "50 22";
        QTest::newRow("50h method 2 refused") << "card" << QStringList{"50 2"} << "50 41";
        QTest::newRow("51h without a card") << "" << QStringList{"51"} << "51 22";
        QTest::newRow("53h front idle") << "card" << QStringList{"53", "59"} << "59 20 10001000";
        QTest::newRow("52h cleaning discharges the card")
            << "card" << QStringList{"52", "59"} << "59 20 40001000";
        // 52h starts to clean when a card is inserted, so without one it waits as a read does, and
        // the insert step brings its answer.
        QTest::newRow("52h waits for the cleaning card") << "" << QStringList{"52", "insert"} << "52 20";

        // Settings.
        QTest::newRow("5Ah initial choices") << "" << QStringList{"5A  1 "} << "5A 20";
        // The data is three characters with fixed places for buzzer, LED colour and LED operation.
        // They are codes and not amounts: "322" is one buzzer cycle, red, flashing. "9" is none of
        // the buzzer codes, and one character is too few.
        QTest::newRow("5Ah 1 cycle, red, flashing") << "" << QStringList{"5A 322"} << "5A 20";
        QTest::newRow("5Ah bad buzzer code") << "" << QStringList{"5A 91 "} << "5A 41";
        QTest::newRow("5Ah too short") << "" << QStringList{"5A 1"} << "5A 41";
        QTest::newRow("5Bh enable") << "" << QStringList{"5B 1"} << "5B 20";
        QTest::newRow("5Bh 2") << "" << QStringList{"5B 2"} << "5B 41";
        QTest::newRow("91h setting") << "" << QStringList{"91 12"} << "91 20";
        QTest::newRow("91h empty") << "" << QStringList{"91"} << "91 41";
        QTest::newRow("5Fh reset clears the buffers")
            << "" << QStringList{"41 2,0,47,x", "43 0,0,FF", "5F", "59"} << "59 20 00001000";
        // Three rows differ in what they clear. 5Fh leaves both buffer digits at 0, 40h clears the
        // sixth digit but leaves the seventh at 1, and 49h clears the two of them.
        QTest::newRow("40h clears the print buffer only")
            << "" << QStringList{"41 2,0,47,x", "43 0,0,FF", "40", "59"} << "59 20 00001010";
        QTest::newRow("49h clears images too")
            << "" << QStringList{"4E 0,47,5,12", "43 0,0,FF", "49", "59"} << "59 20 00001000";
    }
    void requests()
    {
        // The whole answer line is compared, so a row fails on an additional reply as well as on a
        // wrong status.
        QFETCH(QString, flags);
        QFETCH(QStringList, steps);
        QFETCH(QString, last);
        QCOMPARE(describe(runSteps(flags, steps).replies), last);
    }

    // GIVEN data the unit refuses, WHEN it answers, THEN its note tells the operator why.
    void refusalSaysWhy_data()
    {
        // The notes are compared word for word, because the operator reads them. A change in the
        // wording or in a number of a message has to be made here as well.
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("note"); // of the last step

        QTest::newRow("track character")
            << "" << QStringList{"3C 12A"} << "3Ch answers 34h: the character 41h is not one of 30h - 3Eh.";
        QTest::newRow("track length") << "" << QStringList{"3B " + repeat("A", 77)}
                                      << "3Bh answers 51h: 77 characters are more than the 76 of track 1.";
        QTest::newRow("blank track") << "card" << QStringList{"26"}
                                     << "26h answers 32h: track 2 of the card is blank.";
        // The read is refused during the insert step, so the note of that step holds two
        // sentences: first that the card released 23h, then why 23h failed.
        QTest::newRow("blank track once the card came")
            << "" << QStringList{"23", "insert"}
            << "Card inserted; 23h goes on. 23h answers 32h: track 3 of the card is blank.";
        QTest::newRow("print position")
            << "" << QStringList{"41 1,480,0,x"}
            << "41h answers 51h: X 480, Y 0 is off the card (horizontal: X 0-479, Y 0-319).";
        QTest::newRow("print header")
            << "" << QStringList{"41 0,1"} << "41h answers 41h: fewer than 4 comma-separated fields.";
        QTest::newRow("internal image the unit lacks")
            << "" << QStringList{"42 0,1,1,77"}
            << "42h answers the bare reject 10h: the unit holds no internal image 77.";
        QTest::newRow("image dots") << "" << QStringList{"43 0,0,FFF"}
                                    << "43h answers 4Ch: the dots are not pairs of hex digits.";
        // Six bytes at a length of 6 are 1 column of 6 x 8 = 48 dots. The message gives columns by
        // dots and not bytes, and the height is what exceeds 40.
        QTest::newRow("image too large") << "" << QStringList{"4D 0,0,6," + repeat("00", 6)}
                                         << "4Dh answers 4Ch: 1 x 48 dots is larger than 40 x 40.";
        // 10 columns from X 475 would end at 485, beyond the 480 columns. The dots themselves are
        // fine, hence the bare reject and not 4Ch.
        QTest::newRow("image off the area") << "" << QStringList{"4D 475,0,1," + repeat("00", 10)}
                                            << "4Dh answers the bare reject 10h: X 475 and band 0 with 10 x "
                                               "8 dots pass the 480 x 320 dot area.";
        QTest::newRow("character number")
            << "" << QStringList{"44 0,12," + repeat("00", 72)}
            << "44h answers 4Ch: the registration number \"12\" is not one of 0-F.";
        QTest::newRow("barcode too long") << "" << QStringList{"4E 0,47,2,12345678901"}
                                          << "4Eh answers 51h: Code 39 takes at most 10 characters, not 11.";
        QTest::newRow("barcode heights") << "" << QStringList{"4E 9,4,2,1"}
                                         << "4Eh answers 41h: the start Y 9 is not smaller than the end Y 4.";
        QTest::newRow("LED and buzzer")
            << "" << QStringList{"5A 999"}
            << "5Ah answers 41h: the data is not a buzzer, an LED colour and an LED "
               "operation code.";
        // The note is for trouble only: a request that is taken leaves it empty.
        QTest::newRow("accepted: no note") << "" << QStringList{"3C 12"} << "";
    }
    void refusalSaysWhy()
    {
        QFETCH(QString, flags);
        QFETCH(QStringList, steps);
        QFETCH(QString, note);
        QCOMPARE(runSteps(flags, steps).note, note);
    }

    // The unit knows exactly the commands of the console's catalogue, each once.
    void commandTableMatchesTheCatalogue()
    {
        // The comparison goes both ways: the first loop finds a unit command that the catalogue
        // lacks, the second a catalogue entry that the unit lacks. The set is checked before the
        // insert, so a code listed twice fails as well.
        QSet<int> unit;
        for (const UnitCommand& c : UnitCommands()) {
            QVERIFY2(!unit.contains(c.code), qPrintable(CodeText(c.code)));
            unit.insert(c.code);
            QVERIFY2(FindCommand(c.code), qPrintable(CodeText(c.code)));
            // 0 stands beside the three track numbers because not every command belongs to a
            // track.
            QVERIFY(c.track >= 0 && c.track <= 3);
        }
        for (const CommandInfo& c : CommandTable())
            QVERIFY2(FindUnitCommand(c.code), qPrintable(CodeText(c.code)));
    }

    void statusShowsWhatArrived()
    {
        // The steps build up one state in order: four items for the print buffer, a registered
        // character, two track presets, a write, two settings and at last the print. The card has
        // to be inside, or the write 31h would wait and front() would have no reply to read.
        UnitModel model(settingsFrom(QStringLiteral("card")));
        const QStringList steps = {QStringLiteral("41 2,0,47,Test Print"),
                                   QStringLiteral("42 1,10,20,5"),
                                   QStringLiteral("4E 0,47,0,B,2111"),
                                   QStringLiteral("43 7,1,0180"),
                                   "44 0,3,FF" + repeat("00", 71),
                                   QStringLiteral("3B HELLO"),
                                   QStringLiteral("36 ab"),
                                   QStringLiteral("31 1"),
                                   QStringLiteral("5A 322"),
                                   QStringLiteral("91 AB"),
                                   QStringLiteral("46 0")};
        for (const QString& step : steps)
            QCOMPARE(runStep(model, step).replies.front().status, status::kNormal);
        // The report is searched for fragments rather than compared whole, so lines may be added
        // to it. 31h with mask 1 writes track 1 alone, which is why "ab" appears among the buffers
        // but not among the card's tracks.
        const QString report = StatusReport(model);
        for (const char* expected : {"41h text at X 0, Y 47 (vertical, added writing): \"Test Print\"",
                                     "42h internal image 5 at X 10, Y 20 (horizontal, overwrite)",
                                     "4Eh Code 128, set B, Y 0 to 47: \"2111\"", "43h line at X 7, band 1",
                                     "double-byte 24 dot 3", "Card tracks:\n  1: \"HELLO\" (5 characters)\n",
                                     "Track buffers:\n  1: \"HELLO\" (5 characters)\n  2: \"ab\" (2 "
                                     "characters, written in reverse)\n",
                                     "Counters: transport 1, print 1", "buzzer 1 cycle, LED red flashing",
                                     "91h setting A = \"B\"", "held at the front idle position"})
            QVERIFY2(report.contains(QLatin1String(expected)), expected);
        // The 43h column 01h 80h: dot row 0 and dot row 15 set.
        QVERIFY(report.contains(QStringLiteral("\n    #\n    .\n")));
        // The four items are the text, the internal image, the barcode and the 43h line. The
        // character of 44h is merely registered and adds nothing to the face, and the single 46h
        // makes one print.
        QCOMPARE(model.printedFace().size(), 4);
        QCOMPARE(model.printCount(), 1u);

        // A first 5Ah that keeps the buzzer and the LED's operation sets only the colour.
        UnitModel fresh;
        // A blank in the buzzer and LED places means "leave as it is". On a new unit there is
        // nothing to leave, so the report has to say "never set" and must not make up a value.
        fresh.request(0x5A, " 1 ");
        QVERIFY(StatusReport(fresh).contains(
            QLatin1String("LED and buzzer: buzzer never set, LED green (operation never set).")));
    }

    void eraseThenPrintReplacesTheFace()
    {
        // The first two prints use 47h, which adds to the face, so the same text is there twice;
        // the buffer is kept after a print. 46h erases before it prints and leaves one item, and
        // 48h erases without printing. That makes three prints: 47h twice and 46h once.
        UnitModel model(settingsFrom(QStringLiteral("card")));
        model.request(0x41, "2,0,47,A");
        model.request(0x47, "0");
        model.request(0x47, "0");
        QCOMPARE(model.printedFace().size(), 2);
        model.request(0x46, "0");
        QCOMPARE(model.printedFace().size(), 1);
        model.request(0x48, "0");
        QVERIFY(model.printedFace().isEmpty());
        QCOMPARE(model.printCount(), 3u);
    }

    // Whatever arrives, every request is answered at once or waits, and a wait ends with one answer.
    void arbitraryRequestsKeepTheModelSound()
    {
        UnitModel model;
        // The fixed seed repeats the same sequence in every run, so a failure can be reproduced.
        QRandomGenerator random(20240611);
        const QByteArray alphabet("0123456789ABCDEF,;: abcXYZ\x01\x1B\x7F\xFF");
        const std::vector<std::uint8_t> codes = {0x21, 0x25, 0x29, 0x31, 0x32, 0x35, 0x3B, 0x3D, 0x40, 0x41,
                                                 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x49, 0x4D, 0x4E, 0x50,
                                                 0x51, 0x52, 0x54, 0x55, 0x58, 0x59, 0x5A, 0x5B, 0x5F, 0x91};
        for (int i = 0; i < 20000; ++i) {
            // Whether a command is waiting has to be noted before the action, since the action may
            // end that wait. The checks at the end compare the state before and after.
            const bool waitedBefore = model.waitKind() != WaitKind::None;
            // Of the 100 values, 0-4 insert, 5-7 remove, 8 jams, 9 moves the cover and the other
            // 90 send a request. Jams stay rare because each one blocks the unit until a 5Fh
            // happens to be drawn.
            const quint32 pick = random.bounded(100);
            Outcome out;
            bool isRequest = false;
            if (pick < 5) {
                out = model.insertCard();
            } else if (pick < 8) {
                out = model.removeCard();
            } else if (pick < 9) {
                out = model.jam();
            } else if (pick < 10) {
                out = model.coverOpen() ? model.closeCover() : model.openCover();
            } else {
                isRequest = true;
                // One request in four has a code drawn from all 256 values, mostly unknown ones.
                // The others come from the list, so that waits, cancels and resets come up often
                // enough to matter.
                const std::uint8_t code = random.bounded(4) == 0
                                              ? static_cast<std::uint8_t>(random.bounded(256))
                                              : codes.at(random.bounded(static_cast<quint32>(codes.size())));
                QByteArray data;
                const int length = static_cast<int>(random.bounded(12));
                for (int k = 0; k < length; ++k)
                    data.append(alphabet.at(random.bounded(static_cast<quint32>(alphabet.size()))));
                out = model.request(code, data);
            }
            const bool waitsAfter = model.waitKind() != WaitKind::None;
            // Two is the most there can be: a cancelling command's own answer and the one of the
            // command it cancelled.
            QVERIFY(out.replies.size() <= 2);
            // A request may go unanswered in one case: no command was waiting before it, and it
            // has begun to wait itself. One that arrives during a wait gets an answer at once,
            // either the bare reject or that of a cancelling command.
            if (isRequest && (waitedBefore || !waitsAfter))
                QVERIFY(!out.replies.empty()); // answered, or rejected while busy
            // An action such as insert or jam has no answer of its own, so when it ends a wait
            // there is exactly one reply. An action that leaves the wait in place, such as a
            // removal before the insert, is not checked for this.
            if (!isRequest && waitedBefore && !waitsAfter)
                QCOMPARE(out.replies.size(), size_t(1)); // the waiting command's own answer
            QCOMPARE(model.sensorStatus().size(), 8);
        }
        QVERIFY(!StatusReport(model).isEmpty());
    }

    void lineFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("verdicts"); // for five requests: E execute, J reject, R resend
        QTest::newRow("none") << ""
                              << "EEEEE";
        QTest::newRow("reject every 2nd") << "reject2"
                                          << "EJEJE";
        // After the two resend requests the third attempt is executed, and then the count starts
        // again, which gives RR E RR.
        QTest::newRow("resend twice") << "resend2"
                                      << "RRERR";
        QTest::newRow("resend forever") << "forever"
                                        << "RRRRR";
    }
    void lineFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, verdicts);
        FaultOptions o;
        if (fault == QLatin1String("reject2"))
            o.rejectEvery = 2;
        if (fault == QLatin1String("resend2"))
            o.resendTimes = 2;
        o.resendForever = fault == QLatin1String("forever");
        // One object sees all five requests because it counts them: with rejectEvery = 2 the
        // second and the fourth are rejected. The default options contain no fault and give five
        // times E.
        LineFaults faults(o);
        QString seen;
        for (int i = 0; i < 5; ++i) {
            const LineFaults::Verdict v = faults.onRequest();
            seen += v == LineFaults::Verdict::Execute  ? QLatin1Char('E')
                    : v == LineFaults::Verdict::Reject ? QLatin1Char('J')
                                                       : QLatin1Char('R');
        }
        QCOMPARE(seen, verdicts);
    }

    void answerBytes_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("bytes");
        // The answer is an ACK (06h), STX, code 21h, status 20h, "A", ETX and the check byte: 21h
        // ^ 20h ^ 41h ^ 03h = 43h.
        QTest::newRow("plain") << "" << QByteArray("\x06\x02\x21\x20\x41\x03\x43", 7);
        QTest::newRow("garbage first") << "garbage" << QByteArray("\x07\x02\x21\x20\x41\x03\x43", 7);
        // The check byte is inverted, 43h ^ FFh = BCh, so it is certain to be wrong. The remaining
        // bytes are unchanged.
        QTest::newRow("bad BCC") << "bcc" << QByteArray("\x06\x02\x21\x20\x41\x03\xBC", 7);
        // The code is sent as 20h and the check byte is worked out anew: 20h ^ 20h ^ 41h ^ 03h =
        // 42h. The frame is valid in itself, so the receiver can notice the fault only by
        // comparing codes.
        QTest::newRow("wrong code, BCC fits it") << "code" << QByteArray("\x06\x02\x20\x20\x41\x03\x42", 7);
        QTest::newRow("silent") << "silent" << QByteArray();
    }
    void answerBytes()
    {
        QFETCH(QString, fault);
        QFETCH(QByteArray, bytes);
        FaultOptions o;
        o.garbageFirst = fault == QLatin1String("garbage");
        o.badBcc = fault == QLatin1String("bcc");
        o.wrongCode = fault == QLatin1String("code");
        o.silent = fault == QLatin1String("silent");
        QCOMPARE(LineFaults(o).answerBytes(Reply::frame(0x21, 0x20, "A")), bytes);
    }

    void noisePrecedesTheAnswerAndNeverStartsOne()
    {
        // Noise is sent ahead of the real answer and must not change it. An answer without data is
        // 6 bytes: ACK, STX, code, status, ETX and check byte.
        FaultOptions o;
        o.noiseBytes = 4096;
        const QByteArray bytes = LineFaults(o).answerBytes(Reply::frame(0x58, 0x20));
        QCOMPARE(bytes.size(), 4096 + 6);
        QVERIFY(bytes.endsWith(EncodeReply(Reply::frame(0x58, 0x20))));
        const QByteArray noise = bytes.left(4096);
        // These are STX, ACK, DLE and NAK, the bytes with a meaning of their own on the line. One
        // of them in the noise could be taken for the start of an answer or for a refusal.
        for (const char forbidden : {'\x02', '\x06', '\x10', '\x15'})
            QVERIFY(!noise.contains(forbidden));
        // A bare reject is the single byte 10h, and it too has to come after the noise.
        QCOMPARE(LineFaults(o).answerBytes(Reply::bareReject()).right(1), QByteArray(1, '\x10'));
    }

    void console_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text"); // of the last line
        QTest::newRow("insert") << QStringList{"insert"} << "Card inserted.";
        QTest::newRow("insert twice")
            << QStringList{"insert", "insert"} << "There is a card in the unit already (inside the unit).";
        QTest::newRow("remove nothing") << QStringList{"remove"} << "There is no card to remove.";
        // Surrounding blanks and the case of the letters are ignored. The whole line is lowered,
        // which is why the overflow message further down shows "m" for the "M" that was typed.
        QTest::newRow("upper case, blanks") << QStringList{"  INSERT "} << "Card inserted.";
        QTest::newRow("insert with cover open")
            << QStringList{"open", "insert"} << "The cover is open: close it first.";
        QTest::newRow("unknown") << QStringList{"fly"} << "Unknown console command \"fly\"; type help.";
        QTest::newRow("noise size") << QStringList{"noise 64K"} << "Sending 65536 bytes of noise.";
        QTest::newRow("noise default") << QStringList{"noise"} << "Sending 1048576 bytes of noise.";
        QTest::newRow("noise not a size") << QStringList{"noise lots"} << "Not a size: lots";
        // 64 x 1024 x 1024 = 67108864 is still allowed, and one byte more is refused in the next
        // row.
        QTest::newRow("noise at the limit")
            << QStringList{"noise 64MiB"} << "Sending 67108864 bytes of noise.";
        QTest::newRow("noise above the limit")
            << QStringList{"noise 67108865"} << "Too much noise: 67108865 (at most 64MiB).";
        // 17592186044417 is 2^44 + 1, so times 2^20 it is 2^64 + 1048576. In 64 bits this would
        // wrap to 1048576 and pass as 1 MiB, so the limit has to be tested in a way that does not
        // depend on the product.
        QTest::newRow("noise whose product overflows")
            << QStringList{"noise 17592186044417M"} << "Too much noise: 17592186044417m (at most 64MiB).";
        // Here the number itself does not fit 64 bits. It is still reported as too much and not as
        // "not a size", because it is made up of digits.
        QTest::newRow("noise beyond 64 bits") << QStringList{"noise 99999999999999999999"}
                                              << "Too much noise: 99999999999999999999 (at most 64MiB).";
    }
    void console()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        // The lines share one model and one console, so "insert" followed by "insert" finds the
        // first card. Only the result of the last line is compared.
        UnitModel model;
        UnitConsole c(model);
        ConsoleResult r;
        for (const QString& line : lines)
            r = c.execute(line);
        QCOMPARE(r.text, text);
    }

    void consoleInsertReleasesTheWaitingCommand()
    {
        UnitModel model;
        UnitConsole c(model);
        model.request(0x3B, "OK");
        // There is no card in this unit, so 29h waits although its answer is already known. The
        // assertion makes sure that the insert below really has a command to release.
        QVERIFY(model.request(0x29, {}).replies.empty());
        const ConsoleResult r = c.execute(QStringLiteral("insert"));
        QCOMPARE(describe(r.replies), QStringLiteral("29 20 OK"));
        // The console text and the reply are two separate results: the text is for the operator,
        // and the replies are what goes out on the line for the waiting command.
        QCOMPARE(r.text, QStringLiteral("Card inserted; 29h goes on."));
        QVERIFY(c.execute(QStringLiteral("status")).text.contains(QStringLiteral("Track buffers:")));
        QVERIFY(c.execute(QStringLiteral("help")).text.contains(QStringLiteral("insert")));
        QVERIFY(c.execute(QStringLiteral("quit")).quit);
    }

    void options_data()
    {
        // The second column names the check that options() applies. Rows with "error" share one
        // check, so a new kind of bad option needs no further code.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("check");
        QTest::newRow("defaults") << QStringList{} << "defaults";
        QTest::newRow("resend forever") << QStringList{"--resend", "forever"} << "forever";
        QTest::newRow("resend 3") << QStringList{"--resend", "3"} << "resend3";
        QTest::newRow("noise 1MiB") << QStringList{"--noise", "1MiB"} << "noise";
        // Ranges and single numbers can be mixed, so "0-2,100" gives 0, 1, 2 and 100. A range that
        // runs backwards, such as "5-2", and a number above 1999 are errors in the rows below.
        QTest::newRow("images") << QStringList{"--images", "0-2,100"} << "images";
        QTest::newRow("garbage byte") << QStringList{"--garbage-first", "--garbage-byte", "A5"} << "garbage";
        QTest::newRow("unknown option") << QStringList{"--fly"} << "error";
        QTest::newRow("unknown code page") << QStringList{"--codepage", "Klingon-8"} << "error";
        QTest::newRow("negative delay") << QStringList{"--delay", "-5"} << "error";
        QTest::newRow("reject every 0") << QStringList{"--reject-every", "0"} << "error";
        QTest::newRow("bad resend") << QStringList{"--resend", "often"} << "error";
        QTest::newRow("bad image list") << QStringList{"--images", "5-2"} << "error";
        QTest::newRow("image beyond 1999") << QStringList{"--images", "2000"} << "error";
        // The same overflowing size as on the console: wrapped, it would be a valid 1 MiB. The
        // option has to refuse it too, and 65M in the next row shows that it keeps to the limit of
        // 64 MiB.
        QTest::newRow("noise whose product overflows")
            << QStringList{"--noise", "17592186044417M"} << "error";
        QTest::newRow("noise above the limit") << QStringList{"--noise", "65M"} << "error";
        QTest::newRow("help") << QStringList{"--help"} << "help";
    }
    void options()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, check);
        // The list begins with the program name, as the arguments of a process do, and the parser
        // takes the options after it.
        const ParsedOptions p = ParseUnitOptions(QStringList{QStringLiteral("pelmora-unit")} + args);
        if (check == QLatin1String("error")) {
            // A refused command line must come with a text for the user. The test returns here
            // because the option values are not meant to be used after an error.
            QCOMPARE(p.action, ParsedOptions::Action::Error);
            QVERIFY(!p.text.isEmpty());
            return;
        }
        if (check == QLatin1String("help")) {
            QCOMPARE(p.action, ParsedOptions::Action::Help);
            QVERIFY(p.text.contains(QStringLiteral("--reject-every")));
            QVERIFY(p.text.contains(QStringLiteral("jam")));
            return;
        }
        QCOMPARE(p.action, ParsedOptions::Action::Run);
        const UnitOptions& o = p.options;
        if (check == QLatin1String("defaults")) {
            // -1 stands for no automatic insert, since 0 would be a usable delay in milliseconds.
            QCOMPARE(o.autoInsertMs, -1);
            QVERIFY(!o.exitOnEof);
            QCOMPARE(o.faults.noiseBytes, 0);
            QCOMPARE(o.unit.internalImages.size(), size_t(10));
        } else if (check == QLatin1String("forever")) {
            QVERIFY(o.faults.resendForever);
        } else if (check == QLatin1String("resend3")) {
            QCOMPARE(o.faults.resendTimes, 3);
        } else if (check == QLatin1String("noise")) {
            QCOMPARE(o.faults.noiseBytes, qint64(1024 * 1024));
        } else if (check == QLatin1String("images")) {
            QCOMPARE(o.unit.internalImages, (std::set<int>{0, 1, 2, 100}));
        } else if (check == QLatin1String("garbage")) {
            QVERIFY(o.faults.garbageFirst);
            // The argument is read as hex, so "A5" becomes the single byte A5h. The literal is a
            // char like the field, which keeps the sign the same on both sides of the comparison.
            QCOMPARE(o.faults.garbageByte, '\xA5');
        }
    }
};

// No windows are used here, so the core application object is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestSimUnit)
#include "test_sim_unit.moc"
