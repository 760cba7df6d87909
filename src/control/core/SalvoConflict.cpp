/*
 * Compares the crosspoints of a salvo with the live matrix and counts the conflicts. The
 * constructor installs the check as a callback on the model; a call reads the salvo's rows from
 * the book, and Classify then works out what the salvo would do to each row, looks for another
 * source blocking the output and, only if none does, judges the crosspoint's own state. The static
 * classifier depends on the columns Classify has filled before.
 */
#include "control/core/SalvoConflict.h"

#include <QDebug>
#include <iterator>

#include "common/udmResources.h"
#include "control/core/CrossPointList.h"
#include "control/core/LinkLog.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"

namespace talmaro {

QString SalvoConflictText(int conflictType) {
  static const char* const kTexts[] = {
      "Can't Connect Protected Crosspoint",
      "Can't Disconnect Protected Crosspoint",
      "Can't Disconnect Higher Connect Priority",
      "Can't Connect Higher Connect Priority",
      nullptr,
      "Can't UnProtect Higher Protected Priority",
      "Can't Change Protected Crosspoint",
      "Can't Connect in a not Allow Sum line Connected Higher Priority",
      "Can't Connect in a not Allow Sum line Connected and Protected",
      "Can't Override Protected Crosspoint",
      "Can't Override Protection in a not Allow Sum line Connected and Protected",
  };
  // The bound is checked before the null entry for 4; type 11 lies just past the 11 texts.
  if (conflictType < 0 || conflictType >= static_cast<int>(std::size(kTexts)) || !kTexts[conflictType]) return {};
  return Translate(QString::fromUtf8(kTexts[conflictType]));
}

TSalvoConflictChecker::TSalvoConflictChecker(TdmLVCStatus& model, std::function<TdmBook*()> book)
    : model_(model), book_(std::move(book)) {
  // The callback holds this, so the destructor must take it out while the model still exists.
  model_.SalvoConflictCheck = [this](int actionId, int userPriority, bool override, bool release) {
    return CheckSalvoConflict(actionId, userPriority, override, release);
  };
}

TSalvoConflictChecker::~TSalvoConflictChecker() { model_.SalvoConflictCheck = nullptr; }

int TSalvoConflictChecker::CheckSalvoConflict(int actionId, int userPriority, bool override, bool release) {
  conflicts_.Close();
  conflicts_.Open();
  int count = 0;
  if (ReadSalvo(actionId, release)) {
    // Rows without a conflict stay in the table too, but only the others are counted.
    for (TSalvoConflictRow& row : conflicts_.Rows) {
      Classify(row, userPriority, override, release);
      if (row.ConflictType != sctNone) ++count;
    }
  }
  if (count == 0) conflicts_.Close();
  return count;
}

bool TSalvoConflictChecker::ReadSalvo(int actionId, bool release) {
  // The book is asked for anew at each check, so no pointer to it is kept.
  TdmBook* book = book_ ? book_() : nullptr;
  if (!book) return false;
  const QString name = QStringLiteral("qrySalvoConflict");
  try {
    TBookDataSet* query = book->DataSet(name);
    // The action goes into one parameter only; the other gets -1.
    query->SetParam(QStringLiteral("pIdHwActionTake"), release ? -1 : actionId);
    query->SetParam(QStringLiteral("pIdHwActionRelease"), release ? actionId : -1);
    book->Open(name);
    for (int i = 0; i < query->RecordCount(); ++i) {
      auto value = [&](const char* column) { return query->Value(i, QString::fromLatin1(column)); };
      TSalvoConflictRow row;
      row.IdSalvo = value("IdSalvo").toInt();
      row.Name = value("Name").toString();
      row.InputLine = value("InputLine").toInt();
      row.InputName = value("InputName").toString();
      row.OutputLine = value("OutputLine").toInt();
      row.OutputName = value("OutputName").toString();
      row.Connect = value("Connect").toInt();
      row.Protect = value("Protect").toInt();
      conflicts_.Rows.push_back(std::move(row));
    }
    query->Close();
    return true;
  } catch (const EDatabaseError& e) {
    // Without its crosspoints the salvo cannot be checked; the controller
    // still applies its own priority rules when it runs it.
    qCWarning(lcLink).noquote() << QStringLiteral("Salvo conflict check of action %1 skipped:").arg(actionId)
                                << e.Message();
    // Rows read before the error are dropped, so a half-read salvo is not judged.
    conflicts_.EmptyTable();
    return false;
  }
}

void TSalvoConflictChecker::Classify(TSalvoConflictRow& row, int userPriority, bool override, bool release) const {
  if (release) {
    // Releasing undoes the salvo: its disconnections connect, its
    // protections are lifted and its unprotections protect.
    row.SalvoConnected = row.Connect == -1;
    // With user priority 3, a stored 1 gives priority -1 and action 0, a stored 0 gives 3 and
    // action 1, and a stored 2 gives -2 and action 2.
    row.SalvoProtectPri = row.Protect == 1 ? -1 : row.Protect == 0 ? userPriority : -2;
    row.SalvoProtectAction = row.Protect == 1 ? 0 : row.Protect == 2 ? 2 : 1;
  } else {
    row.SalvoConnected = row.Connect == 0;
    row.SalvoProtectPri = row.Protect == 0 ? -1 : row.Protect == 1 ? userPriority : -2;
    row.SalvoProtectAction = row.Protect;
  }
  row.SalvoConnectPri = row.SalvoConnected ? userPriority : -1;
  // Only a connection has to displace the other source of an output that
  // does not mix; a disconnection leaves the other inputs alone.
  int type = sctNone;
  if (row.SalvoConnected && !SalvoOutputAllowsMixing(row))
    type = FindBlockingCrosspoint(row.InputLine, row.OutputLine, override, userPriority);
  // These defaults stay when another input blocks the output or the model has no such crosspoint.
  row.CurrentConnected = false;
  row.CurrentConnectPri = -1;
  row.CurrentProtectPri = -1;
  if (type == sctNone) {
    if (const TCrossPoint* current = model_.CrossPoints().Find(row.InputLine, row.OutputLine)) {
      row.CurrentConnected = current->HasPhysicalConnection();
      row.CurrentConnectPri = current->ConnectPriority;
      row.CurrentProtectPri = current->ProtectPriority;
      type = ClassifySalvoConflict(row, userPriority, override);
    }
  }
  row.ConflictType = type;
}

int TSalvoConflictChecker::ClassifySalvoConflict(const TSalvoConflictRow& row, int userPriority, bool override) {
  // Protection is judged before connection. With the crosspoint protected at 5 and a user priority
  // of 3, protecting it without override gives sctChangeProtected, and with override
  // sctOverrideProtected.
  if (row.CurrentProtectPri >= 0) {
    int type = sctNone;
    switch (row.SalvoProtectAction) {
      case 0:
        // An equal priority is enough to lift a protection.
        if (userPriority < row.CurrentProtectPri) type = sctUnprotectHigherProtection;
        break;
      case 1:
        if (!override)
          type = sctChangeProtected;
        else if (row.SalvoProtectPri < row.CurrentProtectPri)
          type = sctOverrideProtected;
        break;
      default:
        // A salvo that leaves the protection alone conflicts when it connects or breaks a
        // protected crosspoint, whatever the override or user priority.
        if (row.SalvoConnected)
          type = sctConnectProtected;
        else if (row.CurrentConnected)
          type = sctDisconnectProtected;
        break;
    }
    if (type != sctNone) return type;
  }
  // Reached also when the protection raised no conflict, since the connect priority may still
  // stand in the way.
  if (!row.CurrentConnected) return sctNone;
  if (row.SalvoConnected) return row.SalvoConnectPri < row.CurrentConnectPri ? sctConnectHigherPriority : sctNone;
  return userPriority < row.CurrentConnectPri ? sctDisconnectHigherPriority : sctNone;
}

bool TSalvoConflictChecker::SalvoOutputAllowsMixing(const TSalvoConflictRow& row) const {
  const TLVCLogicItem* output = model_.GetLogicItem(row.OutputLine, false);
  // An unknown output counts as mixing, which skips the search for a blocking input.
  return !output || output->AllowMixing;
}

int TSalvoConflictChecker::FindBlockingCrosspoint(int inputLine, int outputLine, bool override,
                                                  int userPriority) const {
  const TCrossPointList& list = model_.CrossPoints();
  for (int i = 0; i < list.Count(); ++i) {
    const TCrossPoint* other = list.Items(i);
    if (other->OutputLine != outputLine || other->InputLine == inputLine || !other->HasPhysicalConnection()) continue;
    if (other->ProtectPriority >= 0) {
      // The first blocking crosspoint in list order decides the type. One protected at 4 stops
      // priority 3 even with override; priority 4 passes, and its connect priority is then not
      // compared.
      if (!override) return sctNoMixingConnectedProtected;
      if (userPriority < other->ProtectPriority) return sctOverrideNoMixingProtected;
    } else if (userPriority < other->ConnectPriority) {
      return sctNoMixingConnectedHigher;
    }
  }
  return sctNone;
}

}  // namespace talmaro
