// What the simulated unit does with each request and each action of the operator.
#include "unit_model.h"

#include "charset.h"
#include "codec.h"
#include "commands.h"
#include "data_formats.h"
#include "unit_data.h"

#include <algorithm>

namespace pelmora::sim {

namespace {

// Commands that wait for a card when there is none.
bool waitsForCard(std::uint8_t code)
{
    switch (code) {
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x31:
    case 0x46:
    case 0x47:
    case 0x48:
    case 0x52:
        return true;
    default:
        return false;
    }
}

// Commands that act on the card inside and answer 22h at once without one.
bool needsCardNow(std::uint8_t code)
{
    switch (code) {
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x32:
    case 0x50:
    case 0x51:
    case 0x53:
        return true;
    default:
        return false;
    }
}

// Commands whose data is a single digit from `low` to `high`.
bool takesDigit(std::uint8_t code, char* low, char* high)
{
    switch (code) {
    case 0x31:
    case 0x32:
        *low = '1';
        *high = '7';
        return true;
    case 0x46:
    case 0x47:
    case 0x48:
        *low = '0';
        *high = '2';
        return true;
    case 0x50:
    case 0x5B:
        *low = '0';
        *high = '1';
        return true;
    default:
        return false;
    }
}

// Commands that carry no data.
bool takesNoData(std::uint8_t code)
{
    switch (code) {
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x29:
    case 0x2A:
    case 0x2B:
    case 0x40:
    case 0x49:
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x55:
    case 0x58:
    case 0x59:
    case 0x5F:
    case 0x95:
    case 0x96:
        return true;
    default:
        return false;
    }
}

QString display(const QByteArray& bytes)
{
    return Charset::system().decodeForDisplay(bytes);
}

QString codeText(std::uint8_t code)
{
    return HexByte(code) + QLatin1Char('h');
}

QString operationText(char c, bool led)
{
    const AlertOperation* operation = FindAlertOperation(static_cast<std::uint8_t>(c));
    if (!operation)
        return QStringLiteral("never set");
    return QString::fromLatin1(led ? operation->ledName : operation->buzzerName);
}

QString colourText(char c)
{
    const LedColour* colour = FindLedColour(static_cast<std::uint8_t>(c));
    return colour ? QString::fromLatin1(colour->name) : QStringLiteral("never set");
}

Outcome one(const Reply& reply, const QString& note = {})
{
    return Outcome{{reply}, note};
}

} // namespace

Reply Reply::frame(std::uint8_t code, std::uint8_t status, const QByteArray& data)
{
    Reply r;
    r.code = code;
    r.status = status;
    r.data = data;
    return r;
}

Reply Reply::bareReject()
{
    Reply r;
    r.reject = true;
    return r;
}

QString CardPositionText(CardPosition position)
{
    switch (position) {
    case CardPosition::None:
        return QStringLiteral("no card");
    case CardPosition::FrontIdle:
        return QStringLiteral("held at the front idle position");
    case CardPosition::Inside:
        return QStringLiteral("inside the unit");
    case CardPosition::RearIdle:
        return QStringLiteral("held at the rear idle position");
    case CardPosition::Ejected:
        return QStringLiteral("discharged, waiting to be pulled out");
    }
    return {};
}

UnitModel::UnitModel(UnitSettings settings) : m_config(std::move(settings))
{
    m_transportCount = m_config.transportCount;
    m_printCount = m_config.printCount;
    if (m_config.cardInside)
        m_position = CardPosition::Inside;
}

bool UnitModel::hasTargetCard() const
{
    return m_position == CardPosition::FrontIdle || m_position == CardPosition::Inside ||
           m_position == CardPosition::RearIdle;
}

Outcome UnitModel::request(std::uint8_t code, const QByteArray& data)
{
    if (!FindCommand(code))
        return one(Reply::frame(code, status::kInvalid), codeText(code) + QStringLiteral(" is no command."));
    const bool cancelOrReset = code == 0x54 || code == 0x55 || code == 0x5F;
    if (m_wait != WaitKind::None && !cancelOrReset)
        return one(Reply::bareReject(), QStringLiteral("Busy: %1 waits for a card; %2 rejected.")
                                            .arg(codeText(m_pending->code), codeText(code)));
    // The sensor status still reports while the cover is open or a card is jammed.
    const QByteArray sensors = code == 0x59 ? sensorStatus() : QByteArray();
    if (m_coverOpen)
        return one(Reply::frame(code, status::kCoverOpen, sensors));
    if (m_jammed && code != 0x5F)
        return one(Reply::frame(code, status::kJam, sensors));

    if (takesNoData(code) && !data.isEmpty())
        return one(Reply::frame(code, status::kInvalid), codeText(code) + QStringLiteral(" takes no data."));
    char low = 0;
    char high = 0;
    if (takesDigit(code, &low, &high) && (data.size() != 1 || data.at(0) < low || data.at(0) > high))
        return one(Reply::frame(code, status::kInvalid),
                   codeText(code) + QStringLiteral(" takes one digit %1 to %2.").arg(low).arg(high));

    if (waitsForCard(code)) {
        if (auto refused = checkCardCommand(code, data))
            return one(*refused);
        if (!hasTargetCard()) {
            startWait(code, data);
            return Outcome{{},
                           m_wait == WaitKind::Removal
                               ? codeText(code) + QStringLiteral(" waits for the discharged card to be "
                                                                 "pulled out (type remove), then for a card.")
                               : codeText(code) + QStringLiteral(" waits for a card (type insert).")};
        }
        return one(runCardCommand(code, data));
    }
    if (needsCardNow(code) && !hasTargetCard())
        return one(Reply::frame(code, status::kNoCard));
    return runCommand(code, data);
}

std::optional<Reply> UnitModel::checkCardCommand(std::uint8_t code, const QByteArray& data) const
{
    if (code == 0x31 && m_config.corlis && ((data.at(0) - '0') & 3))
        return Reply::frame(code, status::kWriteError);
    if ((code == 0x46 || code == 0x47 || code == 0x48) && data.at(0) == '2' && m_config.caseAccessory)
        return Reply::bareReject();
    return std::nullopt;
}

void UnitModel::startWait(std::uint8_t code, const QByteArray& data)
{
    m_pending = Pending{code, data};
    m_wait = m_position == CardPosition::Ejected ? WaitKind::Removal : WaitKind::Insertion;
}

Outcome UnitModel::cancelWait(std::uint8_t cancelCode, const QString& why)
{
    Outcome out;
    out.replies.push_back(Reply::frame(cancelCode, status::kNormal));
    if (m_pending) {
        Reply cancelled = Reply::frame(m_pending->code, status::kNoCard);
        cancelled.afterCancel = true;
        out.replies.push_back(cancelled);
        out.note = QStringLiteral("%1 cancelled the card wait of %2.").arg(why, codeText(m_pending->code));
    }
    m_pending.reset();
    m_wait = WaitKind::None;
    return out;
}

Outcome UnitModel::abortWait(std::uint8_t statusByte, const QString& why)
{
    Outcome out;
    out.note = why;
    if (m_pending) {
        out.replies.push_back(Reply::frame(m_pending->code, statusByte));
        out.note +=
            QStringLiteral(" %1 ends with status %2.").arg(codeText(m_pending->code), codeText(statusByte));
    }
    m_pending.reset();
    m_wait = WaitKind::None;
    return out;
}

Outcome UnitModel::insertCard()
{
    if (m_coverOpen)
        return {{}, QStringLiteral("The cover is open: close it first.")};
    if (m_jammed)
        return {{}, QStringLiteral("A card is jammed: the host must reset the unit (5Fh).")};
    if (m_position == CardPosition::Ejected)
        return {{}, QStringLiteral("The discharged card is still in the slot: remove it first.")};
    if (m_position != CardPosition::None)
        return {
            {},
            QStringLiteral("There is a card in the unit already (%1).").arg(CardPositionText(m_position))};
    m_position = CardPosition::Inside;
    ++m_transportCount;
    if (!m_pending)
        return {{}, QStringLiteral("Card inserted.")};
    const Pending pending = *m_pending;
    m_pending.reset();
    m_wait = WaitKind::None;
    return one(runCardCommand(pending.code, pending.data),
               QStringLiteral("Card inserted; %1 goes on.").arg(codeText(pending.code)));
}

Outcome UnitModel::removeCard()
{
    if (m_position == CardPosition::None)
        return {{}, QStringLiteral("There is no card to remove.")};
    const bool discharged = m_position == CardPosition::Ejected;
    m_position = CardPosition::None;
    QString note = discharged ? QStringLiteral("Card removed.") : QStringLiteral("Card taken out by hand.");
    if (m_wait == WaitKind::Removal) {
        m_wait = WaitKind::Insertion;
        note += QStringLiteral(" %1 now waits for a card (type insert).").arg(codeText(m_pending->code));
    }
    return {{}, note};
}

Outcome UnitModel::openCover()
{
    if (m_coverOpen)
        return {{}, QStringLiteral("The cover is open already.")};
    m_coverOpen = true;
    return abortWait(status::kCoverOpen, QStringLiteral("Cover opened."));
}

Outcome UnitModel::closeCover()
{
    if (!m_coverOpen)
        return {{}, QStringLiteral("The cover is closed already.")};
    m_coverOpen = false;
    return {{}, QStringLiteral("Cover closed.")};
}

Outcome UnitModel::jam()
{
    m_jammed = true;
    return abortWait(status::kJam, QStringLiteral("Card jam: every command answers 38h until reset (5Fh)."));
}

Outcome UnitModel::giveUpWait()
{
    return abortWait(status::kNoCard, QStringLiteral("No card came."));
}

Reply UnitModel::runCardCommand(std::uint8_t code, const QByteArray& data)
{
    switch (code) {
    case 0x21:
    case 0x22:
    case 0x23:
        return readTrack(code, code - 0x20);
    case 0x29:
    case 0x2A:
    case 0x2B:
        return Reply::frame(code, status::kNormal, m_buffers.at(code - 0x29).text);
    case 0x31:
        return writeTracks(code, data);
    case 0x46:
    case 0x47:
    case 0x48:
        return printAndDischarge(code, data);
    case 0x52:
        // The card taken in is the wetted cleaning card; it goes out again when the cycle ends.
        ++m_cleaningCount;
        m_position = CardPosition::Ejected;
        ++m_transportCount;
        return Reply::frame(code, status::kNormal);
    default:
        return Reply::frame(code, status::kInvalid);
    }
}

Outcome UnitModel::runCommand(std::uint8_t code, const QByteArray& data)
{
    switch (code) {
    case 0x25:
    case 0x26:
    case 0x27:
        return one(readTrack(code, code - 0x24));
    case 0x32:
        if (auto refused = checkCardCommand(0x31, data))
            return one(Reply::frame(code, refused->status));
        return one(writeTracks(code, data));
    case 0x40:
        m_printItems.clear();
        m_barcodes.clear();
        return one(Reply::frame(code, status::kNormal));
    case 0x49:
        m_printItems.clear();
        m_barcodes.clear();
        m_images.clear();
        return one(Reply::frame(code, status::kNormal));
    case 0x41:
        return one(printData(data));
    case 0x42:
        return one(internalImage(data));
    case 0x43:
    case 0x4D:
        return one(externalImage(code, data));
    case 0x44:
    case 0x45:
        return one(externalCharacter(code, data));
    case 0x4E:
        return one(barcode(data));
    case 0x50:
        discharge(data.at(0) == '1' ? '1' : '0');
        return one(Reply::frame(code, status::kNormal));
    case 0x51:
        m_position = CardPosition::RearIdle;
        ++m_transportCount;
        return one(Reply::frame(code, status::kNormal));
    case 0x53:
        m_position = CardPosition::FrontIdle;
        ++m_transportCount;
        return one(Reply::frame(code, status::kNormal));
    case 0x54:
    case 0x55:
        return cancelWait(code, codeText(code));
    case 0x58:
        return one(Reply::frame(code, status::kNormal, m_config.romVersion));
    case 0x59:
        return one(Reply::frame(code, status::kNormal, sensorStatus()));
    case 0x5A:
        return one(ledBuzzer(data));
    case 0x5B:
        m_cleaningButton = data.at(0) == '1';
        return one(Reply::frame(code, status::kNormal));
    case 0x5F: {
        Outcome out = cancelWait(code, QStringLiteral("Reset"));
        reset();
        out.note = out.note.isEmpty() ? QStringLiteral("Reset.") : out.note;
        return out;
    }
    case 0x91:
        if (data.isEmpty())
            return one(Reply::frame(code, status::kInvalid));
        m_settings91[data.left(1)] = data.mid(1);
        return one(Reply::frame(code, status::kNormal));
    case 0x95:
        return one(Reply::frame(code, status::kNormal, QByteArray::number(m_transportCount)));
    case 0x96:
        return one(Reply::frame(code, status::kNormal, QByteArray::number(m_printCount)));
    default:
        if (FindTrackData(code))
            return one(presetTrack(code, data));
        return one(Reply::frame(code, status::kInvalid));
    }
}

Reply UnitModel::presetTrack(std::uint8_t code, const QByteArray& data)
{
    const TrackDataSpec& format = *FindTrackData(code);
    for (const char c : data)
        if (!TrackCodeAllowed(static_cast<unsigned char>(c), format.low, format.high))
            return Reply::frame(code, status::kBadCharacter);
    if (data.size() > format.maxLength)
        return Reply::frame(code, status::kOverflow);
    TrackBuffer& buffer = m_buffers.at(format.track - 1);
    buffer.text = data;
    buffer.reverse = format.reverse;
    buffer.preset = true;
    return Reply::frame(code, status::kNormal);
}

Reply UnitModel::writeTracks(std::uint8_t code, const QByteArray& data)
{
    const int mask = data.at(0) - '0';
    for (int track = 0; track < 3; ++track) {
        if (!(mask & (1 << track)))
            continue;
        const TrackBuffer& buffer = m_buffers.at(track);
        QByteArray text = buffer.text;
        if (buffer.reverse)
            std::reverse(text.begin(), text.end());
        m_cardTracks.at(track) = text;
    }
    return Reply::frame(code, status::kNormal);
}

Reply UnitModel::readTrack(std::uint8_t code, int track) const
{
    const QByteArray& text = m_cardTracks.at(track - 1);
    if (text.isEmpty())
        return Reply::frame(code, status::kNoStartOrEnd);
    return Reply::frame(code, status::kNormal, text);
}

int UnitModel::printBufferBytes() const
{
    int total = 0;
    for (const PrintItem& item : m_printItems)
        total += item.bytes;
    for (const PrintItem& item : m_barcodes)
        total += item.bytes;
    return total;
}

Reply UnitModel::printData(const QByteArray& data)
{
    const auto header = ParsePrintHeader(data);
    if (!header)
        return Reply::frame(0x41, status::kInvalid);
    if (!HeaderOnCard(*header) || printBufferBytes() + data.size() > kPrintBufferBytes)
        return Reply::frame(0x41, status::kOverflow);
    PrintItem item;
    item.code = 0x41;
    item.bytes = static_cast<int>(data.size());
    item.description = QStringLiteral("41h text at X %1, Y %2 (%3): \"%4\"")
                           .arg(header->x)
                           .arg(header->y)
                           .arg(ArrangementText(header->arrangement), display(header->rest));
    m_printItems.push_back(item);
    return Reply::frame(0x41, status::kNormal);
}

Reply UnitModel::internalImage(const QByteArray& data)
{
    const auto header = ParsePrintHeader(data);
    const int number = header ? DecimalField(header->rest) : -1;
    if (number < 0)
        return Reply::frame(0x42, status::kInvalid);
    if (!HeaderOnCard(*header) || printBufferBytes() + data.size() > kPrintBufferBytes)
        return Reply::frame(0x42, status::kOverflow);
    if (!m_config.internalImages.count(number))
        return Reply::bareReject();
    PrintItem item;
    item.code = 0x42;
    item.bytes = static_cast<int>(data.size());
    item.description = QStringLiteral("42h internal image %1 at X %2, Y %3 (%4)")
                           .arg(number)
                           .arg(header->x)
                           .arg(header->y)
                           .arg(ArrangementText(header->arrangement));
    m_printItems.push_back(item);
    return Reply::frame(0x42, status::kNormal);
}

Reply UnitModel::externalImage(std::uint8_t code, const QByteArray& data)
{
    const auto image = ParseExternalImage(data, code == 0x4D);
    if (!image)
        return Reply::frame(code, status::kBadDotData);
    if (!ImageFitsArea(*image))
        return Reply::bareReject();
    if (static_cast<int>(m_images.size()) >= kImageRegisterItems)
        return Reply::frame(code, status::kOverflow);
    PrintItem item;
    item.code = code;
    item.bytes = static_cast<int>(image->bytes.size());
    item.description =
        QStringLiteral("%1 %2 at X %3, band %4 (dot row %5): %6 x %7 dots")
            .arg(codeText(code), image->block ? QStringLiteral("block") : QStringLiteral("line"))
            .arg(image->x)
            .arg(image->y)
            .arg(image->y * 8)
            .arg(image->columns)
            .arg(image->bands * 8);
    item.dots = RenderDots(image->bytes, image->columns, image->bands);
    m_images.push_back(item);
    return Reply::frame(code, status::kNormal);
}

Reply UnitModel::externalCharacter(std::uint8_t code, const QByteArray& data)
{
    const bool doubleByte = code == 0x44;
    const auto font = ParseExternalCharacter(data, doubleByte);
    if (!font)
        return Reply::frame(code, status::kBadDotData);
    ExternalCharacter character{doubleByte, font->size24, font->number, font->bytes};
    const QString key = QStringLiteral("%1 %2 dot %3")
                            .arg(doubleByte ? QStringLiteral("double-byte") : QStringLiteral("single-byte"))
                            .arg(font->size24 ? 24 : 16)
                            .arg(font->number);
    m_fonts[key] = character;
    return Reply::frame(code, status::kNormal);
}

Reply UnitModel::barcode(const QByteArray& data)
{
    FieldFault fault = FieldFault::None;
    const auto code = ParseBarcode(data, &fault);
    if (!code)
        return Reply::frame(0x4E, fault == FieldFault::OutOfRange ? status::kOverflow : status::kInvalid);
    if (printBufferBytes() + data.size() > kPrintBufferBytes)
        return Reply::frame(0x4E, status::kOverflow);
    QString extra;
    if (code->codeSet)
        extra = QStringLiteral(", set %1").arg(QLatin1Char(code->codeSet));
    if (!code->startStop.isEmpty())
        extra = QStringLiteral(", start %1 stop %2")
                    .arg(QChar::fromLatin1(code->startStop.at(0)))
                    .arg(QChar::fromLatin1(code->startStop.at(1)));
    PrintItem item;
    item.code = 0x4E;
    item.bytes = static_cast<int>(data.size());
    item.description = QStringLiteral("4Eh %1%2, Y %3 to %4: \"%5\"")
                           .arg(BarcodeTypeText(code->type), extra)
                           .arg(code->startY)
                           .arg(code->endY)
                           .arg(display(code->content));
    m_barcodes.push_back(item);
    return Reply::frame(0x4E, status::kNormal);
}

Reply UnitModel::printAndDischarge(std::uint8_t code, const QByteArray& data)
{
    if (code == 0x46 || code == 0x48)
        m_face.clear();
    if (code == 0x46 || code == 0x47) {
        ++m_printCount;
        for (const auto* items : {&m_printItems, &m_barcodes, &m_images})
            for (const PrintItem& item : *items)
                m_face.append(item.description);
    }
    discharge(data.at(0));
    return Reply::frame(code, status::kNormal);
}

void UnitModel::discharge(char method)
{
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

Reply UnitModel::ledBuzzer(const QByteArray& data)
{
    if (!LedBuzzerDataValid(data))
        return Reply::frame(0x5A, status::kInvalid);
    if (data.at(0) != char(kAlertKeep))
        m_ledBuzzer[0] = data.at(0);
    m_ledBuzzer[1] = data.at(1);
    if (data.at(2) != char(kAlertKeep))
        m_ledBuzzer[2] = data.at(2);
    return Reply::frame(0x5A, status::kNormal);
}

void UnitModel::reset()
{
    m_jammed = false;
    m_printItems.clear();
    m_barcodes.clear();
    m_images.clear();
    m_buffers = {};
}

QByteArray UnitModel::sensorStatus() const
{
    QByteArray s(8, '0');
    s[0] = static_cast<char>('0' + static_cast<int>(m_position));
    s[1] = m_coverOpen ? '1' : '0';
    s[2] = m_jammed ? '1' : '0';
    s[3] = static_cast<char>('0' + static_cast<int>(m_wait));
    s[4] = m_cleaningButton.value_or(true) ? '1' : '0';
    s[5] = m_printItems.empty() && m_barcodes.empty() ? '0' : '1';
    s[6] = m_images.empty() ? '0' : '1';
    s[7] = m_config.caseAccessory ? '1' : '0';
    return s;
}

QString UnitModel::statusReport() const
{
    QStringList lines;
    QString wait = QStringLiteral("nothing");
    if (m_pending)
        wait = QStringLiteral("%1 waits for %2")
                   .arg(codeText(m_pending->code),
                        m_wait == WaitKind::Removal ? QStringLiteral("the discharged card to be pulled out")
                                                    : QStringLiteral("a card"));
    lines << QStringLiteral("Card: %1. Cover: %2. Jam: %3. Waiting: %4.")
                 .arg(CardPositionText(m_position),
                      m_coverOpen ? QStringLiteral("open") : QStringLiteral("closed"),
                      m_jammed ? QStringLiteral("yes") : QStringLiteral("no"), wait);
    lines << QStringLiteral("Card tracks:");
    for (int t = 0; t < 3; ++t)
        lines << QStringLiteral("  %1: %2")
                     .arg(t + 1)
                     .arg(m_cardTracks.at(t).isEmpty()
                              ? QStringLiteral("(blank)")
                              : QLatin1Char('"') + display(m_cardTracks.at(t)) + QLatin1Char('"'));
    lines << QStringLiteral("Track buffers:");
    for (int t = 0; t < 3; ++t) {
        const TrackBuffer& b = m_buffers.at(t);
        lines << QStringLiteral("  %1: %2")
                     .arg(t + 1)
                     .arg(!b.preset ? QStringLiteral("(not preset)")
                                    : QLatin1Char('"') + display(b.text) + QLatin1Char('"') +
                                          (b.reverse ? QStringLiteral(" (written in reverse)") : QString()));
    }
    const auto list = [&lines](const QString& title, const std::vector<PrintItem>& items) {
        lines << title + (items.empty() ? QStringLiteral(" (empty)") : QString());
        for (const PrintItem& item : items) {
            lines << QStringLiteral("  ") + item.description;
            for (const QString& row : item.dots)
                lines << QStringLiteral("    ") + row;
        }
    };
    list(QStringLiteral("Print expansion buffer (%1 of %2 bytes):")
             .arg(printBufferBytes())
             .arg(kPrintBufferBytes),
         m_printItems);
    list(QStringLiteral("Barcodes:"), m_barcodes);
    list(QStringLiteral("Image register:"), m_images);
    lines << QStringLiteral("External characters:") +
                 (m_fonts.empty() ? QStringLiteral(" (none)") : QString());
    for (const auto& [key, font] : m_fonts) {
        lines << QStringLiteral("  ") + key;
        const FontSize& size = FontSizeFor(font.doubleByte, font.size24);
        for (const QString& row : RenderDots(font.dotData, size.columns, size.bands))
            lines << QStringLiteral("    ") + row;
    }
    lines << QStringLiteral("Printed face:") + (m_face.isEmpty() ? QStringLiteral(" (blank)") : QString());
    for (const QString& item : m_face)
        lines << QStringLiteral("  ") + item;
    // Every 5Ah names the colour; 20h leaves the buzzer or the LED as it was.
    if (FindLedColour(static_cast<std::uint8_t>(m_ledBuzzer.at(1))))
        lines << QStringLiteral("LED and buzzer: buzzer %1, LED %2 %3.")
                     .arg(operationText(m_ledBuzzer.at(0), false), colourText(m_ledBuzzer.at(1)),
                          operationText(m_ledBuzzer.at(2), true));
    else
        lines << QStringLiteral("LED and buzzer: never set.");
    QString settings = QStringLiteral("Cleaning button: %1.")
                           .arg(!m_cleaningButton   ? QStringLiteral("as built (enabled)")
                                : *m_cleaningButton ? QStringLiteral("enabled after power cycle")
                                                    : QStringLiteral("disabled after power cycle"));
    for (const auto& [type, value] : m_settings91)
        settings += QStringLiteral(" 91h setting %1 = \"%2\".").arg(display(type), display(value));
    lines << settings;
    lines << QStringLiteral("Counters: transport %1, print %2, cleaning %3.")
                 .arg(m_transportCount)
                 .arg(m_printCount)
                 .arg(m_cleaningCount);
    lines << QStringLiteral("Sensor status (59h): %1").arg(QString::fromLatin1(sensorStatus()));
    return lines.join(QLatin1Char('\n'));
}

} // namespace pelmora::sim
