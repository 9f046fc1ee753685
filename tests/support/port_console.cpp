/*
 * Runs the main window on a real serial device and works it through its command buttons and menu
 * actions. open() has to come before the other calls, as they all go through the window it
 * creates.
 */
#include "port_console.h"

#include "command_button.h"
#include "long_line_box.h"

#include <QAction>
#include <QLabel>

namespace pelmora::test {

void PortConsole::open(const QString& device, int timeDivisor)
{
    StartOptions options;
    options.port1Device = device;
    options.timeDivisor = timeDivisor;
    // An empty callback keeps the window's request to end the program from touching the test
    // process.
    options.endProgram = [] {};
    window = std::make_unique<FrmPelmora>(port, dialogs, options);
}

QString PortConsole::hints() const
{
    return window->findChild<QLabel*>(QStringLiteral("LblHints"))->text();
}

QString PortConsole::response() const
{
    return window->findChild<LongLineBox*>(QStringLiteral("TxtResponse"))->text();
}

bool PortConsole::unlocked() const
{
    // Both buttons are checked besides the transaction, so a console that is idle but still locked
    // does not pass.
    return !window->transactionRunning() && window->commandButton(0x21)->isEnabled() &&
           window->commandButton(0x58)->isEnabled();
}

void PortConsole::click(int code) const
{
    window->commandButton(static_cast<std::uint8_t>(code))->click();
}

void PortConsole::menu(const char* name) const
{
    window->findChild<QAction*>(QLatin1String(name))->trigger();
}

} // namespace pelmora::test
