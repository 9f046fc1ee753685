// The symbolic link a unit makes to its device (--link PATH), for the simulated and the replaying unit:
// made only where nothing is, or where a link to a pseudo-terminal (one a unit made) is; removed only
// while it still leads to this unit's device.
#pragma once

#include <QString>

namespace pelmora::sim {

// False, with the reason, when something else is at link or the link cannot be made.
bool MakeUnitLink(const QString& link, const QString& device, QString* error);
// Nothing when link is empty or now leads elsewhere.
void RemoveUnitLink(const QString& link, const QString& device);

} // namespace pelmora::sim
