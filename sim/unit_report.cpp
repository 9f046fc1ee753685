// The status report of the unit's console.
#include "unit_report.h"

#include "charset.h"
#include "data_formats.h"
#include "unit_data.h"

namespace pelmora::sim {

namespace {

// Turns the model's present state into the text of the status command, reading it without changing
// it. StatusReport() collects the lines in a fixed order: some helpers return one finished line,
// others append a heading and indented rows to the shared list. Bytes from the card, the track
// buffers and the settings are decoded by one character set, so the same byte looks the same
// throughout. An empty or never set part still gets its heading or line with a word saying so,
// which keeps the shape of the report steady.
QString display(const QByteArray& bytes)
{
    return Charset::system().decodeForDisplay(bytes);
}

QString quoted(const QByteArray& bytes)
{
    return QLatin1Char('"') + display(bytes) + QLatin1Char('"');
}

// A track text with its length, which the eye cannot count in a long one against the track's limit.
QString trackText(const QByteArray& bytes, const QString& more = {})
{
    // The arguments are filled in before the quoted text is put in front, so a track that holds
    // "%1" is shown as it is. The five bytes 12345 give "12345" (5 characters).
    return quoted(bytes) + QStringLiteral(" (%1 characters%2)").arg(bytes.size()).arg(more);
}

QString operationText(char c, bool led)
{
    // One table serves both devices, and led picks which of an operation's two names is shown. A
    // code the table does not know reads as never set.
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

void listItems(QStringList& lines, const QString& title, const std::vector<PrintItem>& items)
{
    // An empty list is marked on the title line itself. Otherwise each item has its description
    // indented by two spaces and its dot rows by four, and an item without dots takes a single
    // line.
    lines << title + (items.empty() ? QStringLiteral(" (empty)") : QString());
    for (const PrintItem& item : items) {
        lines << QStringLiteral("  ") + item.description;
        for (const QString& row : item.dots)
            lines << QStringLiteral("    ") + row;
    }
}

QString stateLine(const UnitModel& model)
{
    QString wait = QStringLiteral("nothing");
    // The waiting command is asked for only when there is a wait. The wording follows the kind:
    // "21h waits for a card" for an insertion, the discharged card to be pulled out for a removal.
    if (model.waitKind() != WaitKind::None)
        wait = QStringLiteral("%1 waits for %2")
                   .arg(CodeText(model.waitingCommand()),
                        model.waitKind() == WaitKind::Removal
                            ? QStringLiteral("the discharged card to be pulled out")
                            : QStringLiteral("a card"));
    return QStringLiteral("Card: %1. Cover: %2. Jam: %3. Waiting: %4.")
        .arg(CardPositionText(model.cardPosition()),
             model.coverOpen() ? QStringLiteral("open") : QStringLiteral("closed"),
             model.jammed() ? QStringLiteral("yes") : QStringLiteral("no"), wait);
}

void trackLines(QStringList& lines, const UnitModel& model)
{
    // The stripes and the buffers are listed apart because they can differ: a buffer may be preset
    // with a text that is not on the card.
    lines << QStringLiteral("Card tracks:");
    for (int t = 1; t <= 3; ++t)
        lines << QStringLiteral("  %1: %2")
                     .arg(t)
                     .arg(model.cardTrack(t).isEmpty() ? QStringLiteral("(blank)")
                                                       : trackText(model.cardTrack(t)));
    lines << QStringLiteral("Track buffers:");
    for (int t = 1; t <= 3; ++t) {
        // The preset flag decides, not the length: a buffer preset with no text shows "" (0
        // characters), while one never preset shows (not preset).
        const TrackBuffer& b = model.trackBufferState(t);
        lines << QStringLiteral("  %1: %2")
                     .arg(t)
                     .arg(!b.preset ? QStringLiteral("(not preset)")
                                    : trackText(b.text, b.reverse ? QStringLiteral(", written in reverse")
                                                                  : QString()));
    }
}

void fontLines(QStringList& lines, const UnitModel& model)
{
    const auto& fonts = model.externalCharacters();
    lines << QStringLiteral("External characters:") + (fonts.empty() ? QStringLiteral(" (none)") : QString());
    for (const auto& [key, font] : fonts) {
        lines << QStringLiteral("  ") + key;
        // The dot bytes carry no size of their own, so the columns and bands come from the
        // character's two flags; with another size the rows would break in the wrong places.
        const FontSize& size = FontSizeFor(font.doubleByte, font.size24);
        for (const QString& row : RenderDots(font.dotData, size.columns, size.bands))
            lines << QStringLiteral("    ") + row;
    }
}

QString ledBuzzerLine(const UnitModel& model)
{
    // Three bytes are read by position: 0 is the buzzer's operation, 1 the LED's colour, 2 the
    // LED's operation. The model has to supply all three, since at() must stay within the array.
    const QByteArray codes = model.ledBuzzer();
    // Every 5Ah names the colour; 20h leaves the buzzer or the LED as it was.
    if (!FindLedColour(static_cast<std::uint8_t>(codes.at(1))))
        return QStringLiteral("LED and buzzer: never set.");
    // A 5Ah that kept the LED's operation (20h) before any other set one names only the colour.
    const QString ledOperation = FindAlertOperation(static_cast<std::uint8_t>(codes.at(2)))
                                     ? QLatin1Char(' ') + operationText(codes.at(2), true)
                                     : QStringLiteral(" (operation never set)");
    // ledOperation brings its own leading space, hence no gap between %2 and %3. All three texts
    // are filled in by one call, so none is searched for the markers of another.
    return QStringLiteral("LED and buzzer: buzzer %1, LED %2%3.")
        .arg(operationText(codes.at(0), false), colourText(codes.at(1)), ledOperation);
}

QString settingsLine(const UnitModel& model)
{
    // Three states: no value means the button was never set, and only then may the value stay
    // unread. Presence has to be tested first, because reading an empty optional is undefined.
    const std::optional<bool> button = model.cleaningButton();
    QString settings = QStringLiteral("Cleaning button: %1.")
                           .arg(!button   ? QStringLiteral("as built (enabled)")
                                : *button ? QStringLiteral("enabled after power cycle")
                                          : QStringLiteral("disabled after power cycle"));
    // Settings are appended to the same line, one sentence each. Type and value go into a single
    // arg() call, so a "%2" within the type is not replaced by the value.
    for (const auto& [type, value] : model.variousSettings())
        settings += QStringLiteral(" 91h setting %1 = \"%2\".").arg(display(type), display(value));
    return settings;
}

} // namespace

QString StatusReport(const UnitModel& model)
{
    QStringList lines;
    lines << stateLine(model);
    trackLines(lines, model);
    // The title carries the fill against the capacity, for example "(120 of 8192 bytes)", which
    // tells the operator how near the next print is to the overflow status.
    listItems(lines,
              QStringLiteral("Print expansion buffer (%1 of %2 bytes):")
                  .arg(model.printBufferBytes())
                  .arg(kPrintBufferBytes),
              model.printBuffer());
    listItems(lines, QStringLiteral("Barcodes:"), model.barcodes());
    listItems(lines, QStringLiteral("Image register:"), model.imageRegister());
    fontLines(lines, model);
    // These are the model's text entries for what was printed, not the dots; the dots are what
    // --face-png saves.
    const QStringList& face = model.printedFace();
    lines << QStringLiteral("Printed face:") + (face.isEmpty() ? QStringLiteral(" (blank)") : QString());
    for (const QString& item : face)
        lines << QStringLiteral("  ") + item;
    lines << ledBuzzerLine(model);
    lines << settingsLine(model);
    lines << QStringLiteral("Counters: transport %1, print %2, cleaning %3.")
                 .arg(model.transportCount())
                 .arg(model.printCount())
                 .arg(model.cleaningCount());
    lines << QStringLiteral("Sensor status (59h): %1").arg(QString::fromLatin1(model.sensorStatus()));
    // No line feed at the end: UnitProgram::say() adds it when the console's text is written.
    return lines.join(QLatin1Char('\n'));
}

} // namespace pelmora::sim
