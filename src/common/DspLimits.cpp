#include "common/DspLimits.h"

#include <QFile>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "platform/ProgramPaths.h"
#include "platform/Registry.h"

namespace talmaro {

int DspIniVersion = 2;
int DspMaxRouter = 0;
int DspMaxVumeter = 0;
int DspMaxOutputsByDSPVumeter = 0;

TDspLimits LoadDspLimits(bool is1024) {
  const QString fileName = QStringLiteral("DSP.INI");
  // A deleted file comes back with the defaults, not the last mirrored values.
  if (!QFile::exists(ProgramFolder() + fileName)) TRegistryMirror::DeleteMirror(fileName);

  TdsIni ini;
  ini.SetIniFileName(fileName);
  DspIniVersion = ReadSetting(ini, dspini::Version);

  static constexpr const dspini::CardLimitKeys* kSections[] = {&dspini::Limits1024V2, &dspini::Limits512V2,
                                                               &dspini::Limits1024, &dspini::Limits512};
  const dspini::CardLimitKeys& l = *kSections[(DspIniVersion == 2 ? 0 : 2) + (is1024 ? 0 : 1)];
  DspMaxRouter = ReadSetting(ini, l.maxRouter);
  DspMaxVumeter = ReadSetting(ini, l.maxVumeter);
  DspMaxOutputsByDSPVumeter = ReadSetting(ini, l.maxOutputsByDspVumeter);
  return {DspIniVersion, DspMaxRouter, DspMaxVumeter, DspMaxOutputsByDSPVumeter};
}

}  // namespace talmaro
