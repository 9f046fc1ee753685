// The line settings text shared by every kind of port.
#include "serial_port.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace pelmora {

QString UnitLineSettings(int bps)
{
    return QStringLiteral("%1,N,8,1").arg(bps);
}

bool IsLineSpeed(int bps)
{
    return std::find(std::begin(kLineSpeedsBps), std::end(kLineSpeedsBps), bps) != std::end(kLineSpeedsBps);
}

// Takes four comma-separated fields: "9600,n,8,1.5" gives baud 9600, parity 'N', 8 data bits and
// stopBits 15, one and a half being stored as 15. A null settings only checks the text.
bool ParseLineSettings(const QString& text, LineSettings* settings)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    LineSettings s;
    s.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || s.baud <= 0)
        return false;
    const QString parity = parts[1].trimmed().toUpper();
    // The length is checked first because contains() would also accept an empty field or a run
    // such as "NE".
    if (parity.size() != 1 || !QStringLiteral("NEOMS").contains(parity))
        return false;
    s.parity = parity.at(0).toLatin1();
    s.dataBits = parts[2].trimmed().toInt(&ok);
    if (!ok || s.dataBits < 5 || s.dataBits > 8)
        return false;
    const QString stop = parts[3].trimmed();
    if (stop == QLatin1String("1"))
        s.stopBits = 1;
    else if (stop == QLatin1String("2"))
        s.stopBits = 2;
    else if (stop == QLatin1String("1.5"))
        s.stopBits = 15;
    else
        return false;
    // Written only after the last check, so a refused text leaves the caller's settings as they
    // were.
    if (settings)
        *settings = s;
    return true;
}

} // namespace pelmora
