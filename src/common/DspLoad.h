#pragma once
// The DSP load of a book: how much of one DSP card the audio processes that
// run at the same time and the coded lines take, and how many processing
// and codec cards those loads ask for. The process settings and codecs
// windows show them; the configuration generator refuses a book whose load
// exceeds the cards.

#include <initializer_list>
#include <utility>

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

// Percent of one DSP card taken by one coded line of each class.
namespace codecweight {
inline constexpr double LD = 7.57;
inline constexpr double G722 = 4.54;
inline constexpr double Zol35 = 4.34;
inline constexpr double PCM = 3.13;
}  // namespace codecweight

// The load in percent of one card: the classes are taken in the order LD
// Extended, G.722, Zol 3.5 kHz, PCM, each costing its weight per line,
// until total lines (the concurrent physical lines) are counted.
double CodecDSPLoad(int pcm, int zol35, int g722, int ld, int total);

// Codec cards for a load: load / 100 + 0.5 rounded to the nearest whole
// number, an exact half to the even one (so 100 % asks for 2 cards and
// 200 % for 2 as well).
int CodecDSPCards(double load);

// The walk both formulas share: kinds in a fixed order, each with its count
// and its cost per unit in percent of one card, counted until the budget of
// units that run at the same time is used up. Per kind: when its count
// reaches what is left of the budget, that much of the kind is added and
// the walk ends; otherwise all of it is added and the budget shrinks by the
// count.
double CascadeDSPLoad(std::initializer_list<std::pair<int, double>> kinds, int budget);

}  // namespace talmaro
