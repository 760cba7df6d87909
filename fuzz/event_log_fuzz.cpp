// Reads the fuzzer's bytes as a controller event log file (it comes from the
// frame and may be damaged): nothing may crash the decoder or read past the
// end, every detail line belongs to an event it kept, and a damaged file
// says so.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "control/core/EventLogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  talmaro::TEventLogDecoder decoder;
  decoder.AddressPrefix = QStringLiteral("192.168.");
  decoder.Names.Action = [](int id, const QDateTime&, QString& type, QString& name) {
    type = QStringLiteral("MACRO");
    name = QString::number(id);
    return id % 2 == 0;
  };
  const bool ok = decoder.Decode(bytes, QDate(2026, 12, 14), QStringLiteral("261214.log"));
  if (!ok && decoder.Error().isEmpty()) std::abort();
  for (const talmaro::TMemLogDetailRow& d : decoder.Details)
    if (d.Key < 1 || d.Key > static_cast<int>(decoder.Log.size())) std::abort();
  return 0;
}
