// Conversions between text, hex text and bytes, and the block check of a packet.
#include "codec.h"

#include "charset.h"

#include <cstring>

namespace pelmora {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// These run over every character of a packet, 8 KiB and more for a print text: plain pointers, a table
// instead of comparisons (digits and letters alternate unpredictably), no temporary strings.
struct HexTable {
    signed char value[128];
    constexpr HexTable() : value()
    {
        for (int c = 0; c < 128; ++c)
            value[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                       : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                       : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                                              : static_cast<signed char>(-1);
    }
};
constexpr HexTable kHexTable;

// The two digits of every byte value, ready to store.
struct HexPairs {
    char16_t digits[256][2];
    constexpr HexPairs() : digits()
    {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = static_cast<char16_t>(kHexDigits[b >> 4]);
            digits[b][1] = static_cast<char16_t>(kHexDigits[b & 0xF]);
        }
    }
};
constexpr HexPairs kHexPairs;

// Branch-free forms for whole runs of digits: whether c is one, and its value when it is.
constexpr unsigned isHexDigit(unsigned c)
{
    return static_cast<unsigned>(c - '0' < 10u) | static_cast<unsigned>((c | 0x20u) - 'a' < 6u);
}
constexpr unsigned digitValue(unsigned c)
{
    return (c & 0xFu) + 9u * (c >> 6);
}

int hexValue(char16_t u)
{
    return u < 128 ? kHexTable.value[u] : -1;
}

// A pair read as a hexadecimal number up to its first character that is not a digit.
int pairValue(const QChar* text, qsizetype size, qsizetype pos)
{
    const int high = hexValue(text[pos].unicode());
    if (high < 0)
        return 0;
    const int low = pos + 1 < size ? hexValue(text[pos + 1].unicode()) : -1;
    return low < 0 ? high : high * 16 + low;
}

} // namespace

QString HexByte(unsigned value)
{
    const char s[2] = {kHexDigits[(value >> 4) & 0xF], kHexDigits[value & 0xF]};
    return QString::fromLatin1(s, 2);
}

QString BytesToHex(const QByteArray& bytes)
{
    QString out(bytes.size() * 2, Qt::Uninitialized);
    QChar* p = out.data();
    for (const char ch : bytes) {
        std::memcpy(p, kHexPairs.digits[static_cast<unsigned char>(ch)], sizeof kHexPairs.digits[0]);
        p += 2;
    }
    return out;
}

QString AsciiToHex(const QString& text)
{
    return BytesToHex(Charset::system().encode(text));
}

QString CalcBcc(const QString& packetText)
{
    const QChar* text = packetText.constData();
    const qsizetype size = packetText.size();
    // Whole pairs of digits, the usual case: the high digits and the low digits XOR apart.
    if (size % 2 == 0) {
        unsigned valid = 1;
        unsigned high = 0;
        unsigned low = 0;
        for (qsizetype i = 2; i < size; i += 2) {
            // Both digits as one 32-bit word, so the loop runs on whole words.
            quint32 word;
            std::memcpy(&word, text + i, sizeof word);
            const unsigned a = word & 0xFFFFu;
            const unsigned b = word >> 16;
            valid &= isHexDigit(a) & isHexDigit(b);
            high ^= digitValue(a);
            low ^= digitValue(b);
        }
        if (valid)
            return HexByte(((high << 4) ^ low) & 0xFF);
    }
    unsigned running = 0;
    for (qsizetype i = 2; i < size; i += 2)
        running ^= static_cast<unsigned>(pairValue(text, size, i));
    return HexByte(running & 0xFF);
}

QString DecToBin(int value)
{
    QString bits(8, QLatin1Char('0'));
    const unsigned v = static_cast<unsigned>(value);
    for (int i = 0; i < 8; ++i)
        if (v & (1u << i))
            bits[7 - i] = QLatin1Char('1');
    return bits;
}

QString BinToDec(const QString& binaryText)
{
    const QString t = binaryText.trimmed();
    quint64 sum = 0;
    for (const QChar c : t)
        sum = sum * 2 + (c == QLatin1Char('1') ? 1 : 0);
    return QString::number(sum);
}

QByteArray HexToBytes(const QString& hexText)
{
    const QChar* text = hexText.constData();
    const qsizetype size = hexText.size();
    QByteArray out((size + 1) / 2, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < size; i += 2)
        *o++ = static_cast<char>(pairValue(text, size, i));
    return out;
}

QString SpacedHex(const QString& hexText)
{
    const QChar* in = hexText.constData();
    const qsizetype size = hexText.size();
    // Every pair, the last one possibly a single digit, and its blank.
    QString out(size + (size + 1) / 2, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < size; i += 2) {
        *o++ = in[i];
        if (i + 1 < size)
            *o++ = in[i + 1];
        *o++ = QLatin1Char(' ');
    }
    return out;
}

QString FramePacket(const QString& commandHex, const QString& dataHex)
{
    QString text;
    text.reserve(commandHex.size() + dataHex.size() + 6);
    text += QLatin1String(kStxText);
    text += commandHex;
    text += dataHex;
    text += QLatin1String(kEtxText);
    text += CalcBcc(text);
    return text;
}

} // namespace pelmora
