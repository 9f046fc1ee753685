// The operator's view of the simulated unit: everything its state holds, as lines of text, for the
// console's status command.
#pragma once

#include "unit_model.h"

#include <QString>

namespace pelmora::sim {

[[nodiscard]] QString StatusReport(const UnitModel& model);

} // namespace pelmora::sim
