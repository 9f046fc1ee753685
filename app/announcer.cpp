#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace pelmora {

namespace {

class AnnouncerAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const Announcer*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AnnouncerFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(Announcer::staticMetaObject.className()))
        if (auto* announcer = qobject_cast<Announcer*>(object))
            return new AnnouncerAccessible(announcer);
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(AnnouncerFactory);
        return true;
    }();
    (void)installed;
    setObjectName(QStringLiteral("Announcer"));
    // Shown, as the notification must be, yet nothing to see or to click: one transparent pixel.
    setGeometry(0, 0, 1, 1);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void Announcer::announce(const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    // Without assistive technology listening nobody hears it: the text is kept, and the hide and show
    // that a screen reader needs are not paid after every answer.
    if (!QAccessible::isActive()) {
        m_text = text;
        if (isHidden())
            show();
        return;
    }
    // Hidden and shown again: a screen reader speaks a notification when it appears.
    hide();
    m_text = text;
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    show();
}

} // namespace pelmora
