// The main window on a fake line with scripted dialogs: the setting of most window tests.
#pragma once

#include "answer_frame.h"
#include "command_button.h"
#include "commands.h"
#include "fake_serial_port.h"
#include "frm_pelmora.h"
#include "scripted_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>

namespace pelmora::test {

struct ConsoleFixture {
    explicit ConsoleFixture(int timeDivisor = 100);

    [[nodiscard]] QString hints() const;
    [[nodiscard]] QString command() const;
    [[nodiscard]] QString syntax() const;
    [[nodiscard]] QString response() const;
    [[nodiscard]] QString panel(int n) const;
    [[nodiscard]] QTimer* timeOut() const;
    // Answers every request written with this frame (built for the request's command when null).
    void answerEveryRequest(std::uint8_t status = 0x20, const QByteArray& data = {});

    FakeSerialPort port;
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmPelmora> window;
    bool exited = false;
};

// In the replies of ScriptInputs: the input box is cancelled.
inline const QString kCancelReply = QStringLiteral("<Cancel>");
// The input boxes to come get these replies, in order.
void ScriptInputs(ScriptedDialogs& dialogs, const QStringList& replies);
// The row's command (column code) clicked on a line that answers every request, the row's replies given
// to its input boxes: the line gets the row's bytes (column sent) and every reply is taken.
void ClickWithInputReplies(ConsoleFixture& f);

// True when a test program runs its whole pass, not test functions picked on its command line: only then
// can a test ask whether every command of the unit ran.
[[nodiscard]] bool WholePassRuns();
// Empty when the table holds the unit's 46 commands and each is among codes; else what is wrong, the
// commands never run named by name.
[[nodiscard]] QString CommandsNeverRun(const std::set<std::uint8_t>& codes,
                                       const std::function<QString(std::uint8_t)>& name);

} // namespace pelmora::test
