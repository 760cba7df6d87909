#pragma once
// What a send works with: the SQL engine with the open book, the kernel
// module, the settings and what the send learnt of the frames' controller.
// The setup program's session (setup/shell/SetupSession.h) is one, with the
// windows' modules besides; the unattended send makes one of its own.

#include <memory>

#include "common/cdsIni.h"

namespace talmaro {

class TdmBook;
class TdmKernel;
class TdmSQLEngine;

class TSendSession {
 public:
  TSendSession();
  virtual ~TSendSession();
  TSendSession(const TSendSession&) = delete;
  TSendSession& operator=(const TSendSession&) = delete;

  // The book module of the engine's open book; null while none is open.
  TdmBook* Book() const;

  std::unique_ptr<TdmSQLEngine> Engine;
  std::unique_ptr<TdmKernel> Kernel;
  TdsIni Settings;
  // The frames' controller generation is above 1: what the send last learnt
  // from the settings or from the frame; configurations are built for it.
  bool ControllerV2 = true;
};

}  // namespace talmaro
