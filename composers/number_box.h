// A one-line text box that takes only the digits "0" to "9" from the keyboard. Backspace is thrown away
// too, as every other character is; keys that edit without typing a character (Delete, arrows, Home,
// End, the select-all, copy, cut, paste and undo shortcuts) and focus movement (Tab) keep working.
#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace pelmora {

// True when a key press may reach a number box: a digit, or a key that types no character.
[[nodiscard]] bool NumberBoxTakesKey(int key, const QString& text);
// True for the editing shortcuts a number box keeps: they type no character of their own, and a paste
// is held to digits by the box's validator.
[[nodiscard]] bool NumberBoxTakesShortcut(const QKeyEvent& event);

class NumberBox final : public QLineEdit {
    Q_OBJECT
public:
    NumberBox(const QString& text, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace pelmora
