/*
 * Decides whether a logic line's meters still fit and books those it accepts.
 */
#include "control/views/VuCapacity.h"

#include "control/views/udmVuMeters.h"

namespace talmaro {

bool TVuCapacity::Accept(const TVuMeterLogicLine& line, const IsActive& isActive) {
  bool allActive = line.HasPhysicLines();
  for (int i = 0; i < line.PhysicLines.Count() && allActive; ++i) {
    const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
    allActive = isActive && isActive(p->TdmPos, p->IOType);
  }
  if (allActive) return true;
  const int inputs = line.CountInputs();
  const int outputs = line.CountOutputs();
  // Outputs count against both limits. With 6 of 8 outputs and 20 of 32 meters running, 2 inputs
  // and 2 outputs fit.
  if (OutputCapacity < outputs + ActiveOutputs || TotalCapacity < inputs + ActiveTotal + outputs) return false;
  ActiveTotal += inputs + outputs;
  ActiveOutputs += outputs;
  return true;
}

}  // namespace talmaro
