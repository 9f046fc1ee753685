#include "barcode_words.h"

#include "barcode_data.h"
#include "codec.h"
#include "command_syntax.h"

#include <algorithm>

namespace pelmora::cli {

namespace {

bool fail(QString* error, const QString& text)
{
    *error = text;
    return false;
}

} // namespace

bool ParseBarcodeOptions(const CommandOptions& options, QString* dataHex, QString* error)
{
    if (!options.positionals().isEmpty())
        return fail(error, QStringLiteral("\"%1\" is no option of this command")
                               .arg(Excerpt(options.positionals().constFirst())));
    BarcodeSpec spec;
    const QStringList families = BarcodeFamilyWords();
    const QString type = options.value("type", families.constFirst()).toUpper().remove(QLatin1Char(' '));
    const int family = static_cast<int>(families.indexOf(type));
    if (family < 0)
        return fail(error, QStringLiteral("--type: \"%1\" is none of %2")
                               .arg(Excerpt(options.value("type")), families.join(QStringLiteral(", "))));
    const BarcodeFamily f = kBarcodeFamilyRules.at(static_cast<std::size_t>(family)).family;
    spec.type = BarcodeTypeNumber(f, options.has("subscript"));

    if (options.has("set")) {
        const QString set = options.value("set").toUpper();
        if (f != BarcodeFamily::Code128)
            return fail(error, QStringLiteral("--set: only Code 128 has code sets"));
        const int codeSet = set.size() == 1 ? Code128CodeSetIndex(set.at(0).toLatin1()) : -1;
        if (codeSet < 0)
            return fail(error, QStringLiteral("--set: \"%1\" is none of %2")
                                   .arg(Excerpt(options.value("set")),
                                        LettersOf(kCode128CodeSets, QStringLiteral(", "))));
        spec.codeSet = codeSet;
    }
    for (const char* name : {"start", "end"}) {
        if (!options.has(name))
            continue;
        if (f != BarcodeFamily::Codabar)
            return fail(
                error,
                QStringLiteral("--%1: only CODABAR has start and end characters").arg(QLatin1String(name)));
        const QString c = options.value(name).toUpper();
        if (c.size() != 1 || !std::count(CodabarStartStop().begin(), CodabarStartStop().end(), c.at(0)))
            return fail(error, QStringLiteral("--%1: \"%2\" is none of %3")
                                   .arg(QLatin1String(name), Excerpt(options.value(name)),
                                        LettersOf(kCodabarStartStop, QStringLiteral(", "))));
        (QLatin1String(name) == QLatin1String("start") ? spec.start : spec.stop) = c.at(0);
    }
    for (const char* name : {"y-start", "y-end"}) {
        const QString text =
            options.value(name, QLatin1String(name) == QLatin1String("y-start") ? spec.startY : spec.endY);
        if (!DigitsOnly(text))
            return fail(
                error,
                QStringLiteral("--%1: \"%2\" is not made of digits").arg(QLatin1String(name), Excerpt(text)));
        (QLatin1String(name) == QLatin1String("y-start") ? spec.startY : spec.endY) = text;
    }

    if (options.has("data") && options.has("keys"))
        return fail(error, QStringLiteral("--data and --keys: give one of them"));
    if (options.has("keys")) {
        for (const QString& key : options.value("keys").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const std::optional<int> n = ParseWholeNumber(key.trimmed());
            if (!n || *n < 0 || *n > LastShownKey(f))
                return fail(error, QStringLiteral("--keys: \"%1\" is no key of this type (0 to %2)")
                                       .arg(Excerpt(key))
                                       .arg(LastShownKey(f)));
            spec.keys.push_back(*n);
        }
    } else {
        QString text;
        QString why;
        if (options.has("data") && !ExpandEscapes(options.value("data"), &text, &why))
            return fail(error, QStringLiteral("--data: ") + why);
        int bad = 0;
        if (!KeysForText(f, spec.codeSet, text, &spec.keys, &bad)) {
            QString what = f == BarcodeFamily::Code128 && spec.codeSet == 2
                               ? QStringLiteral("Set C takes pairs of digits")
                               : QStringLiteral("no key of this type gives the character %1")
                                     .arg(CharCode(text.at(bad)));
            // Set A, the default, has no lower case: say which sets there are.
            if (f == BarcodeFamily::Code128 && !options.has("set"))
                what += QStringLiteral(" in Set %1, the default (--set %2)")
                            .arg(QString(QLatin1Char(Code128CodeSetLetter(spec.codeSet))),
                                 LettersOf(kCode128CodeSets, QStringLiteral("|")));
            return fail(error, QStringLiteral("--data: %1 (at character %2)").arg(what).arg(bad + 1));
        }
    }
    if (!BarcodeKeysAccepted(spec))
        return fail(error,
                    QStringLiteral("--data: %1 key presses, but %2 takes at most %3")
                        .arg(spec.keys.size())
                        .arg(QLatin1String(BarcodeTypes().at(static_cast<std::size_t>(spec.type)).caption))
                        .arg(MaxCharacters(f)));
    *dataHex = BarcodeData(spec);
    return true;
}

} // namespace pelmora::cli
