#pragma once
// Rounding as the drawings and load figures need it.

#include <algorithm>
#include <cmath>

namespace talmaro {

// The nearest whole number, an exact half to the even one; 0 for a value
// that is not a number, and no overflow for a huge one. nearbyint rounds in
// the current mode, which is to-nearest-even unless somebody changed it;
// this program never does.
inline int RoundHalfEven(double v) {
  const double r = std::nearbyint(v);
  if (!std::isfinite(r)) return 0;
  return static_cast<int>(std::clamp(r, -1e9, 1e9));
}

}  // namespace talmaro
