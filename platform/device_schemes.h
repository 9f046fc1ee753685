// The kinds of port and the device texts that name them: one table that the port menu, pelmora-cli and
// the serial port service read. QtCore only: choosing a kind needs no network module.
#pragma once

#include <QString>

#include <vector>

namespace pelmora {

enum class PortKind {
    SerialDevice, // a local device (a USB adapter, a built-in port, a pseudo-terminal)
    Tcp,          // a serial device server's raw TCP port; the server's line settings apply
    Rfc2217,      // a serial device server over RFC 2217 (Telnet), which takes the line settings
};

struct DeviceScheme {
    PortKind kind;
    const char* prefix; // what a device text of the kind starts with, in any case; "" for a local device
    const char* form;   // the device text as help shows it
    const char* note;   // how pelmora-cli's help tells the kind apart
};

// The network kinds first, the local device last: it takes whatever no other kind names.
[[nodiscard]] const std::vector<DeviceScheme>& DeviceSchemes();
[[nodiscard]] const DeviceScheme& SchemeOf(PortKind kind);
// The scheme a device text names (surrounding blanks ignored).
[[nodiscard]] const DeviceScheme& SchemeOfDevice(const QString& device);

} // namespace pelmora
