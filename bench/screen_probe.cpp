#include "screen_probe.h"

#include "bench_report.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pelmora::bench {

namespace {
BenchApplication* benchApp()
{
    return static_cast<BenchApplication*>(QCoreApplication::instance());
}
} // namespace

BenchApplication::BenchApplication(int& argc, char** argv) : QApplication(argc, argv) {}

BenchApplication::~BenchApplication() = default;

QString BenchApplication::platform()
{
    return QGuiApplication::platformName();
}

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    const bool isPaint = event->type() == QEvent::Paint;
    ++m_depth;
    const bool result = QApplication::notify(receiver, event);
    --m_depth;
    // A window paints its widgets and then flushes the picture to the window system, all while it
    // handles one event (an update request, an expose, the timer of a held-back repaint): once the event
    // around a probe's paint has been handled, the picture has been handed over.
    bool pending = false;
    for (const PaintProbe* p : m_probes)
        pending = pending || (p->m_painted && p->m_shownAtNs == 0 &&
                              (m_depth < p->m_paintDepth - 1 || (m_depth == 0 && !isPaint)));
    if (!pending)
        return result;
    // On X the server has drawn it once it answers a request sent after the picture.
    QGuiApplication::sync();
    const std::int64_t now = nowNs();
    for (PaintProbe* p : m_probes)
        if (p->m_painted && p->m_shownAtNs == 0)
            p->m_shownAtNs = now;
    return result;
}

PaintProbe::PaintProbe(QWidget* widget, std::function<bool()> condition)
    : m_widget(widget), m_condition(std::move(condition))
{
    widget->installEventFilter(this);
    benchApp()->m_probes.push_back(this);
}

PaintProbe::~PaintProbe()
{
    auto& probes = benchApp()->m_probes;
    probes.erase(std::remove(probes.begin(), probes.end(), this), probes.end());
}

void PaintProbe::arm()
{
    m_painted = false;
    m_shownAtNs = 0;
}

bool PaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_widget && !m_painted &&
        (!m_condition || m_condition())) {
        m_painted = true;
        m_paintDepth = benchApp()->m_depth;
    }
    return false;
}

bool PaintProbe::wait(int timeoutMs)
{
    return processUntil([this] { return shown(); }, timeoutMs);
}

bool processUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (condition())
        return true;
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] { timedOut = true; });
    guard.start(timeoutMs);
    // A short tick as well, so a condition set by another thread is seen without waiting for an event.
    QTimer tick;
    tick.start(1);
    while (!condition() && !timedOut)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

bool TimedPort::write(const QByteArray& bytes)
{
    m_lastWriteNs = nowNs();
    return ForwardingPort::write(bytes);
}

} // namespace pelmora::bench
