// The accessible interface of the long line box: the role, states and text interface of a read-only
// QLineEdit, over the box's whole text.
#include "long_line_box_accessible.h"

#include "long_line_box.h"

#include <QAccessibleEditableTextInterface>
#include <QAccessibleWidget>

namespace pelmora {

namespace {

// What a screen reader reads and may do: the role, states and text interface of a read-only QLineEdit.
// Editing through assistive technology is refused as typing is: the box only shows.
class LongLineBoxAccessible final : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
public:
    // The base keeps the pointer, and box() casts it back to LongLineBox, so nothing but a
    // LongLineBox may be passed in.
    explicit LongLineBoxAccessible(LongLineBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The casts matter: each interface is a separate base subobject with its own address, and the
    // void pointer handed out must point at the one asked for.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        // The value is read from the box at each call, so no copy here can go stale.
        QString s = t == QAccessible::Value ? box()->text() : QString();
        // As for any widget, the description is the tool tip unless one is set.
        if (t == QAccessible::Description && box()->accessibleDescription().isEmpty())
            return box()->currentToolTip();
        // The name, a description set on the widget and the value of an empty box end up here.
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        return s;
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        // A new value is dropped because the box is read-only; the name and the description can
        // still be set.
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
    [[nodiscard]] QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
    [[nodiscard]] int cursorPosition() const override { return box()->cursorPosition(); }
    [[nodiscard]] QRect characterRect(int offset) const override
    {
        // The box answers in widget coordinates, assistive technology expects screen ones. With
        // the box's corner at (100, 200) on the screen, a character at (12, 4) is reported at
        // (112, 204). An empty rectangle stays empty instead of gaining a screen position.
        const QRect r = box()->characterRect(offset);
        return r.isEmpty() ? QRect() : QRect(box()->mapToGlobal(r.topLeft()), r.size());
    }
    [[nodiscard]] int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    [[nodiscard]] int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Any other index, or no selection, leaves both offsets 0 rather than the -1 the box
        // itself gives.
        if (selectionIndex != 0 || !box()->hasSelectedText())
            return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        // The end is exclusive: 2 and 5 give characters 2, 3 and 4. Without this check 5 and 4
        // would make a length of -1, which mid() takes as everything up to the end.
        if (startOffset > endOffset)
            return QString();
        return box()->text().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int* startOffset, int* endOffset) const override
    {
        // The base class searches for the boundary through text() and characterCount(); only the
        // cursor's special offset has to be resolved first.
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
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // There is one selection at most, index 0, and addSelection() comes through here too, so a
        // new range replaces the old one. Offsets 8 and 3 give length -5: a backwards selection
        // with the cursor at 3.
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return static_cast<int>(box()->text().size()); }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        // The view follows the cursor, so scrolling means moving it. The start comes last: the
        // cursor is left there, and the start is what stays in view when the substring is wider
        // than the box.
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }

    // QAccessibleEditableTextInterface: the box is read-only for everyone.
    void deleteText(int, int) override {}
    void insertText(int, const QString&) override {}
    void replaceText(int, int, const QString&) override {}

private:
    [[nodiscard]] LongLineBox* box() const { return static_cast<LongLineBox*>(widget()); }
    // -2 asks for the text at the cursor.
    [[nodiscard]] int cursorIfAsked(int offset) const { return offset == -2 ? cursorPosition() : offset; }
};

} // namespace

QAccessibleInterface* LongLineBoxAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks with the class name of the object and then of its base classes, so a subclass
    // without an interface of its own gets this one as well. The name is compared before the cast,
    // which relies on it.
    if (className == QLatin1String(LongLineBox::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new LongLineBoxAccessible(static_cast<LongLineBox*>(object));
    // Null lets Qt go on to other factories.
    return nullptr;
}

} // namespace pelmora
