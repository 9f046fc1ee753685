// What assistive technology sees of a long line box: a read-only line edit with its whole text.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace pelmora {

// Installed once with QAccessible::installFactory; null for objects that are no LongLineBox.
[[nodiscard]] QAccessibleInterface* LongLineBoxAccessibleFactory(const QString& className, QObject* object);

} // namespace pelmora
