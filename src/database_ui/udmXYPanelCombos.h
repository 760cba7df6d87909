#pragma once
// The window side of the XY panel module's pick lists: a combo box filled
// with the entries of a book query (ComboEntriesByGroup,
// ComboEntriesBySetupAccess of database/udmXYPanel.h), each entry's data a
// TObjectID, and an entry found by its object's id.

#include "database/udmXYPanel.h"

class QComboBox;
class QSqlDatabase;

namespace talmaro {

class TBookDataSet;

// Fills Combo with the entries of ComboEntriesByGroup; the group is the
// selected entry of GroupCombo when it has one; selects the first entry.
void FillComboByGroup(const QSqlDatabase& book, QComboBox* groupCombo, QComboBox& combo, TBookDataSet& query);
// Fills Combo with the entries of ComboEntriesBySetupAccess and selects the
// first.
void FillComboBySetupAccess(const QSqlDatabase& book, QComboBox& combo, TBookDataSet& query);
// The index of the first entry whose TObjectID has that Id; -1 when none.
int FindComboItemById(const QComboBox& combo, int id);

}  // namespace talmaro
