// The table of device schemes.
#include "device_schemes.h"

namespace pelmora {

const std::vector<DeviceScheme>& DeviceSchemes()
{
    static const std::vector<DeviceScheme> table = {
        {PortKind::Tcp, "tcp://", "tcp://HOST:PORT", "raw"},
        {PortKind::Rfc2217, "rfc2217://", "rfc2217://HOST:PORT", "takes --baud"},
        {PortKind::SerialDevice, "", "DEVICE", ""},
    };
    return table;
}

const DeviceScheme& SchemeOf(PortKind kind)
{
    for (const DeviceScheme& s : DeviceSchemes())
        if (s.kind == kind)
            return s;
    return DeviceSchemes().back();
}

const DeviceScheme& SchemeOfDevice(const QString& device)
{
    const QString d = device.trimmed();
    for (const DeviceScheme& s : DeviceSchemes())
        if (d.startsWith(QLatin1String(s.prefix), Qt::CaseInsensitive))
            return s;
    return DeviceSchemes().back();
}

} // namespace pelmora
