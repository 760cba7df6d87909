#include "common/DspLimits.h"

#include <QFile>

#include "platform/ProgramPaths.h"
#include "platform/Registry.h"
#include "common/cdsIni.h"

namespace talmaro {

int DspIniVersion = 2;
int DspMaxRouter = 0;
int DspMaxVumeter = 0;
int DspMaxOutputsByDSPVumeter = 0;

void LoadDspLimits(bool is1024) {
  const QString fileName = QStringLiteral("DSP.INI");
  // A deleted file comes back with the defaults, not the last mirrored values.
  if (!QFile::exists(ProgramFolder() + fileName)) TRegistryMirror::DeleteMirror(fileName);

  TdsIni ini;
  ini.SetIniFileName(fileName);
  DspIniVersion = ini.ReadInteger("DSP_VERSION", "Version", 2);

  struct Limits {
    const char* section;
    int router, vumeter, outputs;
  };
  static constexpr Limits kSections[] = {
      {"1024x1024_v2", 240, 128, 64},
      {"512x512_v2", 255, 128, 64},
      {"1024x1024", 200, 112, 64},
      {"512x512", 255, 128, 64},
  };
  const Limits& l = kSections[(DspIniVersion == 2 ? 0 : 2) + (is1024 ? 0 : 1)];
  const QString section = QString::fromLatin1(l.section);
  DspMaxRouter = ini.ReadInteger(section, "MaxRouter", l.router);
  DspMaxVumeter = ini.ReadInteger(section, "MaxVumeter", l.vumeter);
  DspMaxOutputsByDSPVumeter = ini.ReadInteger(section, "MaxOutputsByDSPVumeter", l.outputs);
}

}  // namespace talmaro
