// The main window on a real line (a pseudo-terminal, a tap on one, a serial device server) with
// scripted dialogs: the setting of the tests that run the console against pelmora-unit or a peer.
#pragma once

#include "frm_pelmora.h"
#include "qt_serial_port.h"
#include "scripted_dialogs.h"

#include <QString>

#include <memory>

namespace pelmora::test {

struct PortConsole {
    PortConsole() = default;
    // The window opens the device as it starts; it is not shown.
    PortConsole(const QString& device, int timeDivisor) { open(device, timeDivisor); }
    void open(const QString& device, int timeDivisor);

    [[nodiscard]] QString hints() const;
    [[nodiscard]] QString response() const;
    // No transaction runs, and 21h and 58h take a click.
    [[nodiscard]] bool unlocked() const;
    void click(int code) const;
    void menu(const char* name) const;

    QtSerialPortService port;
    ScriptedDialogs dialogs;
    std::unique_ptr<FrmPelmora> window;
};

} // namespace pelmora::test
