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

#include <memory>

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

} // namespace pelmora::test
