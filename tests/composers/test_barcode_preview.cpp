// The barcode preview: our Code 128 encoder against the symbol table, and every zint family.
#include "barcode_preview.h"
#include "common.h"
#include "frm_4e.h"
#include "scripted_dialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <QtTest>

#include <zint.h>

using namespace pelmora;

namespace {
// Modules of row 0 of what zint encodes for the text, forced to Code 128 Set B.
QString zintSetB(const QByteArray& text)
{
    zint_symbol* s = ZBarcode_Create();
    s->symbology = BARCODE_CODE128B;
    ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(text.constData()), int(text.size()));
    QString out;
    for (int col = 0; col < s->width; ++col)
        out += ((s->encoded_data[0][col >> 3] >> (col & 7)) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    ZBarcode_Delete(s);
    return out;
}
} // namespace

class TestBarcodePreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void knownSequenceMatchesTheSymbolTable()
    {
        // "PJJ123C" in Set B: start B (104), the values, check 55 (weighted sum 879 mod 103), stop.
        const std::vector<int> values = {48, 42, 42, 17, 18, 19, 35};
        const std::vector<int> symbols = Code128Symbols('B', values);
        QCOMPARE(symbols.front(), 104);
        QCOMPARE(symbols.at(symbols.size() - 2), 55);
        QCOMPARE(symbols.back(), 106);
        QCOMPARE(Code128Pattern(104), QStringLiteral("11010010000"));
        QCOMPARE(Code128Pattern(103), QStringLiteral("11010000100"));
        QCOMPARE(Code128Pattern(105), QStringLiteral("11010011100"));
        QCOMPARE(Code128Pattern(106), QStringLiteral("1100011101011"));
        QCOMPARE(Code128Pattern(0), QStringLiteral("11011001100"));
        QCOMPARE(Code128Modules(symbols), zintSetB("PJJ123C"));
    }

    void everySetBValueAgreesWithZint()
    {
        // Values 0 to 94 are the printable characters of Set B; each, framed, is what zint draws.
        for (int v = 0; v <= 94; ++v) {
            const QByteArray text(1, char(v + 32));
            QCOMPARE(Code128Modules(Code128Symbols('B', {v})), zintSetB(text));
        }
        // Every pattern has eleven modules with three bars, and they are all different.
        QSet<QString> seen;
        for (int v = 0; v <= 105; ++v) {
            const QString p = Code128Pattern(v);
            QCOMPARE(p.size(), 11);
            QVERIFY(p.startsWith(QLatin1Char('1')) && p.endsWith(QLatin1Char('0')));
            seen.insert(p);
        }
        QCOMPARE(seen.size(), 106);
    }

    void composedDataRenders_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("startStop");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("readable");
        QTest::newRow("code 128 set B with subscript") << 1 << ""
                                                       << "2111"
                                                       << "A1";
        QTest::newRow("code 39") << 2 << ""
                                 << "1 $"
                                 << "";
        QTest::newRow("code 39 with subscript") << 3 << ""
                                                << "12-."
                                                << "*12-.*";
        QTest::newRow("itf odd length") << 5 << ""
                                        << "123"
                                        << "0123";
        QTest::newRow("codabar") << 7 << "AD"
                                 << "123"
                                 << "A123D";
        QTest::newRow("codabar plain") << 6 << "BC"
                                       << "1-2"
                                       << "";
    }
    void composedDataRenders()
    {
        QFETCH(int, type);
        QFETCH(QString, startStop);
        QFETCH(QString, data);
        QFETCH(QString, readable);
        const BarcodeImage img = RenderBarcode(type, 'B', startStop, data);
        QVERIFY2(img.error.isEmpty(), qPrintable(img.error));
        QVERIFY(img.modules.size() > 20);
        QVERIFY(img.modules.startsWith(QLatin1Char('1')));
        QCOMPARE(img.humanReadable, readable);
    }

    void emptyDataDrawsNothing()
    {
        for (int type = 0; type < 8; ++type) {
            const BarcodeImage img = RenderBarcode(type, 'A', QStringLiteral("AA"), QString());
            QVERIFY(img.modules.isEmpty());
            QVERIFY(img.error.isEmpty());
        }
    }

    void setCChecksumUsesTheSetCStart()
    {
        // Set C "123456": values 12, 34, 56; check (105 + 12 + 68 + 168) mod 103 = 44.
        const std::vector<int> symbols = Code128Symbols('C', {12, 34, 56});
        QCOMPARE(symbols, (std::vector<int>{105, 12, 34, 56, 44, 106}));
        QCOMPARE(RenderBarcode(1, 'C', {}, QStringLiteral("0C2238")).humanReadable, QStringLiteral("123456"));
    }

    // The text under a Code 128 barcode reads each value in the code set in force there: the code keys
    // change it for the rest, Shift for one value; function, code and shift keys print nothing.
    void code128TextFollowsTheCodeKeys_data()
    {
        QTest::addColumn<char>("set");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("readable");
        const auto row = [](const char* name, char set, const char* data, const char* readable) {
            QTest::newRow(name) << set << QString::fromLatin1(data) << QString::fromLatin1(readable);
        };
        row("A, CodeC, digit pairs", 'A', "21630C22", "A1234");
        row("A, CodeB, lower case", 'A', "216441", "Aa");
        row("A, FNC4 keeps A", 'A', "216521", "AA");
        row("A, Shift for one value", 'A', "62414121", "aA");
        row("B, CodeA, control code and capital", 'B', "41654121", "aA");
        row("B, FNC4 keeps B", 'B', "6441", "a");
        row("B, Shift for one value", 'B', "62414121", "aA");
        row("C, CodeB", 'C', "0C6441", "12a");
        row("C, CodeA", 'C', "0C6521", "12A");
        row("C, 98 and 99 are digits", 'C', "6263", "9899");
    }
    void code128TextFollowsTheCodeKeys()
    {
        QFETCH(char, set);
        QFETCH(QString, data);
        QFETCH(QString, readable);
        QCOMPARE(RenderBarcode(1, set, {}, data).humanReadable, readable);
    }

    // GIVEN the barcode composer WHEN keys, types, code sets and Clear are pressed
    // THEN the preview below the data shows the barcode the header and data would print.
    void composerRedrawsThePreviewOnEveryChange()
    {
        Common common;
        test::ScriptedDialogs dialogs;
        Frm4E w(common, dialogs);
        w.show();
        auto* preview = w.findChild<BarcodePreview*>(QStringLiteral("BarcodePreview"));
        QVERIFY(preview);
        const auto click = [&](const QString& name) { w.findChild<QAbstractButton*>(name)->click(); };
        QVERIFY(preview->image().modules.isEmpty());

        click(QStringLiteral("OptCodeSet1"));
        click(QStringLiteral("CmdKey33"));
        click(QStringLiteral("CmdKey17"));
        QCOMPARE(preview->image().modules, Code128Modules(Code128Symbols('B', {33, 17})));
        QVERIFY(preview->image().humanReadable.isEmpty());
        click(QStringLiteral("OptBarcodeType1")); // with Subscript: data emptied by the type change
        QVERIFY(preview->image().modules.isEmpty());
        click(QStringLiteral("OptCodeSet1"));
        click(QStringLiteral("CmdKey33"));
        QCOMPARE(preview->image().humanReadable, QStringLiteral("A"));

        click(QStringLiteral("OptBarcodeType7"));
        w.findChild<QComboBox*>(QStringLiteral("ComboEnd"))->setCurrentIndex(3);
        for (const char* k : {"CmdKey1", "CmdKey2", "CmdKey3"})
            click(QString::fromLatin1(k));
        QCOMPARE(preview->image().humanReadable, QStringLiteral("A123D"));
        QCOMPARE(preview->image().modules,
                 RenderBarcode(7, 'A', QStringLiteral("AD"), QStringLiteral("123")).modules);
        w.findChild<QComboBox*>(QStringLiteral("ComboStart"))->setCurrentIndex(1);
        QCOMPARE(preview->image().humanReadable, QStringLiteral("B123D"));

        click(QStringLiteral("CmdClear"));
        QVERIFY(preview->image().modules.isEmpty());
    }
};

QTEST_MAIN(TestBarcodePreview)
#include "test_barcode_preview.moc"
