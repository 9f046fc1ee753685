// What reaches the screen: an application that notes each finished repaint of a window once the window
// system has taken it (a round trip to the X server on xcb), probes that wait for a given widget to be
// painted that way, and a serial line that notes when the request was written.
#pragma once

#include "forwarding_port.h"

#include <QApplication>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

namespace pelmora::bench {

class PaintProbe;

class BenchApplication final : public QApplication {
public:
    BenchApplication(int& argc, char** argv);
    ~BenchApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
    // "xcb", "offscreen", ...
    [[nodiscard]] static QString platform();

private:
    friend class PaintProbe;
    std::vector<PaintProbe*> m_probes;
    int m_depth = 0; // events being delivered, one inside another
};

// Set when its widget has painted (with condition true at that paint, when given) and that paint has
// been flushed to the window system; shownAtNs() is the time the window system had it.
class PaintProbe final : public QObject {
public:
    explicit PaintProbe(QWidget* widget, std::function<bool()> condition = {});
    ~PaintProbe() override;

    void arm();
    [[nodiscard]] bool shown() const { return m_shownAtNs != 0; }
    [[nodiscard]] std::int64_t shownAtNs() const { return m_shownAtNs; }
    // Processes events until shown or timeoutMs has passed; false on time-out.
    bool wait(int timeoutMs = 2000);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class BenchApplication;
    QPointer<QWidget> m_widget;
    std::function<bool()> m_condition;
    bool m_painted = false;
    int m_paintDepth = 0;
    std::int64_t m_shownAtNs = 0;
};

// Processes events until condition() holds or timeoutMs has passed; false on time-out.
bool processUntil(const std::function<bool()>& condition, int timeoutMs);

// A serial line that forwards to another and notes when each write began.
class TimedPort final : public ForwardingPort {
public:
    using ForwardingPort::ForwardingPort;

    [[nodiscard]] std::int64_t lastWriteNs() const { return m_lastWriteNs; }

    bool write(const QByteArray& bytes) override;

private:
    std::int64_t m_lastWriteNs = 0;
};

} // namespace pelmora::bench
