#pragma once
// A host probe for tests: the addresses that answer are listed by the test,
// every question is recorded. Installed for the lifetime of a ScopedProbe,
// which puts the previous probe back.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/IcmpProbe.h"

namespace talmaro::test {

class ScriptedProbe final : public HostProbe {
 public:
  bool Echo(const QString& address, int commandPort, const std::function<void()>& idle) override;

  QSet<QString> answering;
  QStringList asked;
  QList<int> ports;  // the command port of each question
};

class ScopedProbe {
 public:
  ScopedProbe();
  ~ScopedProbe();
  ScopedProbe(const ScopedProbe&) = delete;
  ScopedProbe& operator=(const ScopedProbe&) = delete;
  ScriptedProbe& operator*() const { return *probe_; }
  ScriptedProbe* operator->() const { return probe_; }

 private:
  ScriptedProbe* probe_;
  std::unique_ptr<HostProbe> previous_;
};

}  // namespace talmaro::test
