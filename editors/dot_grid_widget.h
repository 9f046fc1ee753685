// One painted widget for a whole dot grid: cells, selectors, guide lines, origin marker and hint. A widget
// per cell would make the 1600-cell image editor slow to open. It is one focus stop: a cursor cell moved by
// the arrow keys, with a key for everything the mouse does.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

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
    // The keys, for the accessible description and the README.
    static constexpr char kKeysText[] =
        "Keys: arrows move the cursor cell, Home and End to the first and last column, Ctrl+Home and "
        "Ctrl+End to the first and last cell; Space sets or clears the dot under the cursor; R sets every "
        "dot of the cursor's row and Shift+R clears them; C sets every dot of its column and Shift+C clears "
        "them. Row 0, column 0 is the origin, top left.";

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

    [[nodiscard]] const DotGrid& grid() const { return m_grid; }
    // The cursor cell; -1 while the usable area is empty.
    [[nodiscard]] int cursorIndex() const;
    [[nodiscard]] int cursorColumn() const { return m_cursorColumn; }
    [[nodiscard]] int cursorRow() const { return m_cursorRow; }
    // Puts the cursor on the origin cell, where every opening of an editor starts.
    void resetCursor();
    // The cursor to a usable cell (what the mouse and assistive technology point at).
    void moveCursorTo(int column, int row);
    // A click on a usable cell, as the mouse gives it: the cursor goes there and the cell toggles.
    void clickCell(int column, int row);
    // "Dot grid 24 x 24": columns first, as the editors' frame captions give the size.
    [[nodiscard]] QString accessibleTitle() const;
    // "Row 3, column 5, on".
    [[nodiscard]] QString cellName(int column, int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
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
    // True when the key is one of the grid's own (and it has acted on it when act is true).
    bool handleKey(const QKeyEvent& key, bool act);
    // After every change of the model: the cursor stays on a usable cell, and assistive technology hears
    // what changed.
    void gridChanged();
    void reportCursor();

    DotGrid& m_grid;
    Style m_style;
    int m_leftPx = 0;
    int m_topPx = 0;
    int m_originTextWidthPx = 0;
    int m_hintTextWidthPx = 0;
    int m_textHeightPx = 0;
    // What the last press hit: a double-click counts only where its first press landed.
    Hit m_pressed;
    int m_cursorColumn = 0;
    int m_cursorRow = 0;
    // What assistive technology was last told: the dots and the size of the usable area.
    std::vector<std::int16_t> m_reportedDots;
    int m_reportedColumns = -1;
    int m_reportedRows = -1;
};

} // namespace pelmora
