#pragma once
// Line framing of both TCP links to the frame controller (command channel
// and clock link).
//
// A message is a plain hex text: the command or reply word as the hex of its
// characters, the byte 00, then the fields. On the wire it travels as
//
//   "Q" key checksum body "\n"
//
// key      2 hex digits, the byte K (1..255), fresh for every line;
// checksum 2 hex digits, (K + sum of the plain bytes) mod 256;
// body     each plain byte P(i) written as P(i) XOR S(i), 2 hex digits,
//          with S(i) = (K + T(i mod 18)) mod 256 and T the scramble table.
//
// Writers use upper-case digits; readers take both cases. Neither routine
// fails: a line whose checksum does not match decodes to an empty text.

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>

namespace talmaro {

// The 18-byte scramble table shared by every link of both programs and by
// the controller (and so by the simulated controller of the tests).
inline constexpr std::array<std::uint8_t, 18> kScrambleTable = {0x5A, 0xC3, 0x17, 0x8E, 0x2B, 0xF4, 0x61, 0x9D, 0x38,
                                                                0xE7, 0x0C, 0xB5, 0x72, 0x4F, 0xD9, 0x26, 0xA1, 0x6B};

// Key, checksum and body of a plain hex text, without the lead Q and the
// line end. The plain text is read two digits at a time (a pair that is not
// hex gives 0; a last single digit of an odd text gives its own value).
QByteArray ScrambleLine(QByteArrayView plain);
// The same with a given key (only its low 8 bits; 0 is used as given);
// for callers that must produce a known line.
QByteArray ScrambleLineWithKey(QByteArrayView plain, int key);

// The plain hex text (upper case) of a scrambled text whose lead Q has been
// removed, or an empty text when the checksum does not match.
QByteArray UnscrambleLine(QByteArrayView scrambled);
// Same into a buffer the caller keeps between lines (no allocation once the
// buffer is large enough); answers false (and an empty buffer) on a failed
// checksum.
bool UnscrambleLineTo(QByteArrayView scrambled, QByteArray& plain);

// Tables of the receive path: the value of two characters as they lie in
// memory (read as a 16-bit number; 0 unless both are hex digits), and the
// two upper-case digits of a byte likewise.
const std::uint8_t* HexPairValues();
const std::uint16_t* HexByteDigits();

// A line as a reader takes it, its "\n" already removed: some writers put a
// CR, or the character 0 (as the word-and-hex sender does), before the line
// end, and that character is no part of the checksummed text. One 0, then
// one CR, are dropped from the end.
QByteArrayView WithoutLineEndExtra(QByteArrayView line);

// How a line ends on the wire. The word-and-hex sender (SendWordHex: the
// crosspoint, protection, VoIP and multiplexer commands) has always put the
// character 0 before the "\n", and the controller takes those commands in
// that form, so their bytes stay so; every other sender ends with "\n"
// alone. Readers drop the 0 (WithoutLineEndExtra).
enum class TLineEnd { Newline, ZeroThenNewline };

// "Q" + ScrambleLine(plain) + the line end: one line as the senders write
// it.
QByteArray FrameLine(QByteArrayView plain, TLineEnd end = TLineEnd::Newline);

// Splits the byte stream of a TCP connection into lines ended by "\n" (the
// "\n" removed). A peer that never sends a line end cannot make the buffer
// grow without bound: once MaxLineLength bytes are waiting without a line
// end, they are handed out as one line on their own.
class TLineBuffer {
 public:
  explicit TLineBuffer(qsizetype maxLineLength = 65536) : maxLineLength_(maxLineLength) {}

  void Append(QByteArrayView bytes);
  // Next complete line (or a full chunk of MaxLineLength bytes); false when
  // none is waiting.
  bool NextLine(QByteArray& line);
  // Bytes still waiting for their line end.
  qsizetype Pending() const { return buffer_.size() - start_; }
  qsizetype MaxLineLength() const { return maxLineLength_; }
  void Clear();

 private:
  qsizetype maxLineLength_;
  QByteArray buffer_;
  qsizetype start_ = 0;  // first byte not yet handed out
  qsizetype scan_ = 0;   // bytes from start_ known to hold no line end
};

}  // namespace talmaro
