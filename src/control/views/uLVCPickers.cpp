#include "control/views/uLVCPickers.h"

#include <QComboBox>

#include "database/SecurityObjects.h"
#include "database/udmBook.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"

namespace talmaro {

namespace {

bool NamedAs(const TBookDataSet& query, const char* upperName) {
  return query.Name().toUpper() == QLatin1String(upperName);
}

// The working group chosen in the group combo, -1 (no rows) without one.
int SelectedGroup(const QComboBox* groupCombo) {
  if (!groupCombo || groupCombo->currentIndex() < 0) return -1;
  const QVariant data = groupCombo->currentData();
  return data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : -1;
}

// The profile is among those the logged-on user may use; a row without a
// profile (0) always is. Before any user was loaded there is no list, and
// only such rows pass.
bool ProfileAllowed(const TdmSecurity* security, int idAccessProfile) {
  if (idAccessProfile == 0) return true;
  return security && security->AllowedProfiles && security->AllowedProfiles->FindProfile(idAccessProfile) >= 0;
}

// The user's operate test; refused before any user was loaded (but a row
// without a profile passes).
bool OperateAllowed(const TdmSecurity* security, int idAccessProfile) {
  if (idAccessProfile == 0) return true;
  return security && security->CurrentSecurity && security->CurrentSecurity->CheckOperateAccess(idAccessProfile);
}

// Opens the query (with its working group when one is given), hands every
// row to AddRow, closes the query and selects the combo's first entry.
template <class AddRow>
void WalkQuery(const TPickerSource& source, QComboBox& combo, TBookDataSet& query, const int* idWorkingGroup,
               AddRow addRow) {
  if (idWorkingGroup) query.SetParam(QStringLiteral("IdWorkingGroup"), *idWorkingGroup);
  query.Close();
  query.Open(source.Book);
  for (int row = 0; row < query.RecordCount(); ++row) addRow(row);
  query.Close();
  combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

int FirstColumn(const TBookDataSet& query, int row) { return query.data(query.index(row, 0), Qt::EditRole).toInt(); }

int Profile(const TBookDataSet& query, int row) { return query.Value(row, QStringLiteral("IdAccessProfile")).toInt(); }

// An entry with its object and the priorities EnableByPriority reads.
template <class T>
void AddEntry(QComboBox& combo, const QString& name, const T& object, int priority) {
  combo.addItem(name, QVariant::fromValue(object));
  const int index = combo.count() - 1;
  combo.setItemData(index, priority, TdmSecurity::RequiredPriorityRole);
  combo.setItemData(index, priority, TdmSecurity::SalvoPriorityRole);
}

QString NameOf(const TBookDataSet& query, int row) { return query.Value(row, QStringLiteral("NAME")).toString(); }

// The salvos or macros of the selected group: rows of the operator's own
// query (CheckedName) pass the allowed list and the operate test, rows of
// any other query all pass; MakeObject gives a row's entry object.
template <class MakeObject>
void FillActionCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& combo, TBookDataSet& query,
                     const char* checkedName, MakeObject makeObject) {
  combo.clear();
  const int group = SelectedGroup(groupCombo);
  const bool checked = NamedAs(query, checkedName);
  WalkQuery(source, combo, query, &group, [&](int row) {
    const int profile = Profile(query, row);
    if (checked && !(ProfileAllowed(source.Security, profile) && OperateAllowed(source.Security, profile))) return;
    AddEntry(combo, NameOf(query, row), makeObject(row), 0);
  });
}

}  // namespace

void FillComboFromQuery(const TPickerSource& source, QComboBox& combo, TBookDataSet& query) {
  combo.clear();
  WalkQuery(source, combo, query, nullptr,
            [&](int row) { AddEntry(combo, NameOf(query, row), TObjectID::Create(FirstColumn(query, row), 0), 0); });
}

void FillLogicLineCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& lineCombo, TBookDataSet& query,
                        bool clear, bool hardwareIds) {
  if (clear) lineCombo.clear();
  const int group = SelectedGroup(groupCombo);
  const bool lines = NamedAs(query, "QRYINPUTLOGICLINES") || NamedAs(query, "QRYOUTPUTLOGICLINES");
  const QString idColumn = hardwareIds ? QStringLiteral("IdHwLogicLine") : QStringLiteral("IdLogicLine");
  WalkQuery(source, lineCombo, query, &group, [&](int row) {
    if (!lines || !ProfileAllowed(source.Security, Profile(query, row))) return;
    const QVariant id = query.Value(row, idColumn);
    if (id.isNull()) return;
    AddEntry(lineCombo, NameOf(query, row), TObjectID::Create(id.toInt(), 0), 0);
  });
}

void FillSalvoCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& salvoCombo, TBookDataSet& query) {
  FillActionCombo(source, groupCombo, salvoCombo, query, "QRYSALVOSLVC", [&](int row) {
    return TSalvoAction::Create(query.Value(row, QStringLiteral("IdHwActionTake")).toInt(), 0,
                                query.Value(row, QStringLiteral("IdHwActionRelease")).toInt());
  });
}

void FillMacroCombo(const TPickerSource& source, QComboBox* groupCombo, QComboBox& macroCombo, TBookDataSet& query) {
  FillActionCombo(source, groupCombo, macroCombo, query, "QRYMACROSLVC",
                  [&](int row) { return TObjectID::Create(FirstColumn(query, row), 0); });
}

}  // namespace talmaro
