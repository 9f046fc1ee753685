/*
 * Stores the role as a dynamic property on the widget; a factory registered with Qt reads it back
 * when Qt builds the widget's interface. An object without the property gets nullptr, which leaves
 * it to Qt's other factories.
 */
#include "accessible_role.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace pelmora {

namespace {

constexpr char kRoleProperty[] = "pelmoraAccessibleRole";

QAccessibleInterface* RoleFactory(const QString& /*className*/, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void SetAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    // The static's initializer runs on the first call alone, so later calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kRoleProperty, static_cast<int>(role));
}

} // namespace pelmora
