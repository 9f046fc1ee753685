/*
 * Builds the main window on a fake port with scripted dialogs and reads its state back from child
 * widgets found by object name. What the window writes reaches the port's onWrite hook, which
 * queues an answer frame that arrives only when the event loop runs. Replies for input boxes have
 * to be scripted before the click that opens the boxes.
 */
#include "console_fixture.h"

#include "codec.h"
#include "long_line_box.h"

#include <QCoreApplication>
#include <QTest>

namespace pelmora::test {

ConsoleFixture::ConsoleFixture(int timeDivisor)
{
    StartOptions options;
    options.timeDivisor = timeDivisor;
    // Ending the program only sets a flag, so the test process lives on and can check it.
    options.endProgram = [this] { exited = true; };
    window = std::make_unique<FrmPelmora>(port, dialogs, options);
}

QString ConsoleFixture::hints() const
{
    return window->findChild<QLabel*>(QStringLiteral("LblHints"))->text();
}
QString ConsoleFixture::command() const
{
    return window->findChild<QLineEdit*>(QStringLiteral("TxtCommand"))->text();
}
QString ConsoleFixture::syntax() const
{
    return window->findChild<LongLineBox*>(QStringLiteral("TxtSyntax"))->text();
}
QString ConsoleFixture::response() const
{
    return window->findChild<LongLineBox*>(QStringLiteral("TxtResponse"))->text();
}
QString ConsoleFixture::panel(int n) const
{
    return window
        ->findChild<QLabel*>(n == 1 ? QStringLiteral("StatusPanel1") : QStringLiteral("StatusPanel2"))
        ->text();
}
QTimer* ConsoleFixture::timeOut() const
{
    return window->findChild<QTimer*>(QStringLiteral("TimeOut"));
}

void ConsoleFixture::answerEveryRequest(std::uint8_t status, const QByteArray& data)
{
    // The status and data are captured by value because the hook outlives this call; setting it
    // replaces an earlier hook.
    port.onWrite = [this, status, data](const QByteArray& bytes) {
        if (bytes.size() < 2)
            return;
        const auto cmd = static_cast<std::uint8_t>(bytes.at(1));
        // The answer waits for the event loop, so received() is not emitted while the console is
        // still inside its write() call.
        QTimer::singleShot(0, &port,
                           [this, cmd, status, data] { port.deliver(AnswerFrame(cmd, status, data)); });
    };
}

void ScriptInputs(ScriptedDialogs& dialogs, const QStringList& replies)
{
    for (const QString& r : replies)
        if (r == kCancelReply)
            dialogs.cancelInput();
        else
            dialogs.answerInput(r);
}

void ClickWithInputReplies(ConsoleFixture& f)
{
    QFETCH(int, code);
    QFETCH(QStringList, replies);
    QFETCH(QByteArray, sent);
    f.answerEveryRequest();
    ScriptInputs(f.dialogs, replies);
    f.window->commandButton(static_cast<std::uint8_t>(code))->click();
    // A failed comparison returns from this helper only; the test function that called it goes on.
    QCOMPARE(f.port.written, sent);
    QCOMPARE(f.dialogs.pending(), 0);
}

bool WholePassRuns()
{
    // The first argument is the program itself. Any other one without a leading dash counts as a
    // picked test function.
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            return false;
    return true;
}

QString CommandsNeverRun(const std::set<std::uint8_t>& codes,
                         const std::function<QString(std::uint8_t)>& name)
{
    // The size is checked first, so a command dropped from the table is reported instead of merely
    // not being asked for.
    if (CommandTable().size() != 46)
        return QStringLiteral("The table holds %1 commands, not 46.").arg(CommandTable().size());
    QStringList missing;
    for (const CommandInfo& command : CommandTable())
        if (!codes.count(command.code))
            missing << name(command.code);
    return missing.isEmpty() ? QString() : QStringLiteral("Never run: ") + missing.join(QStringLiteral(", "));
}

} // namespace pelmora::test
