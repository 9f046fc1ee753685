// Painting and mouse handling of the dot grid. Geometry is plain arithmetic on the pitch and the visible
// cells always form the usable rectangle, so painting the 1600 cells of the image editor is one fill, the
// set dots and a line per row and column boundary.
#include "dot_grid_widget.h"

#include "dot_grid.h"
#include "dot_grid_accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace pelmora {

namespace {
constexpr int kSelectorGapPx = 4;   // between the usable area and its selectors
constexpr int kSelectorInsetPx = 2; // a selector is this much smaller than a cell on each side
constexpr int kMinSelectorPx = 5;
constexpr int kOutlineMarginPx = 2;      // outline around the full grid
constexpr int kShortGuideOverhangPx = 3; // half-byte guide lines stick out this far
constexpr int kLongGuideOverhangPx = 9;  // byte guide lines reach further: this far above and left,
                                         // and past the selectors below and right
constexpr int kOriginRadiusPx = 3;
constexpr int kOriginOffsetPx = 6; // origin marker centre, diagonally outside the corner cell
constexpr int kLabelGapPx = 4;
constexpr int kMarginPx = 4;
constexpr int kGuideStep = 4;
constexpr int kLongGuideStep = 8;

const QColor kBorderColour(112, 112, 112);
const QColor kGuideColour(0, 0, 200);
const QColor kRowSelectorColour(0, 200, 0);
const QColor kColumnSelectorColour(220, 0, 0);
constexpr int kCursorWidthPx = 3;

// Every line of the grid is one pixel wide and runs along a row or a column: filled as a rectangle, the
// same pixels as a pen draws, in a fraction of the time (the grid has over a hundred).
void line(QPainter& painter, int x0, int y0, int x1, int y1, const QColor& colour)
{
    painter.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), colour);
}

void square(QPainter& painter, const QRect& r, const QColor& inside)
{
    painter.fillRect(r, kBorderColour);
    painter.fillRect(r.adjusted(1, 1, -1, -1), inside);
}
} // namespace

DotGridWidget::DotGridWidget(DotGrid& grid, Style style, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_style(std::move(style))
{
    m_style.pitchPx = std::max(m_style.pitchPx, 4);
    DotGridAccessible::install();
    setObjectName(QStringLiteral("DotGrid"));
    setAccessibleName(QStringLiteral("Dot grid"));
    setAccessibleDescription(QString::fromLatin1(kHintText) + QStringLiteral(". ") +
                             QString::fromLatin1(kKeysText));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateMargins();
    m_reportedDots.resize(static_cast<size_t>(m_grid.cellCount()));
    for (int i = 0; i < m_grid.cellCount(); ++i)
        m_reportedDots[static_cast<size_t>(i)] = m_grid.DotState(i);
    m_reportedColumns = m_grid.usableColumns();
    m_reportedRows = m_grid.usableRows();
    QPointer<DotGridWidget> self(this);
    m_grid.setChangeListener([self] {
        if (self)
            self->gridChanged();
    });
}

void DotGridWidget::updateMargins()
{
    // Measured once for each font: the layout asks for the size hint whenever the editor is shown or
    // changes what it shows.
    const QFontMetrics fm(font());
    m_originTextWidthPx = fm.horizontalAdvance(m_style.originText);
    m_hintTextWidthPx = fm.horizontalAdvance(QString::fromLatin1(kHintText));
    m_textHeightPx = fm.height();
    m_leftPx = std::max(kMarginPx + m_originTextWidthPx + kLabelGapPx + kOriginOffsetPx + kOriginRadiusPx,
                        kMarginPx + kLongGuideOverhangPx);
    m_topPx = std::max(kMarginPx + kLongGuideOverhangPx, kMarginPx + m_textHeightPx / 2 + kOriginOffsetPx);
}

QPoint DotGridWidget::gridOrigin() const
{
    return {m_leftPx, m_topPx};
}

int DotGridWidget::selectorSizePx() const
{
    return std::max(m_style.pitchPx - 2 * kSelectorInsetPx, kMinSelectorPx);
}

QRect DotGridWidget::cellRect(int index) const
{
    const int p = m_style.pitchPx;
    const int c = m_grid.columnOf(index);
    const int r = m_grid.rowOf(index);
    return {m_leftPx + c * p, m_topPx + r * p, p + 1, p + 1};
}

QRect DotGridWidget::rowSelectorRect(int row) const
{
    const int p = m_style.pitchPx;
    const int s = selectorSizePx();
    const int x = m_leftPx + m_grid.usableColumns() * p + 1 + kSelectorGapPx;
    return {x, m_topPx + row * p + (p + 1 - s) / 2, s, s};
}

QRect DotGridWidget::columnSelectorRect(int column) const
{
    const int p = m_style.pitchPx;
    const int s = selectorSizePx();
    const int y = m_topPx + m_grid.usableRows() * p + 1 + kSelectorGapPx;
    return {m_leftPx + column * p + (p + 1 - s) / 2, y, s, s};
}

QRect DotGridWidget::outlineRect() const
{
    const int p = m_style.pitchPx;
    return QRect(m_leftPx, m_topPx, m_grid.columns() * p + 1, m_grid.rows() * p + 1)
        .adjusted(-kOutlineMarginPx, -kOutlineMarginPx, kOutlineMarginPx, kOutlineMarginPx);
}

QRect DotGridWidget::originMarkerRect() const
{
    const QPoint centre(m_leftPx - kOriginOffsetPx, m_topPx - kOriginOffsetPx);
    return {centre.x() - kOriginRadiusPx, centre.y() - kOriginRadiusPx, 2 * kOriginRadiusPx + 1,
            2 * kOriginRadiusPx + 1};
}

QRect DotGridWidget::originLabelRect() const
{
    const QRect marker = originMarkerRect();
    const int width = m_originTextWidthPx;
    return {marker.left() - kLabelGapPx - width, marker.center().y() - m_textHeightPx / 2, width,
            m_textHeightPx};
}

QRect DotGridWidget::hintRect() const
{
    const int p = m_style.pitchPx;
    const int y = m_topPx + m_grid.rows() * p + 1 + kSelectorGapPx + selectorSizePx() +
                  kShortGuideOverhangPx + kMarginPx;
    return {m_leftPx, y, m_hintTextWidthPx, m_textHeightPx};
}

QSize DotGridWidget::sizeHint() const
{
    const int p = m_style.pitchPx;
    const int gridRight = m_leftPx + m_grid.columns() * p + 1;
    const int right = gridRight + kSelectorGapPx + selectorSizePx() + kShortGuideOverhangPx + kMarginPx;
    const QRect hint = hintRect();
    return {std::max(right, hint.right() + 1 + kMarginPx), hint.bottom() + 1 + kMarginPx};
}

void DotGridWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    const int p = m_style.pitchPx;
    const QColor clear = palette().color(QPalette::Window);

    // Cells: the usable area in the clear colour, the set dots black, then the borders as one line per row
    // and column boundary (the squares overlap by their border, so the lines are their borders).
    const int usableColumns = m_grid.usableColumns();
    const int usableRows = m_grid.usableRows();
    if (usableColumns > 0 && usableRows > 0) {
        painter.fillRect(QRect(m_leftPx, m_topPx, usableColumns * p + 1, usableRows * p + 1), clear);
        for (int c = 0; c < usableColumns; ++c) {
            for (int r = 0; r < usableRows; ++r) {
                if (m_grid.DotState(m_grid.index(c, r)) == 1)
                    painter.fillRect(m_leftPx + c * p + 1, m_topPx + r * p + 1, p - 1, p - 1, Qt::black);
            }
        }
        for (int c = 0; c <= usableColumns; ++c)
            line(painter, m_leftPx + c * p, m_topPx, m_leftPx + c * p, m_topPx + usableRows * p,
                 kBorderColour);
        for (int r = 0; r <= usableRows; ++r)
            line(painter, m_leftPx, m_topPx + r * p, m_leftPx + usableColumns * p, m_topPx + r * p,
                 kBorderColour);
    }

    // Guide lines on the half-byte and byte boundaries inside the usable area.
    const int usedRight = m_leftPx + usableColumns * p;
    const int usedBottom = m_topPx + usableRows * p;
    const int selectorReach = kSelectorGapPx + selectorSizePx() + kShortGuideOverhangPx;
    if (usableColumns > 0) {
        for (int r = kGuideStep; r < usableRows; r += kGuideStep) {
            const bool byte = r % kLongGuideStep == 0;
            const int y = m_topPx + r * p;
            const int x0 = m_leftPx - (byte ? kLongGuideOverhangPx : kShortGuideOverhangPx);
            const int x1 = usedRight + (byte ? selectorReach : kShortGuideOverhangPx);
            line(painter, x0, y, x1, y, kGuideColour);
        }
    }
    if (usableRows > 0) {
        for (int c = kGuideStep; c < usableColumns; c += kGuideStep) {
            const bool byte = c % kLongGuideStep == 0;
            const int x = m_leftPx + c * p;
            const int y0 = m_topPx - (byte ? kLongGuideOverhangPx : kShortGuideOverhangPx);
            const int y1 = usedBottom + (byte ? selectorReach : kShortGuideOverhangPx);
            line(painter, x, y0, x, y1, kGuideColour);
        }
    }

    // The cursor cell, while the grid has the focus: a frame in the highlight colour over the cell's border,
    // seen on a set dot as on a clear one.
    if (hasFocus() && cursorIndex() >= 0) {
        const QRect cell = cellRect(cursorIndex());
        const QColor highlight = palette().color(QPalette::Highlight);
        const int w = kCursorWidthPx;
        const QRect outer = cell.adjusted(-1, -1, 1, 1);
        painter.fillRect(outer.left(), outer.top(), outer.width(), w, highlight);
        painter.fillRect(outer.left(), outer.bottom() - w + 1, outer.width(), w, highlight);
        painter.fillRect(outer.left(), outer.top(), w, outer.height(), highlight);
        painter.fillRect(outer.right() - w + 1, outer.top(), w, outer.height(), highlight);
    }

    if (m_style.outline) {
        painter.setPen(Qt::black);
        painter.drawRect(outlineRect().adjusted(0, 0, -1, -1));
    }

    // Selectors: a square in the border colour with the selector's colour inside.
    for (int r = 0; r < m_grid.rows(); ++r) {
        if (m_grid.rowSelectorVisible(r))
            square(painter, rowSelectorRect(r), kRowSelectorColour);
    }
    for (int c = 0; c < m_grid.columns(); ++c) {
        if (m_grid.columnSelectorVisible(c))
            square(painter, columnSelectorRect(c), kColumnSelectorColour);
    }

    // Origin marker, its caption and the hint.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(originMarkerRect());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(originLabelRect(), Qt::AlignRight | Qt::AlignVCenter, m_style.originText);
    painter.drawText(hintRect(), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kHintText));
}

DotGridWidget::Hit DotGridWidget::hitTest(QPoint pos) const
{
    for (int r = 0; r < m_grid.rows(); ++r) {
        if (m_grid.rowSelectorVisible(r) && rowSelectorRect(r).contains(pos))
            return {Hit::RowSelector, r};
    }
    for (int c = 0; c < m_grid.columns(); ++c) {
        if (m_grid.columnSelectorVisible(c) && columnSelectorRect(c).contains(pos))
            return {Hit::ColumnSelector, c};
    }
    const int p = m_style.pitchPx;
    const int dx = pos.x() - m_leftPx;
    const int dy = pos.y() - m_topPx;
    if (dx < 0 || dy < 0)
        return {};
    // A click on a shared border belongs to the cell right of or below it.
    const int c = std::min(dx / p, m_grid.columns());
    const int r = std::min(dy / p, m_grid.rows());
    if (c >= m_grid.columns() || r >= m_grid.rows())
        return {};
    const int i = m_grid.index(c, r);
    if (!m_grid.cellVisible(i))
        return {};
    return {Hit::Cell, i};
}

void DotGridWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = hitTest(event->position().toPoint());
    if (m_pressed.kind == Hit::Cell)
        moveCursorTo(m_grid.columnOf(m_pressed.index), m_grid.rowOf(m_pressed.index));
    click(m_pressed);
    event->accept();
}

void DotGridWidget::click(Hit hit)
{
    switch (hit.kind) {
    case Hit::Cell:
        m_grid.Lbldot_Click(hit.index);
        break;
    case Hit::RowSelector:
        m_grid.lblHorizontal_Click(hit.index);
        break;
    case Hit::ColumnSelector:
        m_grid.LblVertical_Click(hit.index);
        break;
    case Hit::Nothing:
        break;
    }
}

// Qt reports the second press of a double-click here instead of as a press, after the first press went
// to mousePressEvent. On a selector that is the double-click action, so the pair sets and then clears.
// Cells handle single clicks only: the double-click itself does nothing, so a double-click on a cell
// toggles it once, by its first press. Qt pairs two quick presses a few pixels apart even across the border
// of two cells or selectors; the second one then is a click on its own part, as it would be on a control
// of its own.
void DotGridWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.kind != m_pressed.kind || hit.index != m_pressed.index) {
        m_pressed = hit;
        click(hit);
        event->accept();
        return;
    }
    m_pressed = {};
    switch (hit.kind) {
    case Hit::Cell:
        break;
    case Hit::RowSelector:
        m_grid.lblHorizontal_DblClick(hit.index);
        break;
    case Hit::ColumnSelector:
        m_grid.LblVertical_DblClick(hit.index);
        break;
    case Hit::Nothing:
        break;
    }
    event->accept();
}

void DotGridWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateMargins();
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace pelmora
