// One painted widget for a whole dot grid: cells, selectors, guide lines, origin marker and hint. A widget
// per cell would make the 1600-cell image editor slow to open.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace pelmora {

class DotGrid;

class DotGridWidget final : public QWidget {
    Q_OBJECT
public:
    struct Style {
        // Distance from one cell to the next; the squares are one pixel larger so borders overlap.
        int pitchPx = 16;
        // Caption beside the origin marker.
        QString originText;
        // A square outline around the full grid.
        bool outline = false;
    };

    static constexpr char kHintText[] = "Click -> Select DbClick -> DeSelect";

    // The widget paints and edits grid, which must outlive it.
    DotGridWidget(DotGrid& grid, Style style, QWidget* parent = nullptr);

    // Where each part is drawn, in widget coordinates (also what a click on it must hit).
    [[nodiscard]] QRect cellRect(int index) const;
    [[nodiscard]] QRect rowSelectorRect(int row) const;
    [[nodiscard]] QRect columnSelectorRect(int column) const;
    [[nodiscard]] QRect outlineRect() const;
    [[nodiscard]] QRect originMarkerRect() const;
    [[nodiscard]] QRect originLabelRect() const;
    [[nodiscard]] QRect hintRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Hit {
        enum Kind { Nothing, Cell, RowSelector, ColumnSelector } kind = Nothing;
        int index = -1;
    };
    [[nodiscard]] Hit hitTest(QPoint pos) const;
    void click(Hit hit);
    [[nodiscard]] int selectorSizePx() const;
    [[nodiscard]] QPoint gridOrigin() const;
    void updateMargins();

    DotGrid& m_grid;
    Style m_style;
    int m_leftPx = 0;
    int m_topPx = 0;
    int m_originTextWidthPx = 0;
    int m_hintTextWidthPx = 0;
    int m_textHeightPx = 0;
    // What the last press hit: a double-click counts only where its first press landed.
    Hit m_pressed;
};

} // namespace pelmora
