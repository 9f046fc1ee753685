/*
 * Lists serial devices through QSerialPortInfo and builds a default device name from a port
 * number.
 */
#include "serial_devices.h"

#include <QSerialPortInfo>

namespace pelmora {

std::vector<SerialDeviceInfo> AvailableSerialDevices()
{
    std::vector<SerialDeviceInfo> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back({info.systemLocation(), info.description()});
    return devices;
}

QString DefaultSerialDevice(int portNumber)
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(portNumber);
#else
    // These names count from 0: port 1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
#endif
}

} // namespace pelmora
