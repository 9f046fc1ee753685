// The role a plain widget has for assistive technology, where Qt gives it none of its own: a top-level
// QWidget reads as a filler, not as a window, and a painted picture as a filler, not as an image.
#pragma once

#include <QAccessible>

class QWidget;

namespace pelmora {

// The widget reads with this role; its name, description and states stay Qt's. Only for widgets that Qt
// has no interface of their own for (plain QWidget subclasses), and called before anything asks for the
// widget's interface (setting its name or title does), as Qt keeps the first one it made.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace pelmora
