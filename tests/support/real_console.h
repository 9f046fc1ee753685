// The main window on a fake line with the real Qt message boxes, input boxes and composers, every
// request answered with 20h: the setting of the tests that drive the real dialogs (see real_operator.h).
#pragma once

#include "console_fixture.h"
#include "dialogs.h"

#include <QTimer>

#include <memory>

namespace pelmora::test {

struct RealConsole {
    RealConsole()
    {
        StartOptions options;
        options.timeDivisor = 100;
        options.endProgram = [] {};
        window = std::make_unique<FrmPelmora>(port, dialogs, options);
        port.onWrite = [this](const QByteArray& bytes) {
            const auto command = static_cast<std::uint8_t>(bytes.at(1));
            QTimer::singleShot(0, &port, [this, command] { port.deliver(AnswerFrame(command, 0x20)); });
        };
        window->show();
    }
    FakeSerialPort port;
    QtDialogService dialogs;
    std::unique_ptr<FrmPelmora> window;
};

} // namespace pelmora::test
