// A read-only line box that lays out only what is in view. A QLineEdit shapes and lays out its whole text
// on every change and draws every glyph of it on every paint: 200 000 characters of a large request took
// tens of milliseconds each time. Here the text is kept as given, the character boundaries come from the
// font's advances (the same the layout would use, the text being drawn without shaping), and only the
// visible slice is laid out and drawn. Texts that need shaping, tab stops or more than one direction fall
// back to one layout of the whole text, as a QLineEdit does.
#include "long_line_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <array>

namespace pelmora {

namespace {

// QLineEdit's margins between the frame's contents and the text.
constexpr int kHorizontalMarginPx = 2;
constexpr int kVerticalMarginPx = 1;
// Drawn beyond each side of the view, for glyphs that reach past their advance.
constexpr int kSliceOverhangPx = 16;
// Characters per block of the running width, which is summed only as far as it is needed.
constexpr qsizetype kBlockChars = 64;
// Characters looked at around the cursor to find a word boundary; doubled until one is found.
constexpr int kWordWindowChars = 256;
// Characters drawn one after another with the font's advances: no combining marks, no right-to-left
// letters, no tab stops, no soft hyphen, no control characters (C0 ones are shown as blanks).
constexpr char16_t kFirstComplexChar = 0x0300;

// One character in, one out, so a position in the displayed text is the same position in m_text.
[[nodiscard]] char16_t displayChar(char16_t c)
{
    // As QLineEdit: control characters other than tab, and the line and paragraph separators and the
    // object replacement character, are shown as blanks.
    if ((c < 0x20 && c != 0x09) || c == 0x2028 || c == 0x2029 || c == 0xFFFC)
        return u' ';
    return c;
}

// Takes a character as displayChar returns it. A tab comes through that unchanged and fails here,
// being below 0x20, so a single tab sends the whole text to the full layout.
[[nodiscard]] bool drawnByAdvances(char16_t c)
{
    return c >= 0x20 && c < kFirstComplexChar && !(c >= 0x7F && c <= 0x9F) && c != 0xAD;
}

// The platform's keyboard scheme is not public: Windows' keys are the ones where Alt+Backspace undoes.
[[nodiscard]] bool windowsKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Undo).contains(QKeySequence(Qt::ALT | Qt::Key_Backspace));
}

// QMenu shows what follows the tab character in its shortcut column. The shortcut is left out when
// either the application attribute or the platform's style hint says so, or when the key has no
// binding.
[[nodiscard]] QString menuText(const QString& text, QKeySequence::StandardKey key)
{
    if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) ||
        !QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return text;
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? text : text + u'\t' + sequence.toString(QKeySequence::NativeText);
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

// What a screen reader reads and may do: the role, states and text interface of a read-only QLineEdit.
// Editing through assistive technology is refused as typing is: the box only shows.
class LongLineBoxAccessible final : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
public:
    explicit LongLineBoxAccessible(LongLineBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The caller gets a bare pointer and casts it back to the interface it asked for. The bases
    // lie at different addresses in this object, so the cast to the exact base must be made here.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // Value gives the box's text. An empty answer falls through to what QAccessibleWidget has for
    // the kind asked, and a description without one set goes through currentToolTip(), so that it
    // is as fresh as the tip on the screen.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        QString s = t == QAccessible::Value ? box()->text() : QString();
        // As for any widget, the description is the tool tip unless one is set.
        if (t == QAccessible::Description && box()->accessibleDescription().isEmpty())
            return box()->currentToolTip();
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        return s;
    }
    // A new value is dropped, as the box is read-only; a name or description set from outside is
    // passed on.
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value)
            QAccessibleWidget::setText(t, text);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // A line edit reports itself editable text and read-only at once.
        s.editable = true;
        s.readOnly = true;
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    // The text carries no formatting of its own, so the answer is an empty run at the offset.
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
    [[nodiscard]] int cursorPosition() const override { return box()->cursorPosition(); }
    // The box answers in its own coordinates and a screen reader expects those of the screen. An
    // empty rectangle is returned as a null one, not mapped to a point that would look like a
    // place.
    [[nodiscard]] QRect characterRect(int offset) const override
    {
        const QRect r = box()->characterRect(offset);
        return r.isEmpty() ? QRect() : QRect(box()->mapToGlobal(r.topLeft()), r.size());
    }
    [[nodiscard]] int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    // Gives the character boundary nearest to the point, so a point to the right of the text gives
    // the text's length.
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    // There is one selection at most, with index 0. Another index, or no selection, gives 0 and 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        // A reversed range must stop here: mid() takes a length of -1 as everything up to the end
        // of the text.
        if (startOffset > endOffset)
            return QString();
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const override
    {
        // The default implementation finds the boundaries through text() and characterCount(). It
        // is handed a real offset, the -2 for the cursor being replaced first.
        return QAccessibleTextInterface::textBeforeOffset(cursorIfAsked(offset), boundaryType, startOffset,
                                                          endOffset);
    }
    [[nodiscard]] QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const override
    {
        return QAccessibleTextInterface::textAfterOffset(cursorIfAsked(offset), boundaryType, startOffset,
                                                         endOffset);
    }
    [[nodiscard]] QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                       int* startOffset, int* endOffset) const override
    {
        return QAccessibleTextInterface::textAtOffset(cursorIfAsked(offset), boundaryType, startOffset,
                                                      endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    // Turns the two offsets into a start and a length: 2 and 7 become start 2, length 5. With the
    // offsets reversed the length is negative, which the box takes as a selection with the cursor
    // at its left end.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return static_cast<int>(box()->text().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }

    // QAccessibleEditableTextInterface: the box is read-only for everyone.
    void deleteText(int, int) override {}
    void insertText(int, const QString&) override {}
    void replaceText(int, int, const QString&) override {}

private:
    // The cast holds because the constructor accepts nothing but a LongLineBox.
    [[nodiscard]] LongLineBox* box() const { return static_cast<LongLineBox*>(widget()); }
    // -2 asks for the text at the cursor.
    [[nodiscard]] int cursorIfAsked(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

// Qt asks the installed factories by class name; a null answer lets it go on to the next one. Qt
// takes over the returned interface, so nothing here keeps or deletes it.
QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(LongLineBox::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LongLineBoxAccessible(static_cast<LongLineBox*>(object));
    return nullptr;
}

} // namespace

LongLineBox::LongLineBox(QWidget* parent) : QWidget(parent)
{
    // A static local is initialised once, so the factory is installed with the first box and not
    // again with later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // -1 marks an advance that has not been measured yet; ensurePositions() fills in those the
    // text needs.
    m_advance.fill(-1);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_KeyCompression);
    // Moves are then reported without a button held as well, which is why mouseMoveEvent() checks
    // for the left button before it selects.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Base);
    // Grows sideways and keeps the height of sizeHint(). The LineEdit control type lets the style
    // space the box as it would a line edit.
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

// Defined here, where QTextLayout is a complete type, as the pointer in m_fullLayout needs that to
// delete it.
LongLineBox::~LongLineBox() = default;

void LongLineBox::setOpaqueOnWindow(bool opaque)
{
    m_opaque = opaque;
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    m_picture = Picture();
    update();
}

// Puts the cursor at the end and drops the selection, even when the text is the same. Nothing is
// measured here: the positions are marked stale, and the next call that needs them runs
// ensurePositions().
void LongLineBox::setText(const QString& text)
{
    // Kept for the comparison below and for the accessibility events, which must name the text
    // that was replaced.
    const QString old = m_text;
    const bool hadSelection = hasSelectedText();
    m_selStart = m_selEnd = 0;
    m_text = text;
    m_cursor = static_cast<int>(m_text.size());
    const bool changed = old != m_text;
    // The layout and the block sums describe the old text, so they go before a signal is sent: a
    // slot that asks for a position then gets one measured on the new text.
    if (changed) {
        m_positionsValid = false;
        m_fullLayout.reset();
        m_blockX.clear();
    }
    if (hadSelection)
        notifySelectionChanged();
    if (changed)
        Q_EMIT textChanged(m_text);
    emitCursorPositionChanged();
    // The kind of event follows from what was there before: an insertion into an empty box, a
    // removal when the box becomes empty, otherwise a replacement of the whole text. The old text
    // is passed on only while an assistive tool is listening.
    if (changed && QAccessible::isActive()) {
        if (old.isEmpty()) {
            QAccessibleTextInsertEvent event(this, 0, m_text);
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        } else if (m_text.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, 0, old);
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(this, 0, old, m_text);
            event.setCursorPosition(m_cursor);
            QAccessible::updateAccessibility(&event);
        }
    }
    update();
}

// A negative position is taken as 0, but one past the end is ignored: in a text of 10 characters
// -3 moves to 0, 10 moves to the end and 11 does nothing. The selection is dropped when the cursor
// is moved.
void LongLineBox::setCursorPosition(int position)
{
    position = std::max(position, 0);
    if (position <= m_text.size())
        moveCursor(position, false);
}

int LongLineBox::cursorPositionAt(const QPoint& pos)
{
    // Takes away the place where character 0 is drawn. With the contents at x 3, a margin of 2 and
    // a scroll of 100, the text starts at -95, so a click at x 5 lies 100 pixels into the text.
    // The scroll is the one last worked out by updateScroll().
    return positionAtX(pos.x() - (contentsRectForText().x() - m_hscroll + kHorizontalMarginPx));
}

QString LongLineBox::selectedText() const
{
    return hasSelectedText() ? m_text.mid(m_selStart, m_selEnd - m_selStart) : QString();
}

// The sign of length says at which end the cursor stands: start 5 and length -3 select 2 to 5 with
// the cursor at 2. A start outside the text changes nothing but logs a warning, while a range
// reaching past either end of the text is cut there.
void LongLineBox::setSelection(int start, int length)
{
    const int size = static_cast<int>(m_text.size());
    if (start < 0 || start > size) {
        qWarning("LongLineBox::setSelection: Invalid start position (%d)", start);
        return;
    }
    if (length > 0) {
        // The same selection with the cursor at the same end is no change, so no signal is sent.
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
        // A length of 0 with something selected drops the selection and moves the cursor to start.
        // The notification below is still due, as a selection has gone.
        m_selStart = m_selEnd = 0;
        m_cursor = start;
    } else {
        // Nothing was selected and nothing is now, so the cursor may be reported but
        // selectionChanged is not sent.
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
    // moveCursor() extends from the end opposite the cursor, so an existing selection is cleared
    // first; otherwise its anchor would stay and the text before it would be left out.
    m_selStart = m_selEnd = m_cursor = 0;
    moveCursor(static_cast<int>(m_text.size()), true);
}

// The cursor stays where it is; a call without a selection sends no signal.
void LongLineBox::deselect()
{
    if (!hasSelectedText())
        return;
    m_selStart = m_selEnd = 0;
    notifySelectionChanged();
    update();
}

void LongLineBox::copy() const
{
    // With nothing selected the clipboard keeps what it holds.
    const QString t = selectedText();
    if (!t.isEmpty())
        QGuiApplication::clipboard()->setText(t, QClipboard::Clipboard);
}

// The primary selection is the one pasted with the middle mouse button; platforms without it are
// skipped. It is kept apart from the clipboard, so selecting text does not replace what was
// copied.
void LongLineBox::copyToPrimarySelection() const
{
    const QString t = selectedText();
    if (!t.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(t, QClipboard::Selection);
}

// In the box's own coordinates. An offset outside the text, or a character without width, gives a
// null rectangle.
QRect LongLineBox::characterRect(int offset)
{
    if (offset < 0 || offset >= m_text.size())
        return QRect();
    const QFontMetrics fm = fontMetrics();
    const int w = fm.horizontalAdvance(m_text.mid(offset, 1));
    if (w == 0)
        return QRect();
    // textOrigin() first brings the scroll up to date with the cursor, so the rectangle matches
    // what the next paint will show.
    const QPointF origin = textOrigin();
    return QRect(qRound(origin.x() + xOf(offset)), lineRect().y(), w, fm.height());
}

// Shared by the size hints, the text's rectangle and the painting, so that the style answers them
// for the same frame and state.
void LongLineBox::initStyleOption(QStyleOptionFrame* option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken | QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

// Room for 17 letters "x", and for a small icon even where the font is lower: with 16-pixel icons
// the inner height is at least 14 before the margins. The style then adds its frame.
QSize LongLineBox::sizeHint() const
{
    // Applies the style's font first, as the hint may be asked for before the box has been shown.
    ensurePolished();
    const QFontMetrics fm(font());
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int h = std::max(fm.height(), std::max(14, iconSize - 2)) + 2 * kVerticalMarginPx;
    const int w = fm.horizontalAdvance(u'x') * 17 + 2 * kHorizontalMarginPx;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), this);
}

// One character of the font's widest kind still fits, with the margins and the style's frame
// around it.
QSize LongLineBox::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height() + std::max(2 * kVerticalMarginPx, fm.leading());
    const int w = fm.maxWidth() + 2 * kHorizontalMarginPx;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(w, h), this);
}

QRect LongLineBox::contentsRectForText() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
}

// Returns the characters from "from" up to but not including "to". The length is kept, so index i
// of a slice is position from + i of the text.
QString LongLineBox::displayText(int from, int to) const
{
    QString s = m_text.mid(from, to - from);
    for (QChar& c : s)
        c = QChar(displayChar(c.unicode()));
    return s;
}

// Chooses how positions are found and must run before m_fullLayout, m_blockX or m_advance is read.
// Afterwards either m_fullLayout holds the whole text and m_blockX is empty, or m_fullLayout is
// null, m_blockX starts with 0 and m_advance has a width for each character in the text.
void LongLineBox::ensurePositions()
{
    if (m_positionsValid)
        return;
    m_positionsValid = true;
    m_blockX.clear();
    m_fullLayout.reset();
    m_inkHeight = 0;
    const QFont f = font();
    const QFontMetrics fm(f);
    // The advances add up to the drawn width only without shaping, which could kern or join
    // glyphs, and without extra spacing or changed capitals, which the bare advance of a character
    // does not include.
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
            // One such character is enough to need the full layout, so the pass stops at the
            // first. The test also keeps the index into "seen" within its bounds.
            if (c >= kFirstComplexChar) {
                byAdvances = false;
                break;
            }
            seen[c] = true;
        }
    }
    QString distinct;
    for (char16_t c = 0; byAdvances && c < kFirstComplexChar; ++c) {
        // Gathers the characters as they will be shown. A text with line feeds and no blanks still
        // needs the blank that stands in for them.
        if (!seen[c])
            continue;
        const char16_t shown = displayChar(c);
        if (!drawnByAdvances(shown))
            byAdvances = false;
        else if (shown == c || !seen[shown])
            distinct += QChar(shown);
        // Marks the blank after the first control character, so that a carriage return following a
        // line feed does not add it a second time.
        seen[shown] = true;
    }
    if (!byAdvances) {
        // Laid out from the displayed text, which has the same length as m_text, so the layout's
        // cursor positions are valid in both.
        m_fullLayout = std::make_unique<QTextLayout>(displayText(0, static_cast<int>(m_text.size())));
        layOutOneLine(*m_fullLayout, f);
        if (!m_text.isEmpty())
            m_inkHeight = fm.boundingRect(m_text).height();
        // m_blockX is left empty here, so extendBlocks() and x64Of() must not be called while
        // there is a full layout; their callers test m_fullLayout first.
        return;
    }
    // The ink's height does not depend on the order of the glyphs: each one once is enough.
    if (!distinct.isEmpty())
        m_inkHeight = fm.boundingRect(distinct).height();
    // Measured advances outlive a change of text and are thrown away only when the font differs,
    // so a new text costs measurements just for characters not met before.
    if (!(m_advanceFont == f)) {
        m_advanceFont = f;
        m_advance.fill(-1);
    }
    // Advances are kept in whole 64ths of a pixel, 7.25 pixels being 464, so the sum over a long
    // text gathers no floating-point error.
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
    // The first block starts at x 0. extendBlocks() reads the last entry before it adds one, so
    // the list must not be empty, even for an empty text.
    m_blockX.push_back(0);
}

qint64 LongLineBox::advanceAt(qsizetype i) const
{
    // Only with the running width: every character is below U+0300 then.
    return m_advance[m_text.at(i).unicode()];
}

// Continues the running width until its last block starts past both toChar and toX, or the text
// ends. With 150 characters of 448 units the entries become 0, 28672, 57344 and 67200. Entries
// stay for later calls, so a part of the text already summed is not summed again.
void LongLineBox::extendBlocks(qsizetype toChar, qint64 toX)
{
    // Block k starts at character k * kBlockChars; the last entry, where the text ends inside a block, is
    // the text's whole width.
    const qsizetype size = m_text.size();
    while (true) {
        const qsizetype start = static_cast<qsizetype>(m_blockX.size() - 1) * kBlockChars;
        // Both tests are strict, so one entry lies beyond the wanted x, as the search in
        // positionAtX() needs to tell which block holds it.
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

// Starts from the sum at the head of the block and adds at most 63 advances. In a text of 150
// characters of 448 units, position 150 is in block 2: 57344 plus 22 times 448 is 67200.
qint64 LongLineBox::x64Of(qsizetype position)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    // An x of -1 is below any sum, so the position alone decides how far the sums go.
    extendBlocks(position, -1);
    const qsizetype block = position / kBlockChars;
    qint64 x = m_blockX[static_cast<size_t>(block)];
    for (qsizetype i = block * kBlockChars; i < position; ++i)
        x += advanceAt(i);
    return x;
}

// In pixels from the start of the text, before the scroll is taken off.
qreal LongLineBox::xOf(int position)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).cursorToX(position);
    return static_cast<qreal>(x64Of(position)) / 64.0;
}

// Exact once the sums have reached the end of the text; before that it is just some width greater
// than limit. With 7-pixel characters and a limit of 300, a long text may answer 448, the width of
// its first block. Callers may therefore use it to see whether the text ends before limit, not as
// the text's width. A full layout gives the whole width.
qreal LongLineBox::naturalWidthUpTo(qreal limit)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).naturalTextWidth();
    extendBlocks(0, qRound64(limit * 64));
    return static_cast<qreal>(m_blockX.back()) / 64.0;
}

// Gives the boundary nearest to x, measured from the start of the text. An x left of the text
// gives 0, and one right of it the text's length.
int LongLineBox::positionAtX(qreal x)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    const qint64 x64 = qRound64(x * 64);
    if (x64 <= 0)
        return 0;
    extendBlocks(0, x64);
    // The sums have reached the end of the text and x lies at or past it, so there is no block to
    // search.
    if (x64 >= m_blockX.back() && static_cast<qsizetype>(m_blockX.size() - 1) * kBlockChars >= m_text.size())
        return static_cast<int>(m_text.size());
    // The boundary nearest to x: the one before it unless x is past the middle of the character.
    const auto after = std::upper_bound(m_blockX.begin(), m_blockX.end(), x64);
    // The entry before the first greater one heads the block that holds x. With 7-pixel
    // characters, x 460 is 29440 units: block 1 starts at character 64 with 28672, character 65
    // spans 29120 to 29568, and 29440 is past its middle, so the answer is 66.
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

// The strip the text is drawn in, inside the margins. Its height uses m_inkHeight, so the
// positions are brought up to date first.
QRect LongLineBox::lineRect()
{
    ensurePositions();
    const QRect r = contentsRectForText();
    const QFontMetrics fm = fontMetrics();
    // As QLineEdit: the line is as tall as the font, or as the ink of the text where that is taller.
    const int height = std::max(m_inkHeight, fm.height());
    // Centres the line, an odd spare pixel going above it: a line of 17 in contents of 20 gets 2
    // pixels above and 1 below.
    const int top = r.y() + (r.height() - height + 1) / 2;
    return QRect(r.x() + kHorizontalMarginPx, top, r.width() - 2 * kHorizontalMarginPx, height);
}

// Moves the view as little as needed to keep the cursor in it. It works from the scroll left by
// the previous call, so the result depends on where the view was, not on the cursor alone.
void LongLineBox::updateScroll(const QRect& line)
{
    const QFontMetrics fm = fontMetrics();
    // A negative bearing means that a glyph reaches outside its advance; that overhang is counted,
    // so the end glyphs are not cut off when the text just fits.
    const int leftBearing = std::max(0, -fm.minLeftBearing());
    const int rightBearing = std::max(0, -fm.minRightBearing());
    const int cursorX = qRound(xOf(m_cursor));
    // The text's width matters only up to the view's right edge: beyond, it is not measured to the end.
    const int widthUsed =
        qRound(naturalWidthUpTo(std::max(line.width(), m_hscroll + line.width()) + 2)) + 1 + rightBearing;
    // The order of the cases matters: a text that fits is not scrolled, and the cursor comes
    // before filling the view. With a line of 300 and no scroll, a cursor at 500 sets the scroll
    // to 201 and so stands at 299, the last pixel inside. Moved back to 150 it is left of the
    // view, and the scroll becomes 150.
    if (leftBearing + widthUsed <= line.width())
        m_hscroll = 0; // the whole text fits: it starts at the left
    else if (cursorX - m_hscroll >= line.width())
        m_hscroll = cursorX - line.width() + 1; // the cursor went past the right edge
    else if (cursorX - m_hscroll < 0 && m_hscroll < widthUsed)
        m_hscroll = cursorX; // the cursor went past the left edge
    else if (widthUsed - m_hscroll < line.width())
        m_hscroll = widthUsed - line.width() + 1; // the end of the text is in view: keep the view full
    else
        m_hscroll = std::max(0, m_hscroll);
}

// Where character 0 is drawn, in the box's coordinates; x is negative once the text is scrolled.
// The scroll is updated before it is read, so callers get the place for the present cursor.
QPointF LongLineBox::textOrigin()
{
    const QRect line = lineRect();
    updateScroll(line);
    return QPointF(line.x() - m_hscroll, line.y());
}

void LongLineBox::setToolTipMaker(std::function<QString()> maker)
{
    // An empty function switches the maker off; the last tip it gave then stays as an ordinary
    // tool tip.
    m_toolTipMaker = std::move(maker);
}

// The maker runs when the tip is asked for, by the mouse or by a screen reader, so a costly tip is
// not built on each change of text. It is set only when it differs, which spares the change event
// that setToolTip() sends.
QString LongLineBox::currentToolTip()
{
    if (m_toolTipMaker) {
        const QString tip = m_toolTipMaker();
        if (tip != toolTip())
            setToolTip(tip);
    }
    return toolTip();
}

// Keeps the style's drawing of the frame and background in a pixmap and draws it anew when the
// rectangle, state, palette, style or screen scale has changed. A further input that alters the
// panel's look must be added both to this test and to the values stored below.
void LongLineBox::drawPanel(QPainter& p, const QStyleOptionFrame& panel)
{
    // Only the state bits the panel can show: the cursor blink or a click in the text leaves it as it is.
    const int state = static_cast<int>(panel.state);
    const qreal scale = devicePixelRatioF();
    if (m_panelCache.isNull() || m_panelRect != panel.rect || m_panelState != state ||
        m_panelPalette != static_cast<qint64>(panel.palette.cacheKey()) || m_panelStyle != style() ||
        m_panelScale != scale) {
        // Sized in device pixels, so that it stays sharp on scaled screens: 200 by 24 at a scale
        // of 1.5 makes 300 by 36. Starting transparent lets what lies behind show where the style
        // paints nothing.
        QPixmap pixmap(panel.rect.size() * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QStyleOptionFrame at = panel;
        // The pixmap has its own origin, so the panel is drawn at 0,0 there and put in its place
        // by drawPixmap().
        at.rect = QRect(QPoint(0, 0), panel.rect.size());
        {
            // The inner block ends this painter before the pixmap is handed to the cache.
            QPainter pp(&pixmap);
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &at, &pp, this);
        }
        m_panelCache = pixmap;
        m_panelRect = panel.rect;
        m_panelState = state;
        m_panelPalette = static_cast<qint64>(panel.palette.cacheKey());
        m_panelStyle = style();
        m_panelScale = scale;
    }
    p.drawPixmap(panel.rect.topLeft(), m_panelCache);
}

bool LongLineBox::pictureFits(const Picture& picture, const QStyleOptionFrame& panel) const
{
    return !picture.pixmap.isNull() && picture.cursor == m_cursor && picture.hscrollBefore == m_hscroll &&
           picture.selStart == m_selStart && picture.selEnd == m_selEnd &&
           picture.state == static_cast<int>(panel.state) && picture.frame == PictureFrame::of(this) &&
           picture.font == font() && picture.text == m_text;
}

void LongLineBox::paintEvent(QPaintEvent*)
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    if (!m_opaque) {
        QPainter p(this);
        drawContents(p, panel);
        return;
    }
    // The scroll offset follows from the text, the cursor and the offset before: a box drawn for the
    // same ones scrolls the same way.
    if (!pictureFits(m_picture, panel)) {
        Picture picture;
        picture.text = m_text;
        picture.cursor = m_cursor;
        picture.hscrollBefore = m_hscroll;
        picture.selStart = m_selStart;
        picture.selEnd = m_selEnd;
        picture.state = static_cast<int>(panel.state);
        picture.frame = PictureFrame::of(this);
        picture.font = font();
        picture.pixmap = DrawOnWindowBackground(this, [&](QPainter& p) { drawContents(p, panel); });
        picture.hscrollAfter = m_hscroll;
        m_picture = std::move(picture);
    }
    m_hscroll = m_picture.hscrollAfter;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture.pixmap);
}

void LongLineBox::drawContents(QPainter& p, const QStyleOptionFrame& panel)
{
    drawPanel(p, panel);
    const QRect clip = contentsRectForText();
    p.setClipRect(clip);
    if (m_text.isEmpty())
        return;
    const QPointF origin = textOrigin();
    const QFontMetrics fm = fontMetrics();

    std::unique_ptr<QTextLayout> slice;
    QTextLayout* layout = m_fullLayout.get();
    int from = 0;
    int to = static_cast<int>(m_text.size());
    if (!layout) {
        from = std::max(0, positionAtX(clip.left() - origin.x() - kSliceOverhangPx) - 1);
        to = std::min(to, positionAtX(clip.right() - origin.x() + kSliceOverhangPx) + 1);
        slice = std::make_unique<QTextLayout>(displayText(from, to));
        layOutOneLine(*slice, font());
        layout = slice.get();
    }
    // The baseline stays where the font puts it, whatever the line's own ascent.
    const int ascent = qRound(layout->lineAt(0).ascent());
    const QPointF topLeft(origin.x() + (m_fullLayout ? 0.0 : xOf(from)), origin.y() - (ascent - fm.ascent()));

    QList<QTextLayout::FormatRange> selections;
    const int selFrom = std::max(m_selStart, from);
    const int selTo = std::min(m_selEnd, to);
    if (hasSelectedText() && selTo > selFrom) {
        QTextLayout::FormatRange range;
        range.start = selFrom - from;
        range.length = selTo - selFrom;
        range.format.setBackground(palette().brush(QPalette::Highlight));
        range.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(range);
    }
    p.setPen(palette().text().color());
    layout->draw(&p, topLeft, selections, clip);
}

// Asks Qt for the word boundary in a window of text after "from" instead of in the whole text. At
// the end of the text it returns that end.
int LongLineBox::nextWordPosition(int from)
{
    ensurePositions();
    if (m_fullLayout)
        return m_fullLayout->nextCursorPosition(from, QTextLayout::SkipWords);
    const int size = static_cast<int>(m_text.size());
    for (int span = kWordWindowChars;; span *= 2) {
        const int end = std::min(size, from + span);
        const QTextLayout window(displayText(from, end));
        const int p = from + window.nextCursorPosition(0, QTextLayout::SkipWords);
        // A boundary at the window's edge may just be where the text was cut, so it counts only at
        // the end of the text. A word of 300 letters fills the first window of 256, and the next,
        // of 512, holds its end.
        if (p < end || end == size)
            return p;
    }
}

// The same search backwards: the window ends at "from", and a result at its left edge counts only
// when that edge is the start of the text.
int LongLineBox::previousWordPosition(int from)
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

// Selects the word at a position, without the blanks after it: position 1 in "one two" selects 0
// to 3.
void LongLineBox::selectWordAt(int position)
{
    const int size = static_cast<int>(m_text.size());
    // The search back starts one character further on; from the first letter of a word it would
    // otherwise find the word before. In "one two", position 4 searches from 5 and finds 4, where
    // a search from 4 would find 0.
    const int next = std::min(position + 1, size);
    const int start = previousWordPosition(next);
    // Moved without marking, so that this becomes the anchor for the marked move to the word's
    // end.
    moveCursor(start, false);
    int end = nextWordPosition(start);
    // Moving to the next word also passes the blanks between, which are taken off again, but not
    // further back than the position asked for.
    while (end > position && m_text.at(end - 1).isSpace())
        --end;
    moveCursor(end, true);
}

// The way of the keys and the mouse to move the cursor, with mark extending the selection. The
// position is taken as it is, so the caller must keep it between 0 and the text's length.
void LongLineBox::moveCursor(int position, bool mark)
{
    const bool hadSelection = hasSelectedText();
    if (mark) {
        // Without a selection the anchor is the old cursor, otherwise the end opposite to it. A
        // selection from 3 to 8 with the cursor at 8, moved to 1 with mark, becomes 1 to 3: it
        // turns over around its anchor.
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
    // The selection and the cursor are both in place before the signals go out, so a slot sees one
    // consistent state.
    m_cursor = position;
    if (mark || hadSelection)
        notifySelectionChanged();
    emitCursorPositionChanged();
    update();
}

// Compares with the cursor last reported, so callers may set m_cursor directly and call this
// afterwards; a cursor that ends where it was is not reported.
void LongLineBox::emitCursorPositionChanged()
{
    if (m_cursor == m_lastCursor)
        return;
    const int old = m_lastCursor;
    // Stored before the signal, so that a slot which moves the cursor again reports from the right
    // old position.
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
        // Offsets of -1 tell assistive tools that nothing is selected any more.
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
    const Qt::KeyboardModifiers m = e->modifiers();
    // The modifiers must match exactly, so Alt with an arrow, for example, is left to the window
    // unless it is one of the standard keys above.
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
    // Refreshes the tip before QWidget::event() shows it.
    if (e->type() == QEvent::ToolTip)
        (void)currentToolTip();
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (processShortcutOverride(key)) {
            // Accepting the override makes Qt deliver the key to keyPressEvent() as an ordinary
            // press instead of firing a shortcut.
            key->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// Goes by the platform's key bindings, not by fixed keys. A key listed here is accepted even when
// it changes nothing; others are passed on.
void LongLineBox::keyPressEvent(QKeyEvent* e)
{
    ensurePositions();
    const int size = static_cast<int>(m_text.size());
    // A full layout may hold characters made of several code units or combining marks, and its own
    // steps do not stop inside them. Without one each character stands alone, and a step is one
    // position.
    const auto nextChar = [&](int p) {
        return m_fullLayout ? m_fullLayout->nextCursorPosition(p) : std::min(p + 1, size);
    };
    const auto previousChar = [&](int p) {
        return m_fullLayout ? m_fullLayout->previousCursorPosition(p) : std::max(p - 1, 0);
    };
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
        moveCursor(hasSelectedText() && !windowsKeys() ? m_selStart : previousChar(m_cursor), false);
    } else if (e == QKeySequence::SelectPreviousChar) {
        moveCursor(previousChar(m_cursor), true);
    } else if (e == QKeySequence::MoveToNextWord) {
        moveCursor(nextWordPosition(m_cursor), false);
    } else if (e == QKeySequence::MoveToPreviousWord) {
        moveCursor(previousWordPosition(m_cursor), false);
    } else if (e == QKeySequence::SelectNextWord) {
        moveCursor(nextWordPosition(m_cursor), true);
    } else if (e == QKeySequence::SelectPreviousWord) {
        moveCursor(previousWordPosition(m_cursor), true);
    } else if (e == QKeySequence::Delete || e == QKeySequence::Backspace ||
               e == QKeySequence::DeleteEndOfWord || e == QKeySequence::DeleteStartOfWord ||
               e == QKeySequence::DeleteEndOfLine || e == QKeySequence::DeleteCompleteLine ||
               e->key() == Qt::Key_Backspace) {
        // Read-only: taken, and nothing changes.
    } else {
        known = false;
    }
    if (!known) {
        // Lets the parent have the key, so that Tab, Return or Escape still work in the window
        // around the box.
        e->ignore();
        return;
    }
    // A selection made with the keys goes to the primary selection just as one made with the mouse
    // does. Without a selection nothing is written.
    copyToPrimarySelection();
    e->accept();
}

void LongLineBox::mousePressEvent(QMouseEvent* e)
{
    // The right button opens the context menu, and a press that moved the cursor would drop the
    // selection which the menu is to copy.
    if (e->button() == Qt::RightButton)
        return;
    const QPoint pos = e->position().toPoint();
    // A press soon after a double click and close to it is the third click and selects the whole
    // text.
    if (m_tripleClickTimer.isActive() &&
        (pos - m_tripleClickPos).manhattanLength() < QApplication::startDragDistance()) {
        selectAll();
        return;
    }
    // With Shift held the press extends the selection; without it the press sets the anchor for a
    // drag.
    moveCursor(cursorPositionAt(pos), e->modifiers() & Qt::ShiftModifier);
}

void LongLineBox::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        moveCursor(cursorPositionAt(e->position().toPoint()), true);
}

void LongLineBox::mouseReleaseEvent(QMouseEvent* e)
{
    // The primary selection is written when the button is let go, not on each move of a drag.
    if (e->button() == Qt::LeftButton)
        copyToPrimarySelection();
}

void LongLineBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    selectWordAt(cursorPositionAt(pos));
    // Opens the time in which mousePressEvent() takes a further press nearby as a triple click.
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    m_tripleClickPos = pos;
}

void LongLineBox::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_tripleClickTimer.timerId())
        m_tripleClickTimer.stop();
    QWidget::timerEvent(e);
}

// An existing selection is kept, so coming back with Tab does not widen it to the whole text.
void LongLineBox::focusInEvent(QFocusEvent* e)
{
    // Reached by the keyboard, the box selects its whole text, as a line edit does.
    const Qt::FocusReason reason = e->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    update();
    QWidget::focusInEvent(e);
}

void LongLineBox::focusOutEvent(QFocusEvent* e)
{
    // The selection survives a switch to another window and the opening of a popup; without the
    // latter, opening the context menu would take away what its Copy is to copy.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        deselect();
    update();
    QWidget::focusOutEvent(e);
}

// The menu is a child of the box but is not deleted when it closes, unless the caller sees to that
// as contextMenuEvent() does. The entries are enabled for the state at this moment, so a menu is
// to be made afresh for each showing.
QMenu* LongLineBox::createStandardContextMenu()
{
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("qt_edit_menu"));
    // The texts are looked up under QLineEdit, so Qt's own translations serve for them.
    QAction* copyAction = popup->addAction(menuText(QLineEdit::tr("&Copy"), QKeySequence::Copy));
    copyAction->setEnabled(hasSelectedText());
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-copy")); !icon.isNull())
        copyAction->setIcon(icon);
    connect(copyAction, &QAction::triggered, this, &LongLineBox::copy);
    popup->addSeparator();
    QAction* all = popup->addAction(menuText(QLineEdit::tr("Select All"), QKeySequence::SelectAll));
    // Offered only where it would change something: not for an empty text, and not when the whole
    // text is selected already.
    all->setEnabled(!m_text.isEmpty() && !(m_selStart == 0 && m_selEnd == m_text.size()));
    if (const QIcon icon = QIcon::fromTheme(QStringLiteral("edit-select-all")); !icon.isNull())
        all->setIcon(icon);
    connect(all, &QAction::triggered, this, &LongLineBox::selectAll);
    return popup;
}

void LongLineBox::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once while the menu is still open, so the menu has to delete itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void LongLineBox::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        // The text is the same but its widths are not. The next ensurePositions() chooses anew
        // between the two ways of measuring, as the new font may allow shaping. The size hints
        // depend on the font too, hence updateGeometry().
        m_positionsValid = false;
        updateGeometry();
        update();
    }
    QWidget::changeEvent(e);
}

} // namespace pelmora
