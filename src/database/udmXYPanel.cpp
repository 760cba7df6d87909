/*
 * Gives the panel editors the book's XYPanel table and turns book queries into pick list entries.
 * Two program-wide access tests, installed by UsePickListSecurity, are consulted row by row while
 * a list is being filled, so a list reflects the access of the user logged on at that moment and
 * does not change afterwards.
 */
#include "database/udmXYPanel.h"

#include "database/SecurityObjects.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"

namespace talmaro {

std::function<bool(int idAccessProfile)> BookOperateTest;
std::function<bool(int idAccessProfile)> BookSetupTest;

// The tests keep the bare pointer and read CurrentSecurity at each call, so a later logon takes
// effect without installing them again. The module must therefore outlive them: pass null before
// it is freed.
void UsePickListSecurity(const TdmSecurity* security) {
  if (!security) {
    BookOperateTest = nullptr;
    BookSetupTest = nullptr;
    return;
  }
  BookOperateTest = [security](int idAccessProfile) {
    return !security->CurrentSecurity || security->CurrentSecurity->CheckOperateAccess(idAccessProfile);
  };
  BookSetupTest = [security](int idAccessProfile) {
    return !security->CurrentSecurity || security->CurrentSecurity->CheckSetupAccess(idAccessProfile);
  };
}

// The table is a child of this object, which frees it, also when the check below throws. It is not
// opened here; Reopen or LocatePanel does that.
TdmXYPanel::TdmXYPanel(TdmSQLEngine* engine, QObject* parent)
    : QObject(parent),
      engine_(engine),
      table_(new TBookDataSet(QStringLiteral("tbXYPanel"),
                              QStringLiteral("SELECT idXYPanel, idKXYPanel, IdAccessProfile, Name, Alias FROM XYPanel "
                                             "ORDER BY idXYPanel"),
                              this)) {
  if (!engine_) throw EDatabaseError(QStringLiteral("No database engine"));
}

TdmXYPanel::~TdmXYPanel() = default;

void TdmXYPanel::Reopen() {
  table_->Close();
  table_->Open(engine_->ConnBook());
}

std::vector<TComboEntry> ComboEntriesByGroup(const QSqlDatabase& book, TBookDataSet& query,
                                             std::optional<int> idWorkingGroup) {
  // Without a group the parameter keeps whatever the query already holds. It is set before the
  // query is closed and opened, so that the new run uses it.
  if (idWorkingGroup) query.SetParam(QStringLiteral("IdWorkingGroup"), *idWorkingGroup);
  query.Close();
  query.Open(book);
  const bool checked = query.Name().compare(QStringLiteral("QRYSALVOSLVC"), Qt::CaseInsensitive) == 0 ||
                       query.Name().compare(QStringLiteral("QRYMACROSLVC"), Qt::CaseInsensitive) == 0;
  std::vector<TComboEntry> entries;
  for (int row = 0; row < query.RecordCount(); ++row) {
    // A null access profile reaches the test as 0. Rows of other queries are listed without asking
    // the test.
    if (checked && BookOperateTest && !BookOperateTest(query.Value(row, QStringLiteral("IdAccessProfile")).toInt()))
      continue;
    // The id is taken by position, not by name: a query used here must select its id as the first
    // column.
    entries.push_back({query.Value(row, QStringLiteral("NAME")).toString(),
                       TObjectID::Create(query.data(query.index(row, 0), Qt::EditRole).toInt(), 0)});
  }
  return entries;
}

std::vector<TComboEntry> ComboEntriesBySetupAccess(const QSqlDatabase& book, TBookDataSet& query) {
  query.Close();
  query.Open(book);
  std::vector<TComboEntry> entries;
  for (int row = 0; row < query.RecordCount(); ++row) {
    if (BookSetupTest && !BookSetupTest(query.Value(row, QStringLiteral("IdAccessProfile")).toInt())) continue;
    entries.push_back({query.Value(row, QStringLiteral("NAME")).toString(),
                       TObjectID::Create(query.data(query.index(row, 0), Qt::EditRole).toInt(), 0)});
  }
  return entries;
}

}  // namespace talmaro
