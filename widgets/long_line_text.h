// The text of a long line box and where its characters fall on the line, from the font's advances: the
// running width is summed in blocks only as far as it is asked for, so a text of any length costs only
// what is in view. Texts that need shaping, tab stops or more than one direction are laid out whole once,
// as a QLineEdit does.
#pragma once

#include <QFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class QTextLayout;

namespace pelmora {

class LongLineText {
public:
    LongLineText();
    ~LongLineText();
    LongLineText(const LongLineText&) = delete;
    LongLineText& operator=(const LongLineText&) = delete;

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] int size() const { return static_cast<int>(m_text.size()); }
    // False when the text is the one it had.
    bool setText(const QString& text);
    // The font the text is drawn in; the positions are measured again.
    void setFont(const QFont& font);
    [[nodiscard]] const QFont& font() const { return m_font; }

    // Where the boundary before position lies, from the line's start.
    [[nodiscard]] qreal xOf(int position);
    // The text's width, or some width beyond limit where the text is wider.
    [[nodiscard]] qreal naturalWidthUpTo(qreal limit);
    // The boundary nearest to x.
    [[nodiscard]] int positionAtX(qreal x);
    // The height of the ink of the text's glyphs.
    [[nodiscard]] int inkHeight();
    [[nodiscard]] int nextCharPosition(int from);
    [[nodiscard]] int previousCharPosition(int from);
    [[nodiscard]] int nextWordPosition(int from);
    [[nodiscard]] int previousWordPosition(int from);

    // The layout that draws the characters from..to: the whole text's where it has one (from is then 0),
    // else the slice laid out now and owned by slice.
    [[nodiscard]] QTextLayout* layoutFor(int* from, int* to, std::unique_ptr<QTextLayout>* slice);

private:
    // Lays the text out (positions only) when it or the font changed.
    void ensurePositions();
    [[nodiscard]] QString displayText(int from, int to) const;
    [[nodiscard]] qint64 advanceAt(qsizetype i) const;
    void extendBlocks(qsizetype toChar, qint64 toX);
    [[nodiscard]] qint64 x64Of(qsizetype position);

    QString m_text;
    QFont m_font;
    // Where each block of characters starts, in 1/64 pixel, from the font's advances, when the text is
    // drawn glyph after glyph without shaping, as far as it was needed; else the whole text laid out once
    // (m_fullLayout).
    std::vector<qint64> m_blockX;
    // Advances of the characters below U+0300 in m_advanceFont, in 1/64 pixel; -1 where not yet asked.
    std::array<qint32, 0x300> m_advance{};
    QFont m_advanceFont;
    std::unique_ptr<QTextLayout> m_fullLayout;
    int m_inkHeight = 0;
    bool m_positionsValid = false;
};

} // namespace pelmora
