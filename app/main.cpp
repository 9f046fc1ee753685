// Entry of the console: options, the system character set, the serial line and the main window.
#include "charset.h"
#include "combo_box_accessible.h"
#include "dialogs.h"
#include "frm_pelmora.h"
#include "qt_serial_port.h"
#include "report_when_shown.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define PELMORA_HAS_XCB 1
#endif

namespace {

struct Options {
    QCommandLineOption port{QStringList{QStringLiteral("port")},
                            QStringLiteral("Device that \"COM 1\" stands for (a USB adapter such as "
                                           "/dev/ttyUSB0, or a pseudo-terminal), or a unit behind a serial "
                                           "device server: tcp://HOST:PORT (raw bytes, the server's own "
                                           "line settings) or rfc2217://HOST:PORT (the line speed travels)."),
                            QStringLiteral("DEVICE")};
    QCommandLineOption codepage{QStringList{QStringLiteral("codepage")},
                                QStringLiteral("Character set of the unit's text: Windows-1252 by default; "
                                               "Shift_JIS, GBK, Big5 or any single- or double-byte set."),
                                QStringLiteral("NAME")};
};

void describe(QCommandLineParser& parser, const Options& options)
{
    parser.setApplicationDescription(
        QStringLiteral("Command console for Trelko rewritable-card units on a serial line.\n"
                       "Without options \"COM 1\" is the first serial device at 9600,N,8,1."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.port);
    parser.addOption(options.codepage);
}

// --help and --version answer without a display.
bool wantsInfoOnly(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "-?" || a == "--version" || a == "-v" || a == "--help-all")
            return true;
    }
    return false;
}

// The same picture as the installed theme icon, so the window has it also when run from the build tree.
QIcon windowIcon()
{
    QIcon icon;
    for (const int sizePx : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/pelmora-%1.png").arg(sizePx), QSize(sizePx, sizePx));
    return icon;
}

// Reading the icon's pictures (up to 256 x 256) and handing them to the window system takes a tenth of the
// start-up: the icon follows once the main window has been painted for the first time.
class IconWhenShown final : public QObject {
public:
    explicit IconWhenShown(QWidget* window) { window->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] { QApplication::setWindowIcon(windowIcon()); });
        }
        return false;
    }
};

#ifdef PELMORA_HAS_XCB
// Another program may destroy one of the console's windows outright (xdotool windowclose, xkill) instead
// of asking it to close. Qt is not told, so a modal box or composer whose window is gone would go on
// waiting unseen and lock the console for good: such a window is closed as its close box would close it.
class ClosesDestroyedWindows final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto window = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Qt hides a window before it destroys it itself: only a window still shown went away unasked.
            if (!w->isVisible() || w->internalWinId() != window)
                continue;
            QPointer<QWidget> gone(w);
            QTimer::singleShot(0, w, [gone] {
                if (!gone)
                    return;
                gone->close();
                // A Yes/No box refuses to close: it waits for its answer. Take it off the dead window and
                // let it open again in a new one, so it is never left waiting unseen.
                if (gone && gone->isVisible() && qobject_cast<QMessageBox*>(gone.data())) {
                    gone->hide();
                    if (QWindow* handle = gone->windowHandle())
                        handle->destroy();
                }
            });
        }
        return false;
    }
};
#endif

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    const Options opts;
    if (wantsInfoOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pelmora"));
        QCoreApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
        QCommandLineParser parser;
        describe(parser, opts);
        parser.process(core);
        return 0;
    }
    QApplication app(argc, argv);
    pelmora::InstallComboBoxAccessible();
#ifdef PELMORA_HAS_XCB
    ClosesDestroyedWindows closesDestroyedWindows;
    app.installNativeEventFilter(&closesDestroyedWindows);
#endif
    QApplication::setApplicationName(QStringLiteral("pelmora"));
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    // Lets the desktop match the window to pelmora.desktop (Wayland has no WM_CLASS).
    QGuiApplication::setDesktopFileName(QStringLiteral("pelmora"));

    QCommandLineParser parser;
    describe(parser, opts);
    parser.process(app);

    if (parser.isSet(opts.codepage)) {
        QString error;
        if (!pelmora::Charset::selectSystem(parser.value(opts.codepage), &error)) {
            std::fprintf(stderr, "pelmora: %s\n", qPrintable(error));
            return 2;
        }
    }

    pelmora::QtSerialPortService port;
    pelmora::QtDialogService dialogs;
    pelmora::StartOptions options;
    options.port1Device = parser.value(opts.port);
    // Tests that run the program itself (through a screen reader, say) shorten its answer time-outs this
    // way, so that they never wait out 20 s or a minute; no operator setting.
    if (const int divisor = qEnvironmentVariableIntValue("PELMORA_TEST_TIME_DIVISOR"); divisor > 1)
        options.timeDivisor = divisor;
    options.endProgram = [] {
        std::fflush(nullptr);
        std::exit(0);
    };
    pelmora::FrmPelmora window(port, dialogs, options);
    const IconWhenShown icon(&window);
    std::unique_ptr<pelmora::ReportWhenShown> benchReport;
    if (qEnvironmentVariable("PELMORA_BENCH_EXIT_AFTER_SHOW") == QLatin1String("1"))
        benchReport = std::make_unique<pelmora::ReportWhenShown>(&window, sinceMain);
    window.show();
    return QApplication::exec();
}
