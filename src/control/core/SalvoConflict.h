#pragma once
// The salvo conflict check: before the operator takes or releases a salvo,
// each of its crosspoints is set against the crosspoints, protections and
// priorities the matrix reports now. The result is the conflict table
// rxConflict, one row per salvo crosspoint with the conflict type; the
// conflict window lists it and lets the operator run the salvo anyway or
// cancel it.

#include <QString>
#include <functional>

#include "control/core/LVCStatusTables.h"

namespace talmaro {

class TdmBook;
class TdmLVCStatus;

// Conflict types. 4 is never produced; 11 is no conflict.
enum TSalvoConflictType : int {
  sctConnectProtected = 0,
  sctDisconnectProtected = 1,
  sctDisconnectHigherPriority = 2,
  sctConnectHigherPriority = 3,
  sctUnprotectHigherProtection = 5,
  sctChangeProtected = 6,
  sctNoMixingConnectedHigher = 7,
  sctNoMixingConnectedProtected = 8,
  sctOverrideProtected = 9,
  sctOverrideNoMixingProtected = 10,
  sctNone = 11,
};

// One crosspoint of the salvo. Lines are hardware ids (a conference, VoIP
// or codec input by its IdHwLogicIO).
struct TSalvoConflictRow {
  int IdSalvo = 0;
  QString Name;  // the salvo
  int InputLine = 0;
  QString InputName;
  int OutputLine = 0;
  QString OutputName;
  int Connect = 0;  // as stored: 0 connect, -1 release
  int Protect = 0;  // as stored: 1 protect, 0 unprotect, 2 leave as it is
  // What the salvo does to the crosspoint: SalvoProtectAction 0 removes the
  // protection, 1 protects, 2 leaves it; SalvoProtectPri -1 removes, -2
  // leaves, else the priority it protects with; SalvoConnectPri -1 when
  // the salvo does not connect.
  int SalvoProtectAction = 2;
  bool SalvoConnected = false;
  int SalvoConnectPri = -1;
  int SalvoProtectPri = -2;
  // The crosspoint as the matrix reports it now (-1: no priority).
  bool CurrentConnected = false;
  int CurrentConnectPri = -1;
  int CurrentProtectPri = -1;
  int ConflictType = sctNone;
};

// The text the conflict window shows for a type, translated; empty for no
// conflict (11), for 4 and for any other value.
QString SalvoConflictText(int conflictType);

class TSalvoConflictChecker {
 public:
  // Plugs the check into the model's CheckSalvoConflict until it is
  // destroyed (before the model). Book: answers, at each check, the book
  // module whose qrySalvoConflict lists the salvo's crosspoints (none: no
  // conflict is found).
  explicit TSalvoConflictChecker(TdmLVCStatus& model, std::function<TdmBook*()> book);
  ~TSalvoConflictChecker();
  TSalvoConflictChecker(const TSalvoConflictChecker&) = delete;
  TSalvoConflictChecker& operator=(const TSalvoConflictChecker&) = delete;

  // Fills rxConflict with the crosspoints of the salvo fired by ActionId
  // (its release action when Release) and answers how many conflict. With
  // none (or when the salvo cannot be read) the table is left closed and
  // empty; otherwise it stays open with every row.
  int CheckSalvoConflict(int actionId, int userPriority, bool override, bool release);

  // The conflict table of the last check, for the conflict window.
  const TMemTable<TSalvoConflictRow>& rxConflict() const { return conflicts_; }

  // The type the crosspoint's own state gives, from the salvo and current
  // columns of the row.
  static int ClassifySalvoConflict(const TSalvoConflictRow& row, int userPriority, bool override);
  // The allow-mixing flag of the row's output logic line; true when the
  // model does not know the output.
  bool SalvoOutputAllowsMixing(const TSalvoConflictRow& row) const;
  // The type caused by another input's connected crosspoint on Output (11
  // when none stands in the way).
  int FindBlockingCrosspoint(int inputLine, int outputLine, bool override, int userPriority) const;

 private:
  bool ReadSalvo(int actionId, bool release);
  void Classify(TSalvoConflictRow& row, int userPriority, bool override, bool release) const;

  TdmLVCStatus& model_;
  std::function<TdmBook*()> book_;
  TMemTable<TSalvoConflictRow> conflicts_;
};

}  // namespace talmaro
