// Fuzzes what a "VU Meters and Status" view reads from outside: the bytes
// as the view's saved stream, unpacked into the customisation rules and
// packed again (which must read back as as many rows), and as the
// EventData of a modulation alarm.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "control/views/VuStatusCustomModel.h"
#include "control/views/uLVCCustomVUsStatus.h"
#include "control/views/uLVCVUsStatus.h"

using namespace talmaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TVuViewRows rows;
  if (ReadVuViewRows(bytes, rows)) {
    TVuStatusCustomModel model;
    model.LoadFromView(rows);
    const TVuViewRows packed = model.SaveToView();
    TVuViewRows back;
    if (!ReadVuViewRows(VuViewRowsStream(packed), back) || back.size() != packed.size()) std::abort();
  }
  for (int id : ModulationLineIds(QString::fromLatin1(bytes)))
    if (id < 0 || id > 0xFFFF) std::abort();
  return 0;
}
