#pragma once

namespace talmaro {

// The band width a multiplexer link carries: 1984 kbit/s on E1 (link 0),
// 1536 on T1 and J1 (1, 2), none on any other link type.
int MultiplexLinkLimit(int link);
// Kbit/s raised to the next multiple of 64, the unit a link is cut in; 0
// for nothing or less.
int RoundUpTo64(int kbits);

}  // namespace talmaro
