// Code 128 from the symbol values by our own table (zint cannot take raw values or choose code sets by
// hand); Code 39, Interleaved 2 of 5 and CODABAR through zint.
#include "barcode_encoder.h"

#include "unit_data.h"

#include <zint.h>

#include <algorithm>

#include <memory>

namespace pelmora {

namespace {

// The Code 128 symbol table: bar and space modules of values 0 to 105 and the stop.
constexpr const char* kCode128[107] = {
    "11011001100", "11001101100",  "11001100110", "10010011000", "10010001100", "10001001100", "10011001000",
    "10011000100", "10001100100",  "11001001000", "11001000100", "11000100100", "10110011100", "10011011100",
    "10011001110", "10111001100",  "10011101100", "10011100110", "11001110010", "11001011100", "11001001110",
    "11011100100", "11001110100",  "11101101110", "11101001100", "11100101100", "11100100110", "11101100100",
    "11100110100", "11100110010",  "11011011000", "11011000110", "11000110110", "10100011000", "10001011000",
    "10001000110", "10110001000",  "10001101000", "10001100010", "11010001000", "11000101000", "11000100010",
    "10110111000", "10110001110",  "10001101110", "10111011000", "10111000110", "10001110110", "11101110110",
    "11010001110", "11000101110",  "11011101000", "11011100010", "11011101110", "11101011000", "11101000110",
    "11100010110", "11101101000",  "11101100010", "11100011010", "11101111010", "11001000010", "11110001010",
    "10100110000", "10100001100",  "10010110000", "10010000110", "10000101100", "10000100110", "10110010000",
    "10110000100", "10011010000",  "10011000010", "10000110100", "10000110010", "11000010010", "11001010000",
    "11110111010", "11000010100",  "10001111010", "10100111100", "10010111100", "10010011110", "10111100100",
    "10011110100", "10011110010",  "11110100100", "11110010100", "11110010010", "11011011110", "11011110110",
    "11110110110", "10101111000",  "10100011110", "10001011110", "10111101000", "10111100010", "11110101000",
    "11110100010", "10111011110",  "10111101110", "11101011110", "11110101110", "11010000100", "11010010000",
    "11010011100", "1100011101011"};

// The start codes of Set A, B and C follow the symbol values.
constexpr int kStartA = kCode128Symbols;
constexpr int kStop = 106;

// Text under a Code 128 symbol: each value read in the code set in force where it stands. A code key
// changes the set for the values after it and Shift for the one value after it; function, code and
// shift keys, the Set A control codes and DEL print nothing.
QString code128Text(char startSet, const std::vector<int>& values)
{
    constexpr int kShift = 98;
    constexpr int kCodeC = 99;
    constexpr int kCodeBOrFnc4 = 100; // Code B in Sets A and C, FNC4 in Set B
    constexpr int kCodeAOrFnc4 = 101; // Code A in Sets B and C, FNC4 in Set A
    char set = startSet;
    bool shifted = false;
    QString text;
    for (const int v : values) {
        const char readAs = shifted ? (set == 'A' ? 'B' : 'A') : set;
        shifted = false;
        if (readAs == 'C') {
            if (v < kCodeBOrFnc4)
                text += QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
            else if (v <= kCodeAOrFnc4)
                set = v == kCodeBOrFnc4 ? 'B' : 'A';
        } else if (v < 64 || (readAs == 'B' && v < 95)) {
            text += QChar(v + 32);
        } else if (v == kShift) {
            shifted = true;
        } else if (v == kCodeC) {
            set = 'C';
        } else if (v == kCodeBOrFnc4 && readAs == 'A') {
            set = 'B';
        } else if (v == kCodeAOrFnc4 && readAs == 'B') {
            set = 'A';
        }
    }
    return text;
}

BarcodeImage renderZint(int symbology, const QByteArray& text, bool humanReadable, const QString& shown)
{
    BarcodeImage out;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    symbol->symbology = symbology;
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.constData()),
                                   static_cast<int>(text.size()));
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    for (int col = 0; col < symbol->width; ++col)
        out.modules +=
            ((symbol->encoded_data[0][col >> 3] >> (col & 7)) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    if (humanReadable)
        out.humanReadable = shown;
    return out;
}

} // namespace

QString Code128Pattern(int value)
{
    if (value < 0 || value > kStop)
        return {};
    return QString::fromLatin1(kCode128[value]);
}

std::vector<int> Code128Symbols(char codeSet, const std::vector<int>& values)
{
    const int start = kStartA + std::max(0, Code128CodeSetIndex(codeSet));
    std::vector<int> out;
    out.reserve(values.size() + 3);
    out.push_back(start);
    int sum = start;
    int weight = 1;
    for (const int v : values) {
        out.push_back(v);
        sum += v * weight++;
    }
    out.push_back(sum % 103);
    out.push_back(kStop);
    return out;
}

QString Code128Modules(const std::vector<int>& symbols)
{
    QString out;
    for (const int s : symbols)
        out += Code128Pattern(s);
    return out;
}

BarcodeImage RenderBarcode(int type, char codeSet, const QString& startStop, const QString& data)
{
    BarcodeImage out;
    if (data.isEmpty() || type < 0 || type >= static_cast<int>(kBarcodeTypes.size()))
        return out;
    const BarcodeType& row = kBarcodeTypes.at(static_cast<std::size_t>(type));
    const bool subscript = row.subscript;
    switch (row.family) {
    case BarcodeFamily::Code128: { // hex digit pairs, one per symbol value
        std::vector<int> values;
        for (int i = 0; i + 1 < data.size(); i += 2) {
            bool ok = false;
            const int v = data.mid(i, 2).toInt(&ok, 16);
            if (!ok || v >= kCode128Symbols) {
                out.error = QStringLiteral("not a Code 128 symbol value: %1").arg(data.mid(i, 2));
                return out;
            }
            values.push_back(v);
        }
        out.modules = Code128Modules(Code128Symbols(codeSet, values));
        if (subscript)
            out.humanReadable = code128Text(codeSet, values);
        return out;
    }
    case BarcodeFamily::Code39: // the unit adds the start and stop asterisks
        return renderZint(BARCODE_CODE39, data.toLatin1(), subscript,
                          QLatin1Char('*') + data + QLatin1Char('*'));
    case BarcodeFamily::Itf:
        return renderZint(BARCODE_C25INTER, data.toLatin1(), subscript,
                          data.size() % 2 ? QLatin1Char('0') + data : data);
    case BarcodeFamily::Codabar: { // with its start and stop characters
        const QString s = startStop.size() >= 2 ? startStop : QStringLiteral("AA");
        const QString full = s.left(1) + data + s.mid(1, 1);
        return renderZint(BARCODE_CODABAR, full.toLatin1(), subscript, full);
    }
    }
    return out;
}

} // namespace pelmora
