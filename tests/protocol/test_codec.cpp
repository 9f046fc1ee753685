// The packet codec, the character set and the completeness test of answers.
#include "charset.h"
#include "codec.h"
#include "response.h"
#include "transaction.h"

#include <QtTest>

using namespace pelmora;

namespace {
// An answer frame as the unit sends it: ACK, STX, command, status, data, ETX, BCC.
QString answer(const QString& cmd, const QString& status, const QString& data)
{
    // The check byte covers the text from STX to ETX; the ACK in front stays outside. For command
    // 21, status 20 and data 41 the frame is 06 02 21 20 41 03 43.
    const QString body = QStringLiteral("02") + cmd + status + data + QStringLiteral("03");
    return QStringLiteral("06") + body + CalcBcc(body);
}
} // namespace

// The packets are handled as hex text, two digits for each byte, so positions and lengths in these
// tests count digits, not bytes. Most tests are tables: the "_data" slot fills the rows for the
// slot of the same name.
class TestCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The check byte is the XOR of all bytes behind the first one, the STX, with the ETX included:
    // for 02 21 03 it is 21h xor 03h = 22h.
    void calcBcc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bcc");
        QTest::newRow("21h") << "022103"
                             << "22";
        QTest::newRow("40h") << "024003"
                             << "43";
        QTest::newRow("49h") << "024903"
                             << "4A";
        QTest::newRow("58h") << "025803"
                             << "5B";
        QTest::newRow("5Fh") << "025F03"
                             << "5C";
        QTest::newRow("95h") << "029503"
                             << "96";
        QTest::newRow("5Ah with data") << "025A41424303"
                                       << "19";
        // With nothing behind the STX the XOR stays at its start value, and the result is still
        // two digits.
        QTest::newRow("no byte after STX") << "02"
                                           << "00";
        QTest::newRow("shorter still") << "0"
                                       << "00";
        // 03h xor 0Dh xor 03h leaves 0Dh; the leading zero has to be kept, as a frame needs two
        // digits here.
        QTest::newRow("leading zero") << "02030D03"
                                      << "0D";
        // A single digit left over counts as a byte of its own: 41h xor 05h = 44h.
        QTest::newRow("odd digit at the end") << "02415"
                                              << "44";
        // Lower case digits are read, but the result is in upper case.
        QTest::newRow("lower case read") << "025a03"
                                         << "59";
    }
    void calcBcc()
    {
        QFETCH(QString, text);
        QFETCH(QString, bcc);
        QCOMPARE(CalcBcc(text), bcc);
    }

    void asciiToHex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::newRow("abc") << "abc"
                             << "616263";
        QTest::newRow("comma") << "A1,"
                               << "41312C";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("control") << "\r"
                                 << "0D";
        // The G ends the \x1b escape in the C++ literal, as it is no hex digit, so the text is
        // ESC, G, 5.
        QTest::newRow("escape sequence") << "\x1bG5"
                                         << "1B4735";
        // Without a chosen set the conversion uses Windows-1252, where the euro sign is 80h.
        QTest::newRow("euro in 1252") << QString(QChar(0x20AC)) << "80";
        QTest::newRow("latin-1 range") << QString(QChar(0xE9)) << "E9";
        // A character that the set lacks becomes 3Fh, a question mark, so the length in characters
        // is kept.
        QTest::newRow("outside the set") << QString(QChar(0x4E00)) << "3F";
    }
    void asciiToHex()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QCOMPARE(AsciiToHex(text), hex);
    }

    void binary_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("bin");
        QTest::newRow("0") << 0 << "00000000";
        QTest::newRow("255") << 255 << "11111111";
        // 256 is a one with eight zeros in binary; the ninth digit is cut off and eight zeros
        // remain.
        QTest::newRow("256 keeps low bits") << 256 << "00000000";
        QTest::newRow("131") << 131 << "10000011";
    }
    void binary()
    {
        QFETCH(int, value);
        QFETCH(QString, bin);
        QCOMPARE(DecToBin(value), bin);
        // The way back gives the value without the bits that were cut off, hence the mask: 256
        // comes back as "0".
        QCOMPARE(BinToDec(bin), QString::number(value & 0xFF));
    }

    // Blanks around the digits are ignored, and fewer than eight digits are read as a plain binary
    // number: "1010" is 10.
    void binToDecBlanksAndHalves()
    {
        QCOMPARE(BinToDec(QStringLiteral(" 10000011 ")), QStringLiteral("131"));
        QCOMPARE(BinToDec(QStringLiteral("00000000")), QStringLiteral("0"));
        QCOMPARE(BinToDec(QStringLiteral("1010")), QStringLiteral("10"));
    }

    void hexToBytesReadsEachPairUpToItsFirstNonDigit()
    {
        QCOMPARE(HexToBytes(QStringLiteral("02210322")), QByteArray("\x02\x21\x03\x22", 4));
        // Reading a pair stops at the first character that is no hex digit. "G1" stops at once and
        // gives 0, while "1G" keeps the 1. Both still yield one byte, so the positions behind them
        // do not shift.
        QCOMPARE(HexToBytes(QStringLiteral("G1")), QByteArray(1, '\0'));
        QCOMPARE(HexToBytes(QStringLiteral("1G")), QByteArray(1, '\x01'));
        QCOMPARE(HexToBytes(QStringLiteral("ff")), QByteArray(1, '\xFF'));
        // The blank behind the last pair belongs to the result.
        QCOMPARE(SpacedHex(QStringLiteral("02210322")), QStringLiteral("02 21 03 22 "));
        // FramePacket takes command and data as hex and adds STX, ETX and the check byte: 5A, 20,
        // 31, 20 and 03 give 68h by XOR.
        QCOMPARE(FramePacket(QStringLiteral("5A"), QStringLiteral("203120")), QStringLiteral("025A203120"
                                                                                             "0368"));
    }

    void doubleByteSetKeepsLeadByteFirst()
    {
        QString error;
        auto sjis = Charset::create(QStringLiteral("SHIFT_JIS"), &error);
        QVERIFY2(sjis, qPrintable(error));
        // U+3042 HIRAGANA LETTER A is 82 A0 in Shift_JIS.
        QCOMPARE(sjis->encode(QString(QChar(0x3042)) + QLatin1Char('A')), QByteArray("\x82\xA0"
                                                                                     "A"));
        QCOMPARE(sjis->decodeForDisplay(QByteArray("\x82\xA0"
                                                   "A")),
                 QString(QChar(0x3042)) + QLatin1Char('A'));
        // A lone lead byte starts no character.
        QCOMPARE(sjis->decodeForDisplay(QByteArray("\x82")), QStringLiteral("<82>"));
    }

    void unknownCodePageIsRefused()
    {
        QString error;
        QVERIFY(!Charset::create(QStringLiteral("NO-SUCH-SET"), &error));
        QVERIFY(error.contains(QStringLiteral("NO-SUCH-SET")));
        // UTF-16 is a well-known encoding name, yet it has to be refused just like an unknown one.
        QVERIFY(!Charset::create(QStringLiteral("UTF-16"), &error));
    }

    // A Charset made without a name is Windows-1252. Control characters, DEL and 81h, which that
    // set leaves unassigned, are shown as their hex value in angle brackets; 80h has a character,
    // the euro sign.
    void placeholdersForBytesWithoutPrintableCharacter()
    {
        const Charset cs;
        QCOMPARE(cs.decodeForDisplay(QByteArray("A\rB\x7F\x81\x80", 6)),
                 QStringLiteral("A<0D>B<7F><81>") + QChar(0x20AC));
    }

    void decodeLines_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("line");
        // With a label a normal status is not mentioned; the data follows the label directly.
        QTest::newRow("first track ABC") << answer("21", "20", "414243") << "\r\nFirst Track: ABC";
        // Command 46h has no label, so the normal status is spelled out and the line is not left
        // empty.
        QTest::newRow("erase without data") << answer("46", "20", "") << "\r\n20h: Normal Status";
        // An error status does not discard the data: its text comes first, then the data, with no
        // separator.
        QTest::newRow("parity error keeps data") << answer("21", "31", "41")
                                                 << "\r\nFirst Track: 31h: Parity Error"
                                                    "A";
        QTest::newRow("rom version") << answer("58", "20", "56312E30") << "\r\nROM Version: V1.0";
        // Status 22h is the exception. Without a card there is nothing to show, so the data is
        // left out even if the frame carries some.
        QTest::newRow("no card hides data")
            << answer("22", "22", "4142") << "\r\nSecond Track: 22h: No targeted Card";
        QTest::newRow("26h labelled as 22h") << answer("26", "20", "41") << "\r\nSecond Track: A";
        QTest::newRow("unknown status") << answer("40", "99", "4142") << "\r\nUnknown responseAB";
        // Data goes through the display form of the character set, so a CR in it cannot break the
        // output line.
        QTest::newRow("control byte in data") << answer("58", "20", "0D") << "\r\nROM Version: <0D>";
        QTest::newRow("40h normal") << answer("40", "20", "") << "\r\n20h: Normal Status";
    }
    void decodeLines()
    {
        QFETCH(QString, received);
        QFETCH(QString, line);
        // The command is the third byte of the frame, behind ACK and STX, so its two digits start
        // at position 4.
        const auto code = static_cast<std::uint8_t>(received.mid(4, 2).toUInt(nullptr, 16));
        QCOMPARE(DecodeResponseLine(received, AnswerLabel(code)), line);
    }

    // Every label with a normal status (no status text) and with an error status (text, then data).
    void decodeEveryLabel_data()
    {
        QTest::addColumn<QString>("cmd");
        QTest::addColumn<QString>("label");
        const char* const rows[][2] = {
            {"21", "First Track: "},
            {"25", "First Track: "},
            {"22", "Second Track: "},
            {"26", "Second Track: "},
            {"23", "Third Track: "},
            {"27", "Third Track: "},
            {"29", "First Track Buffer: "},
            {"2A", "Second Track Buffer: "},
            {"2B", "Third Track Buffer: "},
            {"58", "ROM Version: "},
            {"59", "Status Request: "},
            {"95", "Transport Count: "},
            {"96", "Print Count: "},
            {"46", ""},
            {"5A", ""},
            {"31", ""},
            {"91", ""},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void decodeEveryLabel()
    {
        QFETCH(QString, cmd);
        QFETCH(QString, label);
        const auto code = static_cast<std::uint8_t>(cmd.toUInt(nullptr, 16));
        QCOMPARE(AnswerLabel(code), label);
        // The normal status has a text only for commands without a label. For 21h the line is
        // "First Track: 12", for 46h it is "20h: Normal Status12", the data 31 32 being the
        // characters 1 and 2.
        const QString normal = label.isEmpty() ? QStringLiteral("20h: Normal Status") : QString();
        QCOMPARE(DecodeResponseLine(answer(cmd, "20", "3132"), label), "\r\n" + label + normal + "12");
        QCOMPARE(DecodeResponseLine(answer(cmd, "34", "3132"), label),
                 "\r\n" + label + "34h: Erroneous character12");
        // The data 3132 is in this frame as well, but status 22h keeps it out of the line.
        QCOMPARE(DecodeResponseLine(answer(cmd, "22", "3132"), label),
                 "\r\n" + label + "22h: No targeted Card");
    }

    void decodeEveryStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        // Status 22h is not in the list because it drops the data, whereas the check below expects
        // "OK" behind every text; decodeEveryLabel() covers it. The last four codes have no text
        // of their own and share the fallback.
        const char* const rows[][2] = {
            {"20", "20h: Normal Status"},
            {"23", "23h: No magnetic stripe or other error"},
            {"31", "31h: Parity Error"},
            {"32", "32h: No Start code or End code"},
            {"33", "33h: LRC Error"},
            {"34", "34h: Erroneous character"},
            {"37", "37h: Magnetic Stripe writing error"},
            {"38", "38h: Card jam"},
            {"40", "40h: Cover open"},
            {"41", "41h: Invalid command"},
            {"42", "42h: CAM motor error"},
            {"43", "43h: Erase head temperature error"},
            {"45", "45h: EEPROM error"},
            {"4C", "4Ch: Non-Compatible BMP file data"},
            {"51", "51h: Expansion buffer overflow error"},
            {"00", "Unknown response"},
            {"21", "Unknown response"},
            {"99", "Unknown response"},
            {"FF", "Unknown response"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }
    void decodeEveryStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QCOMPARE(StatusText(static_cast<std::uint8_t>(status.toUInt(nullptr, 16))), text);
        // Without a label: CR LF, the status text and the data characters, nothing between them.
        QCOMPARE(DecodeResponseLine(answer("40", status, "4F4B"), QString()), "\r\n" + text + "OK");
        QCOMPARE(DecodeResponseLine(answer("40", status, ""), QString()), "\r\n" + text);
    }

    void judge_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<int>("verdict");
        // The complete answer to command 21h: ACK, STX, 21, status 20, data 41, ETX and the check
        // byte 43.
        const QString ok = QStringLiteral("06022120410343");
        QTest::newRow("complete") << ok << int(ReceiveVerdict::Complete);
        // Eight digits are four bytes, up to the status, so ETX and check byte are still to come.
        QTest::newRow("in pieces") << ok.left(8) << int(ReceiveVerdict::Waiting);
        QTest::newRow("only ACK") << "06" << int(ReceiveVerdict::Waiting);
        QTest::newRow("nothing") << "" << int(ReceiveVerdict::Waiting);
        // A wrong check byte is not reported as an error; the verdict is the same as for an answer
        // that is not finished.
        QTest::newRow("wrong BCC") << "06022120410344" << int(ReceiveVerdict::Waiting);
        // The check byte 40 is right for this frame, so what keeps it from being complete is the
        // command 22, which does not match the request 21.
        QTest::newRow("other command") << "06022220410340" << int(ReceiveVerdict::Waiting);
        // The first byte alone decides here: 10h rejects, 15h asks for a resend, and 07h is
        // neither of these nor an ACK.
        QTest::newRow("reject whatever follows") << "1006" << int(ReceiveVerdict::Reject);
        QTest::newRow("resend") << "15" << int(ReceiveVerdict::Resend);
        QTest::newRow("unexpected") << "0702" << int(ReceiveVerdict::Unexpected);
    }
    void judge()
    {
        QFETCH(QString, received);
        QFETCH(int, verdict);
        // The second argument is the packet that was sent, a first-track read. The answer is
        // judged against its command.
        QCOMPARE(int(JudgeReceived(received, QStringLiteral("02210322"))), verdict);
    }
};

// The guiless main needs no display, so the test also runs where no window system is present.
QTEST_GUILESS_MAIN(TestCodec)
#include "test_codec.moc"
