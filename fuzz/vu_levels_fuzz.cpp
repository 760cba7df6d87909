// Fuzzes the VU level path: the bytes are taken as a VU datagram as the
// listener hands it on (without its leading "Q" and its trailing character)
// and applied to meters of the three precisions registered for input and
// output positions 0 to 255 and a few high ones. Every level a meter gets
// must lie in its precision's range; one outside aborts.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "control/views/udmVuMeters.h"
#include "platform/ProgramPaths.h"

using namespace talmaro;

namespace {

class CheckedMeter : public TVuLevelMeter {
 public:
  explicit CheckedMeter(TVuPrecission precision) : precision_(precision) {}
  TVuPrecission TypePrecission() const override { return precision_; }
  void SetLevels(int value, int peak) override {
    const int top = precision_ == vpBigPrecision ? 205 : 187;
    if (value < 0 || value > top || peak < 0 || peak > top) std::abort();
  }
  void SetHint(const QString&) override {}

 private:
  TVuPrecission precision_;
};

// The meters and lines live until the process ends and are never destroyed:
// a meter leaves the modules' registry when it dies, and that registry is a
// static that the exit handlers may already have freed.
TdmVuMeters* gMeters = nullptr;
auto* gOwned = new std::vector<std::unique_ptr<CheckedMeter>>;
auto* gLines = new TVuMeterPhysicLineList;

void Register(int tdmPos, int ioType, TVuPrecission precision) {
  gOwned->push_back(std::make_unique<CheckedMeter>(precision));
  auto line = std::make_unique<TVuMeterPhysicLine>(tdmPos, ioType);
  line->Meter = gOwned->back().get();
  gLines->Add(std::move(line));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", QDir(folder.path()).filePath("config").toLocal8Bit());
  SetProgramFilePath(QDir(folder.path()).filePath("TalmaroLVC"));
  static QCoreApplication app(*argc, *argv);
  gMeters = new TdmVuMeters;
  for (int pos : {0, 1, 2, 16, 255, 0x1234, 0xFFFF})
    for (int io : {1, 2})
      for (TVuPrecission p : {vpLowPrecision, vpMedPrecision, vpBigPrecision}) Register(pos, io, p);
  for (int pos = 3; pos < 255; ++pos) Register(pos, pos % 2 + 1, static_cast<TVuPrecission>(pos % 3));
  gMeters->RegisterPhysicLines(*gLines);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  gMeters->ReceiveLevels(bytes);
  if (gMeters->Busy()) std::abort();
  return 0;
}
