/*
 * Computes DSP loads and the number of cards they need. Both load functions list their kinds in a
 * fixed order and leave the sum to CascadeDSPLoad, so the order decides which kinds are still
 * counted when the budget runs out.
 */
#include "common/DspLoad.h"

#include <cmath>

namespace talmaro {

double CascadeDSPLoad(std::initializer_list<std::pair<int, double>> kinds, int budget) {
  double load = 0.0;
  for (const auto& [count, weight] : kinds) {
    // With a budget of 3, two reverbs and four delays cost 2 * 25 + 1 * 6.66 = 56.66: the last
    // kind is charged only for the units left.
    if (count >= budget) {
      load += budget * weight;
      break;
    }
    load += count * weight;
    budget -= count;
  }
  return load;
}

double ProcessDSPLoad(int reverb, int delay, int test, int eq, int compressor, int dlp, int noiseGate, int filter,
                      int maxConcurrent, bool vuCards) {
  namespace w = processweight;
  return CascadeDSPLoad({{reverb, w::Reverb},
                         {delay, w::Delay},
                         {test, vuCards ? 0.0 : w::Test},
                         {eq, w::EQ},
                         {compressor + dlp, w::Compressor},
                         {noiseGate, w::NoiseGate},
                         {filter, w::Filter}},
                        maxConcurrent);
}

int ProcessDSPCards(double load) {
  const double hundreds = std::trunc(load / 100.0);
  // 56.66 gives 0 + 1 cards, 200 gives 2 + 0.
  return static_cast<int>(hundreds) + (load - hundreds * 100.0 > 0.0 ? 1 : 0);
}

double CodecDSPLoad(int pcm, int zol35, int g722, int ld, int total) {
  namespace w = codecweight;
  return CascadeDSPLoad({{ld, w::LD}, {g722, w::G722}, {zol35, w::Zol35}, {pcm, w::PCM}}, total);
}

int CodecDSPCards(double load) {
  const double x = load / 100.0 + 0.5;
  const double below = std::floor(x);
  // A load of 0 gives exactly one half above 0, which is even, so no card is asked for; 30 gives
  // 0.8 and so 1 card.
  const double fraction = x - below;
  if (fraction > 0.5) return static_cast<int>(below) + 1;
  if (fraction < 0.5) return static_cast<int>(below);
  return static_cast<int>(std::fmod(below, 2.0) == 0.0 ? below : below + 1);
}

}  // namespace talmaro
