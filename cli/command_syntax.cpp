/*
 * Answers three questions about a command from its kind: which options it takes, which fixed
 * values an option has, and what syntax text describes it. The options come from one static table,
 * narrowed by the command's form for the print buffer commands. The values and the syntax text
 * come from two separate switches over the same kinds, which spell the option names again, so a
 * changed option has to be matched in all three places. Nothing is kept between calls but the
 * table, and the results are fresh copies.
 */
#include "command_syntax.h"

#include "barcode_data.h"
#include "codec.h"
#include "command_data.h"

#include <algorithm>

namespace pelmora::cli {

namespace {

// One row of the table: a kind and its options in display order. The flag beside a name is true
// when the option takes a value (--track 1-7) and false when it stands alone (--yes).
struct KindOptions {
    ParamKind kind;
    std::vector<OptionSpec> options;
};

// The table is built on the first call and then shared by reference, so callers copy a row before
// changing it.
const std::vector<KindOptions>& kindOptions()
{
    static const std::vector<KindOptions> table = {
        {ParamKind::Fixed, {}},
        {ParamKind::WriteTrack, {{"track", true}}},
        {ParamKind::TrackData, {{"text", true}}},
        {ParamKind::DischargeMethod, {{"method", true}}},
        {ParamKind::DischargeChoice, {{"discharge", true}}},
        {ParamKind::LedBuzzer, {{"buzzer", true}, {"color", true}, {"led", true}}},
        {ParamKind::CleaningButton, {{"enable", false}, {"disable", false}, {"yes", false}}},
        {ParamKind::Setting, {{"setting", true}, {"yes", false}}},
        {ParamKind::PrintBuffer,
         {{"direction", true}, {"x", true}, {"y", true}, {"text", true}, {"image", true}}},
        {ParamKind::ExternalImage, {{"x", true}, {"y", true}}},
        {ParamKind::ExternalFont, {{"size", true}, {"number", true}}},
        {ParamKind::Barcode,
         {{"type", true},
          {"subscript", false},
          {"set", true},
          {"start", true},
          {"end", true},
          {"y-start", true},
          {"y-end", true},
          {"data", true},
          {"keys", true}}},
    };
    return table;
}

// N is deduced from the array, so a caption table can grow without a change here. The texts are
// read as Latin-1.
template <std::size_t N> QStringList captions(const std::array<const char*, N>& texts)
{
    QStringList out;
    for (const char* t : texts)
        out << QString::fromLatin1(t);
    return out;
}

// Both ends are included: numbers(0, 2) gives 0, 1, 2. A first above last gives an empty list.
QStringList numbers(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n);
    return out;
}

// Joins the characters with blanks and splits them again, so "ABC" becomes A, B, C. The text must
// hold no blank itself, as that would split into empty entries; an empty text gives one empty
// entry, not an empty list.
QStringList letters(const char* text)
{
    return LettersOf(text, QStringLiteral(" ")).split(QLatin1Char(' '));
}

} // namespace

// Takes the first row whose kind matches. A kind without a row gives an empty list, the same
// answer as a row without options.
std::vector<OptionSpec> CommandOptionSpecs(const CommandInfo& command)
{
    for (const KindOptions& k : kindOptions()) {
        if (k.kind != command.kind)
            continue;
        // A copy, because the erase below must not reach the shared table.
        std::vector<OptionSpec> specs = k.options;
        // 41h takes --text, 42h --image: each keeps to its own.
        if (k.kind == ParamKind::PrintBuffer) {
            // The form decides, since both commands share one kind: PrintData drops --image, and
            // any other form drops --text. The remaining options keep their order.
            const char* other = command.form == CommandForm::PrintData ? "image" : "text";
            specs.erase(std::remove_if(specs.begin(), specs.end(),
                                       [&](const OptionSpec& s) { return qstrcmp(s.name, other) == 0; }),
                        specs.end());
        }
        return specs;
    }
    return {};
}

// The option name comes without its dashes. An empty list means a free value, a flag, or a name
// this kind does not have; callers cannot tell these apart here.
QStringList OptionValues(const CommandInfo& command, const char* option)
{
    const QLatin1String name(option);
    switch (command.kind) {
    case ParamKind::WriteTrack:
        return name == QLatin1String("track") ? numbers(1, 7) : QStringList{};
    case ParamKind::DischargeMethod:
        return name == QLatin1String("method") ? numbers(0, 2) : QStringList{};
    case ParamKind::DischargeChoice:
        return name == QLatin1String("discharge")
                   ? QStringList{QStringLiteral("complete"), QStringLiteral("front")}
                   : QStringList{};
    case ParamKind::LedBuzzer:
        if (name == QLatin1String("buzzer"))
            return captions(BuzzerOptions());
        if (name == QLatin1String("color"))
            return captions(LedColorOptions());
        return name == QLatin1String("led") ? captions(LedOptions()) : QStringList{};
    case ParamKind::PrintBuffer:
        // Directions count from 0, so the last is one below the count: a count of 4 would give 0
        // to 3. The other options of this kind have no list, --image included, though its range
        // stands in the syntax text.
        return name == QLatin1String("direction") ? numbers(0, kArrangementCount - 1) : QStringList{};
    case ParamKind::ExternalFont:
        if (name == QLatin1String("size"))
            return {FontSizeOption(true), FontSizeOption(false)};
        return name == QLatin1String("number") ? RegistrationNumbers() : QStringList{};
    case ParamKind::Barcode:
        if (name == QLatin1String("type"))
            return BarcodeFamilyWords();
        if (name == QLatin1String("set"))
            return letters(kCode128CodeSets);
        // Both ends of a Codabar code draw on the same set of letters.
        return name == QLatin1String("start") || name == QLatin1String("end") ? letters(kCodabarStartStop)
                                                                              : QStringList{};
    // Reached by Fixed, TrackData, CleaningButton, Setting and ExternalImage, whose options are
    // flags or take free values.
    default:
        return {};
    }
}

QStringList BarcodeFamilyWords()
{
    // A family named "Code 39" would become CODE39. Blanks are the one thing removed, so a hyphen
    // in a name would stay in the word.
    QStringList words;
    for (const BarcodeFamilyRule& rule : kBarcodeFamilyRules)
        words << QString::fromLatin1(rule.name).toUpper().remove(QLatin1Char(' '));
    return words;
}

// Reads up to the terminating zero, so letters must not be null. "ABC" with "|" gives "A|B|C"; an
// empty separator gives the letters back unchanged.
QString LettersOf(const char* letters, const QString& separator)
{
    QStringList out;
    for (const char* c = letters; *c; ++c)
        out << QString(QLatin1Char(*c));
    return out.join(separator);
}

QString CharCode(QChar c)
{
    if (c.unicode() < 0x80)
        return HexByte(c.unicode()) + QLatin1Char('h');
    // Pads to four hex digits, so é gives "U+00e9", which toUpper turns into "U+00E9". A QChar is
    // one 16-bit unit, so a character beyond U+FFFF would be named by its surrogate halves.
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// Square brackets mark what may be left out. The switch has no default; a kind without a case
// would fall to the empty text at the end.
QString ParameterSyntax(const CommandInfo& command)
{
    const CommandForm form = command.form;
    switch (command.kind) {
    case ParamKind::Fixed:
        return {};
    case ParamKind::WriteTrack:
        return QStringLiteral("[--track 1-7]");
    case ParamKind::TrackData:
        return QStringLiteral("[--text TEXT]");
    case ParamKind::DischargeMethod:
        return QStringLiteral("[--method 0|1|2]");
    case ParamKind::DischargeChoice:
        return QStringLiteral("--discharge complete|front");
    case ParamKind::LedBuzzer:
        return QStringLiteral("[--buzzer NAME] [--color Green|Orange|Red] [--led NAME]");
    case ParamKind::CleaningButton:
        return QStringLiteral("--enable|--disable --yes");
    case ParamKind::Setting:
        return QStringLiteral("--setting TEXT --yes");
    case ParamKind::PrintBuffer:
        return form == CommandForm::PrintData
                   ? QStringLiteral("[--direction 0-%1] [--x N] [--y N] [--text TEXT]")
                         .arg(kArrangementCount - 1)
                   : QStringLiteral("[--direction 0-%1] [--x N] [--y N] [--image 0-%2]")
                         .arg(kArrangementCount - 1)
                         .arg(kMaxInternalImageNumber);
    case ParamKind::ExternalImage: {
        const QString area =
            QStringLiteral("[--x 0-%1] [--y 0-%2] FILE").arg(kImageAreaColumns - 1).arg(kImageAreaBands - 1);
        // The area text goes in first as %1, and the later arg calls then fill the lowest marker
        // left. This works because its own markers are already filled. Heights are kept in bands,
        // hence the multiplication by kDotsPerBand to show dots.
        return form == CommandForm::BlockImage ? QStringLiteral("%1 (at most %2 x %3 dots)")
                                                     .arg(area)
                                                     .arg(kMaxImageColumns)
                                                     .arg(kMaxImageBands * kDotsPerBand)
                                               : QStringLiteral("%1 (one column of at most %2 dots)")
                                                     .arg(area)
                                                     .arg(kMaxImageBands * kDotsPerBand);
    }
    case ParamKind::ExternalFont: {
        // The dot sizes depend on whether the command loads a double-byte font, so they are looked
        // up and not written into the text.
        const FontSize& s24 = FontSizeFor(form == CommandForm::DoubleByteFont, true);
        const FontSize& s16 = FontSizeFor(form == CommandForm::DoubleByteFont, false);
        return QStringLiteral("[--size \"24 dot\"|\"16 dot\"] [--number 0-F] FILE (%1 or %2 dots)")
            .arg(QStringLiteral("%1 x %2").arg(s24.columns).arg(s24.rows),
                 QStringLiteral("%1 x %2").arg(s16.columns).arg(s16.rows));
    }
    case ParamKind::Barcode: {
        const QString letters = LettersOf(kCodabarStartStop, QString());
        // Shows the letters as a range from first to last: "ABCD" would read "A-D". That needs a
        // set that is not empty and has no gaps. The one value fills both %3 markers below.
        const QString startStop = letters.front() + QLatin1Char('-') + letters.back();
        return QStringLiteral("[--type %1] [--subscript] [--set %2] [--start %3] [--end %3] [--y-start N] "
                              "[--y-end N] [--data TEXT|--keys LIST]")
            .arg(BarcodeFamilyWords().join(QLatin1Char('|')),
                 LettersOf(kCode128CodeSets, QStringLiteral("|")), startStop);
    }
    }
    return {};
}

QString CaptionWithoutCode(const CommandInfo& command)
{
    QString caption = QString::fromLatin1(command.caption);
    const QString code = HexByte(command.code);
    // The blank is part of the match and is chopped with the code, hence the + 1: for code 58h,
    // "Request 58" becomes "Request". A caption that does not end in its code comes back whole.
    if (caption.endsWith(QLatin1Char(' ') + code, Qt::CaseInsensitive))
        caption.chop(code.size() + 1);
    return caption;
}
} // namespace pelmora::cli
