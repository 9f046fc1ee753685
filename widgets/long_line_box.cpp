// A read-only line box that lays out only what is in view. A QLineEdit shapes and lays out its whole text
// on every change and draws every glyph of it on every paint: 200 000 characters of a large request took
// tens of milliseconds each time. Here the text is kept as given, the character boundaries come from the
// font's advances (the same the layout would use, the text being drawn without shaping), and only the
// visible slice is laid out and drawn. Texts that need shaping, tab stops or more than one direction fall
// back to one layout of the whole text, as a QLineEdit does.
#include "long_line_box.h"

#include "long_line_box_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

#include <algorithm>

namespace pelmora {

namespace {

// The platform's keyboard scheme is not public: Windows' keys are the ones where Alt+Backspace undoes.
[[nodiscard]] bool windowsKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Undo).contains(QKeySequence(Qt::ALT | Qt::Key_Backspace));
}

// QMenu draws what follows the tab in its shortcut column, as in "&Copy", tab, "Ctrl+C". It is
// text alone: the action gets no shortcut, and the key itself is handled in keyPressEvent.
[[nodiscard]] QString menuText(const QString& text, QKeySequence::StandardKey key)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return text;
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? text : text + u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

LongLineBox::LongLineBox(QWidget* parent) : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(LongLineBoxAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // The model measures with the font it was given, so it needs one before the first text;
    // changeEvent hands over later ones.
    m_model.setFont(font());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_KeyCompression);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

LongLineBox::~LongLineBox() = default;

// WA_OpaquePaintEvent tells Qt not to fill the background before a paint, so with it set the
// painting has to cover the whole box. The kept picture is dropped with the change of mode.
void LongLineBox::setOpaqueOnWindow(bool opaque)
{
    m_opaque = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    m_picture = Picture();
    update();
}

// Replaces the text, drops the selection and puts the cursor at the end, also when the text is the
// same. The old text is saved first because the accessibility event needs it, and the selection is
// reset before the model changes so that its offsets do not outlive their text. Signals go out
// once text, selection and cursor agree, as a slot may read them.
void LongLineBox::setText(const QString& text)
{
    const QString old = m_model.text();
    const bool hadSelection = hasSelectedText();
    m_selStart = m_selEnd = 0;
    const bool changed = m_model.setText(text);
    m_cursor = m_model.size();
    if (hadSelection)
        notifySelectionChanged();
    if (changed)
        Q_EMIT textChanged(m_model.text());
    emitCursorPositionChanged();
    if (changed && QAccessible::isActive()) {
        // The kind of event follows from which side is empty: "" to "ABC" is an insertion at 0,
        // "ABC" to "" a removal, and "ABC" to "ABD" an update that carries both whole texts.
        if (old.isEmpty()) {
            QAccessibleTextInsertEvent event(this, 0, m_model.text());
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        } else if (m_model.text().isEmpty()) {
            QAccessibleTextRemoveEvent event(this, 0, old);
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(this, 0, old, m_model.text());
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        }
    }
    update();
}

void LongLineBox::setCursorPosition(int position)
{
    // The two ends differ: a negative position becomes 0, while one past the end is ignored. In a
    // text of 5 characters, -3 moves the cursor to 0 and 9 leaves it alone.
    position = std::max(position, 0);
    if (position <= m_model.size())
        moveCursor(position, false);
}

int LongLineBox::cursorPositionAt(const QPoint& pos)
{
    // The bracket is where the text begins in widget coordinates, left of the box once scrolled.
    // With the rectangle at 3, a scroll of 100 and a margin of, say, 2, it begins at -95, so a
    // click at 10 lies 105 pixels into the text.
    return m_model.positionAtX(pos.x() - (contentsRectForText().x() - m_hscroll + kHorizontalMarginPx));
}

QString LongLineBox::selectedText() const
{
    // m_selEnd is one past the last selected character: 2 and 5 give the characters 2, 3 and 4.
    return hasSelectedText() ? m_model.text().mid(m_selStart, m_selEnd - m_selStart) : QString();
}

// The sign of length sets the direction and with it the end where the cursor stands. In a text of
// 10 characters, start 8 with length -3 selects 5 to 8 with the cursor at 5; length 5 is cut to 8
// to 10 with the cursor at 10. Length 0 drops the selection and places the cursor at start.
void LongLineBox::setSelection(int start, int length)
{
    const int size = m_model.size();
    if (start < 0 || start > size) {
        qWarning("LongLineBox::setSelection: Invalid start position (%d)", start);
        return;
    }
    if (length > 0) {
        if (start == m_selStart && start + length == m_selEnd && m_cursor == m_selEnd)
            return;
        m_selStart = start;
        m_selEnd = std::min(start + length, size);
        m_cursor = m_selEnd;
    } else if (length < 0) {
        if (start == m_selEnd && start + length == m_selStart && m_cursor == m_selStart)
            return;
        m_selStart = std::max(start + length, 0);
        m_selEnd = start;
        m_cursor = m_selStart;
    } else if (m_selStart != m_selEnd) {
        m_selStart = m_selEnd = 0;
        m_cursor = start;
    } else {
        // No selection before or after, so selectionChanged is not emitted.
        m_cursor = start;
        emitCursorPositionChanged();
        update();
        return;
    }
    notifySelectionChanged();
    emitCursorPositionChanged();
    update();
}

void LongLineBox::selectAll()
{
    // moveCursor takes the present cursor or the far end of a selection as its anchor. Without
    // this reset, a cursor at 7 would select from 7 to the end instead of from 0.
    m_selStart = m_selEnd = m_cursor = 0;
    moveCursor(m_model.size(), true);
}

void LongLineBox::deselect()
{
    if (!hasSelectedText())
        return;
    // The cursor stays where it is, so just the selection is reported.
    m_selStart = m_selEnd = 0;
    notifySelectionChanged();
    update();
}

void LongLineBox::copy() const
{
    const QString t = selectedText();
    // With nothing selected the clipboard keeps what it has instead of being emptied.
    if (!t.isEmpty())
        QGuiApplication::clipboard()->setText(t, QClipboard::Clipboard);
}

void LongLineBox::copyToPrimarySelection() const
{
    const QString t = selectedText();
    // The primary selection, pasted with the middle button, exists on X11 and some other
    // platforms; elsewhere supportsSelection() is false.
    if (!t.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(t, QClipboard::Selection);
}

void LongLineBox::setToolTipMaker(std::function<QString()> maker)
{
    m_toolTipMaker = std::move(maker);
}

QString LongLineBox::currentToolTip()
{
    // The maker runs when the tip is asked for, so a new text costs no tip that nobody reads. The
    // comparison avoids a ToolTipChange event for an equal tip.
    if (m_toolTipMaker) {
        const QString tip = m_toolTipMaker();
        if (tip != toolTip())
            setToolTip(tip);
    }
    return toolTip();
}

// Searching back from position + 1 lets a click on a word's first character find that word and not
// the one before. The end is then trimmed of the spaces up to the next word: in "foo bar" with a
// start of 0 and a next word at 4, the selection is 0 to 3. The trim stops at position, so end - 1
// stays a valid index.
void LongLineBox::selectWordAt(int position)
{
    const int next = std::min(position + 1, m_model.size());
    const int start = m_model.previousWordPosition(next);
    moveCursor(start, false);
    int end = m_model.nextWordPosition(start);
    while (end > position && m_model.text().at(end - 1).isSpace())
        --end;
    moveCursor(end, true);
}

// With mark, the end of the selection opposite the cursor stays put as the anchor. With 2 to 5
// selected and the cursor at 5, a move to 1 anchors at 2 and gives 1 to 2. Without a selection the
// old cursor is the anchor. The position is not checked here: callers pass one from 0 to the
// text's size.
void LongLineBox::moveCursor(int position, bool mark)
{
    const bool hadSelection = hasSelectedText();
    if (mark) {
        int anchor = m_cursor;
        if (hadSelection && m_cursor == m_selStart)
            anchor = m_selEnd;
        else if (hadSelection && m_cursor == m_selEnd)
            anchor = m_selStart;
        m_selStart = std::min(anchor, position);
        m_selEnd = std::max(anchor, position);
    } else {
        m_selStart = m_selEnd = 0;
    }
    m_cursor = position;
    if (mark || hadSelection)
        notifySelectionChanged();
    emitCursorPositionChanged();
    update();
}

// Reports a move against the last position reported, not the last one held, so steps in between,
// as in selectAll, stay unseen. m_lastCursor is updated before the signal: a slot that moves the
// cursor again then starts from the right old value.
void LongLineBox::emitCursorPositionChanged()
{
    if (m_cursor == m_lastCursor)
        return;
    const int old = m_lastCursor;
    m_lastCursor = m_cursor;
    Q_EMIT cursorPositionChanged(old, m_cursor);
    // With a selection, the selection event carries the cursor.
    if (!hasSelectedText() && QAccessible::isActive()) {
        QAccessibleTextCursorEvent event(this, m_cursor);
        QAccessible::updateAccessibility(&event);
    }
}

void LongLineBox::notifySelectionChanged()
{
    Q_EMIT selectionChanged();
    if (QAccessible::isActive()) {
        // A start and end of -1 stand for no selection.
        QAccessibleTextSelectionEvent event(this, hasSelectedText() ? m_selStart : -1,
                                            hasSelectedText() ? m_selEnd : -1);
        event.setCursorPosition(m_cursor);
        QAccessible::updateAccessibility(&event);
    }
}

bool LongLineBox::processShortcutOverride(QKeyEvent* e) const
{
    // The keys the box acts on are not taken by shortcuts of the window while it has the focus.
    static constexpr QKeySequence::StandardKey kOwnKeys[] = {
        QKeySequence::Copy,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectAll,
        QKeySequence::SelectEndOfDocument,
    };
    for (const QKeySequence::StandardKey k : kOwnKeys)
        if (e->matches(k))
            return true;
    // The modifiers are compared whole, so Ctrl or Alt with these keys is claimed just where a
    // standard key above matched.
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier) {
        switch (e->key()) {
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool LongLineBox::event(QEvent* e)
{
    // Refreshed before QWidget::event shows the tip, which reads toolTip() at that moment.
    if (e->type() == QEvent::ToolTip)
        (void)currentToolTip();
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        // An accepted ShortcutOverride makes Qt deliver the key as a normal press, so it arrives
        // in keyPressEvent instead of firing a shortcut of the window.
        if (processShortcutOverride(key)) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// Tests the standard key sequences in turn; the first match decides. A key that is taken, even one
// that changes nothing, is accepted and ends with the selection copied to the primary selection.
void LongLineBox::keyPressEvent(QKeyEvent* e)
{
    const int size = m_model.size();
    const auto nextChar = [this](int p) { return m_model.nextCharPosition(p); };
    const auto previousChar = [this](int p) { return m_model.previousCharPosition(p); };
    bool known = true;
    if (e == QKeySequence::Undo || e == QKeySequence::Redo || e == QKeySequence::Cut ||
        e == QKeySequence::Paste) {
        // Read-only: taken, and nothing changes.
    } else if (e == QKeySequence::SelectAll) {
        selectAll();
    } else if (e == QKeySequence::Copy) {
        copy();
    } else if (e == QKeySequence::MoveToStartOfLine || e == QKeySequence::MoveToStartOfBlock) {
        moveCursor(0, false);
    } else if (e == QKeySequence::MoveToEndOfLine || e == QKeySequence::MoveToEndOfBlock) {
        moveCursor(size, false);
    } else if (e == QKeySequence::SelectStartOfLine || e == QKeySequence::SelectStartOfBlock) {
        moveCursor(0, true);
    } else if (e == QKeySequence::SelectEndOfLine || e == QKeySequence::SelectEndOfBlock) {
        moveCursor(size, true);
    } else if (e == QKeySequence::MoveToNextChar) {
        // Outside Windows' keys, an arrow first ends the selection at its side.
        moveCursor(hasSelectedText() && !windowsKeys() ? m_selEnd : nextChar(m_cursor), false);
    } else if (e == QKeySequence::SelectNextChar) {
        moveCursor(nextChar(m_cursor), true);
    } else if (e == QKeySequence::MoveToPreviousChar) {
        // With 2 to 5 selected and the cursor at 5, Left goes to 2; under Windows' keys it goes to
        // the character before 5.
        moveCursor(hasSelectedText() && !windowsKeys() ? m_selStart : previousChar(m_cursor), false);
    } else if (e == QKeySequence::SelectPreviousChar) {
        moveCursor(previousChar(m_cursor), true);
    } else if (e == QKeySequence::MoveToNextWord) {
        moveCursor(m_model.nextWordPosition(m_cursor), false);
    } else if (e == QKeySequence::MoveToPreviousWord) {
        moveCursor(m_model.previousWordPosition(m_cursor), false);
    } else if (e == QKeySequence::SelectNextWord) {
        moveCursor(m_model.nextWordPosition(m_cursor), true);
    } else if (e == QKeySequence::SelectPreviousWord) {
        moveCursor(m_model.previousWordPosition(m_cursor), true);
    } else if (e == QKeySequence::Delete || e == QKeySequence::Backspace ||
               e == QKeySequence::DeleteEndOfWord || e == QKeySequence::DeleteStartOfWord ||
               e == QKeySequence::DeleteEndOfLine || e == QKeySequence::DeleteCompleteLine ||
               e->key() == Qt::Key_Backspace) {
        // Read-only: taken, and nothing changes.
    } else {
        known = false;
    }
    if (!known) {
        // An ignored key goes on to the parent, so Enter and Escape can still reach a dialog
        // around the box.
        e->ignore();
        return;
    }
    copyToPrimarySelection();
    e->accept();
}

void LongLineBox::mousePressEvent(QMouseEvent* e)
{
    // A right press leaves cursor and selection alone, so that the context menu's Copy has the
    // selection to work on.
    if (e->button() == Qt::RightButton)
        return;
    const QPoint pos = e->position().toPoint();
    // Qt has no triple click event: a press soon after a double click and near its place counts as
    // the third click and selects everything.
    if (m_tripleClickTimer.isActive() &&
        (pos - m_tripleClickPos).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    moveCursor(cursorPositionAt(pos), e->modifiers() & Qt::ShiftModifier);
}

void LongLineBox::mouseMoveEvent(QMouseEvent* e)
{
    // Mouse tracking is on, so moves also arrive with no button held; those must not select.
    if (e->buttons() & Qt::LeftButton)
        moveCursor(cursorPositionAt(e->position().toPoint()), true);
}

void LongLineBox::mouseReleaseEvent(QMouseEvent* e)
{
    // Copied on release, once per drag, and not on each move.
    if (e->button() == Qt::LeftButton)
        copyToPrimarySelection();
}

void LongLineBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    selectWordAt(cursorPositionAt(pos));
    // Opens the time span in which mousePressEvent takes a further press as a triple click.
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPos = pos;
}

void LongLineBox::timerEvent(QTimerEvent* e)
{
    // A QBasicTimer repeats until stopped, and the triple click counts while it is active.
    if (e->timerId() == m_tripleClickTimer.timerId())
        m_tripleClickTimer.stop();
    QWidget::timerEvent(e);
}

void LongLineBox::focusInEvent(QFocusEvent* e)
{
    // Reached by the keyboard, the box selects its whole text, as a line edit does.
    const Qt::FocusReason reason = e->reason();
    // A selection that already exists is kept. Focus from a click is left out, as the press places
    // the cursor itself.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    update();
    QWidget::focusInEvent(e);
}

void LongLineBox::focusOutEvent(QFocusEvent* e)
{
    // Switching to another window or opening a popup keeps the selection; the box's own context
    // menu is such a popup, and its Copy needs it.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        deselect();
    update();
    QWidget::focusOutEvent(e);
}

// The menu is a child of the box, but the caller should see to its deletion, or it stays until the
// box goes. Texts come from QLineEdit's translations, so they read as in Qt's own line edits.
QMenu* LongLineBox::createStandardContextMenu()
{
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("qt_edit_menu"));
    QAction* copyAction = popup->addAction(menuText(QLineEdit::tr("&Copy"), QKeySequence::Copy));
    copyAction->setEnabled(hasSelectedText());
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-copy")); !icon.isNull())
        copyAction->setIcon(icon);
    connect(copyAction, &QAction::triggered, this, &LongLineBox::copy);
    popup->addSeparator();
    QAction* all = popup->addAction(menuText(QLineEdit::tr("Select All"), QKeySequence::SelectAll));
    // Disabled for an empty text and when the whole text is already selected.
    all->setEnabled(!m_model.text().isEmpty() && !(m_selStart == 0 && m_selEnd == m_model.size()));
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-select-all")); !icon.isNull())
        all->setIcon(icon);
    connect(all, &QAction::triggered, this, &LongLineBox::selectAll);
    return popup;
}

void LongLineBox::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself on closing,
    // or one menu would pile up with each right click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void LongLineBox::changeEvent(QEvent* e)
{
    // The model's advances belong to one font: kept after a change, they would put clicks and the
    // cursor in the wrong places. A new font or style can also change the size the layout should
    // give the box.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        m_model.setFont(font());
        updateGeometry();
        update();
    }
    QWidget::changeEvent(e);
}

} // namespace pelmora
