#pragma once
// Card model numbers as the kernel stores them (Boards.Model), for tests
// that add cards by hand.

namespace talmaro::test {

constexpr int kQX401 = 1, kQX402 = 2, kQX403 = 3, kQX402O = 7, kQX419 = 19, kQX420 = 20;

}  // namespace talmaro::test
