// Records, through the console's Tools > Record Session..., a session that only the window can make:
// a first-track read waiting for a card, the card insertion wait cancelled (54h) while it waits, then a
// ROM version request. Prints the line of each transaction as pelmora-cli would. record.sh runs it.
//
//     replay_record_console DEVICE OUT.jsonl
#include "command_button.h"
#include "frm_pelmora.h"
#include "line_record.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"
#include "session_file.h"
#include "session_recording.h"
#include "transaction_engine.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <cstdio>

using namespace pelmora;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: replay_record_console DEVICE OUT.jsonl\n", stderr);
        return 2;
    }
    QtSerialPortService port;
    test::ScriptedDialogs dialogs;
    StartOptions options;
    options.port1Device = args.at(1);
    options.timeDivisor = 10; // the cancelled read ends with the cancel's time-out, 0.5 s
    options.endProgram = [] {};
    FrmPelmora window(port, dialogs, options);
    if (!port.isOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(args.at(1)));
        return 1;
    }
    QObject::connect(&window.engine(), &TransactionEngine::ended, [](const TransactionOutcome& outcome) {
        std::printf("%s\n", qPrintable(TranscriptLine(TransactionJson(outcome))));
    });
    auto* recording = window.findChild<SessionRecordingItem*>(QStringLiteral("SessionRecording"));
    recording->setPathChooser([&args] { return args.at(2); });
    recording->action()->trigger();

    QTimer::singleShot(200, &window, [&window] { window.commandButton(0x54)->click(); });
    window.commandButton(0x21)->click();
    window.commandButton(0x58)->click();
    recording->action()->trigger();
    return recording->action()->isChecked() ? 1 : 0;
}
