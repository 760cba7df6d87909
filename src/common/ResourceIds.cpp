/*
 * Writes and reads the resource id texts. The makers join a prefix and fixed-width hexadecimal
 * fields; the parsers check the prefix and then take the fields off the front of a view that
 * shrinks with each read. Fields must therefore be read in the order they were written, and
 * characters after the last one are ignored.
 */
#include "common/ResourceIds.h"

#include <QByteArray>
#include <QByteArrayView>

#include "common/HexCodec.h"

namespace talmaro {

namespace {

// The digit count is a minimum width, so a larger value lengthens the text and shifts the fields
// behind it.
QString Hex(qint64 value, int digits) { return QString::fromLatin1(HexText(value, digits)); }

// The text after Prefix when the text begins with it exactly.
bool AfterPrefix(const QString& text, const char* prefix, QByteArray& rest) {
  const QLatin1String p(prefix);
  if (!text.startsWith(p, Qt::CaseSensitive)) return false;
  // The hex readers work on bytes; the caller's array owns them and must outlive any view on it.
  rest = text.mid(p.size()).toLatin1();
  return true;
}

// Prefix, input (4), output (4) and a byte: the crosspoint and protection
// ids.
void ParseLinePair(const QString& text, const char* prefix, int& input, int& output, int& value) {
  // Set before the prefix test, so that a text of another kind leaves -1 in all three.
  input = output = value = -1;
  QByteArray rest;
  if (!AfterPrefix(text, prefix, rest)) return;
  QByteArrayView s(rest);
  // Each call also removes its characters from s: "0012000301" gives 18, then 3, then 1.
  input = TakeHexWord(s);
  output = TakeHexWord(s);
  value = TakeHexByte(s);
}

}  // namespace

QString FormatCrosspointNumbers(int a, int b, int c) {
  if (a == -1 || b == -1 || c == -1) return QString();
  return Hex(a, 4) + Hex(b, 4) + Hex(c, 2);
}

QString MakeCrosspointResourceId(int input, int output, int action) {
  if (input == -1 || output == -1) return QString();
  return QStringLiteral("CR") + FormatCrosspointNumbers(input, output, action);
}

QString MakeProtectResourceId(int input, int output, int protect) {
  if (input == -1 || output == -1) return QString();
  // Input 18, output 3 and protect 1 give "MXPR0012000301".
  return QStringLiteral("MXPR") + Hex(input, 4) + Hex(output, 4) + Hex(protect, 2);
}

QString MakeGPOResourceId(int resource, int state, int duration, int kind) {
  if (resource == -1) return QString();
  // The mask keeps the state at two digits, even for -1, which is written as "FF". Resource 5,
  // state 1, duration 500 and kind 1 give "GPO00050101F4P".
  QString text = QStringLiteral("GPO") + Hex(resource, 4) + Hex(state & 0xFF, 2) + Hex(duration, 4);
  switch (kind) {
    case 0:
      text += QLatin1Char('L');
      break;
    case 1:
      text += QLatin1Char('P');
      break;
    case 2:
      text += QLatin1Char('C');
      break;
    default:
      break;
  }
  return text;
}

QString MakeMacroResourceId(int macro) {
  if (macro == -1) return QString();
  // Macro 26 gives "MC001A".
  return QStringLiteral("MC") + Hex(macro, 4);
}

QString MakeSalvoResourceId(int salvo, bool connect) {
  if (salvo == -1) return QString();
  return QStringLiteral("MXSV") + Hex(salvo, 4) + (connect ? QStringLiteral("01") : QStringLiteral("00"));
}

QString MakeSystemResourceId(int alarm, int state) {
  if (alarm == -1) return QString();
  return QStringLiteral("SYS") + Hex(alarm, 4) + Hex(state & 0xFF, 2);
}

void ParseCrosspointResourceId(const QString& text, int& input, int& output, int& action) {
  // Also reads a macro's crosspoint step, since the "MXPR" text behind the pair is left unread.
  ParseLinePair(text, "CR", input, output, action);
}

void ParseProtectResourceId(const QString& text, int& input, int& output, int& protect) {
  // The prefix must stand at the very start, so a caller holding a combined step has to pass the
  // part from "MXPR" on.
  ParseLinePair(text, "MXPR", input, output, protect);
}

void ParseGPOResourceId(const QString& text, int& resource, unsigned char& state, int& duration, int& kind) {
  resource = kind = -1;
  QByteArray rest;
  if (!AfterPrefix(text, "GPO", rest)) return;
  QByteArrayView s(rest);
  resource = TakeHexWord(s);
  state = static_cast<unsigned char>(TakeHexByte(s));
  duration = TakeHexWord(s);
  // A text that ends before the letter keeps kind at -1, as does an unknown letter, while the
  // other fields stay valid.
  if (s.isEmpty()) return;
  switch (s[0]) {
    case 'L':
      kind = 0;
      break;
    case 'P':
      kind = 1;
      break;
    case 'C':
      kind = 2;
      break;
    default:
      break;
  }
}

void ParseMacroResourceId(const QString& text, int& macro) {
  macro = -1;
  QByteArray rest;
  if (!AfterPrefix(text, "MC", rest)) return;
  QByteArrayView s(rest);
  macro = TakeHexWord(s);
}

void ParseSalvoResourceId(const QString& text, int& salvo, bool& connect) {
  salvo = -1;
  connect = false;
  QByteArray rest;
  if (!AfterPrefix(text, "MXSV", rest)) return;
  QByteArrayView s(rest);
  salvo = TakeHexWord(s);
  // Any byte other than 0 means connect, not just the "01" that the maker writes.
  connect = TakeHexByte(s) != 0;
}

void ParseSystemResourceId(const QString& text, int& alarm, unsigned char& state) {
  alarm = -1;
  state = 0;
  QByteArray rest;
  if (!AfterPrefix(text, "SYS", rest)) return;
  QByteArrayView s(rest);
  alarm = TakeHexWord(s);
  // A byte field is at most FF, so the cast loses nothing.
  state = static_cast<unsigned char>(TakeHexByte(s));
}

}  // namespace talmaro
