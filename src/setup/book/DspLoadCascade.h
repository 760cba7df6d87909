#pragma once
// The walk both DSP load formulas share: kinds in a fixed order, each with
// its count and its cost per unit in percent of one card, counted until the
// budget of units that run at the same time is used up.

#include <initializer_list>
#include <utility>

namespace talmaro {

// Per kind: when its count reaches what is left of the budget, that much
// of the kind is added and the walk ends; otherwise all of it is added and
// the budget shrinks by the count.
double CascadeDSPLoad(std::initializer_list<std::pair<int, double>> kinds, int budget);

}  // namespace talmaro
