// The device texts that name a serial device server rather than a local device. QtCore only: the programs
// choose the kind of port, and the window checks what the operator typed, without the network module.
#pragma once

#include "device_schemes.h"

#include <QString>

namespace pelmora {

// A network connection, and an rfc2217 server's answers to the line settings, may take this long.
constexpr int kNetworkConnectTimeoutMs = 5000;

struct NetworkAddress {
    using Kind = PortKind;
    Kind kind = Kind::Tcp;
    QString host;
    quint16 port = 0;
};

// True for a device text naming a network kind (tcp:// or rfc2217://, in any case).
[[nodiscard]] bool IsNetworkDevice(const QString& device);
// Reads "tcp://HOST:PORT" or "rfc2217://HOST:PORT" (an IPv6 host in brackets); false when malformed.
[[nodiscard]] bool ParseNetworkDevice(const QString& device, NetworkAddress* address);

} // namespace pelmora
