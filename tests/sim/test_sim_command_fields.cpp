// The data field readers below the card face and the simulated unit: what they take apart, and that
// every field the unit accepts is read by them to the same values, so that the face draws what the unit
// kept. Where the readers give fields the unit still refuses (values off the card, characters outside
// a set), the row says so.
#include "command_fields.h"
#include "unit_model.h"

#include <QtTest>

using namespace pelmora;
using namespace pelmora::sim;

namespace {

// The fields one reader gives, as one line; "null" when it cannot read the data.
QString readFields(std::uint8_t code, const QByteArray& data)
{
    const auto hex = [](const QByteArray& b) { return QString::fromLatin1(b.toHex().toUpper()); };
    switch (code) {
    case 0x41:
    case 0x42:
        if (const auto h = ReadPrintHeader(data))
            return QStringLiteral("%1 at %2,%3: %4")
                .arg(h->arrangement)
                .arg(h->x)
                .arg(h->y)
                .arg(QString::fromLatin1(h->rest));
        break;
    case 0x43:
    case 0x4D:
        if (const auto i = ReadExternalImage(data, code == 0x4D))
            return QStringLiteral("%1 x %2 at %3,%4: %5")
                .arg(i->columns)
                .arg(i->bands)
                .arg(i->x)
                .arg(i->y)
                .arg(hex(i->bytes));
        break;
    case 0x44:
    case 0x45:
        if (const auto c = ReadExternalCharacter(data, code == 0x44))
            return QStringLiteral("%1 dot %2: %3 bytes")
                .arg(c->size24 ? 24 : 16)
                .arg(QString::fromLatin1(c->number))
                .arg(c->bytes.size());
        break;
    case 0x4E:
        if (const auto b = ReadBarcode(data))
            return QStringLiteral("type %1 Y %2-%3 set '%4' start/stop '%5': %6")
                .arg(b->type)
                .arg(b->startY)
                .arg(b->endY)
                .arg(b->codeSet ? QString(QLatin1Char(b->codeSet)) : QString())
                .arg(QString::fromLatin1(b->startStop), QString::fromLatin1(b->content));
        break;
    }
    return QStringLiteral("null");
}

// The unit's answer to one request on a fresh unit with a card inside: its status as two hex digits,
// or "reject" for the bare reject byte.
QString unitAnswer(std::uint8_t code, const QByteArray& data)
{
    UnitSettings settings;
    settings.cardInside = true;
    UnitModel model(settings);
    const Outcome out = model.request(code, data);
    if (out.replies.empty() || out.replies.front().reject)
        return QStringLiteral("reject");
    return QString::number(out.replies.front().status, 16).toUpper();
}

} // namespace

class TestSimCommandFields : public QObject {
    Q_OBJECT

private slots:
    void readersAndUnitAgree_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fields"); // what the reader gives
        QTest::addColumn<QString>("unit");   // the unit's status

        const auto zeros = [](int hexDigits) { return QByteArray(hexDigits, '0'); };

        // Print header: the rest keeps its commas.
        QTest::newRow("41h text with commas") << 0x41 << QByteArray("2,0,47,a,b") << "2 at 0,47: a,b"
                                              << "20";
        QTest::newRow("41h four digit coordinate") << 0x41 << QByteArray("1,0479,0319,x") << "1 at 479,319: x"
                                                   << "20";
        QTest::newRow("41h off the card: read, refused") << 0x41 << QByteArray("0,320,0,x") << "0 at 320,0: x"
                                                         << "51";
        QTest::newRow("41h five digits") << 0x41 << QByteArray("0,00001,0,x") << "null"
                                         << "41";
        QTest::newRow("41h arrangement 4") << 0x41 << QByteArray("4,0,0,x") << "null"
                                           << "41";
        QTest::newRow("41h arrangement of two digits") << 0x41 << QByteArray("01,0,0,x") << "null"
                                                       << "41";
        QTest::newRow("41h signed coordinate") << 0x41 << QByteArray("0,+1,0,x") << "null"
                                               << "41";
        QTest::newRow("41h no text field") << 0x41 << QByteArray("0,1,2") << "null"
                                           << "41";
        QTest::newRow("42h image number") << 0x42 << QByteArray("3,10,20,0") << "3 at 10,20: 0"
                                          << "20";

        // External images.
        QTest::newRow("43h one column") << 0x43 << QByteArray("7,1,0180") << "1 x 2 at 7,1: 0180"
                                        << "20";
        QTest::newRow("43h lower-case hex") << 0x43 << QByteArray("0,0,ff") << "1 x 1 at 0,0: FF"
                                            << "20";
        QTest::newRow("43h six bytes: read, refused")
            << 0x43 << QByteArray("0,0,") + zeros(12) << "1 x 6 at 0,0: " + QString(12, QLatin1Char('0'))
            << "4C";
        QTest::newRow("43h off the area: read, rejected")
            << 0x43 << QByteArray("480,0,FF") << "1 x 1 at 480,0: FF"
            << "reject";
        QTest::newRow("43h odd hex") << 0x43 << QByteArray("0,0,FFF") << "null"
                                     << "4C";
        QTest::newRow("43h not hex") << 0x43 << QByteArray("0,0,FG") << "null"
                                     << "4C";
        QTest::newRow("43h no bytes") << 0x43 << QByteArray("0,0,") << "null"
                                      << "4C";
        QTest::newRow("4Dh two columns of two")
            << 0x4D << QByteArray("5,6,2,01020304") << "2 x 2 at 5,6: 01020304"
            << "20";
        QTest::newRow("4Dh 41 columns: read, refused")
            << 0x4D << QByteArray("0,0,1,") + zeros(82) << "41 x 1 at 0,0: " + QString(82, QLatin1Char('0'))
            << "4C";
        QTest::newRow("4Dh length 0") << 0x4D << QByteArray("0,0,0,00") << "null"
                                      << "4C";
        QTest::newRow("4Dh not whole columns") << 0x4D << QByteArray("0,0,2,000000") << "null"
                                               << "4C";

        // External characters: the byte count follows the size.
        QTest::newRow("44h 24 dot") << 0x44 << QByteArray("0,3,") + zeros(144) << "24 dot 3: 72 bytes"
                                    << "20";
        QTest::newRow("44h 16 dot, lower-case number")
            << 0x44 << QByteArray("1,f,") + zeros(64) << "16 dot F: 32 bytes"
            << "20";
        QTest::newRow("45h 12 x 24") << 0x45 << QByteArray("0,0,") + zeros(72) << "24 dot 0: 36 bytes"
                                     << "20";
        QTest::newRow("45h with 44h data") << 0x45 << QByteArray("0,0,") + zeros(144) << "null"
                                           << "4C";
        QTest::newRow("44h number 12: read, refused")
            << 0x44 << QByteArray("0,12,") + zeros(144) << "24 dot 12: 72 bytes"
            << "4C";
        QTest::newRow("44h size 2") << 0x44 << QByteArray("2,0,") + zeros(144) << "null"
                                    << "4C";

        // Barcodes: the code set only for Code 128, start and stop only for CODABAR.
        QTest::newRow("4Eh Code 128")
            << 0x4E << QByteArray("0,47,0,B,2111") << "type 0 Y 0-47 set 'B' start/stop '': 2111"
            << "20";
        QTest::newRow("4Eh data keeps its commas")
            << 0x4E << QByteArray("0,47,7,AD,1,2") << "type 7 Y 0-47 set '' start/stop 'AD': 1,2"
            << "41";
        QTest::newRow("4Eh CODABAR digits")
            << 0x4E << QByteArray("0,47,6,AD,123") << "type 6 Y 0-47 set '' start/stop 'AD': 123"
            << "20";
        QTest::newRow("4Eh Code 39 takes no option")
            << 0x4E << QByteArray("0,47,2,A,1") << "type 2 Y 0-47 set '' start/stop '': A,1"
            << "41";
        QTest::newRow("4Eh ITF") << 0x4E << QByteArray("0,47,5,1234")
                                 << "type 5 Y 0-47 set '' start/stop '': 1234"
                                 << "20";
        QTest::newRow("4Eh code set D: read, refused")
            << 0x4E << QByteArray("0,47,1,D,01") << "type 1 Y 0-47 set 'D' start/stop '': 01"
            << "41";
        QTest::newRow("4Eh end off the card: read, refused")
            << 0x4E << QByteArray("0,480,4,12") << "type 4 Y 0-480 set '' start/stop '': 12"
            << "51";
        QTest::newRow("4Eh Code 128 code set of two") << 0x4E << QByteArray("0,47,0,AB,01") << "null"
                                                      << "41";
        QTest::newRow("4Eh CODABAR without start and stop") << 0x4E << QByteArray("0,47,6,123") << "null"
                                                            << "41";
        QTest::newRow("4Eh type 8") << 0x4E << QByteArray("0,47,8,1") << "null"
                                    << "41";
    }

    // GIVEN a data field, WHEN the reader and a fresh unit take it, THEN the reader gives these fields,
    // the unit this answer, and whatever the unit accepts the reader reads.
    void readersAndUnitAgree()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QString, fields);
        QFETCH(QString, unit);
        const auto c = static_cast<std::uint8_t>(code);
        QCOMPARE(readFields(c, data), fields);
        QCOMPARE(unitAnswer(c, data), unit);
        if (unit == QLatin1String("20"))
            QVERIFY(fields != QLatin1String("null"));
    }
};

QTEST_GUILESS_MAIN(TestSimCommandFields)
#include "test_sim_command_fields.moc"
