#pragma once
// What the DSP editors share outside their windows: the live parameter
// block as plain bytes, control ranges, clamping and the number formats of
// their value labels.
//
// An editor's controls hold only values within their ranges. Values that
// come from outside (a controller's block, a preset or book text) are
// clamped into the control's range when they are read; a control then
// differs from a block byte that lay outside, so that OK writes and sends
// the clean value.

#include <QString>
#include <array>
#include <cstdint>

namespace talmaro {

// The 69 bytes of a line's DSP parameter block (TDSPStream::Bytes()).
using TDspBlockBytes = std::array<std::uint8_t, 69>;

// The range of a wheel or slider.
struct TControlRange {
  int Min = 0;
  int Max = 0;
  int Clamp(int v) const { return v < Min ? Min : v > Max ? Max : v; }
};

// The byte at Position as an integer.
inline int BlockByte(const TDspBlockBytes& block, int position) { return block[static_cast<size_t>(position)]; }
// Stores V (its low 8 bits) at Position.
inline void SetBlockByte(TDspBlockBytes& block, int position, int v) {
  block[static_cast<size_t>(position)] = static_cast<std::uint8_t>(v & 0xFF);
}

// FormatFloat("00.0"): one decimal, at least two digits before the point.
QString FormatTwoDigitsOneDecimal(double x);
// FormatFloat("#0.##"): up to two decimals, trailing zeros dropped.
QString FormatUpToTwoDecimals(double x);

}  // namespace talmaro
