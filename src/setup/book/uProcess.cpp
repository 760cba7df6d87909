#include "setup/book/uProcess.h"

#include <cmath>

#include "setup/book/DspLoadCascade.h"

namespace talmaro {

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
  return static_cast<int>(hundreds) + (load - hundreds * 100.0 > 0.0 ? 1 : 0);
}

}  // namespace talmaro
