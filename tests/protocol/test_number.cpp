// Reading the numbers the operator types: the leading decimal number, halves to even, 16-bit range.
#include "number.h"

#include <QtTest>

using namespace pelmora;

// ReadTypedNumber() is checked through one table. It never reports unreadable text as such: the
// result is a value and a flag that turns false only when the number does not fit into 16 bits.
class TestNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readTypedNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("plain") << QStringLiteral("3") << 3 << true;
        QTest::newRow("leading blanks skipped") << QStringLiteral("   7") << 7 << true;
        QTest::newRow("trailing blanks ignored") << QStringLiteral("7  ") << 7 << true;
        QTest::newRow("plus sign") << QStringLiteral("+4") << 4 << true;
        QTest::newRow("minus sign") << QStringLiteral("-1") << -1 << true;
        QTest::newRow("blanks before the sign") << QStringLiteral("  -12") << -12 << true;
        // Rounding goes to the nearest whole number, and only an exact half goes to the even
        // neighbour: 1.5 and 2.5 both give 2.
        QTest::newRow("fraction below a half") << QStringLiteral("2.4") << 2 << true;
        QTest::newRow("fraction above a half") << QStringLiteral("2.6") << 3 << true;
        // The digits behind the 5 matter: 2.5001 is more than a half and goes up.
        QTest::newRow("just above a half") << QStringLiteral("2.5001") << 3 << true;
        QTest::newRow("half of zero to even") << QStringLiteral("0.5") << 0 << true;
        QTest::newRow("one and a half to even") << QStringLiteral("1.5") << 2 << true;
        QTest::newRow("two and a half to even") << QStringLiteral("2.5") << 2 << true;
        // Trailing zeros do not make it more than a half.
        QTest::newRow("half with trailing zeros") << QStringLiteral("2.500") << 2 << true;
        QTest::newRow("negative half to even") << QStringLiteral("-2.5") << -2 << true;
        QTest::newRow("negative fraction") << QStringLiteral("-1.6") << -2 << true;
        QTest::newRow("fraction without whole part") << QStringLiteral(".7") << 1 << true;
        QTest::newRow("digits then letters") << QStringLiteral("12abc") << 12 << true;
        // Text without a leading number counts as 0 and in range, so a caller cannot tell it from
        // a typed "0".
        QTest::newRow("letters only") << QStringLiteral("abc") << 0 << true;
        QTest::newRow("letters before digits") << QStringLiteral("x5") << 0 << true;
        QTest::newRow("sign alone") << QStringLiteral("-") << 0 << true;
        QTest::newRow("point alone") << QStringLiteral(".") << 0 << true;
        QTest::newRow("empty") << QString() << 0 << true;
        QTest::newRow("blanks only") << QStringLiteral("   ") << 0 << true;
        QTest::newRow("highest") << QStringLiteral("32767") << 32767 << true;
        QTest::newRow("lowest") << QStringLiteral("-32768") << -32768 << true;
        // Out of range the value is 0, not the nearest limit, so the flag has to be looked at
        // before the value.
        QTest::newRow("just above") << QStringLiteral("32768") << 0 << false;
        // The range is checked after rounding: 32767.5 goes to the even 32768, which is one too
        // many.
        QTest::newRow("rounded above") << QStringLiteral("32767.5") << 0 << false;
        QTest::newRow("just below") << QStringLiteral("-32769") << 0 << false;
        QTest::newRow("five digits") << QStringLiteral("99999") << 0 << false;
        // Longer than any 64-bit integer can hold; the number must not wrap around into the valid
        // range.
        QTest::newRow("huge") << QStringLiteral("123456789012345678901234567890") << 0 << false;
        QTest::newRow("huge negative") << QStringLiteral("-99999999999999999999") << 0 << false;
    }
    void readTypedNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QFETCH(bool, inRange);
        const TypedNumber n = ReadTypedNumber(text);
        QCOMPARE(int(n.value), value);
        QCOMPARE(n.inRange, inRange);
    }
};

QTEST_GUILESS_MAIN(TestNumber)
#include "test_number.moc"
