#pragma once
// Services the book editors share: the XY panel data module of the panel
// editors, the combo entry object TObjectID and the entries of a pick list
// from a book query limited to a working group (the combo boxes are filled
// with them in database_ui/udmXYPanelCombos.h).

#include <QMetaType>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace talmaro {

class TBookDataSet;
class TdmSQLEngine;
class TdmSecurity;

// A combo entry's object: the id of the row it stands for and a second
// number.
struct TObjectID {
  TObjectID() = default;
  TObjectID(int id, int value) : Id(id), Value(value) {}
  static TObjectID Create(int id, int value) { return TObjectID(id, value); }
  int Id = 0;
  int Value = 0;
};

// The book's XYPanel row being set up, with the kernel panel's address.
struct TXYPanelRow {
  int IdXYPanel = -1;
  int IdKXYPanel = -1;
  QString Name;
  QString Alias;
  QString IP;
};

// The data module of the XY panel editors: the book's XYPanel table.
class TdmXYPanel : public QObject {
  Q_OBJECT
 public:
  explicit TdmXYPanel(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmXYPanel() override;
  // idXYPanel, idKXYPanel, IdAccessProfile, Name, Alias of every panel.
  TBookDataSet* tbXYPanel() const { return table_; }
  // Closes and reopens the table (after panels were added or deleted).
  void Reopen();

  // ---- The panel being set up (udmXYPanelOpen.cpp) ----
  // Makes the book's row of the kernel panel current, creating it with its
  // user page (type 6, twelve user keys) as one change when missing. The
  // kernel panel's name replaces the book's at the next PostPanel. False
  // (nothing written) when neither the kernel panel nor a book row exists;
  // raises EDatabaseError when the book refuses a write (the book is then
  // as before).
  bool OpenPanel(int idKXYPanel);
  // idXYPanel of the current row; -1 without one.
  int CurrentPanelId() const { return current_.IdXYPanel; }
  // Makes the book's row of that idXYPanel current; false when there is
  // none.
  bool LocatePanel(int idXYPanel);
  // The current row; its Alias is what the setup window edits.
  TXYPanelRow& Panel() { return current_; }
  // A PanelKey row of the type (none: untyped) and no action; answers the
  // id the book gave it. Raises EDatabaseError.
  int NewPanelKey(std::optional<int> keyType);
  // Reads the current panel's users again: (IdUser, UserName) by IdUser,
  // users gone from the user table left out.
  void RefreshUsers();
  const std::vector<std::pair<int, QString>>& Users() const { return users_; }
  // Writes Name and Alias of the current row; raises EDatabaseError.
  void PostPanel();

 private:
  QSqlDatabase Book() const;
  bool ReadPanel(const QString& where, int id);

  TdmSQLEngine* engine_;
  TBookDataSet* table_;
  TXYPanelRow current_;
  std::vector<std::pair<int, QString>> users_;
};

// Inserts a PanelKey row of the type (none: untyped) and no action; answers
// the id the book gave it. Raises EDatabaseError.
int InsertPanelKey(const QSqlDatabase& book, std::optional<int> keyType);

// The operate test for a row's access profile: rows of the salvo and macro
// queries of the operator program are offered only when it accepts them;
// unset, every row is accepted.
// The setup test for a row's access profile: the pick lists of the book
// editors offer a row only when it accepts it; unset, every row is.
// Both are set by the program's session through UsePickListSecurity. They
// stay program-wide because the pick lists are filled from many editors
// of both programs that are handed the book alone, not the security module.
extern std::function<bool(int idAccessProfile)> BookOperateTest;
extern std::function<bool(int idAccessProfile)> BookSetupTest;

// Sets both tests to the logged-on user of that security module (every row
// before logon); null unsets them. Called by the session that owns the
// security module when it makes it and when it frees it.
void UsePickListSecurity(const TdmSecurity* security);

// One entry a combo would list.
struct TComboEntry {
  QString Name;
  TObjectID Object;
};

// The entries FillComboByGroup lists: Query is opened on the book's
// connection (with IdWorkingGroup set when a group is given) and gives one
// entry per row, NAME with the row's first column; rows of QRYSALVOSLVC and
// QRYMACROSLVC pass the operate test first.
std::vector<TComboEntry> ComboEntriesByGroup(const QSqlDatabase& book, TBookDataSet& query,
                                             std::optional<int> idWorkingGroup);
// The entries of Query's rows (NAME, first column), opened on the book's
// connection, whose IdAccessProfile passes the setup test.
std::vector<TComboEntry> ComboEntriesBySetupAccess(const QSqlDatabase& book, TBookDataSet& query);

}  // namespace talmaro

Q_DECLARE_METATYPE(talmaro::TObjectID)
