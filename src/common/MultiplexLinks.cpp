/*
 * Capacity by link type and rounding, in kbit/s, without any state.
 */
#include "common/MultiplexLinks.h"

namespace talmaro {

int MultiplexLinkLimit(int link) {
  switch (link) {
    case 0:
      return 1984;
    case 1:
    case 2:
      return 1536;
    default:
      return 0;
  }
}

// 65 gives 128 / 64 * 64 = 128; 64 stays 64.
int RoundUpTo64(int kbits) { return kbits <= 0 ? 0 : (kbits + 63) / 64 * 64; }

}  // namespace talmaro
