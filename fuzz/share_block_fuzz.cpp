// Fuzzes the reading of a shared-memory channel's mapping as another
// participant may have left it: the bytes are a mapping image (reader count,
// data block, share list), bound as a joining participant binds it, then the
// data block, the share-list index and every item are read. A damaged
// header, list or item must be refused with EShareException; nothing may be
// read outside the image.

#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "control/audio/PBShareManager.h"

using namespace talmaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The image is copied so that a read past its end hits the sanitizer.
  std::vector<uint8_t> view(data, data + size);
  TNoShareLock lock;
  QBuffer scratch;
  scratch.open(QIODevice::ReadWrite);
  TPBSingleShareManager block(lock, scratch, 4096);
  TPBShareInfoManager list(lock, scratch, 16384);
  try {
    block.Bind(view.data(), static_cast<qint64>(view.size()), 4);
    block.ReadAll(0, 0, [](QBuffer& stream, TPBReader& reader, qint32, int) {
      (void)stream.data().size();
      try {
        for (;;) (void)reader.ReadString();
      } catch (const EShareException&) {
      }
    });
    list.Bind(view.data(), static_cast<qint64>(view.size()), block.Stream().EndOffset());
    list.Reindex();
    for (int i = 0; i < list.Count(); ++i) {
      try {
        (void)list.GetInfo(i);
      } catch (const EShareException&) {
      }
    }
    (void)list.IndexOf(1);
  } catch (const EShareException&) {
  }
  return 0;
}
