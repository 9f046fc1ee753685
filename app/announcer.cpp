#include "announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>

#include <utility>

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
    m_showTimer = new QTimer(this);
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(0);
    connect(m_showTimer, &QTimer::timeout, this, &Announcer::showPending);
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
    // Shown once control is back in the event loop, after whatever the code that ran the transaction does
    // next (a dialog giving the focus back to its Send button). A screen reader flooded with events (the
    // buttons' lock and unlock are some 90) drops every queued notification when a focus change arrives;
    // the focus change first, the notification after it is spoken.
    m_pending.append(text);
    m_showTimer->start();
}

void Announcer::showPending()
{
    // Hidden and shown again for each text: a screen reader speaks a notification when it appears.
    for (const QString& text : std::exchange(m_pending, {})) {
        hide();
        m_text = text;
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
        show();
    }
}

} // namespace pelmora
