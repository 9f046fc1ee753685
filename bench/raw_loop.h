// The C loop the transaction rates are measured against: the 58h request written to a plain raw
// descriptor and the unit's answer read to its block check, nothing else.
#pragma once

#include <QString>

namespace pelmora::bench {

// ACK STX 58 status data... ETX BCC, whatever the pieces it arrives in; false on a time-out or an error.
bool readAnswer(int fd);

// Exchanges for about `seconds`, or `exchanges` times when that is above 0; the rate per second, 0 when
// an answer failed.
double rawRate(const QString& device, double seconds, int exchanges = 0);

} // namespace pelmora::bench
