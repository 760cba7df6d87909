#pragma once
// Resource ids: the short texts by which macro steps, salvo contents and some
// book records name the object they act on. Each is a fixed prefix followed
// by fixed-width upper-case hexadecimal fields (width 4 or 2):
//   "CR"   input (4), output (4), action (2)    crosspoint: 0 off, 1 on, 2 keep
//   "MXPR" input (4), output (4), protect (2)   protection: 0 off, 1 on, 2 keep
//   "GPO"  resource (4), state (2), duration (4), then "L", "P" or "C"
//   "MC"   macro (4)
//   "MXSV" salvo (4), connect (2)               "01" connect, "00" disconnect
//   "SYS"  alarm (4), state (2)
// A crosspoint step of a macro stores the "CR" text immediately followed by
// the "MXPR" text of the same pair.
//
// Writers never cut a value: one above the field's range, or a negative one
// (the 8 digits of its 32-bit two's complement), makes the text longer.
// Readers take exactly 4 or 2 characters per field (fewer at the end of the
// text); a field that is missing or not hexadecimal reads as 0. Prefixes are
// compared exactly, letter case included.

#include <QString>

namespace talmaro {

// a (4 digits), b (4), c (2); empty when any of the three is -1.
QString FormatCrosspointNumbers(int a, int b, int c);

// Makers: the text, or an empty text when the id given is -1.
QString MakeCrosspointResourceId(int input, int output, int action);
QString MakeProtectResourceId(int input, int output, int protect);
// Kind: 0 level "L", 1 pulse "P", 2 change "C"; any other value no letter.
QString MakeGPOResourceId(int resource, int state, int duration, int kind);
QString MakeMacroResourceId(int macro);
QString MakeSalvoResourceId(int salvo, bool connect);
QString MakeSystemResourceId(int alarm, int state);

// Parsers. Without their prefix the ids are -1 (and the flag false, the
// state 0); with it, every field has a value from 0 up.
void ParseCrosspointResourceId(const QString& text, int& input, int& output, int& action);
void ParseProtectResourceId(const QString& text, int& input, int& output, int& protect);
// Resource and kind are set to -1 first; state and duration change only
// when the prefix matches.
void ParseGPOResourceId(const QString& text, int& resource, unsigned char& state, int& duration, int& kind);
void ParseMacroResourceId(const QString& text, int& macro);
void ParseSalvoResourceId(const QString& text, int& salvo, bool& connect);
void ParseSystemResourceId(const QString& text, int& alarm, unsigned char& state);

}  // namespace talmaro
