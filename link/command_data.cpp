/*
 * Turns the operator's choices and typed fields into command data as hex text, and tells
 * beforehand whether a choice can be sent. The Accepts functions and InRange do the checking; the
 * Data functions do not repeat it, so callers have to check first. Print, image and font data is
 * first joined as readable text with commas, then turned into character codes by AsciiToHex in one
 * last step. The LED and buzzer codes are hex already and skip that step.
 */
#include "command_data.h"

#include "codec.h"
#include "dot_columns.h"
#include "number.h"

namespace pelmora {

namespace {

// The character code of a decimal digit, as hex text: 1 travels as 31h.
QString digitHex(int digit)
{
    // Holds for 0 to 9 only; 10 would give the code of the character after "9".
    return HexByte(static_cast<unsigned>('0' + digit));
}

// The position in a label list is the index handed to the matching code function, so the order has
// to follow the unit's table.
constexpr std::array<const char*, kBuzzerOptionCount> kBuzzerLabels = {
    "Keep Current Setting", "Turn OFF buzzer", "Turn ON buzzer", "Buzzling", "1 Cycle", "3 Cycles"};
constexpr std::array<const char*, kLedColorOptionCount> kColorLabels = {"Green", "Orange", "Red"};
constexpr std::array<const char*, kLedOptionCount> kLedLabels = {
    "Keep Current Setting", "Turn OFF LED", "Turn ON LED", "Flashing", "1 Cycle", "3 Cycles"};

// The option's code in the unit's table of its group, as two hex digits.
template <typename Table> QString codeAt(const Table& codes, int index)
{
    // The empty result is how LedBuzzerAccepts recognises a bad index. The sign is tested before
    // the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<std::size_t>(index) >= codes.size())
        return {};
    return HexByte(codes[static_cast<std::size_t>(index)].code);
}

// The last coordinates at which a whole block, and a whole column, still fit.
constexpr int kFullBlockMaxX = kImageAreaColumns - kMaxImageColumns;
// At this row exactly kMaxImageBands bands remain; one row further down the picture has to be cut.
constexpr int kFullHeightMaxY = kImageAreaBands - kMaxImageBands;

} // namespace

bool WriteTrackAccepts(int choice)
{
    return choice >= 1 && choice <= 32767;
}

QString WriteTrackData(int choice)
{
    return AsciiToHex(QString::number(choice).left(1));
}

bool OnlyBlanks(const QString& text)
{
    // An empty text counts as blank, but a tab does not.
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString TrackData(const QString& text, const QString& defaultText)
{
    // The default replaces only a wholly blank text; otherwise leading and trailing blanks are
    // sent as typed.
    return AsciiToHex(OnlyBlanks(text) ? defaultText : text);
}

bool DischargeMethodAccepts(int method)
{
    return method >= 0 && method <= kLastDischargeMethod;
}

QString DischargeMethodData(int method)
{
    return digitHex(method);
}

QString DischargeChoiceData(bool complete)
{
    return digitHex(complete ? 1 : 0);
}

const std::array<const char*, kBuzzerOptionCount>& BuzzerOptions()
{
    return kBuzzerLabels;
}

const std::array<const char*, kLedColorOptionCount>& LedColorOptions()
{
    return kColorLabels;
}

const std::array<const char*, kLedOptionCount>& LedOptions()
{
    return kLedLabels;
}

QString BuzzerCode(int index)
{
    return codeAt(kAlertOperations, index);
}

QString LedColorCode(int index)
{
    return codeAt(kLedColours, index);
}

QString LedCode(int index)
{
    return codeAt(kAlertOperations, index);
}

bool LedBuzzerAccepts(const LedBuzzerChoice& choice)
{
    return !BuzzerCode(choice.buzzer).isEmpty() && !LedColorCode(choice.ledColor).isEmpty() &&
           !LedCode(choice.led).isEmpty();
}

QString LedBuzzerData(const LedBuzzerChoice& choice)
{
    // Three codes of two digits each, in the fixed order buzzer, colour, LED. A bad index would
    // leave its code out and move the later ones forward, hence the check in LedBuzzerAccepts.
    return BuzzerCode(choice.buzzer) + LedColorCode(choice.ledColor) + LedCode(choice.led);
}

QString MemoryWriteWarning(const QString& codeHex)
{
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("The volatile memory writing life is approximately one million times.") + crLf +
           QStringLiteral("The expected life will be reached by frequent use of %1h command which can cause "
                          "problems in the operation of the rewrite card R/W.")
               .arg(codeHex) +
           crLf + QStringLiteral("Will you continuously proceed this command?");
}

QString CleaningButtonData(bool enable)
{
    return digitHex(enable ? 1 : 0);
}

bool SettingAccepts(const QString& text)
{
    return !text.isEmpty();
}

QString SettingData(const QString& text)
{
    return AsciiToHex(text);
}

bool DirectionVertical(int direction)
{
    return ArrangementVertical(direction);
}

bool DirectionAccepts(int direction)
{
    return direction >= 0 && direction < kDirectionCount;
}

RangeCheck RangeCheckFor(NumberBoxId box, bool vertical)
{
    // The limit returned for the test is also the one written into the message, so the two agree
    // in either direction.
    const CoordinateRange range = PrintCoordinateRange(vertical);
    const QString direction = vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    switch (box) {
    case NumberBoxId::XCoordinate:
        return {range.maxX,
                QStringLiteral("X Coordinate should be within 0 - %1 if the printing direction is %2")
                    .arg(range.maxX)
                    .arg(direction),
                QStringLiteral("Invalid X coordinate")};
    case NumberBoxId::YCoordinate:
        return {range.maxY,
                QStringLiteral("Y Coordinate should be within 0 - %1 if the printing direction is %2")
                    .arg(range.maxY)
                    .arg(direction),
                QStringLiteral("Invalid Y coordinate")};
    // The image number does not depend on the direction. It leaves the switch so that the return
    // below also serves any other value, and it has no short error text.
    case NumberBoxId::ImageNo:
        break;
    }
    return {kMaxInternalImageNumber,
            QStringLiteral("Image No should be within 0 - %1.\nIf the printer does not have the "
                           "corresponding image, a rejected response will be issued")
                .arg(kMaxInternalImageNumber),
            QString()};
}

bool InRange(const RangeCheck& check, const QString& text)
{
    // A number beyond the 16-bit range is far outside every range here.
    const TypedNumber n = ReadTypedNumber(text);
    // inRange has to be tested as well: a number beyond 16 bits, such as 70000, is read with the
    // value 0, which would pass both bounds.
    return n.inRange && n.value >= 0 && n.value <= check.max;
}

QString PrintHeaderText(const PrintHeader& header)
{
    const QLatin1Char comma(',');
    // The coordinates go out as typed, not as the number InRange read: direction 1 with "10" and
    // "20" gives "1,10,20,".
    return QString::number(header.direction) + comma + header.x + comma + header.y + comma;
}

QString PrintDataText(const PrintHeader& header, const QString& body)
{
    return PrintHeaderText(header) + body;
}

QString PrintData(const PrintHeader& header, const QString& body)
{
    return AsciiToHex(PrintDataText(header, body));
}

QString ImageExpandText(const PrintHeader& header, const QString& imageNo)
{
    // The image number is the last field and has no comma after it.
    return PrintHeaderText(header) + imageNo;
}

QString ImageExpandData(const PrintHeader& header, const QString& imageNo)
{
    return AsciiToHex(ImageExpandText(header, imageNo));
}

bool ImageXAccepts(int x)
{
    return x >= 0 && x <= kImageMaxX;
}

bool ImageYAccepts(int y)
{
    return y >= 0 && y <= kImageMaxY;
}

ImageArea ImageAreaAt(bool blockMode, int x, int y)
{
    ImageArea area;
    // Near the lower edge only the bands from y to kImageMaxY remain, both included, hence the +
    // 1: y equal to kImageMaxY leaves one. The point has to pass ImageXAccepts and ImageYAccepts
    // first, or the count could drop to zero or below.
    area.bands = y <= kFullHeightMaxY ? kMaxImageBands : kImageMaxY - y + 1;
    // Outside block mode the column count keeps the default of ImageArea, wherever x is.
    if (blockMode)
        area.columns = x <= kFullBlockMaxX ? kImageGridColumns : kImageMaxX - x + 1;
    return area;
}

QString ExternalImageText(bool blockMode, const QString& x, const QString& y, int bands,
                          const QString& imageHex)
{
    QString fields = x + QLatin1Char(',') + y + QLatin1Char(',');
    // Only block mode sends the band count: "5", "2" and three bands give "5,2,3," before the
    // picture, otherwise just "5,2,".
    if (blockMode)
        fields += QString::number(bands) + QLatin1Char(',');
    return fields + imageHex;
}

QString ExternalImageData(bool blockMode, const QString& x, const QString& y, const ImageArea& area,
                          const std::vector<std::int16_t>& dotState)
{
    // The header and the encoder get the same band count, so the announced height matches the dots
    // that follow. The picture is hex text that is encoded again, so a byte FF travels as 4646 and
    // takes twice the room.
    return AsciiToHex(ExternalImageText(
        blockMode, x, y, area.bands, EncodeDotColumns(dotState, kImageGridRows, area.columns, area.bands)));
}

QString FontSizeOption(bool dot24)
{
    return dot24 ? QStringLiteral("24 dot") : QStringLiteral("16 dot");
}

const QStringList& RegistrationNumbers()
{
    // Built on the first call, one entry per character of kFontNumbers in that order, and kept
    // until the program ends, so the returned reference stays valid.
    static const QStringList numbers = [] {
        QStringList list;
        for (const char* n = kFontNumbers; *n; ++n)
            list << QString(QLatin1Char(*n));
        return list;
    }();
    return numbers;
}

QString ExternalFontText(bool dot24, const QString& number, const QString& fontHex)
{
    // Both kinds of character name a size by the same code.
    return QString(QLatin1Char(FontSizeFor(true, dot24).sizeCode)) + QLatin1Char(',') + number +
           QLatin1Char(',') + fontHex;
}

QString ExternalFontData(const FontSize& size, const QString& number,
                         const std::vector<std::int16_t>& dotState)
{
    // The size code comes from dot24, while the columns and bands cut from the grid come from the
    // same FontSize, so the three have to belong together.
    return AsciiToHex(ExternalFontText(size.dot24, number,
                                       EncodeDotColumns(dotState, kFontGridRows, size.columns, size.bands)));
}

} // namespace pelmora
