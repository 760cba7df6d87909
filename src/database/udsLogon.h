#pragma once
// A holder of the credentials for a share or console logon: share path,
// user, password and the local drive it would be mapped to. Nothing in the
// programs connects through it; the SQL engine keeps one for the console
// ("config", its password from the settings).

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace talmaro {

class TdsIni;

class TdsLogon : public QObject {
 public:
  explicit TdsLogon(QObject* parent = nullptr) : QObject(parent) {}

  QString Path;
  QString User;
  QString Password;

  // A drive letter followed by ":", or empty.
  QString LocalUnit() const { return localUnit_; }
  // One character c becomes c + ":"; two characters ending with ":" are
  // kept; anything else empties it.
  void SetLocalUnit(const QString& value);

  // Report event: sender, error code, text.
  std::function<void(QObject*, int, const QString&)> OnMessage;

 private:
  QString localUnit_;
};

// The console logon of the SQL engine: user "config", the password of the
// setting [SECURITY] ConsolePassword.
std::unique_ptr<TdsLogon> CreateConsoleLogon(TdsIni& ini, QObject* parent = nullptr);

}  // namespace talmaro
