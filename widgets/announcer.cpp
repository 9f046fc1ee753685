#include "announcer.h"

#include "accessible_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>

namespace pelmora {

namespace {

// How long a text waits for the keyboard's window to settle (a window manager makes the main window active
// again after a composer closed, at times through another window first), and how often it looks.
constexpr int kSettleMaxMs = 1000;
constexpr int kSettlePollMs = 20;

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

// Where the notification stands. A screen reader prefaces a notification inside a dialog with the dialog's
// title and description, every time ("4Eh Barcode Data Setting command dialog Max 11 characters.
// notification A"); one in a window of its own it speaks alone, as in the main window. So for assistive
// technology it stands in a window: a shown, empty pixel at the corner of its real window.
QWidget* NewPlace(QWidget* parent)
{
    auto* place = new QWidget(parent);
    SetAccessibleRole(place, QAccessible::Window);
    place->setObjectName(QStringLiteral("AnnouncerPlace"));
    place->setGeometry(0, 0, 1, 1);
    place->setFocusPolicy(Qt::NoFocus);
    place->setAttribute(Qt::WA_TransparentForMouseEvents);
    place->setAttribute(Qt::WA_NoSystemBackground);
    place->show();
    return place;
}

} // namespace

Announcer::Announcer(QWidget* parent) : QWidget(NewPlace(parent))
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
    connect(m_showTimer, &QTimer::timeout, this, &Announcer::showPending);
    window()->installEventFilter(this);
}

bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    // A text already spoken must not be spoken again when the window is shown again (it is hidden while a
    // composer is open): a child left shown becomes showing with its window, which a screen reader speaks.
    if (watched == window() && event->type() == QEvent::Hide && QAccessible::isActive() &&
        m_pending.isEmpty())
        hide();
    if (watched == window() && event->type() == QEvent::Show)
        m_windowShown.start();
    return QWidget::eventFilter(watched, event);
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
    // next (a dialog giving the focus back to its Send button), and once a window is active again. A
    // screen reader flooded with events (the buttons' lock and unlock are some 90) drops every queued
    // notification when a focus change arrives: the focus change first, the notification after it is
    // spoken.
    if (m_pending.isEmpty())
        m_pendingSince.start();
    m_pending.append(text);
    m_showTimer->start(0);
}

void Announcer::showPending()
{
    // Its window shown again just now is about to be made active; a window that stayed shown may leave the
    // keyboard with another one (the raw packet dialog).
    const bool reshown = m_windowShown.isValid() && m_windowShown.elapsed() < kSettleMaxMs;
    const bool settled =
        window()->isVisible() && (window()->isActiveWindow() || (QApplication::activeWindow() && !reshown));
    if (!settled && m_pendingSince.elapsed() < kSettleMaxMs) {
        m_showTimer->start(kSettlePollMs);
        return;
    }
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
