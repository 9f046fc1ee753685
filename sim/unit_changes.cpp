// What each command changes in the simulated unit, and the data its answer carries: the small functions
// the rows of the command table name.
#include "charset.h"
#include "codec.h"
#include "commands.h"
#include "data_formats.h"
#include "unit_data.h"
#include "unit_model.h"

#include <algorithm>

namespace pelmora::sim {

namespace {

// Carries out commands on the state of a UnitModel. Handlers return a Verdict and the const answer
// functions read the state for the answer's data. Track data goes from presetTrack() into a
// buffer, and from there to the card by writeTracks(). Texts, barcodes and images collect in three
// lists until print() lays them on the face, and discharge() then moves the card. A handler that
// refuses does so before changing anything. Those that read data.at(0) unchecked need at least one
// byte from their caller.
constexpr Verdict kDone{};

constexpr Verdict failed(std::uint8_t statusByte)
{
    return Verdict{statusByte, false};
}

// The second value marks the refusal; failed() leaves it false and gives the reason in the status
// byte instead.
constexpr Verdict kRejected{status::kNormal, true};

QString display(const QByteArray& bytes)
{
    return Charset::system().decodeForDisplay(bytes);
}

PrintItem item(std::uint8_t code, qsizetype bytes, const QString& description)
{
    PrintItem i;
    i.code = code;
    i.bytes = static_cast<int>(bytes);
    i.description = description;
    return i;
}

} // namespace

// Added up afresh on each call, so clearing a list needs no counter kept in step. Images are not
// included: their register is limited by number of items, not by bytes.
int UnitModel::printBufferBytes() const
{
    int total = 0;
    for (const PrintItem& i : m_printItems)
        total += i.bytes;
    for (const PrintItem& i : m_barcodes)
        total += i.bytes;
    return total;
}

bool UnitModel::printBufferTakes(qsizetype bytes) const
{
    // Data that fills the buffer exactly is still taken.
    return printBufferBytes() + bytes <= kPrintBufferBytes;
}

Verdict UnitModel::refuse(std::uint8_t statusByte, const QString& why)
{
    m_why = why;
    return failed(statusByte);
}

QString UnitModel::bufferFullText(qsizetype bytes) const
{
    return QStringLiteral("%1 more bytes do not fit the print expansion buffer (%2 of %3 bytes used)")
        .arg(bytes)
        .arg(printBufferBytes())
        .arg(kPrintBufferBytes);
}

std::optional<Verdict> UnitModel::printPlaceRefusal(const PrintHeaderFields& header, qsizetype bytes)
{
    if (!HeaderOnCard(header)) {
        const CoordinateRange range = PrintCoordinateRange(ArrangementVertical(header.arrangement));
        return refuse(status::kOverflow,
                      QStringLiteral("X %1, Y %2 is off the card (%3: X 0-%4, Y 0-%5)")
                          .arg(header.x)
                          .arg(header.y)
                          .arg(ArrangementVertical(header.arrangement) ? QStringLiteral("vertical")
                                                                       : QStringLiteral("horizontal"))
                          .arg(range.maxX)
                          .arg(range.maxY));
    }
    if (!printBufferTakes(bytes))
        return refuse(status::kOverflow, bufferFullText(bytes));
    return std::nullopt;
}

Verdict UnitModel::readCardTrack(const UnitCommand& command, const QByteArray&)
{
    if (!m_cardTracks.at(command.track - 1).isEmpty())
        return kDone;
    return refuse(status::kNoStartOrEnd, QStringLiteral("track %1 of the card is blank").arg(command.track));
}

QByteArray UnitModel::cardTrackAnswer(const UnitCommand& command) const
{
    return m_cardTracks.at(command.track - 1);
}

QByteArray UnitModel::trackBufferAnswer(const UnitCommand& command) const
{
    // Gives the text in the order it was received, even when the track is written to the card in
    // reverse.
    return m_buffers.at(command.track - 1).text;
}

Verdict UnitModel::writeTracks(const UnitCommand&, const QByteArray& data)
{
    // The digit is a bit mask with track 1 in the lowest bit: '5' is binary 101 and writes tracks
    // 1 and 3, while '0' writes none.
    const int mask = data.at(0) - '0';
    for (int track = 0; track < 3; ++track) {
        if (!(mask & (1 << track)))
            continue;
        const TrackBuffer& buffer = m_buffers.at(track);
        // The reversal works on a copy, so the buffer can be written to further cards. A selected
        // buffer with no text leaves its card track empty.
        QByteArray text = buffer.text;
        if (buffer.reverse)
            std::reverse(text.begin(), text.end());
        m_cardTracks.at(track) = text;
    }
    return kDone;
}

Verdict UnitModel::presetTrack(const UnitCommand& command, const QByteArray& data)
{
    const TrackDataSpec& format = *FindTrackData(command.code);
    for (const char c : data)
        if (!TrackCodeAllowed(static_cast<unsigned char>(c), format.low, format.high))
            return refuse(status::kBadCharacter,
                          QStringLiteral("the character %1 is not one of %2")
                              .arg(CodeText(static_cast<std::uint8_t>(c)), TrackCharRange(format)));
    if (data.size() > format.maxLength)
        return refuse(status::kOverflow, QStringLiteral("%1 characters are more than the %2 of track %3")
                                             .arg(data.size())
                                             .arg(format.maxLength)
                                             .arg(format.track));
    TrackBuffer& buffer = m_buffers.at(format.track - 1);
    buffer.text = data;
    buffer.reverse = format.reverse;
    buffer.preset = true;
    return kDone;
}

Verdict UnitModel::clearPrintBuffer(const UnitCommand&, const QByteArray&)
{
    m_printItems.clear();
    m_barcodes.clear();
    return kDone;
}

Verdict UnitModel::clearAllBuffers(const UnitCommand& command, const QByteArray& data)
{
    // Images are cleared here because clearPrintBuffer() leaves them in place.
    m_images.clear();
    return clearPrintBuffer(command, data);
}

Verdict UnitModel::printData(const UnitCommand& command, const QByteArray& data)
{
    const auto header = ReadPrintHeader(data, &m_why);
    if (!header)
        return failed(status::kInvalid);
    if (const auto full = printPlaceRefusal(*header, data.size()))
        return *full;
    m_printItems.push_back(item(command.code, data.size(),
                                QStringLiteral("41h text at X %1, Y %2 (%3): \"%4\"")
                                    .arg(header->x)
                                    .arg(header->y)
                                    .arg(ArrangementText(header->arrangement), display(header->rest))));
    return kDone;
}

Verdict UnitModel::internalImage(const UnitCommand& command, const QByteArray& data)
{
    const auto header = ReadPrintHeader(data, &m_why);
    if (!header)
        return failed(status::kInvalid);
    const int number = DecimalField(header->rest);
    if (number < 0)
        return refuse(
            status::kInvalid,
            QStringLiteral("the image number \"%1\" is not one to four digits").arg(display(header->rest)));
    if (const auto full = printPlaceRefusal(*header, data.size()))
        return *full;
    if (!m_config.internalImages.count(number)) {
        m_why = QStringLiteral("the unit holds no internal image %1").arg(number);
        return kRejected;
    }
    m_printItems.push_back(item(command.code, data.size(),
                                QStringLiteral("42h internal image %1 at X %2, Y %3 (%4)")
                                    .arg(number)
                                    .arg(header->x)
                                    .arg(header->y)
                                    .arg(ArrangementText(header->arrangement))));
    return kDone;
}

Verdict UnitModel::lineImage(const UnitCommand& command, const QByteArray& data)
{
    return externalImage(command, data, false);
}

Verdict UnitModel::blockImage(const UnitCommand& command, const QByteArray& data)
{
    return externalImage(command, data, true);
}

Verdict UnitModel::externalImage(const UnitCommand& command, const QByteArray& data, bool block)
{
    const auto image = ParseExternalImage(data, block, &m_why);
    if (!image)
        return failed(status::kBadDotData);
    if (!ImageFitsArea(*image)) {
        m_why = QStringLiteral("X %1 and band %2 with %3 x %4 dots pass the %5 x %6 dot area")
                    .arg(image->x)
                    .arg(image->y)
                    .arg(image->columns)
                    .arg(image->bands * kDotsPerBand)
                    .arg(kImageAreaColumns)
                    .arg(kImageAreaBands * kDotsPerBand);
        return kRejected;
    }
    if (static_cast<int>(m_images.size()) >= kImageRegisterItems)
        return refuse(status::kOverflow,
                      QStringLiteral("the image register holds %1 images already").arg(kImageRegisterItems));
    PrintItem i =
        item(command.code, image->bytes.size(),
             QStringLiteral("%1 %2 at X %3, band %4 (dot row %5): %6 x %7 dots")
                 .arg(CodeText(command.code), block ? QStringLiteral("block") : QStringLiteral("line"))
                 .arg(image->x)
                 .arg(image->y)
                 .arg(image->y * kDotsPerBand)
                 .arg(image->columns)
                 .arg(image->bands * kDotsPerBand));
    i.dots = RenderDots(image->bytes, image->columns, image->bands);
    m_images.push_back(i);
    return kDone;
}

Verdict UnitModel::doubleByteCharacter(const UnitCommand& command, const QByteArray& data)
{
    return externalCharacter(command, data, true);
}

Verdict UnitModel::singleByteCharacter(const UnitCommand& command, const QByteArray& data)
{
    return externalCharacter(command, data, false);
}

Verdict UnitModel::externalCharacter(const UnitCommand&, const QByteArray& data, bool doubleByte)
{
    const auto font = ParseExternalCharacter(data, doubleByte, &m_why);
    if (!font)
        return failed(status::kBadDotData);
    const QChar number = QChar::fromLatin1(font->number.at(0));
    const QString key = QStringLiteral("%1 %2 dot %3")
                            .arg(doubleByte ? QStringLiteral("double-byte") : QStringLiteral("single-byte"))
                            .arg(font->size24 ? 24 : 16)
                            .arg(number);
    m_fonts[key] = ExternalCharacter{doubleByte, font->size24, number, font->bytes};
    return kDone;
}

Verdict UnitModel::barcode(const UnitCommand& command, const QByteArray& data)
{
    FieldFault fault = FieldFault::None;
    const auto code = ParseBarcode(data, &fault, &m_why);
    if (!code)
        return failed(fault == FieldFault::OutOfRange ? status::kOverflow : status::kInvalid);
    if (!printBufferTakes(data.size()))
        return refuse(status::kOverflow, bufferFullText(data.size()));
    QString extra;
    if (code->codeSet)
        extra = QStringLiteral(", set %1").arg(QLatin1Char(code->codeSet));
    if (!code->startStop.isEmpty())
        extra = QStringLiteral(", start %1 stop %2")
                    .arg(QChar::fromLatin1(code->startStop.at(0)))
                    .arg(QChar::fromLatin1(code->startStop.at(1)));
    m_barcodes.push_back(item(command.code, data.size(),
                              QStringLiteral("4Eh %1%2, Y %3 to %4: \"%5\"")
                                  .arg(BarcodeTypeText(code->type), extra)
                                  .arg(code->startY)
                                  .arg(code->endY)
                                  .arg(display(code->content))));
    return kDone;
}

// The lists are not emptied, so another print command repeats their items until they are cleared.
// The count rises even when there is nothing to print.
void UnitModel::print()
{
    ++m_printCount;
    m_face.print({&m_printItems, &m_barcodes, &m_images});
}

Verdict UnitModel::eraseAndPrint(const UnitCommand&, const QByteArray& data)
{
    m_face.erase();
    print();
    discharge(data.at(0));
    return kDone;
}

Verdict UnitModel::printOnly(const UnitCommand&, const QByteArray& data)
{
    // Without an erase the new items are added to those already on the face.
    print();
    discharge(data.at(0));
    return kDone;
}

Verdict UnitModel::eraseOnly(const UnitCommand&, const QByteArray& data)
{
    m_face.erase();
    discharge(data.at(0));
    return kDone;
}

void UnitModel::discharge(char method)
{
    // Counts one transport for each command that ends here, whichever way the card goes.
    ++m_transportCount;
    switch (method) {
    case '0':
        m_position = CardPosition::FrontIdle;
        break;
    case '1':
        m_position = CardPosition::Ejected;
        break;
    default: // to the back side: the card leaves the unit
        m_position = CardPosition::None;
        break;
    }
}

Verdict UnitModel::dischargeChoice(const UnitCommand&, const QByteArray& data)
{
    // 1 discharges the card completely; 0 holds it at the front, still a target card.
    discharge(data.at(0) == '1' ? '1' : '0');
    return kDone;
}

Verdict UnitModel::toRearIdle(const UnitCommand&, const QByteArray&)
{
    m_position = CardPosition::RearIdle;
    ++m_transportCount;
    return kDone;
}

Verdict UnitModel::toFrontIdle(const UnitCommand&, const QByteArray&)
{
    m_position = CardPosition::FrontIdle;
    ++m_transportCount;
    return kDone;
}

Verdict UnitModel::clean(const UnitCommand&, const QByteArray&)
{
    // The card taken in is the wetted cleaning card; it goes out again when the cycle ends.
    ++m_cleaningCount;
    m_position = CardPosition::Ejected;
    ++m_transportCount;
    return kDone;
}

Verdict UnitModel::setLedBuzzer(const UnitCommand&, const QByteArray& data)
{
    if (!LedBuzzerDataValid(data))
        return refuse(status::kInvalid,
                      QStringLiteral("the data is not a buzzer, an LED colour and an LED operation code"));
    if (data.at(0) != char(kAlertKeep))
        m_ledBuzzer[0] = data.at(0);
    m_ledBuzzer[1] = data.at(1);
    if (data.at(2) != char(kAlertKeep))
        m_ledBuzzer[2] = data.at(2);
    return kDone;
}

Verdict UnitModel::setCleaningButton(const UnitCommand&, const QByteArray& data)
{
    m_cleaningButton = data.at(0) == '1';
    return kDone;
}

Verdict UnitModel::reset(const UnitCommand&, const QByteArray&)
{
    // Clears the jam and the buffers. The card's tracks and position, the face, the registered
    // characters, the settings and the counters keep their values.
    m_jammed = false;
    m_printItems.clear();
    m_barcodes.clear();
    m_images.clear();
    m_buffers = {};
    return kDone;
}

Verdict UnitModel::setVarious(const UnitCommand&, const QByteArray& data)
{
    // The first byte names the setting, the rest is its value.
    if (data.isEmpty())
        return refuse(status::kInvalid, QStringLiteral("there is no setting type"));
    m_settings91[data.left(1)] = data.mid(1);
    return kDone;
}

QByteArray UnitModel::romVersionAnswer(const UnitCommand&) const
{
    return m_config.romVersion;
}

QByteArray UnitModel::sensorStatusAnswer(const UnitCommand&) const
{
    return sensorStatus();
}

QByteArray UnitModel::transportCountAnswer(const UnitCommand&) const
{
    // Plain decimal digits without padding: a count of 7 is answered with one byte, a count of 120
    // with three.
    return QByteArray::number(m_transportCount);
}

QByteArray UnitModel::printCountAnswer(const UnitCommand&) const
{
    return QByteArray::number(m_printCount);
}

} // namespace pelmora::sim
