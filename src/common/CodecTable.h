#pragma once
// The codec setting of a physical line that travels over a multiplexer or
// Ethernet link: three small numbers stored in the book's physical line
// (Codec, Frequency, BitRate), offered as one choice list whose items carry
// the three packed into one code:
//   code = Codec x 256 + Frequency x 16 + BitRate.
// Codec 0 is no codec, 1 PCM, 2 the compressed family. Frequency indexes the
// rate factors 8, 16, 24, 32, 48 and BitRate the width factors 4, 8, 16,
// 24; their product is the line's bandwidth on the link in kbit/s.

#include <QString>
#include <array>
#include <vector>

namespace talmaro {

struct TCodecChoice {
  QString Text;
  int Code;
};

// The packed code of a setting, and the setting of a packed code.
constexpr int CodecCode(int frequency, int bitRate, int codec) { return codec * 256 + frequency * 16 + bitRate; }
void DecodeCodecCode(int code, int& frequency, int& bitRate, int& codec);

// Replaces the items by the nine choices: "Disabled" first, then the
// compressed codecs and the PCM rates.
// (The same for a combo box: ui/CodecTableCombo.h.)
void FillCodecList(std::vector<TCodecChoice>& items);

// Index of the first item whose code is that of the setting; 0 ("Disabled")
// when none matches.
int IndexOfCodec(const std::vector<TCodecChoice>& items, int frequency, int bitRate, int codec);

// Splits the code of the item at Index into the three values; nothing
// changes when Index names no item (-1: no selection).
void DecodeCodecItem(const std::vector<TCodecChoice>& items, int index, int& frequency, int& bitRate, int& codec);

// Bandwidth of one line of the setting in kbit/s: rate factor of Frequency
// times width factor of BitRate. Settings outside the two tables (Frequency
// 0..4, BitRate 0..3) cost nothing.
int CodecBandwidth(int frequency, int bitRate);
// The same bandwidth under the name the book module uses for it.
inline int ChannelBitRate(int frequency, int bitRate) { return CodecBandwidth(frequency, bitRate); }

// The text shown for a stored setting.
QString CodecName(int frequency, int bitRate, int codec);

// Counts a line into its codec class for the codec DSP load: PCM (except the
// 48-rate 16-width setting) into counter 0; the compressed codecs into
// counter 1, 2 or 3 by BitRate 0, 1 or 2; anything else nowhere.
void CountCodecKind(std::array<int, 4>& counters, int frequency, int bitRate, int codec);
// The same on the book module's five counts (the fifth, the total, is the
// caller's).
void CountCodecChannel(std::array<int, 5>& counts, int frequency, int bitRate, int codec);

}  // namespace talmaro
