#pragma once
// The hex fields of the controller's lines as tests write them: a word's
// characters, a word value (four digits) and a byte value (two digits).

#include <QByteArray>
#include <QByteArrayView>

#include "common/HexCodec.h"

namespace talmaro::test {

inline QByteArray H(const char* word) { return StrToHex(QByteArrayView(word)); }
inline QByteArray W(int v) { return HexText(v, 4); }
inline QByteArray B(int v) { return HexText(v, 2); }

}  // namespace talmaro::test
