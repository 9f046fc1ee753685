// The card face model and its renderer: where 41h text lands in both arrangement spaces, how the size,
// move and spacing sequences change it, registered characters and images dot for dot, barcodes at
// their position, the clearing and printing commands, and positions off the card.
#include "barcode_encoder.h"
#include "card_face.h"
#include "card_geometry.h"
#include "card_picture.h"
#include "charset.h"
#include "glyph_font.h"

#include <QtTest>

using namespace pelmora;

namespace {

const QByteArray kEsc("\x1b");

// 44h data of a 24 x 24 character with every dot set.
QByteArray solidDouble24(char number)
{
    return QByteArray("0,") + number + ',' + QByteArray(144, 'F');
}

// Dot bytes of a pattern that no shift or mirror reproduces: dot (c, r) set when (3c + 5r + c*r) % 7 < 3.
bool patternDot(int c, int r)
{
    return (3 * c + 5 * r + c * r) % 7 < 3;
}
QByteArray patternBytes(int columns, int bands)
{
    QByteArray out;
    for (int c = 0; c < columns; ++c)
        for (int b = 0; b < bands; ++b) {
            int byte = 0;
            for (int k = 0; k < 8; ++k)
                if (patternDot(c, b * 8 + k))
                    byte |= 1 << k;
            out += QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        }
    return out;
}

QRect textBounds(const QByteArray& data41)
{
    CardFace face;
    face.apply(0x41, data41);
    return face.printBuffer().bounds();
}

// Bounds of the text as drawn relative to its reference point, the bottom left dot of its first cell, in
// the horizontal space (the face itself).
QRect relativeBounds(const QByteArray& body, int x = 100, int y = 150)
{
    return textBounds("1," + QByteArray::number(x) + ',' + QByteArray::number(y) + ',' + body)
        .translated(-x, -y);
}

} // namespace

class TestCardFace : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A full 24-dot cell at each corner of both spaces covers exactly the rectangle the space maps to on
    // the face; a one-byte character stays inside its 12 x 24 cell there.
    void textAtCorners_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("faceCell"); // the 24 x 24 cell on the face

        // Vertical: space (x, y) is face (479 - y, x).
        QTest::newRow("vertical top left") << 0 << 0 << 23 << QRect(456, 0, 24, 24);
        QTest::newRow("vertical top right") << 2 << 296 << 23 << QRect(456, 296, 24, 24);
        QTest::newRow("vertical bottom left") << 0 << 0 << 479 << QRect(0, 0, 24, 24);
        QTest::newRow("vertical bottom right") << 2 << 296 << 479 << QRect(0, 296, 24, 24);
        QTest::newRow("horizontal top left") << 1 << 0 << 23 << QRect(0, 0, 24, 24);
        QTest::newRow("horizontal top right") << 3 << 456 << 23 << QRect(456, 0, 24, 24);
        QTest::newRow("horizontal bottom left") << 1 << 0 << 319 << QRect(0, 296, 24, 24);
        QTest::newRow("horizontal bottom right") << 3 << 456 << 319 << QRect(456, 296, 24, 24);
    }
    void textAtCorners()
    {
        QFETCH(int, arrangement);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QRect, faceCell);
        const QByteArray header =
            QByteArray::number(arrangement) + ',' + QByteArray::number(x) + ',' + QByteArray::number(y) + ',';
        CardFace face;
        face.apply(0x44, solidDouble24('0'));
        face.apply(0x41, header + kEsc + "G0");
        QCOMPARE(face.printBuffer().bounds(), faceCell);
        QCOMPARE(face.printBuffer().count(), 24 * 24);
        QCOMPARE(face.lastTextCells(), faceCell);

        // The one-byte cell is the left half of the square one.
        const QRect ank = textBounds(header + "H");
        const QRect half = RectToFace(ArrangementOrientation(arrangement), QRect(x, y - 23, 12, 24));
        QVERIFY2(
            half.contains(ank),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(ank.x()).arg(ank.y()).arg(ank.width()).arg(ank.height())));
        QVERIFY(ank.width() * ank.height() > 12 * 24 / 3);
    }

    // Each size sequence scales the drawing about the reference point by the factors it states.
    void sizeSequencesScale_data()
    {
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<int>("scaleX");
        QTest::addColumn<int>("scaleY");

        QTest::newRow("ESC E11") << kEsc + "E11" << 1 << 1;
        QTest::newRow("ESC E12 widens") << kEsc + "E12" << 2 << 1;
        QTest::newRow("ESC E21 heightens") << kEsc + "E21" << 1 << 2;
        QTest::newRow("ESC E22 both") << kEsc + "E22" << 2 << 2;
        QTest::newRow("ESC e22 lower case") << kEsc + "e22" << 2 << 2;
        QTest::newRow("ESC W2") << kEsc + "W2" << 2 << 1;
        QTest::newRow("ESC V2") << kEsc + "V2" << 1 << 2;
        QTest::newRow("ESC w2 ESC v2") << kEsc + "w2" + kEsc + "v2" << 2 << 2;
        QTest::newRow("ESC E22 then ESC W1") << kEsc + "E22" + kEsc + "W1" << 1 << 2;
    }
    void sizeSequencesScale()
    {
        QFETCH(QByteArray, sequence);
        QFETCH(int, scaleX);
        QFETCH(int, scaleY);
        const QRect plain = relativeBounds("HW");
        const QRect scaled = relativeBounds(sequence + "HW");
        // Reference point at (0, 0): dot columns from the left and rows up from the bottom scale.
        QCOMPARE(scaled.left(), plain.left() * scaleX);
        QCOMPARE(scaled.width(), plain.width() * scaleX);
        QCOMPARE(scaled.bottom(), plain.bottom() * scaleY);
        QCOMPARE(scaled.height(), plain.height() * scaleY);
    }

    // A size sequence whose digits are not a size is skipped with its letter; the digits print.
    void malformedSequenceSkipsEscAndLetter()
    {
        QCOMPARE(relativeBounds(kEsc + "E13HW"), relativeBounds("13HW"));
        QCOMPARE(relativeBounds(kEsc + "W3HW"), relativeBounds("3HW"));
        QCOMPARE(relativeBounds(kEsc + "QHW"), relativeBounds("HW"));
        QCOMPARE(relativeBounds(kEsc + "X12" + "HW"), relativeBounds("12HW"));
    }

    // ESC F chooses the 16 or 24 dot set; ESC B thickens the lines without moving the cell.
    void fontAndLineWidth()
    {
        const QRect dots24 = relativeBounds("H");
        const QRect dots16 = relativeBounds(kEsc + "F0H");
        QVERIFY(QRect(0, -15, 8, 16).contains(dots16));
        QVERIFY(QRect(0, -23, 12, 24).contains(dots24));
        QVERIFY(dots16.height() < dots24.height());
        QCOMPARE(relativeBounds(kEsc + "F1H"), dots24);

        CardFace plain;
        plain.apply(0x41, "1,100,150,H");
        CardFace heavy;
        heavy.apply(0x41, "1,100,150," + kEsc + "B2H");
        QVERIFY(heavy.printBuffer().count() > plain.printBuffer().count());
        QCOMPARE(heavy.printBuffer().bounds().left(), plain.printBuffer().bounds().left());
        QVERIFY(QRect(100, 127, 12, 24).contains(heavy.printBuffer().bounds()));
    }

    // Coordinates and moves shift what follows by the stated number of dots.
    void movesShift_data()
    {
        QTest::addColumn<QByteArray>("moves");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");

        QTest::newRow("ESC X050") << kEsc + "X050" << 50 - 100 << 0;
        QTest::newRow("ESC x lower case") << kEsc + "x250" << 150 << 0;
        QTest::newRow("ESC Y200") << kEsc + "Y200" << 0 << 50;
        QTest::newRow("ESC X and ESC Y") << kEsc + "X000" + kEsc + "Y023" << -100 << -127;
        QTest::newRow("ESC s03: three one-byte cells") << kEsc + "s03" << 36 << 0;
        QTest::newRow("ESC s with ESC W2") << kEsc + "W2" + kEsc + "s01" + kEsc + "W1" << 24 << 0;
        QTest::newRow("ESC s with dot space") << kEsc + "d2" + kEsc + "s02" << 28 << 0;
        QTest::newRow("ESC S02: two two-byte cells") << kEsc + "S02" << 48 << 0;
        QTest::newRow("ESC S with ESC D") << kEsc + "D5" + kEsc + "S01" << 29 << 0;
        QTest::newRow("ESC s with the 16 dot set") << kEsc + "F0" + kEsc + "s02" + kEsc + "F1" << 16 << 0;
        QTest::newRow("ESC L02: two lines") << kEsc + "L02" << 0 << 48;
        QTest::newRow("ESC l with ESC M") << kEsc + "M3" + kEsc + "l01" << 0 << 27;
        QTest::newRow("ESC L with ESC V2") << kEsc + "V2" + kEsc + "V1" + kEsc + "L01" << 0 << 24;
        QTest::newRow("CR LF back to the start") << QByteArray("AB\r\n") << 0 << 24;
        QTest::newRow("CR LF with ESC M") << kEsc + "MF" + "AB\r\n" << 0 << 39;
        QTest::newRow("LF alone keeps the column") << QByteArray("A\n") << 12 << 24;
        QTest::newRow("CR after ESC X returns there") << kEsc + "X200" + "AB\r" << 100 << 0;
        QTest::newRow("ESC s00 stays") << kEsc + "s00" << 0 << 0;
    }
    void movesShift()
    {
        QFETCH(QByteArray, moves);
        QFETCH(int, dx);
        QFETCH(int, dy);
        const QRect plain = textBounds("1,100,150,Z");
        // The blank characters and sequences before Z leave no dots of their own.
        QByteArray body = moves;
        body.replace("AB", "  ");
        body.replace("A", " ");
        QCOMPARE(textBounds("1,100,150," + body + "Z"), plain.translated(dx, dy));
    }

    // Dot spaces open gaps to the right of each character of their kind.
    void dotSpacesWiden_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("extra");

        QTest::newRow("ESC d3 between one-byte characters") << kEsc + "d3" + "ZZZ" << 6;
        QTest::newRow("ESC dF") << kEsc + "dF" + "ZZ" << 15;
        QTest::newRow("ESC D leaves one-byte characters alone") << kEsc + "D9" + "ZZ" << 0;
        QTest::newRow("ESC D3 between two-byte characters") << kEsc + "D3" + kEsc + "G1" + kEsc + "G1" << 3;
        QTest::newRow("ESC d leaves two-byte characters alone")
            << kEsc + "d7" + kEsc + "G1" + kEsc + "G1" << 0;
    }
    void dotSpacesWiden()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, extra);
        QByteArray plainText = text;
        plainText.remove(0, 3); // the spacing sequence
        CardFace spaced;
        spaced.apply(0x44, solidDouble24('1'));
        spaced.apply(0x41, "1,10,100," + text);
        CardFace plain;
        plain.apply(0x44, solidDouble24('1'));
        plain.apply(0x41, "1,10,100," + plainText);
        const QRect a = plain.printBuffer().bounds();
        const QRect b = spaced.printBuffer().bounds();
        QCOMPARE(b.left(), a.left());
        QCOMPARE(b.width(), a.width() + extra);
        QCOMPARE(b.height(), a.height());
    }

    // A registered character lands dot for dot in its cell, in either space, and ESC W doubles each dot.
    void externalCharacterBitExact_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<int>("scaleX");

        QTest::newRow("ESC G 24 dot two-byte")
            << 0x44 << QByteArray("0") << QByteArray("G") << 24 << 24 << 1 << 1;
        QTest::newRow("ESC I 16 dot two-byte")
            << 0x44 << QByteArray("1") << QByteArray("I") << 16 << 16 << 3 << 1;
        QTest::newRow("ESC g 24 dot one-byte")
            << 0x45 << QByteArray("0") << QByteArray("g") << 12 << 24 << 1 << 1;
        QTest::newRow("ESC i 16 dot one-byte")
            << 0x45 << QByteArray("1") << QByteArray("i") << 8 << 16 << 1 << 1;
        QTest::newRow("ESC G vertical") << 0x44 << QByteArray("0") << QByteArray("G") << 24 << 24 << 0 << 1;
        QTest::newRow("ESC g doubled in width")
            << 0x45 << QByteArray("0") << QByteArray("g") << 12 << 24 << 1 << 2;
    }
    void externalCharacterBitExact()
    {
        QFETCH(int, command);
        QFETCH(QByteArray, size);
        QFETCH(QByteArray, sequence);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, arrangement);
        QFETCH(int, scaleX);
        const int x = 40;
        const int y = 200;
        CardFace face;
        face.apply(static_cast<std::uint8_t>(command), size + ",a," + patternBytes(columns, rows / 8));
        face.apply(0x41, QByteArray::number(arrangement) + ',' + QByteArray::number(x) + ',' +
                             QByteArray::number(y) + ',' + kEsc + "W" + QByteArray::number(scaleX) + kEsc +
                             sequence + 'A');
        const Orientation o = ArrangementOrientation(arrangement);
        int expectedCount = 0;
        for (int c = 0; c < columns * scaleX; ++c)
            for (int r = 0; r < rows; ++r) {
                const QPoint p = ToFace(o, x + c, y - rows + 1 + r);
                const bool expected = patternDot(c / scaleX, r);
                expectedCount += expected ? 1 : 0;
                QVERIFY2(face.printBuffer().dot(p.x(), p.y()) == expected,
                         qPrintable(QStringLiteral("column %1 row %2").arg(c).arg(r)));
            }
        QCOMPARE(face.printBuffer().count(), expectedCount);
    }

    // An unregistered number draws nothing but still takes its cell.
    void unregisteredCharacterKeepsItsCell()
    {
        const QRect plain = textBounds("1,10,100,Z");
        QCOMPARE(textBounds("1,10,100," + kEsc + "G7Z"), plain.translated(24, 0));
        QCOMPARE(textBounds("1,10,100," + kEsc + "i7Z"), plain.translated(8, 0));
    }

    // 43h and 4Dh put their dots at X and band Y bit for bit; what reaches past the card is cut off.
    void imageBitExact_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("visibleColumns");
        QTest::addColumn<int>("visibleBands");

        QTest::newRow("4Dh 40 x 40 in the middle") << 0x4D << 100 << 10 << 40 << 5 << 40 << 5;
        QTest::newRow("4Dh at the bottom right corner") << 0x4D << 440 << 35 << 40 << 5 << 40 << 5;
        QTest::newRow("4Dh clipped on the right") << 0x4D << 470 << 0 << 40 << 5 << 10 << 5;
        QTest::newRow("4Dh clipped at the bottom") << 0x4D << 0 << 38 << 3 << 5 << 3 << 2;
        QTest::newRow("43h one column") << 0x43 << 479 << 0 << 1 << 5 << 1 << 5;
        QTest::newRow("43h at the last band") << 0x43 << 7 << 39 << 1 << 1 << 1 << 1;
        QTest::newRow("43h below the card") << 0x43 << 7 << 40 << 1 << 2 << 1 << 0;
    }
    void imageBitExact()
    {
        QFETCH(int, command);
        QFETCH(int, x);
        QFETCH(int, band);
        QFETCH(int, columns);
        QFETCH(int, bands);
        QFETCH(int, visibleColumns);
        QFETCH(int, visibleBands);
        QByteArray data = QByteArray::number(x) + ',' + QByteArray::number(band) + ',';
        if (command == 0x4D)
            data += QByteArray::number(bands) + ',';
        data += patternBytes(columns, bands);
        CardFace face;
        face.apply(static_cast<std::uint8_t>(command), data);
        int expected = 0;
        for (int c = 0; c < visibleColumns; ++c)
            for (int r = 0; r < visibleBands * 8; ++r) {
                QCOMPARE(face.imageRegister().dot(x + c, band * 8 + r), patternDot(c, r));
                expected += patternDot(c, r) ? 1 : 0;
            }
        QCOMPARE(face.imageRegister().count(), expected);
        QVERIFY(face.printBuffer().isEmpty());
    }

    // The bars stand from Y start to Y end in the vertical space, the first bar at X 0, and follow the
    // modules of the shared encoder one dot each.
    void barcodeStartsAtItsPosition_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("option");
        QTest::addColumn<QByteArray>("content");

        QTest::newRow("Code 128") << QByteArray("20,67,0,B,2111") << 0 << QByteArray("B")
                                  << QByteArray("2111");
        QTest::newRow("Code 39") << QByteArray("0,47,2,1 $") << 2 << QByteArray() << QByteArray("1 $");
        QTest::newRow("ITF") << QByteArray("100,300,4,12345678") << 4 << QByteArray()
                             << QByteArray("12345678");
        QTest::newRow("CODABAR") << QByteArray("400,479,6,AD,123") << 6 << QByteArray("AD")
                                 << QByteArray("123");
    }
    void barcodeStartsAtItsPosition()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, type);
        QFETCH(QByteArray, option);
        QFETCH(QByteArray, content);
        const QList<QByteArray> fields = data.split(',');
        const int startY = fields.at(0).toInt();
        const int endY = fields.at(1).toInt();
        const BarcodeImage image = RenderBarcode(type, option.isEmpty() ? 'A' : option.at(0),
                                                 QString::fromLatin1(option), QString::fromLatin1(content));
        QVERIFY(!image.modules.isEmpty());
        CardFace face;
        face.apply(0x4E, data);
        QCOMPARE(face.barcodeCount(), 1);
        const DotBitmap& b = face.printBuffer();
        // Vertical space (x, y) is face (479 - y, x).
        for (int i = 0; i < image.modules.size(); ++i) {
            const bool bar = image.modules.at(i) == QLatin1Char('1');
            QCOMPARE(b.dot(479 - startY, i), bar);
            QCOMPARE(b.dot(479 - endY, i), bar);
        }
        QVERIFY(b.dot(479 - startY, 0));
        QVERIFY(!b.dot(479 - startY + 1, 0));
        QCOMPARE(b.bounds(), QRect(QPoint(479 - endY, 0),
                                   QPoint(479 - startY, image.modules.lastIndexOf(QLatin1Char('1')))));
    }

    // A "with Subscript" type adds its text under the bars; a plain one does not.
    void barcodeSubscript()
    {
        CardFace plain;
        plain.apply(0x4E, "0,47,2,123");
        CardFace subscript;
        subscript.apply(0x4E, "0,47,3,123");
        const QRect bars = plain.printBuffer().bounds();
        const QRect all = subscript.printBuffer().bounds();
        QCOMPARE(all.right(), bars.right());
        QVERIFY(all.left() < bars.left()); // further down the vertical space
    }

    // What each clearing and printing command leaves on the face and in the buffers.
    void clearAndPrint_data()
    {
        QTest::addColumn<QList<int>>("commands"); // 0xA1: text A, 0xB1: text B, 0xC3: image C
        QTest::addColumn<QString>("face");        // which items the face shows
        QTest::addColumn<QString>("pending");     // which items a print would add

        QTest::newRow("nothing printed yet") << QList<int>{0xA1, 0xC3} << ""
                                             << "AC";
        QTest::newRow("47h prints the buffer") << QList<int>{0xA1, 0xC3, 0x47} << "AC"
                                               << "AC";
        QTest::newRow("46h erases, then prints") << QList<int>{0xA1, 0x46, 0x40, 0xB1, 0x46} << "B"
                                                 << "B";
        QTest::newRow("47h prints over the face") << QList<int>{0xA1, 0x46, 0x40, 0xB1, 0x47} << "AB"
                                                  << "B";
        QTest::newRow("48h only erases") << QList<int>{0xA1, 0x46, 0x48} << ""
                                         << "A";
        QTest::newRow("40h keeps the image register") << QList<int>{0xA1, 0xC3, 0x40, 0x47} << "C"
                                                      << "C";
        QTest::newRow("49h clears both") << QList<int>{0xA1, 0xC3, 0x49, 0x47} << ""
                                         << "";
        QTest::newRow("5Fh resets both") << QList<int>{0xA1, 0xC3, 0x47, 0x5F} << "AC"
                                         << "";
        QTest::newRow("a print keeps the buffers") << QList<int>{0xB1, 0x46, 0x47} << "B"
                                                   << "B";
        QTest::newRow("other commands leave all as it was") << QList<int>{0xA1, 0x47, 0x21, 0x59, 0x50} << "A"
                                                            << "A";
    }
    void clearAndPrint()
    {
        QFETCH(QList<int>, commands);
        QFETCH(QString, face);
        QFETCH(QString, pending);
        const QByteArray textA = "1,10,40,Text A";
        const QByteArray textB = "3,10,300,Text B";
        const QByteArray imageC = "200,10,5," + patternBytes(40, 5);
        const auto apply = [&](CardFace& f, int command) {
            if (command == 0xA1)
                f.apply(0x41, textA);
            else if (command == 0xB1)
                f.apply(0x41, textB);
            else if (command == 0xC3)
                f.apply(0x4D, imageC);
            else
                f.apply(static_cast<std::uint8_t>(command), command >= 0x46 && command <= 0x48 ? "0" : "");
        };
        const auto expected = [&](const QString& items) {
            CardFace f;
            for (const QChar item : items)
                apply(f, item == QLatin1Char('A') ? 0xA1 : item == QLatin1Char('B') ? 0xB1 : 0xC3);
            return f.pending();
        };
        CardFace model;
        for (const int c : commands)
            apply(model, c);
        QCOMPARE(model.face(), expected(face));
        QCOMPARE(model.pending(), expected(pending));
    }

    // Overwrite clears what lies under a character's cell; added writing keeps it.
    void overwriteAndAddedWriting()
    {
        const QByteArray box(QByteArray("0,0,") + QByteArray(144, 'F'));
        CardFace over;
        over.apply(0x44, box);
        over.apply(0x41, "1,100,100," + kEsc + "G0");
        over.apply(0x41, "1,100,100,H");
        CardFace added;
        added.apply(0x44, box);
        added.apply(0x41, "1,100,100," + kEsc + "G0");
        added.apply(0x41, "3,100,100,H");
        QCOMPARE(added.printBuffer().count(), 24 * 24);
        const QRect cell(100, 77, 12, 24);
        CardFace alone;
        alone.apply(0x41, "1,100,100,H");
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                QCOMPARE(over.printBuffer().dot(x, y), alone.printBuffer().dot(x, y));
        QVERIFY(over.printBuffer().dot(112, 90)); // the rest of the box stays
    }

    // 42h draws a labelled frame whose bottom left is the header's point.
    void internalImageFrame()
    {
        CardFace face;
        face.apply(0x42, "1,50,100,12");
        const QRect r = face.printBuffer().bounds();
        QCOMPARE(r.left(), 50);
        QCOMPARE(r.bottom(), 100);
        QVERIFY(r.width() >= 64);
        QVERIFY(face.printBuffer().dot(50, 90));
        QVERIFY(face.printBuffer().dot(r.right(), 90));
    }

    // Positions off the card clip without a crash, and a text that starts off the card draws nothing
    // until a sequence brings it back.
    void offCardClips_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("drawsSomething");

        QTest::newRow("X past the right edge") << QByteArray("A") << QByteArray("1,9999,100,ABC") << false;
        QTest::newRow("Y below the card") << QByteArray("A") << QByteArray("0,10,9999,ABC") << false;
        QTest::newRow("Y above the first row") << QByteArray("A") << QByteArray("1,10,10,ABC") << true;
        QTest::newRow("half over the right edge") << QByteArray("A") << QByteArray("1,470,100,H") << true;
        QTest::newRow("back on the card by ESC X")
            << QByteArray("A") << QByteArray("1,9999,100,\x1bX010Z") << true;
        QTest::newRow("ESC s far off")
            << QByteArray("A") << ("1,0,100," + (kEsc + "s59").repeated(5000) + "Z") << false;
        QTest::newRow("ESC L far off")
            << QByteArray("A") << ("1,0,100," + (kEsc + "L19").repeated(5000) + "Z") << false;
        QTest::newRow("line feeds far off")
            << QByteArray("A") << ("1,0,100," + QByteArray(60000, '\n') + "Z") << false;
        QTest::newRow("sequence cut short") << QByteArray("A") << QByteArray("1,0,100,AB\x1b") << true;
        QTest::newRow("parameter cut short") << QByteArray("A") << QByteArray("1,0,100,AB\x1bX1") << true;
        QTest::newRow("image past the corner")
            << QByteArray("M") << ("479,39,5," + patternBytes(40, 5)) << true;
        QTest::newRow("image far off") << QByteArray("M") << ("9999,9999,5," + patternBytes(40, 5)) << false;
        QTest::newRow("barcode below the card") << QByteArray("N") << QByteArray("9000,9999,0,A,01") << false;
        QTest::newRow("internal image off the card")
            << QByteArray("B") << QByteArray("1,9999,9999,1") << false;
    }
    void offCardClips()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, data);
        QFETCH(bool, drawsSomething);
        const std::uint8_t code = command == "A"   ? 0x41
                                  : command == "M" ? 0x4D
                                  : command == "N" ? 0x4E
                                                   : 0x42;
        CardFace face;
        face.apply(code, data);
        face.apply(0x47, "0");
        QCOMPARE(!face.face().isEmpty(), drawsSomething);
        QVERIFY(QRect(0, 0, kFaceWidthDots, kFaceHeightDots).contains(face.face().bounds()) ||
                face.face().isEmpty());
    }

    // Data the unit could not have accepted changes nothing.
    void unreadableDataDrawsNothing_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");

        QTest::addColumn<QString>("why");

        QTest::newRow("41h without a header")
            << 0x41 << QByteArray("Test Print")
            << QStringLiteral("41h not drawn: fewer than 4 comma-separated fields");
        QTest::newRow("41h direction 4")
            << 0x41 << QByteArray("4,0,47,A")
            << QStringLiteral("41h not drawn: the arrangement field \"4\" is not a digit from 0 to 3");
        QTest::newRow("41h X empty") << 0x41 << QByteArray("2,,47,A")
                                     << QStringLiteral(
                                            "41h not drawn: the X field \"\" is not one to four digits");
        QTest::newRow("41h Y of five digits")
            << 0x41 << QByteArray("2,0,00047,A")
            << QStringLiteral("41h not drawn: the Y field \"00047\" is not one to four digits");
        QTest::newRow("42h X with a control byte")
            << 0x42
            << QByteArray("2,\x1b"
                          "1,47,0")
            << QStringLiteral("42h not drawn: the X field \"<1B>1\" is not one to four digits");
        QTest::newRow("43h odd hex") << 0x43 << QByteArray("0,0,ABC")
                                     << QStringLiteral("43h not drawn: the dots are not pairs of hex digits");
        QTest::newRow("4Dh length 0")
            << 0x4D << QByteArray("0,0,0,FF")
            << QStringLiteral("4Dh not drawn: the length field \"0\" is not one to four digits");
        QTest::newRow("44h short dots")
            << 0x44 << QByteArray("0,1,FFFF")
            << QStringLiteral("44h not registered: the dots are not 72 bytes as hex digits");
        QTest::newRow("4Eh Code 128 value 67h")
            << 0x4E << QByteArray("0,47,0,A,67")
            << QStringLiteral("4Eh not drawn: its data cannot be encoded as that barcode type");
        QTest::newRow("4Eh no data") << 0x4E << QByteArray("0,47,2,")
                                     << QStringLiteral(
                                            "4Eh not drawn: its data cannot be encoded as that barcode type");
    }
    // ... and says why, so the picture is not silently short of a command the unit took.
    void unreadableDataDrawsNothing()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QString, why);
        CardFace face;
        face.apply(static_cast<std::uint8_t>(code), data);
        QVERIFY(face.pending().isEmpty());
        QCOMPARE(face.characters().size(), 0);
        QCOMPARE(face.notDrawn(), QStringList{why});
        for (int i = 0; i < CardFace::kNotDrawnKept + 3; ++i)
            face.apply(static_cast<std::uint8_t>(code), data);
        QCOMPARE(face.notDrawn().size(), CardFace::kNotDrawnKept);
        face.clear();
        QVERIFY(face.notDrawn().isEmpty());
    }

    // In a double-byte character set a lead byte and the byte after it are one square character: ESC D
    // spaces it, ESC d does not, and the next one-byte character follows one cell on.
    void twoByteCharacterIsOneSquareCell_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("width");

        const QByteArray kanji("\x82\xa0"); // one character in Shift_JIS
        QTest::newRow("one character") << kanji << 24;
        QTest::newRow("then one byte") << kanji + "Z" << 24 + 12;
        QTest::newRow("ESC D5 after it") << kEsc + "D5" + kanji + "Z" << 24 + 5 + 12;
        QTest::newRow("ESC d5 not after it") << kEsc + "d5" + kanji + kanji << 24 + 24;
        QTest::newRow("16 dots") << kEsc + "F0" + kanji + "Z" << 16 + 8;
        QTest::newRow("twice as wide") << kEsc + "W2" + kanji << 48;
        QTest::newRow("half-width katakana is one byte") << QByteArray("\xb1Z") << 12 + 12;
    }
    void twoByteCharacterIsOneSquareCell()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, width);
        QString error;
        QVERIFY2(Charset::selectSystem(QStringLiteral("Shift_JIS"), &error), qPrintable(error));
        // The last character's cell reaches to the right edge of the text's cells.
        CardFace face;
        face.apply(0x41, "1,100,150," + body);
        Charset::selectSystem(QStringLiteral("Windows-1252"), &error);
        QCOMPARE(face.lastTextCells().width(), width);
        CardFace oneByte;
        oneByte.apply(0x41, "1,100,150,\x82\xa0");
        QCOMPARE(oneByte.lastTextCells().width(), 24); // two one-byte cells in Windows-1252
    }

    // A request packet reaches the model only with its frame and block check intact.
    void packetsAreChecked()
    {
        CardFace face;
        QVERIFY(face.applyPacket(QByteArray::fromHex("0241322C302C34372C1B473503"
                                                     "06")));
        QVERIFY(!face.applyPacket(QByteArray::fromHex("0241322C302C34372C41420300")));
        QVERIFY(!face.applyPacket(QByteArray::fromHex("024103")));
        CardFace text;
        QVERIFY(text.applyPacket(
            QByteArray::fromHex("0241312C302C34372C414203") +
            char(0x41 ^ 0x31 ^ 0x2C ^ 0x30 ^ 0x2C ^ 0x34 ^ 0x37 ^ 0x2C ^ 0x41 ^ 0x42 ^ 0x03)));
        QCOMPARE(text.printBuffer(), [] {
            CardFace f;
            f.apply(0x41, "1,0,47,AB");
            return f.printBuffer();
        }());
    }

    // The composer's draft is what the same 41h would put into the buffer, with the characters
    // registered so far, and leaves the model as it was.
    void draftMatchesTheCommand()
    {
        CardFace face;
        face.apply(0x44, solidDouble24('2'));
        const QByteArray data = "2,0,47,Test" + kEsc + "G2" + kEsc + "E22Print";
        QRect cells;
        const DotBitmap draft = face.draft(data, &cells);
        QVERIFY(face.printBuffer().isEmpty());
        face.apply(0x41, data);
        QCOMPARE(draft, face.printBuffer());
        QCOMPARE(cells, face.lastTextCells());
        QVERIFY(cells.contains(draft.bounds()));
    }

    // The picture shows the face at one pixel per dot, pending dots in their own colour, and the note.
    void pictureLayers()
    {
        CardFace face;
        face.apply(0x4D, "0,0,1,01");
        face.apply(0x47, "0");
        face.apply(0x43, "5,0,01");
        CardPictureLayers layers;
        layers.face = &face.face();
        const DotBitmap pending = face.pending();
        layers.pending = &pending;
        const QImage picture = CardPicture(layers);
        const QPoint o = CardPictureOrigin();
        QCOMPARE(picture.size(), CardPictureSize());
        QCOMPARE(picture.pixelColor(o), CardDotColour()); // printed, and still in the register
        QCOMPARE(picture.pixelColor(o + QPoint(5, 0)), PendingDotColour());
        QCOMPARE(picture.pixelColor(o + QPoint(1, 0)), QColor(Qt::white));
        layers.pending = nullptr;
        const QImage printed = CardPicture(layers);
        QCOMPARE(printed.pixelColor(o), CardDotColour());
        QCOMPARE(printed.pixelColor(o + QPoint(5, 0)), QColor(Qt::white));
        QVERIFY(CardPictureNote().contains(QStringLiteral("this program's")));
        // The note is drawn under the card.
        bool ink = false;
        for (int y = o.y() + kFaceHeightDots + 1; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                ink = ink || printed.pixelColor(x, y).value() < 128;
        QVERIFY(ink);
    }

    // Every printable byte has a shape inside its cell; bytes without one show an open box.
    void glyphsStayInTheirCells()
    {
        for (int dots : {16, 24})
            for (int weight = 0; weight <= 2; ++weight)
                for (int b = 0x21; b < 0x100; ++b) {
                    if (b == 0x7F)
                        continue;
                    const GlyphBitmap& g = AnkGlyph(static_cast<unsigned char>(b), dots, weight);
                    QCOMPARE(g.width, dots / 2);
                    QCOMPARE(g.height, dots);
                    int set = 0;
                    for (const auto d : g.dots)
                        set += d;
                    QVERIFY2(set > 0, qPrintable(QString::number(b, 16)));
                }
        QVERIFY(AnkGlyph(0x41, 24, 0).dots != AnkGlyph(0x42, 24, 0).dots);
        QCOMPARE(AnkGlyph(0xC4, 16, 0).dots, AnkGlyph(0x80, 16, 0).dots);
    }
};

QTEST_GUILESS_MAIN(TestCardFace)
#include "test_card_face.moc"
