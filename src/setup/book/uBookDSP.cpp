#include "setup/book/uBookDSP.h"

#include <cmath>

#include "setup/book/DspLoadCascade.h"

namespace talmaro {

double CodecDSPLoad(int pcm, int zol35, int g722, int ld, int total) {
  namespace w = codecweight;
  return CascadeDSPLoad({{ld, w::LD}, {g722, w::G722}, {zol35, w::Zol35}, {pcm, w::PCM}}, total);
}

int CodecDSPCards(double load) {
  const double x = load / 100.0 + 0.5;
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction > 0.5) return static_cast<int>(below) + 1;
  if (fraction < 0.5) return static_cast<int>(below);
  return static_cast<int>(std::fmod(below, 2.0) == 0.0 ? below : below + 1);
}

}  // namespace talmaro
