#include "number_box.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

#include <limits>

namespace pelmora {

bool NumberBoxTakesKey(int key, const QString& text)
{
    switch (key) {
    case Qt::Key_Backspace:
        return false;
    case Qt::Key_Delete: // some keyboards report it with the text DEL (7Fh); it types nothing
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool NumberBoxTakesShortcut(const QKeyEvent& event)
{
    // X11 gives Ctrl+A the text 01h, which the character test would throw away: selecting the box's
    // text to type over it is an edit, not a character.
    for (const QKeySequence::StandardKey shortcut :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
          QKeySequence::Undo, QKeySequence::Redo}) {
        if (event.matches(shortcut))
            return true;
    }
    return false;
}

NumberBox::NumberBox(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    // Paste, drop and the X11 middle-click bypass the key filter; the validator turns away any of them
    // that would bring in something other than digits.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    // The boxes pass on whatever the operator gave, however long: no silent cut at Qt's default length.
    setMaxLength(std::numeric_limits<int>::max());
}

void NumberBox::keyPressEvent(QKeyEvent* event)
{
    if (!NumberBoxTakesShortcut(*event) && !NumberBoxTakesKey(event->key(), event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace pelmora
