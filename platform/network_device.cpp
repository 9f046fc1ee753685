/*
 * Decides whether a device text names a network kind and splits it into kind, host and port. Both
 * public functions rest on the scheme lookup, and parsing then cuts the text from the right, port
 * first, before judging the host.
 */
#include "network_device.h"

#include <QUrl>

namespace pelmora {

namespace {

// An IPv6 address as written in brackets, with an optional zone ("fe80::1%eth0"). QUrl's strict host
// check reads IPv6 exactly as the socket does; the zone and the IPvFuture form ("v1.x") are ours to judge.
bool isIpv6Literal(const QString& text)
{
    const int percent = text.indexOf(QLatin1Char('%'));
    const QString address = (percent < 0 ? text : text.left(percent)).trimmed();
    // A percent sign must be followed by a zone: "fe80::1%" is refused.
    if (percent >= 0 && text.mid(percent + 1).trimmed().isEmpty())
        return false;
    if (address.isEmpty() || address.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        return false;
    QUrl url;
    url.setHost(QLatin1Char('[') + address + QLatin1Char(']'), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

} // namespace

bool IsNetworkDevice(const QString& device)
{
    return SchemeOfDevice(device).kind != PortKind::SerialDevice;
}

bool ParseNetworkDevice(const QString& device, NetworkAddress* address)
{
    const DeviceScheme& scheme = SchemeOfDevice(device);
    if (scheme.kind == PortKind::SerialDevice)
        return false;
    NetworkAddress a;
    a.kind = scheme.kind;
    QString rest = device.trimmed().mid(qstrlen(scheme.prefix));
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    // The last colon is the separator because IPv6 hosts hold colons too: "[::1]:23" gives "[::1]"
    // and "23".
    const int colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = rest.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        host = host.mid(1, host.size() - 2);
        if (!isIpv6Literal(host))
            return false;
    } else if (host.contains(QLatin1Char(':')) || host.contains(QLatin1Char('/')) ||
               host.contains(QLatin1Char('@')) || host.contains(QLatin1Char(' '))) {
        return false;
    }
    const QString portText = rest.mid(colon + 1);
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    // toUInt accepts a leading plus, hence the separate check.
    if (host.isEmpty() || !ok || port == 0 || port > 65535 || portText.startsWith(QLatin1Char('+')))
        return false;
    a.host = host;
    a.port = static_cast<quint16>(port);
    // Written only on success, so a failed parse leaves the caller's address as it was; null just
    // checks the text.
    if (address)
        *address = a;
    return true;
}

} // namespace pelmora
