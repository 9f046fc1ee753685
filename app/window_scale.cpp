#include "window_scale.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace pelmora {

qreal LayoutScale(const QFont& font)
{
    // Measured in pixels, so a larger font and a higher font resolution (QT_FONT_DPI) count alike.
    return std::max<qreal>(1.0, QFontMetricsF(font).height() / kDesignLinePx);
}

void ScrollWhenLargerThanScreen(QMainWindow* window)
{
    // The offscreen platform's screen is a nominal size that shows nothing.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    const QScreen* screen = window->screen();
    QWidget* client = window->centralWidget();
    if (!screen || !client)
        return;
    const QRect room = screen->availableGeometry();
    const QSize whole = window->sizeHint();
    // The frame the window system adds is not known before the window is shown: leave room for it.
    constexpr int kFramePx = 40;
    if (whole.width() + kFramePx <= room.width() && whole.height() + kFramePx <= room.height())
        return;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ClientScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    window->takeCentralWidget();
    scroll->setWidget(client);
    window->setCentralWidget(scroll);
    window->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    window->resize(std::min(whole.width(), room.width() - kFramePx),
                   std::min(whole.height(), room.height() - kFramePx));
}

} // namespace pelmora
