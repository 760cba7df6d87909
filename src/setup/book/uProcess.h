#pragma once
// The DSP load of a book's audio processes: how much of one DSP card the
// processes that run at the same time take, and how many processing cards
// that load asks for. The process settings window shows it; the
// configuration generator refuses a book whose load exceeds the cards.

namespace talmaro {

// Percent of one DSP card taken by one process of each kind.
namespace processweight {
inline constexpr double Reverb = 25.0;
inline constexpr double Delay = 6.66;
inline constexpr double Test = 5.0;
inline constexpr double EQ = 4.54;
inline constexpr double Compressor = 3.125;  // compressor/limiter and DLP alike
inline constexpr double NoiseGate = 3.125;
inline constexpr double Filter = 2.63;
}  // namespace processweight

// The load in percent of one card (it can exceed 100): the kinds are taken
// in the order reverb, delay, test generator, equaliser, compressor/limiter
// with DLP, noise gate, filter, each costing its weight per unit, until
// maxConcurrent units are counted. With vuCards (the kernel has VU-meter
// cards) test generators cost nothing, though they still count towards
// maxConcurrent.
double ProcessDSPLoad(int reverb, int delay, int test, int eq, int compressor, int dlp, int noiseGate, int filter,
                      int maxConcurrent, bool vuCards = false);

// Processing cards for a load: whole hundreds, any remainder one card more.
int ProcessDSPCards(double load);

}  // namespace talmaro
