// The network module: NetworkPort and QtNetwork, loaded by the programs only when a tcp:// or rfc2217://
// device is opened, so a local device never pays for QtNetwork and the libraries it brings (proxy,
// Kerberos, compression).
#include "network_port.h"
#include "port_line.h"

extern "C" Q_DECL_EXPORT pelmora::port_line::Line*
pelmora_network_line_create(int interfaceVersion, pelmora::port_line::Events* events)
{
    if (interfaceVersion != pelmora::port_line::kInterfaceVersion || !events)
        return nullptr;
    return new pelmora::NetworkPort(events);
}
