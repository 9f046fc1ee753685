// A read-only one-line text box for texts of any length (a request of 64 KiB as spaced hex): it looks,
// reads and answers the keyboard, the mouse and assistive technology as a read-only QLineEdit does, but
// lays out and draws only the part of the text that is in view.
#pragma once

#include "long_line_text.h"
#include "window_background.h"

#include <QBasicTimer>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <QPixmap>

#include <functional>
#include <tuple>

class QMenu;
class QStyleOptionFrame;

namespace pelmora {

class LongLineBox : public QWidget {
    Q_OBJECT
public:
    explicit LongLineBox(QWidget* parent = nullptr);
    ~LongLineBox() override;

    [[nodiscard]] QString text() const { return m_model.text(); }
    // For a box on the window's own background (no parent between fills one of its own): it draws that
    // background around its frame itself and is opaque to the repaint.
    void setOpaqueOnWindow(bool opaque);
    // As QLineEdit::setText: no selection, the cursor after the last character.
    void setText(const QString& text);
    void clear() { setText(QString()); }

    [[nodiscard]] int cursorPosition() const { return m_cursor; }
    void setCursorPosition(int position);
    // The cursor position nearest to a point of the widget.
    [[nodiscard]] int cursorPositionAt(const QPoint& pos);

    [[nodiscard]] bool hasSelectedText() const { return m_selEnd > m_selStart; }
    [[nodiscard]] QString selectedText() const;
    // -1 without a selection, as QLineEdit.
    [[nodiscard]] int selectionStart() const { return hasSelectedText() ? m_selStart : -1; }
    [[nodiscard]] int selectionEnd() const { return hasSelectedText() ? m_selEnd : -1; }
    // As QLineEdit::setSelection: a negative length selects backwards, the cursor at the start.
    void setSelection(int start, int length);
    void selectAll();
    void deselect();
    // The selected text to the clipboard.
    void copy() const;

    // Where the character at offset is drawn, in widget coordinates; empty outside the text.
    [[nodiscard]] QRect characterRect(int offset);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    // A tool tip that follows the text, made when it is asked for (by the mouse or by assistive
    // technology as the description) rather than at every change of the text.
    void setToolTipMaker(std::function<QString()> maker);
    // The tool tip as it is now, the maker's where there is one.
    [[nodiscard]] QString currentToolTip();

    // The box's context menu as QLineEdit builds it for a read-only line: Copy and Select All.
    [[nodiscard]] QMenu* createStandardContextMenu();

Q_SIGNALS:
    void textChanged(const QString& text);
    void selectionChanged();
    void cursorPositionChanged(int oldPosition, int newPosition);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    // QLineEdit's margins between the frame's contents and the text.
    static constexpr int kHorizontalMarginPx = 2;
    static constexpr int kVerticalMarginPx = 1;

    void initStyleOption(QStyleOptionFrame* option) const;
    // The rectangle the text line is drawn in, and the height of the line there.
    [[nodiscard]] QRect contentsRectForText() const;
    [[nodiscard]] QRect lineRect();
    // The text's origin in widget coordinates, after scrolling to keep the cursor in view.
    [[nodiscard]] QPointF textOrigin();
    void updateScroll(const QRect& line);
    void selectWordAt(int position);
    void moveCursor(int position, bool mark);
    void emitCursorPositionChanged();
    void notifySelectionChanged();
    // After the keyboard or the mouse changed the selection: X11's primary selection gets it.
    void copyToPrimarySelection() const;
    [[nodiscard]] bool processShortcutOverride(QKeyEvent* e) const;
    // The style's frame and background of the box, drawn once for each size and state and kept.
    void drawPanel(QPainter& p, const QStyleOptionFrame& panel);
    // The panel and the visible part of the text.
    void drawContents(QPainter& p, const QStyleOptionFrame& panel);

    LongLineText m_model;
    int m_cursor = 0;
    int m_lastCursor = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    int m_hscroll = 0;
    std::function<QString()> m_toolTipMaker;
    // What the kept panel was drawn for: the rectangle, the state, the palette, the style, the scale.
    using PanelKey = std::tuple<QRect, int, qint64, const QStyle*, qreal>;
    [[nodiscard]] PanelKey panelKey(const QStyleOptionFrame& panel) const;
    QPixmap m_panelCache;
    PanelKey m_panelKey;
    bool m_opaque = false;
    // What an opaque box last drew, and for what: an answer shown again (the same command given again)
    // is copied from it rather than laid out and drawn anew. The key: the text, the cursor, the scroll
    // offset before drawing, the selection's two ends, the state, the frame and the font.
    using PictureKey = std::tuple<QString, int, int, int, int, int, PictureFrame, QFont>;
    [[nodiscard]] PictureKey pictureKey(const QStyleOptionFrame& panel) const;
    struct Picture {
        PictureKey key;
        int hscrollAfter = 0;
        QPixmap pixmap;
    };
    Picture m_picture;
    QBasicTimer m_tripleClickTimer;
    QPoint m_tripleClickPos;
};

} // namespace pelmora
