/*
 * Reads the DSP card limits for one matrix size from the settings file. The file's version is read
 * first, because it decides, together with the size, which group of keys supplies the three
 * limits. The mirror has to be dropped before the first read, or its old values could stand in for
 * a deleted file.
 */
#include "common/DspLimits.h"

#include <QFile>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "platform/ProgramPaths.h"
#include "platform/Registry.h"

namespace talmaro {

TDspLimits LoadDspLimits(bool is1024) {
  const QString fileName = QStringLiteral("DSP.INI");
  // A deleted file comes back with the defaults, not the last mirrored values.
  if (!QFile::exists(ProgramFolder() + fileName)) TRegistryMirror::DeleteMirror(fileName);

  TdsIni ini;
  ini.SetIniFileName(fileName);
  TDspLimits limits;
  limits.IniVersion = ReadSetting(ini, dspini::Version);

  static constexpr const dspini::CardLimitKeys* kSections[] = {&dspini::Limits1024V2, &dspini::Limits512V2,
                                                               &dspini::Limits1024, &dspini::Limits512};
  // Rows follow version, then size: version 2 with 512 gives 0 + 1, Limits512V2; any other version
  // with 1024 gives 2 + 0, Limits1024.
  const dspini::CardLimitKeys& l = *kSections[(limits.IniVersion == 2 ? 0 : 2) + (is1024 ? 0 : 1)];
  limits.MaxRouter = ReadSetting(ini, l.maxRouter);
  limits.MaxVumeter = ReadSetting(ini, l.maxVumeter);
  limits.MaxOutputsByDSPVumeter = ReadSetting(ini, l.maxOutputsByDspVumeter);
  return limits;
}

}  // namespace talmaro
