#pragma once
// The DSP load of the codec channels of a book: how much of one DSP card
// the physical lines coded by each codec class take, and how many codec
// cards that load asks for. The codecs window shows it; the configuration
// generator refuses a book whose load exceeds the cards.

namespace talmaro {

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

}  // namespace talmaro
