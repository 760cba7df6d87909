#pragma once
// Field codec of the controller protocol and of the stored DSP texts.
//
// A byte is 2 hex digits, a word 4, a double word 8, most significant digit
// first. Writers give upper-case digits and pad to the width without ever
// cutting (a word of 70000 gives "11170"; a negative value gives the 8 digits
// of its 32-bit two's complement). Readers accept both letter cases. A text is
// the hex of its single-byte characters, ended by 00 when a field follows.
//
// Readers named Take... consume their field from the front of a working
// text held in a QByteArrayView (advancing the view), so a reply of many
// fields is read in linear time. No routine fails: bad digits read as 0 and
// a missing field reads as 0.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <initializer_list>

namespace talmaro {

// --- writers ---------------------------------------------------------------

// Value as at least Digits upper-case hex digits.
QByteArray HexText(qint64 value, int digits);
// Prefix followed by HexText(Value, Digits).
QByteArray AppendHex(const QByteArray& prefix, qint64 value, int digits);
QByteArray AppendHexByte(const QByteArray& prefix, qint64 value);
// "01" for true, "00" for false.
QByteArray BoolToHex(bool b);
// Each character as 2 digits; no ending 00 is added.
QByteArray StrToHex(QByteArrayView text);
// A text in the program's single-byte code page (ISO 8859-1; characters
// outside it become '?').
QByteArray StrToHex(const QString& text);
QByteArray ToAnsi(const QString& text);
QString FromAnsi(QByteArrayView bytes);

// Appends the hex digits of a value into out; the building block of the
// writers above, for callers that assemble long messages without copies.
void AppendHexTo(QByteArray& out, qint64 value, int digits);

// A part of a message that is already hex text, appended unchanged.
struct RawHex {
  QByteArray text;
};

// One typed value of a message written by ValuesToHex.
class HexValue {
 public:
  // Integer: 4 digits for 0..65535, more outside that range.
  HexValue(int v) : kind_(Int), int_(v) {}
  HexValue(unsigned v) : kind_(Int), int_(static_cast<qint64>(v)) {}
  HexValue(qint64 v) : kind_(Int), int_(v) {}
  // Boolean: "01" or "00".
  HexValue(bool v) : kind_(Bool), int_(v ? 1 : 0) {}
  // A character (one byte): 2 digits of its code.
  HexValue(char v) : kind_(Byte), int_(static_cast<unsigned char>(v)) {}
  // A byte-sized value: 2 digits of its lowest byte.
  HexValue(std::uint8_t v) : kind_(Byte), int_(v) {}
  // Single-byte text: the hex of its characters, no 00 added.
  HexValue(const char* s) : kind_(Text), text_(s) {}
  HexValue(const QByteArray& s) : kind_(Text), text_(s) {}
  // Text that is already hex: appended as it stands.
  HexValue(const RawHex& r) : kind_(Raw), text_(r.text) {}

  void AppendTo(QByteArray& out) const;

 private:
  enum Kind { Int, Bool, Byte, Text, Raw } kind_;
  qint64 int_ = 0;
  QByteArray text_;
};

// The hex form of each value in turn. By convention a message is
// (command word, false, fields...): the false supplies the 00 that ends the
// word.
QByteArray ValuesToHex(std::initializer_list<HexValue> values);

// --- readers ---------------------------------------------------------------

// Value of Count characters of S from position From (1-based) read as hex;
// 0 when they are not all hex digits or when none are there.
std::uint32_t HexAt(QByteArrayView s, int from, int count);
// Takes Digits characters (fewer when S is shorter) and answers their value.
std::uint32_t TakeHex(QByteArrayView& s, int digits);
int TakeHexByte(QByteArrayView& s);
int TakeHexWord(QByteArrayView& s);
std::uint32_t TakeHexDword(QByteArrayView& s);
// Two characters read as a decimal number, sign included ("-1" is -1); 0
// when not a number.
int TakeDecimalPair(QByteArrayView& s);
// Moves the first 2 x Count characters (Count's low 8 bits) into Head.
void TakeHexBytes(QByteArrayView& s, int count, QByteArray& head);
// Head := the characters before the first 2-digit form of Code; S keeps what
// follows it. Not found: Head is all of S and S becomes empty.
void SplitAtHexByte(int code, QByteArrayView& s, QByteArray& head);
// Characters decoded pair by pair up to and including a 00 byte (or a pair
// that is not hex, or the end of S).
QString HexToStr(QByteArrayView& s);
// Same, for callers that keep the text in its single-byte form.
QByteArray HexToBytes(QByteArrayView& s);

}  // namespace talmaro
