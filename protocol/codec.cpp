// Conversions between text, hex text and bytes, and the block check of a packet.
#include "codec.h"

#include "charset.h"

namespace pelmora {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// A pair read as a hexadecimal number up to its first character that is not a digit.
int pairValue(const QString& text, int pos)
{
    int value = 0;
    for (int i = pos; i < pos + 2 && i < text.size(); ++i) {
        const int d = hexValue(text.at(i));
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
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
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QLatin1Char(kHexDigits[b >> 4]);
        *p++ = QLatin1Char(kHexDigits[b & 0xF]);
    }
    return out;
}

QString AsciiToHex(const QString& text)
{
    return BytesToHex(Charset::system().encode(text));
}

QString CalcBcc(const QString& packetText)
{
    unsigned running = 0;
    for (int i = 2; i < packetText.size(); i += 2)
        running ^= static_cast<unsigned>(pairValue(packetText, i));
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
    QByteArray out;
    out.reserve((hexText.size() + 1) / 2);
    for (int i = 0; i < hexText.size(); i += 2)
        out.append(static_cast<char>(pairValue(hexText, i)));
    return out;
}

QString SpacedHex(const QString& hexText)
{
    QString out;
    out.reserve(hexText.size() + hexText.size() / 2 + 1);
    for (int i = 0; i < hexText.size(); i += 2) {
        out += hexText.mid(i, 2);
        out += QLatin1Char(' ');
    }
    return out;
}

QString FramePacket(const QString& commandHex, const QString& dataHex)
{
    QString text = QLatin1String(kStxText) + commandHex + dataHex + QLatin1String(kEtxText);
    return text + CalcBcc(text);
}

} // namespace pelmora
