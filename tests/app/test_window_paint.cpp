// What the main window paints during a transaction, and when: the request goes out before any paint,
// the answer is on screen when the transaction returns, buttons whose look did not change are not
// repainted, and the locked buttons are disabled at once while their locked look waits a moment.
// Run on a real X display, an Xvfb of its own: the offscreen platform repaints whole windows.
#include "console_fixture.h"
#include "long_line_box.h"
#include "sanitized.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pelmora;
using namespace pelmora::test;

namespace {

// Counts the paints of the window's widgets, and notes what TxtResponse showed when it last painted.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !w || w->window() != m_window)
            return false;
        ++paints;
        if (qobject_cast<CommandButton*>(w))
            ++buttonPaints;
        if (w->objectName() == QLatin1String("TxtResponse")) {
            responsePainted = qobject_cast<LongLineBox*>(w)->text();
            ++responsePaints;
        }
        return false;
    }

    int paints = 0;
    int buttonPaints = 0;
    int responsePaints = 0;
    QString responsePainted;

private:
    QWidget* m_window;
};

// True when an X client can open display number n: the connection set-up of the X protocol, on the
// socket that libxcb tries first (the abstract one), then on the file.
bool XDisplayAnswers(const QByteArray& number)
{
    const QByteArray path = "/tmp/.X11-unix/X" + number;
    for (const bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const int offset = abstract ? 1 : 0;
        std::memcpy(addr.sun_path + offset, path.constData(), static_cast<size_t>(path.size()));
        const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        bool ok = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
            // Little-endian, protocol 11.0, no authorisation.
            const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            unsigned char reply = 0;
            timeval tv{2, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ok = write(fd, setup, sizeof setup) == sizeof setup && read(fd, &reply, 1) == 1 && reply == 1;
        }
        close(fd);
        if (ok)
            return true;
    }
    return false;
}

// An X server for this test alone, stopped when the test ends; none when Xvfb is not installed or no
// server of its own answers (on a shared machine a display number can be taken meanwhile: it tries
// three times).
class OwnXServer {
public:
    explicit OwnXServer(bool wanted)
    {
        if (!wanted)
            return;
        const QByteArray xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb")).toLocal8Bit();
        for (int attempt = 0; attempt < 3 && !xvfb.isEmpty() && m_display.isEmpty(); ++attempt) {
            const QByteArray number = start(xvfb);
            if (!number.isEmpty() && XDisplayAnswers(number))
                m_display = ":" + number;
            else
                stop();
        }
    }
    ~OwnXServer() { stop(); }
    [[nodiscard]] const QByteArray& display() const { return m_display; }

private:
    // Starts Xvfb; the display number it took, empty when it did not start.
    QByteArray start(const QByteArray& xvfb)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>(xvfb.constData()),
                        const_cast<char*>("-displayfd"),
                        const_cast<char*>("3"),
                        const_cast<char*>("-nolisten"),
                        const_cast<char*>("tcp"),
                        const_cast<char*>("-noreset"),
                        const_cast<char*>("-screen"),
                        const_cast<char*>("0"),
                        const_cast<char*>("1024x768x24"),
                        nullptr};
        const int rc = posix_spawn(&m_pid, xvfb.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = rc == 0 ? read(fds[0], number, sizeof number - 1) : -1;
        close(fds[0]);
        if (rc != 0)
            m_pid = -1;
        return n > 0 ? QByteArray(number).trimmed() : QByteArray();
    }
    void stop()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    QByteArray m_display;
};

// Shown, and its first paints done: waits until 50 ms pass without a paint (at most 5 s), so a
// loaded machine's late first paint is not counted as the transaction's.
void showAndSettle(ConsoleFixture& f)
{
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    PaintWatch watch(f.window.get());
    for (int quiet = 0, waited = 0; quiet < 50 && waited < 5000; waited += 10) {
        const int before = watch.paints;
        QTest::qWait(10);
        quiet = watch.paints == before ? quiet + 10 : 0;
    }
}

} // namespace

class TestWindowPaint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A person's click repaints the button as it is let go, before the click is reported: that paint
    // waits too, and the answer that follows it is not held back for a frame.
    void requestGoesOutBeforeAnyPaintAndTheAnswerIsPaintedBeforeTheClickReturns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("from code") << QStringLiteral("code");
        QTest::newRow("mouse, pressed and let go") << QStringLiteral("mouse");
        QTest::newRow("Space on the focused button") << QStringLiteral("space");
        QTest::newRow("mouse, after an answer a moment ago") << QStringLiteral("mouse again");
    }
    void requestGoesOutBeforeAnyPaintAndTheAnswerIsPaintedBeforeTheClickReturns()
    {
        QFETCH(QString, how);
        ConsoleFixture f;
        showAndSettle(f);
        CommandButton* rom = f.window->commandButton(0x58);
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x58, 0x20, "V1.0")); });
        };
        if (how == QLatin1String("mouse again")) {
            rom->click();
            QTest::qWait(30);
        }
        if (how == QLatin1String("space")) {
            rom->setFocus();
            QTest::keyPress(rom, Qt::Key_Space);
        } else if (how != QLatin1String("code")) {
            QTest::mousePress(rom, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
        PaintWatch watch(f.window.get());
        int paintsAtWrite = -1;
        f.port.onWrite = [&](const QByteArray&) {
            paintsAtWrite = watch.paints;
            QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x58, 0x20, "V1.1")); });
        };
        if (how == QLatin1String("code"))
            rom->click();
        else if (how == QLatin1String("space"))
            QTest::keyRelease(rom, Qt::Key_Space);
        else
            QTest::mouseRelease(rom, Qt::LeftButton);
        QCOMPARE(paintsAtWrite, 0);
        QVERIFY(f.response().startsWith(QStringLiteral("02 58 20")));
        QCOMPARE(watch.responsePainted, f.response());
        QVERIFY(f.hints().endsWith(QStringLiteral("ROM Version: V1.1")));
    }

    // A click let go outside the button starts nothing: its repaint is not held.
    void aReleaseThatClicksNothingPaintsAtOnce()
    {
        ConsoleFixture f;
        showAndSettle(f);
        CommandButton* rom = f.window->commandButton(0x58);
        QTest::mousePress(rom, Qt::LeftButton);
        QCoreApplication::processEvents();
        PaintWatch watch(f.window.get());
        QTest::mouseRelease(rom, Qt::LeftButton, {}, QPoint(-20, -20));
        QCoreApplication::processEvents();
        QVERIFY(f.port.writes.isEmpty());
        QVERIFY(watch.buttonPaints > 0);
        QVERIFY(!rom->isDown());
    }

    void aQuickTransactionRepaintsNoButton()
    {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("the offscreen platform repaints the whole window; needs Xvfb");
        ConsoleFixture f;
        f.answerEveryRequest(0x20, "V1.0");
        showAndSettle(f);
        PaintWatch watch(f.window.get());
        for (int i = 0; i < 3; ++i)
            f.window->commandButton(0x58)->click();
        QTest::qWait(30);
        QCOMPARE(watch.buttonPaints, 0);
        QVERIFY(watch.paints > 0);
    }

    // Back to back, answers are painted as often as a screen shows them: the last one reaches the screen
    // with the next frame at the latest, and the box is painted at most once per transaction.
    void backToBackAnswersReachTheScreenWithTheNextFrame()
    {
        ConsoleFixture f;
        f.answerEveryRequest(0x20);
        showAndSettle(f);
        PaintWatch watch(f.window.get());
        constexpr int kClicks = 6;
        for (int i = 0; i < kClicks; ++i)
            f.window->commandButton(i % 2 ? 0x21 : 0x58)->click();
        QVERIFY(f.response().startsWith(QStringLiteral("02 21 20")));
        QTRY_COMPARE_WITH_TIMEOUT(watch.responsePainted, f.response(), 500);
        QVERIFY(watch.responsePaints <= kClicks);
        QTest::qWait(50);
        QCOMPARE(watch.responsePainted, f.response());
    }

    // The locked look waits until the running transaction has lasted, however recently another one
    // started the wait for it.
    void theLockedLookCountsFromTheRunningTransaction()
    {
        ConsoleFixture f;
        showAndSettle(f);
        CommandButton* rom = f.window->commandButton(0x58);
        f.port.onWrite = [&](const QByteArray&) {
            QTimer::singleShot(0, &f.port, [&] { f.port.deliver(AnswerFrame(0x58, 0x20, "V1.0")); });
        };
        rom->click();
        QTest::qWait(60);
        // A 21h read then waits 200 ms for a card; its first 60 ms reach past the 100 ms of the first.
        QElapsedTimer sinceWrite;
        qint64 lookedAt = -1;
        bool lookedLocked = false;
        bool lockedLater = false;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.size() != 4 || bytes.at(1) != '\x21')
                return;
            sinceWrite.start();
            QTimer::singleShot(60, rom, [&] {
                lookedAt = sinceWrite.elapsed();
                lookedLocked = !rom->looksEnabled();
            });
            QTimer::singleShot(150, rom, [&] { lockedLater = !rom->looksEnabled(); });
        };
        f.window->commandButton(0x21)->click();
        QVERIFY(lookedAt >= 0);
        // A loaded machine may run the look-up late; then the locked look is due.
        if (lookedAt < FrmPelmora::kLockedLookMs)
            QVERIFY(!lookedLocked);
        QVERIFY(lockedLater);
        QVERIFY(rom->looksEnabled());
    }

    void lockedButtonsAreDisabledAtOnceAndLookLockedOnceTheWaitLasts()
    {
        // A 21h read waits for a card: 200 ms here, time-outs divided by 100.
        ConsoleFixture f;
        showAndSettle(f);
        CommandButton* rom = f.window->commandButton(0x58);
        CommandButton* cancel = f.window->commandButton(0x54);
        bool disabledAtWrite = false;
        bool lookKeptAtWrite = false;
        bool clickIgnored = false;
        bool accessibleDisabled = false;
        bool lookLockedLater = false;
        bool cancelLooksEnabled = false;
        f.port.onWrite = [&](const QByteArray& bytes) {
            if (bytes.size() != 4 || bytes.at(1) != '\x21')
                return;
            disabledAtWrite = !rom->isEnabled();
            lookKeptAtWrite = rom->looksEnabled();
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(rom);
            accessibleDisabled = a && a->state().disabled;
            QTimer::singleShot(20, rom, [&] {
                const qsizetype before = f.port.writes.size();
                QTest::mouseClick(rom, Qt::LeftButton);
                clickIgnored = f.port.writes.size() == before;
            });
            QTimer::singleShot(150, rom, [&] {
                lookLockedLater = !rom->looksEnabled() && !rom->isEnabled();
                cancelLooksEnabled = cancel->looksEnabled() && cancel->isEnabled();
            });
        };
        f.window->commandButton(0x21)->click();
        QVERIFY(disabledAtWrite);
        QVERIFY(lookKeptAtWrite);
        QVERIFY(accessibleDisabled);
        QVERIFY(clickIgnored);
        QVERIFY(lookLockedLater);
        QVERIFY(cancelLooksEnabled);
        QVERIFY(f.response().startsWith(QStringLiteral("Time up!")));
        QVERIFY(rom->isEnabled());
        QVERIFY(rom->looksEnabled());
    }
};

int main(int argc, char* argv[])
{
#ifdef PELMORA_SANITIZED
    // The X platform plugin does not load in the sanitizer build: that run stays offscreen.
    const OwnXServer x(false);
#else
    const OwnXServer x(true);
#endif
    if (!x.display().isEmpty()) {
        qputenv("DISPLAY", x.display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestWindowPaint test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_window_paint.moc"
