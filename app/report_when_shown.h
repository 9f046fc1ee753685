// With PELMORA_BENCH_EXIT_AFTER_SHOW=1 (the start-up figure of bench/run) a program prints, once its
// window has been painted for the first time, "shown-after-ms N rss-kib M" (time since main, resident
// memory) and quits. The console and the bench's empty window report alike.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace pelmora {

class ReportWhenShown final : public QObject {
public:
    ReportWhenShown(QWidget* window, const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            watched->removeEventFilter(this);
            // After the paint: the children draw and the picture is flushed first.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report() const
    {
        long rssKiB = -1;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    rssKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        std::printf("shown-after-ms %lld rss-kib %ld\n", static_cast<long long>(m_sinceMain.elapsed()),
                    rssKiB);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QElapsedTimer m_sinceMain;
    bool m_reported = false;
};

} // namespace pelmora
