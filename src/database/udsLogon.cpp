/*
 * Normalises the drive of a logon holder and fills in the console logon from the settings.
 */
#include "database/udsLogon.h"

#include "common/SettingsKeys.h"

namespace talmaro {

// "D" gives "D:" and "D:" stays, but "D:\" has three characters and empties it.
void TdsLogon::SetLocalUnit(const QString& value) {
  if (value.size() == 1)
    localUnit_ = value + QLatin1Char(':');
  else if (value.size() == 2 && value.at(1) == QLatin1Char(':'))
    localUnit_ = value;
  else
    localUnit_.clear();
}

std::unique_ptr<TdsLogon> CreateConsoleLogon(TdsIni& ini, QObject* parent) {
  auto logon = std::make_unique<TdsLogon>(parent);
  logon->User = QStringLiteral("config");
  logon->Password = ReadSetting(ini, ini::SecurityConsolePassword);
  return logon;
}

}  // namespace talmaro
