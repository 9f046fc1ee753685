// Each parameter kind's data from typed parameters, as whole request packets, and the checks that
// refuse a value before anything is sent.
#include "barcode_data.h"
#include "codec.h"
#include "command_data.h"
#include "commands.h"

#include <QtTest>

using namespace pelmora;

namespace {

QString packet(std::uint8_t code, const QString& dataHex)
{
    return FramePacket(HexByte(code), dataHex);
}

QString strip(const char* spaced)
{
    return QString::fromLatin1(spaced).remove(QLatin1Char(' '));
}

// A drawing of a grid with `rows` cells a column, with the listed (column, row) dots set.
std::vector<std::int16_t> drawing(int rows, int columns, std::initializer_list<std::pair<int, int>> dots)
{
    std::vector<std::int16_t> state(static_cast<std::size_t>(rows * columns), 0);
    for (const auto& [c, r] : dots)
        state[static_cast<std::size_t>(c * rows + r)] = 1;
    return state;
}

BarcodeSpec barcode(int type, std::vector<int> keys, int codeSet = 0, QChar start = QLatin1Char('A'),
                    QChar stop = QLatin1Char('A'))
{
    BarcodeSpec spec;
    spec.type = type;
    spec.codeSet = codeSet;
    spec.start = start;
    spec.stop = stop;
    spec.keys = std::move(keys);
    return spec;
}

} // namespace

class TestCommandData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packets_data();
    void packets();
    void imageAreaFollowsTheCardEdge_data();
    void imageAreaFollowsTheCardEdge();
    void composedTexts_data();
    void composedTexts();
    void checksRefuse_data();
    void checksRefuse();
    void barcodeTextToKeys_data();
    void barcodeTextToKeys();
};

void TestCommandData::packets_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");

    QTest::newRow("31h choice 3") << packet(0x31, WriteTrackData(3)) << strip("02 31 33 03 01");
    QTest::newRow("31h choice 12 sends its first digit")
        << packet(0x31, WriteTrackData(12)) << strip("02 31 31 03 03");
    QTest::newRow("3Ch default text")
        << packet(0x3C, TrackData(QString(), QLatin1String(FindTrackData(0x3C)->defaultText)))
        << (QStringLiteral("023C") + AsciiToHex(QStringLiteral("1234567890123456789012345678901234567")) +
            QStringLiteral("030E"));
    QTest::newRow("35h blanks only send the default")
        << packet(0x35, TrackData(QStringLiteral("   "), QStringLiteral("AB")))
        << packet(0x35, QStringLiteral("4142"));
    QTest::newRow("35h blanks around text are kept")
        << packet(0x35, TrackData(QStringLiteral(" AB "), QStringLiteral("x")))
        << packet(0x35, QStringLiteral("20414220"));
    QTest::newRow("46h method 1") << packet(0x46, DischargeMethodData(1)) << strip("02 46 31 03 74");
    QTest::newRow("46h method 2") << packet(0x46, DischargeMethodData(2)) << strip("02 46 32 03 77");
    QTest::newRow("50h complete") << packet(0x50, DischargeChoiceData(true)) << strip("02 50 31 03 62");
    QTest::newRow("50h front") << packet(0x50, DischargeChoiceData(false)) << strip("02 50 30 03 63");
    QTest::newRow("5Ah opening choices") << packet(0x5A, LedBuzzerData({})) << strip("02 5A 20 31 20 03 68");
    QTest::newRow("5Ah 1 Cycle, Red, Flashing")
        << packet(0x5A, LedBuzzerData({4, 2, 3})) << strip("02 5A 33 32 32 03 6A");
    QTest::newRow("5Ah Orange is 33h")
        << packet(0x5A, LedBuzzerData({0, 1, 0})) << packet(0x5A, QStringLiteral("203320"));
    QTest::newRow("5Bh enable") << packet(0x5B, CleaningButtonData(true)) << strip("02 5B 31 03 69");
    QTest::newRow("5Bh disable") << packet(0x5B, CleaningButtonData(false)) << strip("02 5B 30 03 68");
    QTest::newRow("91h setting 12") << packet(0x91, SettingData(QStringLiteral("12")))
                                    << strip("02 91 31 32 03 91");
    QTest::newRow("41h design values")
        << packet(0x41, PrintData({}, QStringLiteral("Test Print")))
        << (QStringLiteral("0241") + AsciiToHex(QStringLiteral("2,0,47,Test Print")) +
            QStringLiteral("0328"));
    QTest::newRow("41h ESC G5") << packet(0x41, PrintData({}, QStringLiteral("\x1BG5")))
                                << strip("02 41 32 2C 30 2C 34 37 2C 1B 47 35 03 06");
    QTest::newRow("42h design values") << packet(0x42, ImageExpandData({}, QStringLiteral("0")))
                                       << strip("02 42 32 2C 30 2C 34 37 2C 30 03 5C");
    QTest::newRow("4Eh Code 128 Set B") << packet(0x4E, BarcodeData(barcode(0, {33, 17}, 1)))
                                        << packet(0x4E, AsciiToHex(QStringLiteral("0,47,0,B,2111")));
}

void TestCommandData::packets()
{
    QFETCH(QString, request);
    QFETCH(QString, expected);
    QCOMPARE(request, expected);
}

void TestCommandData::imageAreaFollowsTheCardEdge_data()
{
    QTest::addColumn<bool>("block");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("bands");

    QTest::newRow("full block") << true << 440 << 35 << 40 << 5;
    QTest::newRow("one column cut") << true << 441 << 0 << 39 << 5;
    QTest::newRow("last column") << true << 479 << 0 << 1 << 5;
    QTest::newRow("one band cut") << true << 0 << 36 << 40 << 4;
    QTest::newRow("last band") << true << 0 << 39 << 40 << 1;
    QTest::newRow("line mode ignores x") << false << 470 << 37 << 1 << 3;
}

void TestCommandData::imageAreaFollowsTheCardEdge()
{
    QFETCH(bool, block);
    QFETCH(int, x);
    QFETCH(int, y);
    const ImageArea area = ImageAreaAt(block, x, y);
    QTEST(area.columns, "columns");
    QTEST(area.bands, "bands");
}

void TestCommandData::composedTexts_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("text");

    const auto image = [](bool block, int x, int y, const std::vector<std::int16_t>& dots) {
        return ExternalImageData(block, QString::number(x), QString::number(y), ImageAreaAt(block, x, y),
                                 dots);
    };
    QTest::newRow("4Dh top-left dot") << image(true, 100, 10, drawing(40, 40, {{0, 0}}))
                                      << QStringLiteral("100,10,5,01") + QStringLiteral("00").repeated(199);
    std::vector<std::int16_t> column(40 * 40, 0);
    for (int r = 0; r < 24; ++r)
        column[static_cast<std::size_t>(r)] = 1;
    QTest::newRow("43h at y 37") << image(false, 0, 37, column) << QStringLiteral("0,37,FFFFFF");
    QTest::newRow("4Dh clipped, empty") << image(true, 470, 38, drawing(40, 40, {}))
                                        << QStringLiteral("470,38,2,") + QString(40, QLatin1Char('0'));
    QTest::newRow("4Dh dots outside the area are not sent")
        << image(true, 479, 39, drawing(40, 40, {{1, 0}, {0, 8}})) << QStringLiteral("479,39,1,00");

    std::vector<std::int16_t> top(24 * 24, 0);
    for (int r = 0; r < 8; ++r)
        top[static_cast<std::size_t>(r)] = 1;
    QTest::newRow("44h 24 dot") << ExternalFontData(FontSizeFor(true, true), QStringLiteral("3"), top)
                                << QStringLiteral("0,3,FF") + QStringLiteral("00").repeated(71);
    QTest::newRow("45h 16 dot") << ExternalFontData(FontSizeFor(false, false), QStringLiteral("A"),
                                                    drawing(24, 24, {{0, 0}, {7, 15}}))
                                << QStringLiteral("1,A,0100") + QStringLiteral("0000").repeated(6) +
                                       QStringLiteral("0080");
    QTest::newRow("45h 24 dot, empty") << ExternalFontData(FontSizeFor(false, true), QStringLiteral("0"), {})
                                       << QStringLiteral("0,0,") + QString(72, QLatin1Char('0'));

    QTest::newRow("4Eh CODABAR with Subscript")
        << BarcodeData(barcode(7, {1, 2, 3}, 0, QLatin1Char('A'), QLatin1Char('D')))
        << QStringLiteral("0,47,7,AD,123");
    QTest::newRow("4Eh Code 39") << BarcodeData(barcode(2, {1, 12, 13})) << QStringLiteral("0,47,2,1 $");
    QTest::newRow("4Eh ITF with Subscript")
        << BarcodeData(barcode(5, {1, 2, 3, 4, 5, 6, 7, 8})) << QStringLiteral("0,47,5,12345678");
    QTest::newRow("4Eh Code 128 Set C, no data")
        << BarcodeData(barcode(0, {}, 2)) << QStringLiteral("0,47,0,C,");
    QTest::newRow("4Eh Code 128 function keys")
        << BarcodeData(barcode(1, {98, 99, 102})) << QStringLiteral("0,47,1,A,626366");
}

void TestCommandData::composedTexts()
{
    QFETCH(QString, data);
    QFETCH(QString, text);
    QCOMPARE(data, AsciiToHex(text));
}

void TestCommandData::checksRefuse_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("expected");

    QTest::newRow("31h 0 sends nothing") << WriteTrackAccepts(0) << false;
    QTest::newRow("31h negative") << WriteTrackAccepts(-1) << false;
    QTest::newRow("31h 8") << WriteTrackAccepts(8) << true;
    QTest::newRow("46h 3") << DischargeMethodAccepts(3) << false;
    QTest::newRow("46h -1") << DischargeMethodAccepts(-1) << false;
    QTest::newRow("46h 0") << DischargeMethodAccepts(0) << true;
    QTest::newRow("5Ah buzzer 6") << LedBuzzerAccepts({6, 0, 0}) << false;
    QTest::newRow("5Ah colour 3") << LedBuzzerAccepts({0, 3, 0}) << false;
    QTest::newRow("5Ah LED 5") << LedBuzzerAccepts({0, 0, 5}) << true;
    QTest::newRow("91h empty") << SettingAccepts(QString()) << false;
    QTest::newRow("direction 4") << DirectionAccepts(4) << false;
    QTest::newRow("x 400 vertical") << InRange(RangeCheckFor(NumberBoxId::XCoordinate, true),
                                               QStringLiteral("400"))
                                    << false;
    QTest::newRow("x 400 horizontal")
        << InRange(RangeCheckFor(NumberBoxId::XCoordinate, false), QStringLiteral("400")) << true;
    QTest::newRow("y 400 horizontal")
        << InRange(RangeCheckFor(NumberBoxId::YCoordinate, false), QStringLiteral("400")) << false;
    QTest::newRow("image 2000") << InRange(RangeCheckFor(NumberBoxId::ImageNo, true), QStringLiteral("2000"))
                                << false;
    QTest::newRow("image x 480") << ImageXAccepts(480) << false;
    QTest::newRow("image y 40") << ImageYAccepts(40) << false;
    QTest::newRow("track 1 lower case")
        << TrackTextAllowed(QStringLiteral("abc"), QStringLiteral("20h - 5Eh")) << false;
    QTest::newRow("track 2 colon") << TrackTextAllowed(QStringLiteral("12:3"), QStringLiteral("30h - 3Eh"))
                                   << true;
    QTest::newRow("Code 128 twelve keys")
        << BarcodeKeysAccepted(barcode(0, std::vector<int>(12, 1))) << false;
    QTest::newRow("Code 128 eleven keys") << BarcodeKeysAccepted(barcode(0, std::vector<int>(11, 1))) << true;
    QTest::newRow("ITF symbol key") << BarcodeKeysAccepted(barcode(4, {10})) << false;
    QTest::newRow("CODABAR key 16") << BarcodeKeysAccepted(barcode(6, {16})) << false;
}

void TestCommandData::checksRefuse()
{
    QFETCH(bool, accepted);
    QTEST(accepted, "expected");
}

void TestCommandData::barcodeTextToKeys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("codeSet");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("dataString"); // what the key presses append, or the bad index

    QTest::newRow("Set B letters") << 0 << 1 << QStringLiteral("A1") << true << QStringLiteral("2111");
    QTest::newRow("Set B lower case") << 0 << 1 << QStringLiteral("a~") << true << QStringLiteral("415E");
    QTest::newRow("Set A refuses lower case")
        << 0 << 0 << QStringLiteral("Aa") << false << QStringLiteral("1");
    QTest::newRow("Set A control character")
        << 0 << 0 << QStringLiteral("\r") << true << QStringLiteral("4D");
    QTest::newRow("Set C digit pairs") << 0 << 2 << QStringLiteral("0099") << true << QStringLiteral("0063");
    QTest::newRow("Set C odd digit") << 0 << 2 << QStringLiteral("123") << false << QStringLiteral("2");
    QTest::newRow("Code 39 symbols") << 2 << 0 << QStringLiteral("1 $%") << true << QStringLiteral("1 $%");
    QTest::newRow("Code 39 letter") << 2 << 0 << QStringLiteral("1A") << false << QStringLiteral("1");
    QTest::newRow("CODABAR colon") << 6 << 0 << QStringLiteral("1:2") << true << QStringLiteral("1:2");
    QTest::newRow("CODABAR percent") << 6 << 0 << QStringLiteral("%") << false << QStringLiteral("0");
    QTest::newRow("ITF dash") << 4 << 0 << QStringLiteral("1-") << false << QStringLiteral("1");
}

void TestCommandData::barcodeTextToKeys()
{
    QFETCH(int, type);
    QFETCH(int, codeSet);
    QFETCH(QString, text);
    QFETCH(QString, dataString);
    std::vector<int> keys;
    int bad = -1;
    const bool ok = KeysForText(FamilyOf(type), codeSet, text, &keys, &bad);
    QTEST(ok, "ok");
    if (!ok) {
        QCOMPARE(QString::number(bad), dataString);
        return;
    }
    QString appended;
    for (const int key : keys)
        appended += KeyText(FamilyOf(type), key);
    QCOMPARE(appended, dataString);
}

QTEST_GUILESS_MAIN(TestCommandData)
#include "test_command_data.moc"
