#pragma once
// Everything a window of TalmaroLVC works with, handed to it in its
// constructor: the SQL engines, the kernel, the active book, the action
// rights, the security module, the live model, the controller link, the
// take and the salvo conflict check, the operator views' data modules, and
// the settings. The main window holds the one session of the program and
// makes its modules as its start-up reaches them, so each is null until
// then; the session frees them in the reverse order of their dependence,
// the link first.
//
// The session links its modules to one another (LinkModules); the only
// program-wide state it sets is the pick lists' access tests of the
// database layer (UsePickListSecurity), cleared when it frees them.

#include <memory>

#include "common/DspLimits.h"
#include "common/cdsIni.h"

namespace talmaro {

struct TPickerSource;
class TLogicTake;
class TSalvoConflictChecker;
class TdmActions;
class TdmBook;
class TdmBookSettings;
class TdmKernel;
class TdmLVCDatabase;
class TdmLVCStatus;
class TdmNetwork;
class TdmSQLEngine;
class TdmSQLEngineLVC;
class TdmSecurity;
class TdmVoIP;
class TdmVuMeters;

class TLvcSession {
 public:
  TLvcSession();
  // Frees the modules (see Free).
  ~TLvcSession();
  TLvcSession(const TLvcSession&) = delete;
  TLvcSession& operator=(const TLvcSession&) = delete;

  // The book module of the engine's open book; null while none is open.
  TdmBook* Book() const;
  // What the line, salvo and macro pickers read: the security module and
  // the engine's book connection.
  TPickerSource Pickers() const;
  // Links what the session has made: every book the engine opens to the
  // session's security and kernel modules, the book editors' pick lists to
  // its security module. Called when the engine is made and again when the
  // security module is.
  void LinkModules();
  // The modules freed: the VoIP monitor and the link (its worker and
  // sockets) first, then what they reported to, the engines last.
  void Free();

  std::unique_ptr<TdmSQLEngine> Engine;
  std::unique_ptr<TdmSQLEngineLVC> EngineLVC;
  std::unique_ptr<TdmSecurity> Security;
  std::unique_ptr<TdmKernel> Kernel;
  std::unique_ptr<TdmActions> Actions;
  // The live model of the matrix; windows watch Live->Events().
  std::unique_ptr<TdmLVCStatus> Live;
  std::unique_ptr<TSalvoConflictChecker> Conflicts;
  std::unique_ptr<TLogicTake> Take;
  std::unique_ptr<TdmLVCDatabase> LvcDatabase;
  std::unique_ptr<TdmBookSettings> BookSettings;
  // The controller link.
  std::unique_ptr<TdmNetwork> Link;
  std::unique_ptr<TdmVuMeters> VuMeters;
  // Only when the kernel has a VoIP card.
  std::unique_ptr<TdmVoIP> VoIP;
  TdsIni Settings;
  // The limits of a DSP card of this station's matrix, read at start.
  TDspLimits DspLimits;
};

}  // namespace talmaro
