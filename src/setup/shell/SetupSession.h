#pragma once
// Everything a window of TalmaroSetup works with, handed to it in its
// constructor: the SQL engine, the kernel, the open book, the security
// module and the settings. Made at the program's start; it holds what the
// program has opened, and each module stays null until the program opens
// it. It frees them in the reverse order of their dependence.

#include <memory>

#include "common/cdsIni.h"

namespace talmaro {

class TdmBook;
class TdmKernel;
class TdmSQLEngine;
class TdmSecurity;

class TSetupSession {
 public:
  TSetupSession();
  ~TSetupSession();
  TSetupSession(const TSetupSession&) = delete;
  TSetupSession& operator=(const TSetupSession&) = delete;

  // The book module of the engine's open book; null while none is open.
  TdmBook* Book() const;

  std::unique_ptr<TdmSQLEngine> Engine;
  std::unique_ptr<TdmKernel> Kernel;
  std::unique_ptr<TdmSecurity> Security;
  TdsIni Settings;
};

}  // namespace talmaro
