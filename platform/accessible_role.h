// The role a plain widget has for assistive technology, where Qt gives it none of its own: a top-level
// QWidget reads as a filler, not as a window, and a painted picture as a filler, not as an image.
#pragma once

#include <QAccessible>

class QWidget;

namespace pelmora {

// The widget reads with this role from now on; its name, description and states stay Qt's. Only for
// widgets that Qt has no interface of their own for (plain QWidget subclasses).
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

} // namespace pelmora
