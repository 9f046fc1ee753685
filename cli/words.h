// The small pieces of reading a command line: splitting a line of a run file into words, the options
// of one command, numbers, and the escapes allowed in texts.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace pelmora::cli {

// Splits a line as a shell would for simple use: blanks separate words, "..." and '...' quote, a
// backslash inside double quotes or outside quotes keeps the next character for the text escapes, and
// a # that starts a word starts a comment. False (error filled in) for an unclosed quote.
[[nodiscard]] bool SplitLine(const QString& line, QStringList* words, QString* error);

// \e ESC, \r, \n, \t, \0, \\ and \xHH; false (error filled in) for any other backslash sequence.
[[nodiscard]] bool ExpandEscapes(const QString& text, QString* expanded, QString* error);

// A decimal whole number (an optional minus, then digits only); nothing for anything else, also for a
// number beyond the int range.
[[nodiscard]] std::optional<int> ParseWholeNumber(const QString& text);
// Digits only (the empty text too), as the number boxes of the composers take them.
[[nodiscard]] bool DigitsOnly(const QString& text);

// What a message quotes of the operator's input: at most the first kExcerptChars characters, then "...".
constexpr int kExcerptChars = 80;
[[nodiscard]] QString Excerpt(const QString& text);

struct OptionSpec {
    const char* name; // without the leading "--"
    bool takesValue;
};

// The options of one command: "--name VALUE", "--name=VALUE" or a flag, and the words that are not
// options (FILE).
class CommandOptions {
public:
    // False (error filled in) for an option not in specs, a missing value or an option given twice.
    bool parse(const QStringList& words, const std::vector<OptionSpec>& specs, QString* error);

    [[nodiscard]] bool has(const char* name) const { return m_values.contains(QLatin1String(name)); }
    [[nodiscard]] QString value(const char* name, const QString& fallback = {}) const
    {
        return m_values.value(QLatin1String(name), fallback);
    }
    [[nodiscard]] const QStringList& positionals() const { return m_positionals; }

private:
    QMap<QString, QString> m_values;
    QStringList m_positionals;
};

} // namespace pelmora::cli
