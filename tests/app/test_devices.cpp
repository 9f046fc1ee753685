// Lost and unusable devices, through the real serial port service on pseudo-terminals: the window says
// what happened once, keeps working, does not spin, and opens the device again from the speed menu.
#include "console_fixture.h"
#include "long_line_box.h"
#include "port_console.h"
#include "pty_peer.h"
#include "qt_serial_port.h"
#include "transaction_view.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace pelmora;
using namespace pelmora::test;

namespace {

constexpr int kTimeDivisor = 20;
constexpr int kIdleSampleMs = 300;
constexpr uid_t kNobody = 65534;
constexpr char kPortLostPrefix[] = "Port lost (";

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time the process used while the event loop ran for kIdleSampleMs; a read-error storm uses it all.
double cpuWhileIdle()
{
    const double before = cpuSeconds();
    QTest::qWait(kIdleSampleMs);
    return cpuSeconds() - before;
}

// A fixed path standing for the device, so that it can go away and come back under the same name while
// the pseudo-terminal behind it is a new one.
class DeviceLink {
public:
    DeviceLink() : m_path(m_dir.filePath(QStringLiteral("unit"))) {}
    [[nodiscard]] QString path() const { return m_path; }
    void pointTo(const QString& device)
    {
        remove();
        QFile::link(device, m_path);
    }
    void remove() { QFile::remove(m_path); }
    // Lets a user without rights reach the link, so only the device's own mode decides.
    void openToEveryone() { ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// The far end as a unit that answers every request frame with status 20h (and a ROM version for 58h).
class Responder {
public:
    explicit Responder(PtyPeer& peer) : m_peer(peer)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { serve(); });
        m_poll.start(2);
    }

private:
    void serve()
    {
        m_pending += m_peer.read(0, 0);
        while (true) {
            const int stx = m_pending.indexOf('\x02');
            const int etx = stx < 0 ? -1 : m_pending.indexOf('\x03', stx + 2);
            if (etx < 0 || etx + 1 >= m_pending.size())
                return;
            const auto code = static_cast<std::uint8_t>(m_pending.at(stx + 1));
            m_pending.remove(0, etx + 2);
            m_peer.write(AnswerFrame(code, 0x20, code == 0x58 ? QByteArray("V1.0") : QByteArray()));
        }
    }

    PtyPeer& m_peer;
    QTimer m_poll;
    QByteArray m_pending;
};

// The window on the device under test; the speed chosen is the unit's own.
struct Window : PortConsole {
    explicit Window(const QString& device) : PortConsole(device, kTimeDivisor) {}
    void chooseSpeed() const { menu("Mnu_9600"); }
};

// The device answers a 58h through the window: it is open and usable.
bool romVersionWorks(Window& win, PtyPeer& peer)
{
    Responder unit(peer);
    win.click(0x58);
    return win.hints().endsWith(QStringLiteral("\r\nROM Version: V1.0")) && win.unlocked();
}

// ------------------------------------------------------------------------------------------------------
// Helper modes: the test runs itself as a second process to hold a device, or to try one as a user
// without rights (root passes every permission check, so that case needs a process that is not root).

int holdDevice(const QString& device)
{
    QSerialPort port(device);
    if (!port.open(QIODevice::ReadWrite)) {
        std::cout << "failed " << port.errorString().toStdString() << std::endl;
        return 1;
    }
    std::cout << "held" << std::endl;
    std::string line;
    std::getline(std::cin, line); // until the test closes our input
    return 0;
}

int tryAsNobody(int argc, char** argv, const QString& device)
{
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        std::cout << "cannot drop rights" << std::endl;
        return 2;
    }
    QApplication app(argc, argv);
    Window win(device);
    std::cout << "open " << win.port.isOpen() << " " << win.response().toStdString() << std::endl;
    win.click(0x58);
    std::cout << "closed " << win.response().toStdString() << std::endl;
    std::string line;
    std::getline(std::cin, line); // the test gives the device its rights back
    win.chooseSpeed();
    std::cout << "reopened " << win.port.isOpen() << std::endl;
    return 0;
}

// Runs this executable in a helper mode; output lines are read as they come.
class Helper {
public:
    Helper(const QString& mode, const QString& device)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {mode, device});
    }
    ~Helper()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    // The next line of output, waiting for it with the event loop running.
    QString line(int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_process.canReadLine() && clock.elapsed() < timeoutMs &&
               m_process.state() != QProcess::NotRunning)
            QTest::qWait(10);
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    void say(const char* text) { m_process.write(text); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class TestDevices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lostDevice_data()
    {
        QTest::addColumn<bool>("duringWait");
        QTest::newRow("other end closed during a wait") << true;
        QTest::newRow("other end closed between transactions") << false;
    }

    void lostDevice()
    {
        QFETCH(bool, duringWait);
        DeviceLink link;
        auto peer = std::make_unique<PtyPeer>();
        QVERIFY(peer->isValid());
        link.pointTo(peer->devicePath());
        Window win(link.path());
        QVERIFY2(win.port.isOpen(), qPrintable(win.port.errorText()));
        QVERIFY(romVersionWorks(win, *peer));
        QSignalSpy lost(&win.port, &SerialPortService::lost);

        if (duringWait) {
            // GIVEN the cleaning command waiting (its minute shortened to three seconds)
            QTimer::singleShot(100, [&] { peer->closeMaster(); });
            win.click(0x52);
            // THEN the wait ends on the loss, not on the time-out
            QVERIFY2(win.response().startsWith(QLatin1String(kPortLostPrefix)), qPrintable(win.response()));
        } else {
            peer->closeMaster();
            QTRY_VERIFY_WITH_TIMEOUT(win.response().startsWith(QLatin1String(kPortLostPrefix)), 3000);
        }
        QVERIFY2(win.response().contains(QStringLiteral("the device was removed or its other end closed")),
                 qPrintable(win.response()));
        QVERIFY(win.response().contains(QStringLiteral("Setting > Baud Rate")));
        QVERIFY(win.unlocked());
        QVERIFY(!win.port.isOpen());

        // Told once, and idle afterwards.
        const double cpu = cpuWhileIdle();
        QVERIFY2(cpu < 0.5 * kIdleSampleMs / 1000.0, qPrintable(QStringLiteral("%1 s of CPU").arg(cpu)));
        QCOMPARE(lost.count(), 1);
        QVERIFY(win.dialogs.asked.isEmpty());

        // A command while the device is gone says the port is closed, without waiting.
        win.click(0x58);
        QCOMPARE(win.response(), PortClosedText(link.path()));
        QVERIFY(win.unlocked());

        // WHEN the device is back and a line speed is chosen THEN the port opens and works again.
        peer = std::make_unique<PtyPeer>();
        link.pointTo(peer->devicePath());
        win.chooseSpeed();
        QVERIFY2(win.port.isOpen(), qPrintable(win.response()));
        QVERIFY(romVersionWorks(win, *peer));
        QCOMPARE(lost.count(), 1);
    }

    void unusableDevice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("path that does not exist") << "missing"
                                                  << "the device does not exist";
        QTest::newRow("busy, held by this process") << "busy here"
                                                    << "in use by another program";
        QTest::newRow("busy, held by another process") << "busy elsewhere"
                                                       << "in use by another program";
    }

    void unusableDevice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        DeviceLink link;
        PtyPeer peer;
        QVERIFY(peer.isValid());
        std::unique_ptr<QSerialPort> holder;
        std::unique_ptr<Helper> otherProcess;
        if (kind == QLatin1String("busy here")) {
            link.pointTo(peer.devicePath());
            holder = std::make_unique<QSerialPort>(link.path());
            QVERIFY(holder->open(QIODevice::ReadWrite));
        } else if (kind == QLatin1String("busy elsewhere")) {
            link.pointTo(peer.devicePath());
            otherProcess = std::make_unique<Helper>(QStringLiteral("--hold"), link.path());
            QCOMPARE(otherProcess->line(), QStringLiteral("held"));
        }

        // The window opens, says why the port is not open, and a command reports the closed port.
        Window win(link.path());
        QVERIFY(!win.port.isOpen());
        QVERIFY2(win.response().startsWith(QStringLiteral("Cannot open %1: ").arg(link.path())),
                 qPrintable(win.response()));
        QVERIFY2(win.response().contains(reason), qPrintable(win.response()));
        win.click(0x58);
        QCOMPARE(win.response(), PortClosedText(link.path()));
        QVERIFY(win.unlocked());
        QVERIFY(win.dialogs.asked.isEmpty());

        // The device becomes usable; choosing a line speed opens it.
        holder.reset();
        otherProcess.reset();
        link.pointTo(peer.devicePath());
        win.chooseSpeed();
        QVERIFY2(win.port.isOpen(), qPrintable(win.response()));
        QVERIFY(win.response().isEmpty());
        QVERIFY(romVersionWorks(win, peer));
    }

    void deviceWithoutPermission()
    {
        PtyPeer peer;
        QVERIFY(peer.isValid());
        const QByteArray device = peer.devicePath().toLocal8Bit();
        QVERIFY(::chmod(device.constData(), 0) == 0);
        const auto restore = qScopeGuard([&] { ::chmod(device.constData(), 0620); });
        // Through a link of its own, so the lock file the port takes has a name that no earlier run, as
        // another user, can have left behind.
        DeviceLink link;
        link.pointTo(peer.devicePath());
        link.openToEveryone();
        if (geteuid() != 0) {
            Window win(link.path());
            QVERIFY(!win.port.isOpen());
            QVERIFY2(win.response().contains(QStringLiteral("permission denied")),
                     qPrintable(win.response()));
            win.click(0x58);
            QCOMPARE(win.response(), PortClosedText(link.path()));
            QVERIFY(::chmod(device.constData(), 0600) == 0);
            win.chooseSpeed();
            QVERIFY(win.port.isOpen());
            QVERIFY(romVersionWorks(win, peer));
            return;
        }
        // Root opens anything: the window runs in a helper process that has given up root first.
        Helper nobody(QStringLiteral("--as-nobody"), link.path());
        const QString first = nobody.line();
        if (first == QLatin1String("cannot drop rights"))
            QSKIP("running as root and unable to drop to an unprivileged user");
        QVERIFY2(first.startsWith(QStringLiteral("open 0 Cannot open ")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("permission denied")), qPrintable(first));
        QCOMPARE(nobody.line(), QStringLiteral("closed ") + PortClosedText(link.path()));
        QVERIFY(::chmod(device.constData(), 0666) == 0);
        nobody.say("again\n");
        QCOMPARE(nobody.line(), QStringLiteral("reopened 1"));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdDevice(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--as-nobody") == 0)
        return tryAsNobody(argc, argv, QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    TestDevices test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_devices.moc"
