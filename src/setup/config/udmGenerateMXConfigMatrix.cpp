// The one record of matrix.cfg: the configuration's stamp, its line counts,
// the frame's time and multicast settings and its option flags.

#include <QRandomGenerator>
#include <QSqlQuery>

#include "common/DspLimits.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/uTimeZones.h"
#include "setup/config/udmGenerateMXConfig.h"

namespace talmaro {

namespace {

constexpr char kNtpRefusal[] = "Can\u00B4t send configuration. Check your NTP configuration.";
constexpr char kUnknownTimeZone[] = "Frame %1 has an unknown time zone (%2).";

QString AddressOrEmpty(const QVariant& v) {
  const QString text = v.toString();
  return text == QLatin1String("0.0.0.0") ? QString() : text;
}

}  // namespace

TdmGenerateMXConfig::TNtpSettings TdmGenerateMXConfig::GetNtpSettings(int idRack) {
  TNtpSettings ntp;
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("SELECT NTPServerIP, NTPPoolInterval, LocalNTPServer, IdTimeZone "
                                       "FROM Rack WHERE idRack = ?"),
                        {idRack});
  if (!q.next()) return ntp;
  ntp.Server = AddressOrEmpty(q.value(0));
  ntp.Interval = q.value(1).toInt();
  ntp.Local = q.value(2).toInt() != 0;
  const int index = q.value(3).toInt();
  const TTimeZone* zone = FindTimeZone(index);
  if (!zone) {
    // Only a damaged kernel holds such an index: sending some other zone
    // would set the frame's clock wrong without a word.
    Refuse(Translate(QString::fromUtf8(kUnknownTimeZone)).arg(idRack).arg(index), kNtpRefusal);
  }
  ntp.TimeZone = QString::fromLatin1(zone->Code);
  return ntp;
}

void TdmGenerateMXConfig::GetMulticast(const QString& address, QString& mcIP, int& mcPort) {
  QSqlQuery q = OpenSql(KernelDb(),
                        QStringLiteral("SELECT McIP, McPort FROM Rack WHERE IP1 = ? OR ClusterIP = ? ORDER BY idRack"),
                        {address, address});
  if (q.next()) {
    mcIP = AddressOrEmpty(q.value(0));
    mcPort = q.value(1).toInt();
  } else {
    mcIP.clear();
    mcPort = 0;
  }
}

void TdmGenerateMXConfig::BuildMatrixRecord(bool full) {
  matrix_ = std::make_unique<TMxMatrixList>();
  TMxMatrix& m = matrix_->Add();
  if (full) {
    // Tells one configuration from the next; not a checksum of anything.
    const int range = ReadSetting(Ini, ini::GenerateMaxChecksum);
    m.Stamp = range > 1 ? static_cast<int>(QRandomGenerator::global()->bounded(range)) : 0;
  } else {
    m.Stamp = ReadSetting(Ini, ini::GenerateChecksum);
  }
  m.LogicInputs = lInputs_ ? lInputs_->Count() : 0;
  m.LogicOutputs = lOutputs_ ? lOutputs_->Count() : 0;
  m.LinkMode = 0;
  m.IdRack = MasterRackId;
  m.ExternalResource1 = kernel_->IsExternalResourceActive(1);

  const TNtpSettings ntp = GetNtpSettings(MasterRackId);
  m.NTPServerIP = ntp.Server;
  m.NTPPoolInterval = ntp.Interval;
  m.LocalNTPServer = ntp.Local;
  m.TimeZone = ntp.TimeZone;

  GetMulticast(kernel_->GetMasterRackIP(), m.McIP, m.McPort);
  m.DSPVersion = dspLimits_.IniVersion == 2 ? 1 : 0;
  m.LocalPanels = SqlValue(Book(), QStringLiteral("SELECT COUNT(*) FROM LocalPanel")).toInt() > 0;
  m.Name = kernel_->GetMasterRackName().left(16);
  m.OptimizedCodecs = kernel_->OptimizedCodecsActive() ? 1 : 0;
  m.AlarmLog = ReadSetting(Ini, ini::GenerateAlarmLog);

  // The control-unit panel: where the control-unit step put the first of
  // its two placeholder inputs (-1 without control units: 0 here).
  m.CUPanelPosition = PanelPosition >= 1 ? PanelPosition : 0;
  qCDebug(lcConfig) << "Matrix record: stamp" << m.Stamp << "time zone" << m.TimeZone;
}

}  // namespace talmaro
