/*
 * Adds up count times weight, kind by kind, until the budget is spent.
 */
#include "setup/book/DspLoadCascade.h"

namespace talmaro {

double CascadeDSPLoad(std::initializer_list<std::pair<int, double>> kinds, int budget) {
  double load = 0.0;
  for (const auto& [count, weight] : kinds) {
    if (count >= budget) {
      load += budget * weight;
      // Budget 10 with {4, 2.0} and {8, 1.5} gives 8 + 6 * 1.5 = 17.
      break;
    }
    load += count * weight;
    budget -= count;
  }
  return load;
}

}  // namespace talmaro
