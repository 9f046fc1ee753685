#include "combo_box_accessible.h"

#include "announcer.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QVariant>

namespace pelmora {

namespace {

constexpr char kSpeakerProperty[] = "pelmoraValueSpoken";

// A value changed in the open list is spoken as its item, and the box is spoken with its value when the
// list closes. One changed on the closed box by its own keys (arrows, a letter) or the wheel has no event
// that Orca speaks: a notification of the box's window says it.
class ValueSpeaker final : public QObject {
public:
    explicit ValueSpeaker(QComboBox* combo) : QObject(combo), m_combo(combo)
    {
        combo->installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
            const int before = m_combo->currentIndex();
            QTimer::singleShot(0, this, [this, before] {
                if (m_combo->currentIndex() != before && m_combo->hasFocus() && !m_combo->view()->isVisible())
                    windowAnnouncer()->announce(m_combo->currentText());
            });
        }
        return false;
    }

private:
    // The window's own notification where it has one (the dialogs it owns are its children too).
    [[nodiscard]] Announcer* windowAnnouncer() const
    {
        QWidget* window = m_combo->window();
        for (Announcer* a : window->findChildren<Announcer*>())
            if (a->window() == window)
                return a;
        return new Announcer(window);
    }

    QComboBox* m_combo;
};

class ComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        // Once for each box, though Qt may make its interface again.
        if (!combo->property(kSpeakerProperty).toBool()) {
            combo->setProperty(kSpeakerProperty, true);
            new ValueSpeaker(combo);
        }
    }

    [[nodiscard]] QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The name stays the current item, as Qt gives it on Linux: the label that points at the box names it.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = combo()->view()->isVisible();
        return s;
    }

    // The popup list, as Qt's own combo box has it: the items a screen reader reads while it is open.
    [[nodiscard]] int childCount() const override { return 1; }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }

    [[nodiscard]] QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name != showMenuAction() && name != pressAction())
            return QAccessibleWidget::doAction(name);
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

    // The current text, read-only, with no caret and no selection.
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        return combo()->currentText().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return int(combo()->currentText().size()); }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    [[nodiscard]] QRect characterRect(int /*offset*/) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    [[nodiscard]] QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

QAccessibleInterface* ComboBoxFactory(const QString& /*className*/, QObject* object)
{
    auto* combo = qobject_cast<QComboBox*>(object);
    if (!combo || combo->isEditable())
        return nullptr;
    return new ComboBoxAccessible(combo);
}

} // namespace

void InstallComboBoxAccessible()
{
    QAccessible::installFactory(ComboBoxFactory);
}

} // namespace pelmora
