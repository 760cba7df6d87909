#pragma once
// The live DSP parameter block of one physical input line: 69 bytes holding
// every process of the line at fixed places, in the layout the controller
// uses in its PROCESSES and per-process replies. Values are raw bytes or
// indexes into the value tables of GainDspTexts.h, never engineering units.
//
// Process types are the protocol numbers: 1 test generator, 2 compressor/
// limiter, 3 noise gate, 4 delay, 5 reverb, 6 pitch, 7 equaliser, 8 high-
// and low-pass filter, 9 DLP (which shares the compressor bytes 3..8 as its
// on byte and first segment and owns 45..68).

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <functional>

namespace talmaro {

class TDSPStream;

// Fired after a byte was set: (stream, line, value, position).
using TDSPStreamChange = std::function<void(TDSPStream* stream, int line, int value, int position)>;

class TDSPStream {
 public:
  static constexpr int BlockSize = 69;

  // Line: the TDM position of the physical line (-1 for a block that only
  // one editor uses).
  explicit TDSPStream(int line = -1) : Line(line) {}

  int Line;
  TDSPStreamChange OnChange;

  // The byte at Position; 0 outside 0..68.
  std::uint8_t GetByte(int position) const;
  // Stores the byte and fires OnChange, also when the value was there
  // already. Positions outside 0..68 are ignored.
  void SetByte(int position, std::uint8_t value);
  // Stores and fires only when the value differs.
  void SetByteIfChanged(int position, std::uint8_t value);

  // Fills the block from the front of a hex text, two digits per byte,
  // until the text ends or 69 bytes are read; no events. A pair that is not
  // hex reads 0 (the codec's rule).
  void LoadFromBytes(QByteArrayView hex);
  // All 69 bytes of Other; no events.
  void CopyFrom(const TDSPStream& other);
  // One process's bytes from Other, without events. Type 2 (plain
  // compressor) also clears the DLP segments 45..68; type 9 copies 3..8 and
  // 45..68. Other types copy nothing.
  void LoadProcessBlock(const TDSPStream& other, int type);
  // The hex text of a process's parameters (without its on byte); empty for
  // an unknown type. Type 2 carries 24 zero bytes after its five, so that
  // compressor and DLP texts have the same length.
  QByteArray ProcessText(int type) const;

  // Any of the on bytes 0, 3, 9, 15, 20, 25, 29 and 42 is set.
  bool HasActiveProcess() const;

  bool SameTest(const TDSPStream& other) const;
  bool SameCompressor(const TDSPStream& other) const;
  bool SameNoiseGate(const TDSPStream& other) const;
  bool SameDelay(const TDSPStream& other) const;
  bool SameReverb(const TDSPStream& other) const;
  bool SamePitch(const TDSPStream& other) const;
  bool SameEq(const TDSPStream& other) const;
  bool SameFilter(const TDSPStream& other) const;
  bool SameDlp(const TDSPStream& other) const;
  bool SameAll(const TDSPStream& other) const;

  const std::array<std::uint8_t, BlockSize>& Bytes() const { return block_; }

 private:
  bool SameRange(const TDSPStream& other, int first, int last) const;
  void CopyRange(const TDSPStream& other, int first, int last);
  void AppendRange(QByteArray& out, int first, int last) const;

  std::array<std::uint8_t, BlockSize> block_{};
};

}  // namespace talmaro
