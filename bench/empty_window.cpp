// The floor of the start-up figure: an empty main window of the console's size, reported the way the
// console reports with PELMORA_BENCH_EXIT_AFTER_SHOW=1 (after its first paint).
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {

// Measures how long a bare window takes to reach its first paint and how much memory the process
// then holds. main starts the clock, shows the window and enters the event loop; the event filter
// catches the first paint and queues the report, which prints one line and ends the loop.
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
            // The filter runs before the window handles this paint, so the report is left to the
            // event loop, after the delivery.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

private:
    void report() const
    {
        // Stays -1 without a readable VmRSS line; "VmRSS: 51200 kB" gives 51200.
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

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    // Started before QApplication, so its construction counts.
    sinceMain.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFixedSize(680, 689);
    const ReportWhenShown report(&window, sinceMain);
    window.show();
    return QApplication::exec();
}
