#include "command_line.h"

#include "barcode_data.h"
#include "barcode_words.h"
#include "codec.h"
#include "command_data.h"
#include "command_syntax.h"
#include "image_dots.h"
#include "transaction.h"
#include "words.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace pelmora::cli {

namespace {

constexpr int kMaxTimeoutMs = 65535;
// The time-out of every command that does not wait for a card or a cleaning cycle.
constexpr int kPlainTimeoutMs = 5000;
constexpr int kRawTimeoutMs = 5000;
// A raw packet carries at most what an answer may: beyond it the unit's side of the line is not the
// only one that would give up.
constexpr qsizetype kMaxRawDataBytes = kMaxAnswerBytes;

// Each parse function fills dataHex or says what is wrong, naming the option.
using KindParser = bool (*)(const CommandInfo& command, const CommandOptions& options, QString* dataHex,
                            QString* error);

// The --type words of the barcode families, in the table's order: their names in capitals, no blanks.
bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

// A whole number option with its default; out of range when accepts() says no.
bool numberOption(const CommandOptions& options, const char* name, int fallback, bool (*accepts)(int),
                  const QString& expected, int* value, QString* error)
{
    if (!options.has(name)) {
        *value = fallback;
        return true;
    }
    const QString text = options.value(name);
    const std::optional<int> n = ParseWholeNumber(text);
    if (!n)
        return fail(error, QStringLiteral("--%1: \"%2\" is not a whole number; expected %3")
                               .arg(QLatin1String(name), Excerpt(text), expected));
    if (!accepts(*n))
        return fail(
            error,
            QStringLiteral("--%1: %2 is outside %3").arg(QLatin1String(name), Excerpt(text), expected));
    *value = *n;
    return true;
}

// A text option with the escapes expanded.
bool textOption(const CommandOptions& options, const char* name, const QString& fallback, QString* text,
                QString* error)
{
    // The fallback is taken literally; escapes are expanded in typed text alone.
    if (!options.has(name)) {
        *text = fallback;
        return true;
    }
    // ExpandEscapes gives the reason without knowing the option, so the name is put in front here.
    QString why;
    if (!ExpandEscapes(options.value(name), text, &why))
        return fail(error, QStringLiteral("--%1: %2").arg(QLatin1String(name), why));
    return true;
}

// A choice among captions, matched without regard to case; the index of the one named.
template <std::size_t N>
bool captionOption(const CommandOptions& options, const char* name,
                   const std::array<const char*, N>& captions, int* index, QString* error)
{
    if (!options.has(name)) {
        *index = 0;
        return true;
    }
    const QString given = options.value(name).simplified();
    QStringList names;
    for (std::size_t i = 0; i < N; ++i) {
        names << QStringLiteral("\"%1\"").arg(QLatin1String(captions[i]));
        if (given.compare(QLatin1String(captions[i]), Qt::CaseInsensitive) == 0) {
            *index = static_cast<int>(i);
            return true;
        }
    }
    return fail(
        error, QStringLiteral("--%1: \"%2\" is none of %3")
                   .arg(QLatin1String(name), Excerpt(options.value(name)), names.join(QStringLiteral(", "))));
}

// The one FILE word of the picture commands.
bool pictureFile(const CommandOptions& options, int maxWidth, int maxHeight, DotPicture* picture,
                 QString* error)
{
    if (options.positionals().isEmpty())
        return fail(error, QStringLiteral("needs a picture FILE (PNG, PBM, ...)"));
    if (options.positionals().size() > 1)
        return fail(error, QStringLiteral("takes one picture FILE, not %1")
                               .arg(Excerpt(options.positionals().join(QLatin1Char(' ')))));
    return ReadDotPicture(options.positionals().constFirst(), maxWidth, maxHeight, picture, error);
}

bool noPositionals(const CommandOptions& options, QString* error)
{
    if (options.positionals().isEmpty())
        return true;
    return fail(error, QStringLiteral("\"%1\" is no option of this command")
                           .arg(Excerpt(options.positionals().constFirst())));
}

// Leaves dataHex alone: for this kind ParseCommand sends the packet stored in the command's row
// and frames nothing.
bool parseFixed(const CommandInfo&, const CommandOptions& options, QString*, QString* error)
{
    return noPositionals(options, error);
}

bool parseWriteTrack(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    int choice = 0;
    if (!noPositionals(options, error) ||
        !numberOption(options, "track", kWriteTrackDefault, WriteTrackAccepts,
                      QStringLiteral("1 to 32767, of which the first digit is sent (1 to 7 a track mask: "
                                     "1 track 1, 2 track 2, 4 track 3)"),
                      &choice, error))
        return false;
    *dataHex = WriteTrackData(choice);
    return true;
}

bool parseTrackData(const CommandInfo& command, const CommandOptions& options, QString* dataHex,
                    QString* error)
{
    const TrackDataSpec& track = *FindTrackData(command.code);
    const QString defaultText = TrackDefaultText(track, QDateTime::currentDateTime(), QLocale::system());
    QString text;
    if (!noPositionals(options, error) || !textOption(options, "text", QString(), &text, error))
        return false;
    const QString range = TrackCharRange(track);
    for (const QChar c : text) {
        if (!TrackTextAllowed(QString(c), range))
            return fail(
                error,
                QStringLiteral("--text: the character %1 is outside %2's characters %3 (02h and 03h never)")
                    .arg(CharCode(c), TrackName(track), range));
    }
    *dataHex = TrackData(text, defaultText);
    return true;
}

bool parseDischargeMethod(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    // Overwritten by numberOption in either case, with the typed number or with
    // kDischargeMethodDefault.
    int method = 0;
    if (!noPositionals(options, error) ||
        !numberOption(options, "method", kDischargeMethodDefault, DischargeMethodAccepts,
                      QStringLiteral("0 to 2 (0 hold at the front, 1 discharge, 2 discharge to the back)"),
                      &method, error))
        return false;
    *dataHex = DischargeMethodData(method);
    return true;
}

bool parseDischargeChoice(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    if (!noPositionals(options, error))
        return false;
    const QString how = options.value("discharge").toLower();
    if (!options.has("discharge"))
        return fail(error, QStringLiteral("needs --discharge complete|front"));
    if (how != QLatin1String("complete") && how != QLatin1String("front"))
        return fail(error,
                    QStringLiteral("--discharge: \"%1\" is neither complete (non-target card) nor front "
                                   "(target card)")
                        .arg(Excerpt(options.value("discharge"))));
    *dataHex = DischargeChoiceData(how == QLatin1String("complete"));
    return true;
}

bool parseLedBuzzer(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    LedBuzzerChoice choice;
    // Each option stores its position in the caption list and is independent of the others, so a
    // command with no options still gives a full choice made of the first captions.
    if (!noPositionals(options, error) ||
        !captionOption(options, "buzzer", BuzzerOptions(), &choice.buzzer, error) ||
        !captionOption(options, "color", LedColorOptions(), &choice.ledColor, error) ||
        !captionOption(options, "led", LedOptions(), &choice.led, error))
        return false;
    *dataHex = LedBuzzerData(choice);
    return true;
}

bool parseCleaningButton(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    if (!noPositionals(options, error))
        return false;
    // The two flags are equal when both are given or when neither is, so one test refuses both
    // cases. The --yes this kind also accepts is looked at in ParseCommand.
    if (options.has("enable") == options.has("disable"))
        return fail(error, QStringLiteral("needs one of --enable and --disable"));
    *dataHex = CleaningButtonData(options.has("enable"));
    return true;
}

bool parseSetting(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    QString text;
    if (!noPositionals(options, error) || !textOption(options, "setting", QString(), &text, error))
        return false;
    // A missing --setting leaves the text empty and goes through the same test as a typed one,
    // hence a message that serves for both.
    if (!SettingAccepts(text))
        return fail(error, QStringLiteral("needs --setting TEXT (the setting type, then its parameter)"));
    *dataHex = SettingData(text);
    return true;
}

// Direction, X and Y of 41h and 42h: the boxes take digits, sent as typed, within the direction's card.
bool printHeader(const CommandOptions& options, PrintHeader* header, QString* error)
{
    if (!numberOption(
            options, "direction", kDirectionDefault, DirectionAccepts,
            QStringLiteral("0 to 3 (0 vertical, 1 horizontal, overwriting; 2 vertical, 3 horizontal, "
                           "added writing)"),
            &header->direction, error))
        return false;
    const bool vertical = DirectionVertical(header->direction);
    const auto box = [&](const char* name, NumberBoxId id, QString* text) {
        if (!options.has(name))
            return true;
        *text = options.value(name);
        const RangeCheck check = RangeCheckFor(id, vertical);
        if (text->isEmpty() || !DigitsOnly(*text))
            return fail(error, QStringLiteral("--%1: \"%2\" is not a whole number of 0 to %3")
                                   .arg(QLatin1String(name), Excerpt(*text))
                                   .arg(check.max));
        if (!InRange(check, *text))
            return fail(error, QStringLiteral("--%1: %2")
                                   .arg(QLatin1String(name),
                                        QString(check.message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        return true;
    };
    return box("x", NumberBoxId::XCoordinate, &header->x) && box("y", NumberBoxId::YCoordinate, &header->y);
}

bool parsePrintBuffer(const CommandInfo& command, const CommandOptions& options, QString* dataHex,
                      QString* error)
{
    PrintHeader header;
    if (!noPositionals(options, error) || !printHeader(options, &header, error))
        return false;
    if (command.form == CommandForm::PrintData) {
        QString body;
        if (!textOption(options, "text", QStringLiteral("Test Print"), &body, error))
            return false;
        *dataHex = PrintData(header, body);
        return true;
    }
    const QString image = options.value("image", QStringLiteral("0"));
    const RangeCheck check = RangeCheckFor(NumberBoxId::ImageNo, true);
    if (image.isEmpty() || !DigitsOnly(image) || !InRange(check, image))
        return fail(error, QStringLiteral("--image: \"%1\" is not an internal image number of 0 to %2")
                               .arg(Excerpt(image))
                               .arg(check.max));
    *dataHex = ImageExpandData(header, image);
    return true;
}

bool parseExternalImage(const CommandInfo& command, const CommandOptions& options, QString* dataHex,
                        QString* error)
{
    const bool block = command.form == CommandForm::BlockImage;
    const auto coordinate = [&](const char* name, bool (*accepts)(int), const char* rangeText, QString* text,
                                int* value) {
        *text = options.value(name, QStringLiteral("0"));
        const std::optional<int> n =
            DigitsOnly(*text) && !text->isEmpty() ? ParseWholeNumber(*text) : std::nullopt;
        if (!n || !accepts(*n))
            return fail(error, QStringLiteral("--%1: \"%2\": %3")
                                   .arg(QLatin1String(name), Excerpt(*text), QLatin1String(rangeText)));
        *value = *n;
        return true;
    };
    QString xText;
    QString yText;
    int x = 0;
    int y = 0;
    if (!coordinate("x", ImageXAccepts, kImageXRangeText, &xText, &x) ||
        !coordinate("y", ImageYAccepts, kImageYRangeText, &yText, &y))
        return false;
    const ImageArea full = ImageAreaAt(block, 0, 0);
    DotPicture picture;
    if (!pictureFile(options, full.columns, full.rows(), &picture, error))
        return false;
    // The picture's size sets the block, cut where the card ends as the editor cuts its grid.
    const ImageArea fits = ImageAreaAt(block, x, y);
    ImageArea area;
    area.columns = std::min(std::max(picture.width, 1), fits.columns);
    area.bands = std::min(std::max((picture.height + kDotsPerBand - 1) / kDotsPerBand, 1), fits.bands);
    const auto grid = picture.inGrid(kImageGridRows, kImageGridColumns, area.columns, area.rows());
    *dataHex = ExternalImageData(block, xText, yText, area, grid);
    return true;
}

bool parseExternalFont(const CommandInfo& command, const CommandOptions& options, QString* dataHex,
                       QString* error)
{
    const QString sizeText = options.value("size", FontSizeOption(true)).simplified().toLower();
    bool dot24 = true;
    if (sizeText == QLatin1String("16 dot") || sizeText == QLatin1String("16"))
        dot24 = false;
    else if (sizeText != QLatin1String("24 dot") && sizeText != QLatin1String("24"))
        return fail(error, QStringLiteral("--size: \"%1\" is neither \"24 dot\" nor \"16 dot\"")
                               .arg(Excerpt(options.value("size"))));
    const QString number = options.value("number", QStringLiteral("0")).toUpper();
    if (!RegistrationNumbers().contains(number))
        return fail(error, QStringLiteral("--number: \"%1\" is not a registration number 0 to 9 or A to F")
                               .arg(Excerpt(options.value("number"))));
    const FontSize& size = FontSizeFor(command.form == CommandForm::DoubleByteFont, dot24);
    DotPicture picture;
    if (!pictureFile(options, size.columns, size.rows, &picture, error))
        return false;
    *dataHex = ExternalFontData(size, number,
                                picture.inGrid(kFontGridRows, kFontGridColumns, size.columns, size.rows));
    return true;
}

struct KindParse {
    ParamKind kind;
    KindParser parse;
};

bool parseBarcode(const CommandInfo&, const CommandOptions& options, QString* dataHex, QString* error)
{
    return ParseBarcodeOptions(options, dataHex, error);
}

KindParser parserFor(ParamKind kind)
{
    static const KindParse table[] = {
        {ParamKind::Fixed, parseFixed},
        {ParamKind::WriteTrack, parseWriteTrack},
        {ParamKind::TrackData, parseTrackData},
        {ParamKind::DischargeMethod, parseDischargeMethod},
        {ParamKind::DischargeChoice, parseDischargeChoice},
        {ParamKind::LedBuzzer, parseLedBuzzer},
        {ParamKind::CleaningButton, parseCleaningButton},
        {ParamKind::Setting, parseSetting},
        {ParamKind::PrintBuffer, parsePrintBuffer},
        {ParamKind::ExternalImage, parseExternalImage},
        {ParamKind::ExternalFont, parseExternalFont},
        {ParamKind::Barcode, parseBarcode},
    };
    for (const KindParse& k : table)
        if (k.kind == kind)
            return k.parse;
    return nullptr;
}

// A discharge that leaves the card in the slot waiting to be pulled out: the next card wait is a wait
// for its removal first.
bool leavesCardInSlot(const CommandInfo& command, const CommandOptions& options)
{
    if (command.kind == ParamKind::DischargeMethod)
        return options.value("method", QString::number(kDischargeMethodDefault)) == QLatin1String("1");
    return command.kind == ParamKind::DischargeChoice &&
           options.value("discharge").compare(QLatin1String("complete"), Qt::CaseInsensitive) == 0;
}

std::optional<std::uint8_t> parseCode(const QString& word)
{
    // Checked by hand: a pattern would be compiled for this one word on every start of the program.
    if (word.isEmpty() || word.size() > 2 || !std::all_of(word.begin(), word.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
        }))
        return std::nullopt;
    return static_cast<std::uint8_t>(word.toUInt(nullptr, 16));
}

bool parseRaw(const QStringList& words, Request* request, QString* error)
{
    if (words.size() < 2)
        return fail(error, QStringLiteral("raw: needs a command CODE (two hex digits)"));
    const std::optional<std::uint8_t> code = parseCode(words.at(1));
    if (!code)
        return fail(
            error,
            QStringLiteral("raw: \"%1\" is not a command code of two hex digits").arg(Excerpt(words.at(1))));
    CommandOptions options;
    if (!options.parse(words.mid(2), {{"hex", true}, {"text", true}}, error) ||
        !noPositionals(options, error)) {
        *error = QStringLiteral("raw %1 ").arg(Excerpt(words.at(1))) + *error;
        return false;
    }
    QString dataHex;
    if (options.has("hex") && options.has("text"))
        return fail(error,
                    QStringLiteral("raw %1: give --hex or --text, not both").arg(Excerpt(words.at(1))));
    if (options.has("hex")) {
        dataHex = options.value("hex").remove(QLatin1Char(' ')).toUpper();
        // Checked by hand: a pattern for pairs runs out of stack on some tens of thousands of them.
        const bool pairs =
            dataHex.size() % 2 == 0 && std::all_of(dataHex.begin(), dataHex.end(), [](QChar c) {
                return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                       (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
            });
        if (!pairs)
            return fail(error, QStringLiteral("raw %1 --hex: \"%2\" is not pairs of hex digits")
                                   .arg(words.at(1), Excerpt(options.value("hex"))));
    } else {
        QString text;
        if (!textOption(options, "text", QString(), &text, error)) {
            *error = QStringLiteral("raw %1 ").arg(Excerpt(words.at(1))) + *error;
            return false;
        }
        dataHex = AsciiToHex(text);
    }
    if (dataHex.size() / 2 > kMaxRawDataBytes)
        return fail(error, QStringLiteral(
                               "raw %1: %2 bytes of data, more than the %3 bytes (1 MiB) a packet may carry")
                               .arg(Excerpt(words.at(1)))
                               .arg(dataHex.size() / 2)
                               .arg(kMaxRawDataBytes));
    request->code = *code;
    request->packetHex = FramePacket(HexByte(*code), dataHex);
    const CommandInfo* row = FindCommand(*code);
    request->timeoutMs = row ? row->timeoutMs : kRawTimeoutMs;
    request->cardWait = row && WaitsForCard(*row);
    return true;
}

} // namespace

bool ParseCommand(const QStringList& words, const CommandContext& context, Request* request, QString* error)
{
    *request = Request{};
    request->words = words.join(QLatin1Char(' '));
    if (words.isEmpty())
        return fail(error, QStringLiteral("no command given (try list)"));
    const QString& first = words.constFirst();
    if (first == QLatin1String("raw")) {
        if (!parseRaw(words, request, error))
            return false;
    } else {
        const std::optional<std::uint8_t> code = parseCode(first);
        const CommandInfo* command = code ? FindCommand(*code) : nullptr;
        if (!command)
            return fail(
                error,
                QStringLiteral("%1: no such command (list shows the 46 commands)").arg(Excerpt(first)));
        const KindParser parse = parserFor(command->kind);
        if (!parse)
            return fail(
                error,
                QStringLiteral("%1: this command has no parameters known to the cli").arg(Excerpt(first)));
        CommandOptions options;
        QString dataHex;
        if (!options.parse(words.mid(1), CommandOptionSpecs(*command), error) ||
            !parse(*command, options, &dataHex, error)) {
            *error = HexByte(command->code) + QLatin1Char(' ') + *error;
            return false;
        }
        request->code = command->code;
        request->packetHex = command->kind == ParamKind::Fixed ? QString::fromLatin1(command->fixedPacket)
                                                               : FramePacket(HexByte(command->code), dataHex);
        request->timeoutMs = command->timeoutMs;
        request->writesMemory = command->writesMemory;
        request->notice = command->kind == ParamKind::CleaningButton && options.has("enable");
        request->cardWait = WaitsForCard(*command);
        request->leavesCardInSlot = leavesCardInSlot(*command, options);
        if (request->writesMemory && !context.yes && !options.has("yes"))
            return fail(error, QStringLiteral("%1 writes the unit's memory: add --yes to send it")
                                   .arg(HexByte(command->code)));
    }
    if (context.timeoutMs)
        request->timeoutMs = std::clamp(*context.timeoutMs, 1, kMaxTimeoutMs);
    return true;
}

bool WaitsForCard(const CommandInfo& command)
{
    return command.timeoutMs > kPlainTimeoutMs;
}

} // namespace pelmora::cli
