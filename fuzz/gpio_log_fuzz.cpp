// Reads the fuzzer's bytes as the frame's GPIO change log: nothing may crash
// the reader, every row has a valid date and time, and only whole records
// become rows.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "control/core/GpioLogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  talmaro::TGpioLogReader reader;
  const bool ok = reader.Read(bytes, QStringLiteral("log_gpios.dat"));
  if (ok != reader.Error().isEmpty()) std::abort();
  if (reader.Rows.size() > size / talmaro::TGpioLogReader::RecordSize) std::abort();
  for (const talmaro::TGpioLogRow& row : reader.Rows)
    if (!row.DateTime.isValid()) std::abort();
  return 0;
}
