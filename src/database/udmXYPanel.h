#pragma once
// Services the book editors share: the XY panel data module of the panel
// editors, the combo entry object TObjectID and the filling of a combo from
// a book query limited to a working group.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;

namespace talmaro {

class TBookDataSet;
class TdmSQLEngine;

// A combo entry's object: the id of the row it stands for and a second
// number.
struct TObjectID {
  TObjectID() = default;
  TObjectID(int id, int value) : Id(id), Value(value) {}
  static TObjectID Create(int id, int value) { return TObjectID(id, value); }
  int Id = 0;
  int Value = 0;
};

// The data module of the XY panel editors: the book's XYPanel table.
class TdmXYPanel : public QObject {
  Q_OBJECT
 public:
  explicit TdmXYPanel(TdmSQLEngine* engine = nullptr, QObject* parent = nullptr);
  ~TdmXYPanel() override;
  // idXYPanel, idKXYPanel, IdAccessProfile, Name, Alias of every panel.
  TBookDataSet* tbXYPanel() const { return table_; }
  // Closes and reopens the table (after panels were added or deleted).
  void Reopen();

 private:
  TdmSQLEngine* engine_;
  TBookDataSet* table_;
};

// The XY panel module of the setup program, or none.
extern TdmXYPanel* dmXYPanel;

// The operate test for a row's access profile: rows of the salvo and macro
// queries of the operator program are offered only when it accepts them. By
// default the logged-on user's CheckOperateAccess (every row before logon);
// unset, every row is accepted.
extern std::function<bool(int idAccessProfile)> BookOperateTest;
// The setup test for a row's access profile: the pick lists of the book
// editors offer a row only when it accepts it. By default the logged-on
// user's CheckSetupAccess (every row before logon).
extern std::function<bool(int idAccessProfile)> BookSetupTest;

// One entry a combo would list.
struct TComboEntry {
  QString Name;
  TObjectID Object;
};

// The entries FillComboByGroup lists: Query is opened (with IdWorkingGroup
// set when a group is given) and gives one entry per row, NAME with the
// row's first column; rows of QRYSALVOSLVC and QRYMACROSLVC pass the operate
// test first.
std::vector<TComboEntry> ComboEntriesByGroup(TBookDataSet& query, std::optional<int> idWorkingGroup);
// Fills Combo with those entries (each entry's data a TObjectID); the group
// is the selected entry of GroupCombo when it has one; selects the first
// entry.
void FillComboByGroup(QComboBox* groupCombo, QComboBox& combo, TBookDataSet& query);
// The entries of Query's rows (NAME, first column) whose IdAccessProfile
// passes the setup test.
std::vector<TComboEntry> ComboEntriesBySetupAccess(TBookDataSet& query);
// Fills Combo with those entries and selects the first.
void FillComboBySetupAccess(QComboBox& combo, TBookDataSet& query);
// The index of the first entry whose TObjectID has that Id; -1 when none.
int FindComboItemById(const QComboBox& combo, int id);

}  // namespace talmaro

Q_DECLARE_METATYPE(talmaro::TObjectID)
