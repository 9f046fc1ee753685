// Where the characters of a long line fall: the font's advances summed block by block as far as they are
// needed, or one layout of the whole text where advances alone cannot place them.
#include "long_line_text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace pelmora {

namespace {

// Characters per block of the running width, which is summed only as far as it is needed.
constexpr qsizetype kBlockChars = 64;
// Characters looked at around the cursor to find a word boundary; doubled until one is found.
constexpr int kWordWindowChars = 256;
// Characters drawn one after another with the font's advances: no combining marks, no right-to-left
// letters, no tab stops, no soft hyphen, no control characters (C0 ones are shown as blanks).
constexpr char16_t kFirstComplexChar = 0x0300;

[[nodiscard]] char16_t displayChar(char16_t c)
{
    // As QLineEdit: control characters other than tab, and the line and paragraph separators and the
    // object replacement character, are shown as blanks.
    if ((c < 0x20 && c != 0x09) || c == 0x2028 || c == 0x2029 || c == 0xFFFC)
        return u' ';
    return c;
}

[[nodiscard]] bool drawnByAdvances(char16_t c)
{
    return c >= 0x20 && c < kFirstComplexChar && !(c >= 0x7F && c <= 0x9F) && c != 0xAD;
}

void layOutOneLine(QTextLayout& layout, const QFont& font)
{
    layout.setFont(font);
    QTextOption option = layout.textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    (void)layout.createLine();
    layout.endLayout();
}

} // namespace

LongLineText::LongLineText()
{
    m_advance.fill(-1);
}

LongLineText::~LongLineText() = default;

bool LongLineText::setText(const QString& text)
{
    if (text == m_text)
        return false;
    m_text = text;
    m_positionsValid = false;
    m_fullLayout.reset();
    m_blockX.clear();
    return true;
}

void LongLineText::setFont(const QFont& font)
{
    m_font = font;
    m_positionsValid = false;
}

int LongLineText::inkHeight()
{
    ensurePositions();
    return m_inkHeight;
}

int LongLineText::nextCharPosition(int from)
{
    ensurePositions();
    return m_fullLayout ? m_fullLayout->nextCursorPosition(from) : std::min(from + 1, size());
}

int LongLineText::previousCharPosition(int from)
{
    ensurePositions();
    return m_fullLayout ? m_fullLayout->previousCursorPosition(from) : std::max(from - 1, 0);
}

QTextLayout* LongLineText::layoutFor(int* from, int* to, std::unique_ptr<QTextLayout>* slice)
{
    ensurePositions();
    if (m_fullLayout) {
        *from = 0;
        *to = size();
        return m_fullLayout.get();
    }
    *slice = std::make_unique<QTextLayout>(displayText(*from, *to));
    layOutOneLine(**slice, m_font);
    return slice->get();
}

void LongLineText::ensurePositions()
{
    if (m_positionsValid)
        return;
    m_positionsValid = true;
    m_blockX.clear();
    m_fullLayout.reset();
    m_inkHeight = 0;
    const QFont& f = m_font;
    const QFontMetrics fm(f);
    const bool plainFont = (f.styleStrategy() & QFont::PreferNoShaping) && f.letterSpacing() == 0 &&
                           f.wordSpacing() == 0 && f.capitalization() == QFont::MixedCase;
    // One pass over the text: which characters it has (their ink sets the line's height), and whether
    // all of them are drawn by their advances.
    std::array<bool, kFirstComplexChar> seen{};
    bool byAdvances = plainFont;
    if (byAdvances) {
        const QChar* chars = m_text.constData();
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            const char16_t c = chars[i].unicode();
            if (c >= kFirstComplexChar) {
                byAdvances = false;
                break;
            }
            seen[c] = true;
        }
    }
    QString distinct;
    for (char16_t c = 0; byAdvances && c < kFirstComplexChar; ++c) {
        if (!seen[c])
            continue;
        const char16_t shown = displayChar(c);
        if (!drawnByAdvances(shown))
            byAdvances = false;
        else if (shown == c || !seen[shown])
            distinct += QChar(shown);
        seen[shown] = true;
    }
    if (!byAdvances) {
        m_fullLayout = std::make_unique<QTextLayout>(displayText(0, static_cast<int>(m_text.size())));
        layOutOneLine(*m_fullLayout, f);
        if (!m_text.isEmpty())
            m_inkHeight = fm.boundingRect(m_text).height();
        return;
    }
    // The ink's height does not depend on the order of the glyphs: each one once is enough.
    if (!distinct.isEmpty())
        m_inkHeight = fm.boundingRect(distinct).height();
    if (!(m_advanceFont == f)) {
        m_advanceFont = f;
        m_advance.fill(-1);
    }
    const QFontMetricsF fmf(f);
    for (const QChar c : distinct)
        if (m_advance[c.unicode()] < 0)
            m_advance[c.unicode()] = qRound(fmf.horizontalAdvance(c) * 64);
    // The control characters shown as blanks advance as a blank, so the text indexes the table as it is.
    if (m_advance[u' '] < 0)
        m_advance[u' '] = qRound(fmf.horizontalAdvance(QChar(u' ')) * 64);
    for (char16_t c = 0; c < 0x20; ++c)
        if (c != 0x09)
            m_advance[c] = m_advance[u' '];
    m_blockX.push_back(0);
}

qint64 LongLineText::advanceAt(qsizetype i) const
{
    // Only with the running width: every character is below U+0300 then.
    return m_advance[m_text.at(i).unicode()];
}

void LongLineText::extendBlocks(qsizetype toChar, qint64 toX)
{
    // Block k starts at character k * kBlockChars; the last entry, where the text ends inside a block, is
    // the text's whole width.
    const qsizetype size = m_text.size();
    while (true) {
        const qsizetype start = static_cast<qsizetype>(m_blockX.size() - 1) * kBlockChars;
        if (start >= size || (start > toChar && m_blockX.back() > toX))
            return;
        const qsizetype end = std::min(size, start + kBlockChars);
        const QChar* chars = m_text.constData();
        qint64 x = m_blockX.back();
        for (qsizetype i = start; i < end; ++i)
            x += m_advance[chars[i].unicode()];
        m_blockX.push_back(x);
    }
}

qint64 LongLineText::x64Of(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    extendBlocks(position, -1);
    const qsizetype block = position / kBlockChars;
    qint64 x = m_blockX[static_cast<size_t>(block)];
    for (qsizetype i = block * kBlockChars; i < position; ++i)
        x += advanceAt(i);
    return x;
}

qreal LongLineText::xOf(int position)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).cursorToX(position);
    return static_cast<qreal>(x64Of(position)) / 64.0;
}

qreal LongLineText::naturalWidthUpTo(qreal limit)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).naturalTextWidth();
    extendBlocks(0, qRound64(limit * 64));
    return static_cast<qreal>(m_blockX.back()) / 64.0;
}

int LongLineText::positionAtX(qreal x)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    const qint64 x64 = qRound64(x * 64);
    if (x64 <= 0)
        return 0;
    extendBlocks(0, x64);
    if (x64 >= m_blockX.back() && static_cast<qsizetype>(m_blockX.size() - 1) * kBlockChars >= m_text.size())
        return static_cast<int>(m_text.size());
    // The boundary nearest to x: the one before it unless x is past the middle of the character.
    const auto after = std::upper_bound(m_blockX.begin(), m_blockX.end(), x64);
    qsizetype i = static_cast<qsizetype>(after - m_blockX.begin() - 1) * kBlockChars;
    qint64 left = *(after - 1);
    while (i < m_text.size()) {
        const qint64 right = left + advanceAt(i);
        if (x64 < right)
            return static_cast<int>((x64 - left) * 2 > (right - left) ? i + 1 : i);
        left = right;
        ++i;
    }
    return static_cast<int>(m_text.size());
}

int LongLineText::nextWordPosition(int from)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->nextCursorPosition(from, QTextLayout::SkipWords);
    const int size = static_cast<int>(m_text.size());
    for (int span = kWordWindowChars;; span *= 2) {
        const int end = std::min(size, from + span);
        const QTextLayout window(displayText(from, end));
        const int p = from + window.nextCursorPosition(0, QTextLayout::SkipWords);
        if (p < end || end == size)
            return p;
    }
}

int LongLineText::previousWordPosition(int from)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->previousCursorPosition(from, QTextLayout::SkipWords);
    for (int span = kWordWindowChars;; span *= 2) {
        const int start = std::max(0, from - span);
        const QTextLayout window(displayText(start, from));
        const int p = start + window.previousCursorPosition(from - start, QTextLayout::SkipWords);
        if (p > start || start == 0)
            return p;
    }
}

QString LongLineText::displayText(int from, int to) const
{
    QString s = m_text.mid(from, to - from);
    for (QChar& c : s)
        c = QChar(displayChar(c.unicode()));
    return s;
}

} // namespace pelmora
