#include "words.h"

#include "invocation.h"

#include <limits>

namespace pelmora::cli {

bool SplitLine(const QString& line, QStringList* words, QString* error)
{
    words->clear();
    QString word;
    bool inWord = false;
    // Null outside quotes, otherwise the character that will close the current quote; the other
    // kind of quote is ordinary text inside it.
    QChar quote;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else if (c == QLatin1Char('\\') && quote == QLatin1Char('"') && i + 1 < line.size()) {
                // Kept for the text escapes; only \" and \\ need the backslash to stay inside the quotes.
                word += c;
                word += line.at(++i);
            } else {
                word += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
            continue;
        }
        if (c == QLatin1Char('#') && !inWord)
            break;
        // Set before the quote test so that "" yields an empty word instead of vanishing. It also
        // makes the # in a#b plain text.
        inWord = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += c;
            word += line.at(++i);
        } else {
            word += c;
        }
    }
    if (!quote.isNull()) {
        *error = QStringLiteral("unclosed %1 quote").arg(quote);
        return false;
    }
    if (inWord)
        words->append(word);
    return true;
}

bool ExpandEscapes(const QString& text, QString* expanded, QString* error)
{
    expanded->clear();
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            *expanded += c;
            continue;
        }
        // A backslash at the very end leaves next null, which falls to the default case; \0 is
        // matched by the digit, not by this null.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        ++i;
        switch (next.unicode()) {
        case 'e':
            *expanded += QChar(0x1B);
            break;
        case 'r':
            *expanded += QChar(0x0D);
            break;
        case 'n':
            *expanded += QChar(0x0A);
            break;
        case 't':
            *expanded += QChar(0x09);
            break;
        case '0':
            *expanded += QChar(0x00);
            break;
        case '\\':
        case '"':
        case '\'':
            *expanded += next;
            break;
        case 'x': {
            bool ok = false;
            // i stands on the x here. For \x41 the digits are 41, the value is 65, and i ends on
            // the 1, from where the loop steps on. A cut-off \x4 has one digit and fails.
            const QString digits = text.mid(i + 1, 2);
            const uint value = digits.size() == 2 ? digits.toUInt(&ok, 16) : 0;
            if (!ok) {
                *error = QStringLiteral("\\x takes two hex digits");
                return false;
            }
            *expanded += QChar(value);
            i += 2;
            break;
        }
        default:
            *error = next.isNull() ? QStringLiteral("a lone \\ at the end (write \\\\ for a backslash)")
                                   : QStringLiteral("unknown escape \\%1 (\\e, \\r, \\n, \\t, \\0, \\\\ and "
                                                    "\\xHH are known)")
                                         .arg(next);
            return false;
        }
    }
    return true;
}

std::optional<int> ParseWholeNumber(const QString& text)
{
    const QString digits = text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    // Checked before converting, because toLongLong also takes a leading plus and surrounding
    // blanks. A lone minus leaves no digits and is refused.
    if (digits.isEmpty() || !DigitsOnly(digits))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    // 2147483648 fits the wider type and is refused by the range test; a number too long even for
    // that clears ok.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

bool DigitsOnly(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool CommandOptions::parse(const QStringList& words, const std::vector<OptionSpec>& specs, QString* error)
{
    m_values.clear();
    m_positionals.clear();
    QStringList known;
    for (const OptionSpec& s : specs)
        known << QStringLiteral("--") + QLatin1String(s.name);
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (!word.startsWith(QLatin1String("--")) || word == QLatin1String("--")) {
            m_positionals << word;
            continue;
        }
        const int equals = word.indexOf(QLatin1Char('='));
        const QString name = word.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : specs)
            if (name == QLatin1String(s.name))
                spec = &s;
        if (!spec && name == QLatin1String("help")) {
            *error = QStringLiteral("--help: give it alone after the command for the command's help");
            return false;
        }
        if (!spec && IsProgramOption(name)) {
            *error = QStringLiteral("--%1 is an option of pelmora-cli itself: give it before the command")
                         .arg(Excerpt(name));
            return false;
        }
        if (!spec) {
            *error = known.isEmpty()
                         ? QStringLiteral("--%1: this command takes no options").arg(Excerpt(name))
                         : QStringLiteral("--%1: unknown option (this command takes %2)")
                               .arg(Excerpt(name), known.join(QStringLiteral(", ")));
            return false;
        }
        if (m_values.contains(name)) {
            *error = QStringLiteral("--%1 is given twice").arg(Excerpt(name));
            return false;
        }
        if (!spec->takesValue) {
            if (equals >= 0) {
                *error = QStringLiteral("--%1 takes no value").arg(Excerpt(name));
                return false;
            }
            m_values.insert(name, QString());
            continue;
        }
        if (equals >= 0) {
            m_values.insert(name, word.mid(equals + 1));
        } else if (i + 1 < words.size()) {
            m_values.insert(name, words.at(++i));
        } else {
            *error = QStringLiteral("--%1 needs a value").arg(Excerpt(name));
            return false;
        }
    }
    return true;
}

QString Excerpt(const QString& text)
{
    if (text.size() <= kExcerptChars)
        return text;
    return text.left(kExcerptChars) + QStringLiteral("...");
}

} // namespace pelmora::cli
