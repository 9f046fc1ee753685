#include "wrapping_label.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelmora {

namespace {

QString laidOutText(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    lines.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return lines;
}

// Layouts a label keeps: a hint and the hint with its answer, each at the widths it is asked for (its
// preferred and least widths, its own, beside a scroll bar).
constexpr std::size_t kKeptTexts = 8;

QSizeF layOutText(const QString& text, const QFont& font, int width, bool anywhere, qreal leading,
                  QTextLayout& layout)
{
    layout.setText(laidOutText(text));
    layout.setFont(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
    layout.setTextOption(option);
    qreal y = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + leading;
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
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

WrappingLabel::~WrappingLabel() = default;

int WrappingLabel::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(laidOut(width).size.height()));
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
    Measures& m = measures();
    if (m.natural < 0) {
        QTextLayout layout;
        const QSizeF size = layOutText(text(), font(), std::numeric_limits<int>::max() / 4, false,
                                       fontMetrics().leading(), layout);
        m.natural = static_cast<int>(std::ceil(size.width()));
    }
    return m.natural;
}

int WrappingLabel::widestLine(int width) const
{
    return static_cast<int>(std::ceil(laidOut(width).size.width()));
}

void WrappingLabel::setOpaqueOnWindow(bool opaque)
{
    m_opaque = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    for (Laid& l : m_laid)
        l.picture = QPixmap();
    update();
}

void WrappingLabel::paintEvent(QPaintEvent* event)
{
    // Pictures are kept for opaque labels of a few lines, drawn on the background they are shown on (the
    // glyphs' edges blend with it as when drawn in place); a long text scrolled in a view, and a label
    // over whatever its parents draw, are drawn as they come.
    constexpr int kMostPicturePixels = 640 * 160;
    const Laid& laid = laidOut(width());
    const QColor pen =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    QPainter painter(this);
    if (!m_opaque || width() * height() > kMostPicturePixels) {
        laid.picture = QPixmap();
        if (m_opaque)
            FillWithWindowBackground(painter, this, event->rect());
        painter.setPen(pen);
        laid.layout->draw(&painter, QPointF(0, 0));
        return;
    }
    const PictureFrame frame = PictureFrame::of(this);
    if (laid.picture.isNull() || laid.pictureFrame != frame || laid.pictureEnabled != isEnabled()) {
        laid.picture = DrawOnWindowBackground(this, [&](QPainter& p) {
            p.setPen(pen);
            laid.layout->draw(&p, QPointF(0, 0));
        });
        laid.pictureFrame = frame;
        laid.pictureEnabled = isEnabled();
    }
    painter.drawPixmap(0, 0, laid.picture);
}

void WrappingLabel::changeEvent(QEvent* event)
{
    // Whatever was measured was measured in the old font.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_laid.clear();
        m_measures.clear();
    }
    QLabel::changeEvent(event);
}

int WrappingLabel::preferredWidth() const
{
    const int natural = naturalWidth();
    if (natural <= m_proseWidthPx)
        return natural;
    return std::min(natural, std::max(m_proseWidthPx, longestWordWidth() + 1));
}

int WrappingLabel::longestWordWidth() const
{
    return measures().longestWord;
}

WrappingLabel::Measures& WrappingLabel::measures() const
{
    const QString shown = text();
    const auto found = std::find_if(m_measures.begin(), m_measures.end(),
                                    [&](const Measures& m) { return m.text == shown; });
    if (found != m_measures.end()) {
        std::rotate(m_measures.begin(), found, found + 1);
        return m_measures.front();
    }
    Measures m;
    m.text = shown;
    const QFontMetrics metrics = fontMetrics();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= shown.size(); ++i) {
        const bool blank = i == shown.size() || shown.at(i).isSpace();
        if (!blank && start < 0)
            start = i;
        else if (blank && start >= 0) {
            m.longestWord = std::max(m.longestWord, metrics.horizontalAdvance(shown.mid(start, i - start)));
            start = -1;
        }
    }
    if (m_measures.size() >= kKeptTexts)
        m_measures.pop_back();
    m_measures.insert(m_measures.begin(), std::move(m));
    return m_measures.front();
}

const WrappingLabel::Laid& WrappingLabel::laidOut(int width) const
{
    const QString shown = text();
    const auto found = std::find_if(m_laid.begin(), m_laid.end(),
                                    [&](const Laid& l) { return l.width == width && l.text == shown; });
    if (found != m_laid.end()) {
        std::rotate(m_laid.begin(), found, found + 1);
        return m_laid.front();
    }
    Laid l;
    l.text = shown;
    l.width = width;
    l.layout = std::make_unique<QTextLayout>();
    // Kept shaped for its paints: by default a layout keeps only its lines.
    l.layout->setCacheEnabled(true);
    // A text with a run longer than the line is data (digits), best read in full lines.
    l.size = layOutText(shown, font(), width, longestWordWidth() > width, fontMetrics().leading(), *l.layout);
    if (m_laid.size() >= kKeptTexts)
        m_laid.pop_back();
    m_laid.insert(m_laid.begin(), std::move(l));
    return m_laid.front();
}

} // namespace pelmora
