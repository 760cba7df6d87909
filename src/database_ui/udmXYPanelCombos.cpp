// Filling a combo box with the entries of a book query, and finding an
// entry by its object's id.

#include "database_ui/udmXYPanelCombos.h"

#include <QComboBox>

namespace talmaro {

// The group is read before the target combo is cleared. It stays unset when there is no group
// combo, nothing is selected in it, or the selected entry's data is not a TObjectID.
void FillComboByGroup(const QSqlDatabase& book, QComboBox* groupCombo, QComboBox& combo, TBookDataSet& query) {
  std::optional<int> group;
  if (groupCombo && groupCombo->currentIndex() >= 0) {
    const QVariant data = groupCombo->currentData();
    if (data.canConvert<TObjectID>()) group = data.value<TObjectID>().Id;
  }
  combo.clear();
  for (const TComboEntry& e : ComboEntriesByGroup(book, query, group))
    combo.addItem(e.Name, QVariant::fromValue(e.Object));
  // An empty result leaves the combo without a selection (index -1).
  if (combo.count() > 0) combo.setCurrentIndex(0);
}

void FillComboBySetupAccess(const QSqlDatabase& book, QComboBox& combo, TBookDataSet& query) {
  combo.clear();
  for (const TComboEntry& e : ComboEntriesBySetupAccess(book, query))
    combo.addItem(e.Name, QVariant::fromValue(e.Object));
  if (combo.count() > 0) combo.setCurrentIndex(0);
}

int FindComboItemById(const QComboBox& combo, int id) {
  for (int i = 0; i < combo.count(); ++i) {
    const QVariant data = combo.itemData(i);
    // Entries whose data is not a TObjectID are skipped, so they cannot match by way of a default
    // id, not even when 0 is sought.
    if (data.canConvert<TObjectID>() && data.value<TObjectID>().Id == id) return i;
  }
  return -1;
}

}  // namespace talmaro
