// Reads the fuzzer's bytes as a saved window's table stream (a blob of the
// book, which may be damaged or come from elsewhere): nothing may crash the
// reader or make it allocate without bound, and a stream it accepts is
// written back to the same bytes.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "common/FieldDefsStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QList<talmaro::TFieldTable> tables;
  if (talmaro::TFieldDefsStream::Read(bytes, tables) && talmaro::TFieldDefsStream::Write(tables) != bytes) std::abort();
  return 0;
}
