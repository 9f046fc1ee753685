// The machine's serial devices, as the port menu lists them.
#pragma once

#include <QString>

#include <vector>

namespace pelmora {

struct SerialDeviceInfo {
    QString device;      // what a port opens: "/dev/ttyUSB0", "COM3"
    QString description; // the driver's or maker's words for it, possibly empty
};

// Every serial device the platform reports, in its order. Pseudo-terminals are not among them: they are
// opened by path.
[[nodiscard]] std::vector<SerialDeviceInfo> AvailableSerialDevices();

// The device a numbered port item stands for: COMn on Windows, /dev/ttyS(n-1) elsewhere.
[[nodiscard]] QString DefaultSerialDevice(int portNumber);

} // namespace pelmora
