// The console as the figures measure it: the real main window with the real dialogs, shown on a device.
#pragma once

#include "dialogs.h"
#include "frm_pelmora.h"
#include "serial_port.h"

#include <QTest>

#include <cstdio>

namespace pelmora::bench {

struct BenchConsole {
    BenchConsole(SerialPortService& line, const QString& device)
        : port(line), window(line, dialogs, optionsFor(device))
    {
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }

    // False, with the reason on standard error under the bench's name, when the port did not open.
    bool opened(const char* bench) const
    {
        if (port.isOpen())
            return true;
        std::fprintf(stderr, "%s: %s\n", bench, qPrintable(port.errorText()));
        return false;
    }

    SerialPortService& port;
    QtDialogService dialogs;
    FrmPelmora window;

private:
    static StartOptions optionsFor(const QString& device)
    {
        StartOptions options;
        options.port1Device = device;
        return options;
    }
};

} // namespace pelmora::bench
