/*
 * Shows plain text wrapped to the width the label gets and reports the height that width needs.
 * Size hints, width queries and painting all go through layOut, so the height reported for a width
 * matches what is painted at it. The width is settled first, from the natural width, the prose
 * limit and the longest word, and the height follows from it. No layout is kept between calls:
 * each one measures the current text and font again.
 */
#include "wrapping_label.h"

#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelmora {

namespace {

QString laidOutText(const QString& text)
{
    // The pair goes first: if the single characters were replaced before it, "a\r\nb" would get
    // two breaks and show an empty line.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    lines.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return lines;
}

} // namespace

void ReadableByAssistiveTechnology(QLabel* label, const QString& whatItIs)
{
    label->setAccessibleName(QString());
    label->setAccessibleDescription(whatItIs);
}

WrappingLabel::WrappingLabel(QWidget* parent) : WrappingLabel(QString(), parent) {}

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingLabel::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(layOut(width, nullptr).height()));
}

QSize WrappingLabel::sizeHint() const
{
    const int width = preferredWidth();
    return {width, heightForWidth(width)};
}

QSize WrappingLabel::minimumSizeHint() const
{
    // Any width will do (long runs wrap); whoever places the label decides.
    const int width = std::min(preferredWidth(), fontMetrics().averageCharWidth() * 8);
    return {width, heightForWidth(width)};
}

int WrappingLabel::naturalWidth() const
{
    return static_cast<int>(std::ceil(layOut(std::numeric_limits<int>::max() / 4, nullptr).width()));
}

int WrappingLabel::widestLine(int width) const
{
    return static_cast<int>(std::ceil(layOut(width, nullptr).width()));
}

void WrappingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QTextLayout layout;
    layOut(width(), &layout);
    layout.draw(&painter, QPointF(0, 0));
}

int WrappingLabel::preferredWidth() const
{
    const int natural = naturalWidth();
    if (natural <= m_proseWidthPx)
        return natural;
    // With a prose width of 400 and a natural width of 900, a longest word of 450 gives 451, so
    // the word stays whole and layOut still wraps between words.
    return std::min(natural, std::max(m_proseWidthPx, longestWordWidth() + 1));
}

int WrappingLabel::longestWordWidth() const
{
    int longest = 0;
    for (const QString& word : text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        longest = std::max(longest, fontMetrics().horizontalAdvance(word));
    return longest;
}

QSizeF WrappingLabel::layOut(int width, QTextLayout* into) const
{
    QTextLayout local;
    // Callers that only measure pass null and get a throwaway layout; paintEvent passes its own,
    // because it needs the finished lines to draw.
    QTextLayout& layout = into ? *into : local;
    layout.setText(laidOutText(text()));
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    // A text with a run longer than the line is data (digits), best read in full lines.
    option.setWrapMode(longestWordWidth() > width ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal leading = fontMetrics().leading();
    qreal y = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of zero or less is raised to one pixel.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace pelmora
