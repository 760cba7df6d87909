#pragma once
// The rules of the XY panel setup without a window: the key pages of a
// panel's user (read, a key given an action, a key emptied), the user's
// content lists (inputs, outputs, salvos, macros: read, add, delete, move)
// and the assignment of users to a panel with their pages.
//
// Every change of several rows is one change of the book: a failure raises
// EDatabaseError and leaves the book as it was. Rows naming lines, salvos,
// macros, users or keys that are gone are left out of the lists and shown
// as empty keys.

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace talmaro {

// Key types (PanelKeyType) and page types (PanelPageType).
enum TXYKeyType : int { xktNone = 0, xktSalvo = 1, xktMacro = 2, xktInput = 3, xktOutput = 4, xktUser = 5 };
enum TXYPageType : int {
  xptSalvos = 1,
  xptMacros = 2,
  xptInputs = 3,
  xptOutputs = 4,
  xptIdle = 5,
  xptUser = 6,
};
// The content lists of a user; the numbers are those of the setup window's
// list pages.
enum TXYList : int { xlInputs = 1, xlOutputs = 2, xlSalvos = 3, xlMacros = 4 };

constexpr int kXYPanelKeys = 12;

// The logic line types each list offers.
const std::vector<int>& XYInputLineTypes();
const std::vector<int>& XYOutputLineTypes();

// The page type a page of the setup window shows (5 input ... 10 user
// page); 0 for the others.
int XYPageTypeOfPage(int page);
// The key type the keys of a user's new page get; none on the idle page.
std::optional<int> XYKeyTypeOfPageType(int pageType);

// One key of the shown page.
struct TXYPanelKey {
  int IdKey = 0;  // 0: the page names no key, or a key that is gone
  int Type = 0;   // 0: no type chosen
  int Action = 0;
  QString TypeText;
  QString ActionText;
};
// The picture of a key: its type's when it has an action, else picture 0.
int XYKeyImage(const TXYPanelKey& key);

// One row of a content list.
struct TXYListItem {
  int Id = 0;
  QString Name;
  QString Alias;
  QString Third;  // line type description, or "Ask Confirmation" (True/False)
  int Order = 0;
};

class TXYPanelSetup {
 public:
  TXYPanelSetup(QSqlDatabase book, int idXYPanel);

  int PanelId() const { return panel_; }
  // The user whose pages and lists are set up; -1 for none.
  void SetUser(int idUser) { user_ = idUser; }
  int User() const { return user_; }

  // ---- Key pages ----
  // Reads the page of the page type (the user page of the panel for type
  // 6, the current user's otherwise); false, and twelve empty keys, when
  // the book has no such page.
  bool LoadKeys(int pageType);
  int PageType() const { return pageType_; }
  const std::array<TXYPanelKey, kXYPanelKeys>& Keys() const { return keys_; }
  // The type a click on key N starts from: its own, 0 when it has none.
  int KeyType(int n) const;
  // Key N of the loaded page acts on Id as Type; the item joins the user's
  // list when it is not there. One change; false (nothing written) when the
  // page has no such key.
  bool AssignKey(int n, int type, int idAction);
  // "Empty Key": the action becomes 0; on the idle page the type goes too.
  bool EmptyKey(int n);

  // ---- Content lists ----
  std::vector<TXYListItem> List(int list) const;
  // Adds the items in their order after the list's rows, those already
  // there skipped. One change.
  void AddItems(int list, const std::vector<int>& ids);
  // Deletes the item from the list and empties the keys of the user's own
  // pages that act on it. One change.
  void DeleteItem(int list, int id);
  // Exchanges the Order of row Index with the row before (Up) or after it
  // (a list with rows of one Order is numbered anew, the two exchanged);
  // answers the moved row's new index (Index at the ends).
  int MoveItem(int list, int index, bool up);

  // ---- Users of a panel ----
  // Users of the panel and the others: (IdUser, UserName, Priority).
  struct TUserRow {
    int IdUser = 0;
    QString UserName;
    QString Priority;
  };
  static std::vector<TUserRow> PanelUsers(const QSqlDatabase& book, int idXYPanel, bool assigned);
  // Assigns the user with a page of every page type but the user page,
  // twelve new keys each. One change; raises EDatabaseError.
  static void AddUser(const QSqlDatabase& book, int idXYPanel, int idUser);
  // Deletes the user's pages with their keys and the assignment; the
  // user's content lists stay. One change; raises EDatabaseError.
  static void RemoveUser(const QSqlDatabase& book, int idXYPanel, int idUser);

 private:
  void AddLine(int line, int list);
  void AddListRow(int list, int id, int order);
  bool InList(int list, int id) const;
  QString ActionText(int type, int id) const;

  QSqlDatabase book_;
  int panel_;
  int user_ = -1;
  int pageType_ = 0;
  int page_ = -1;  // IdPanelPage of the loaded page
  std::array<TXYPanelKey, kXYPanelKeys> keys_{};
};

// A kernel panel the book does not use yet.
struct TKernelXYPanel {
  int IdKXYPanel = 0;
  QString Name;
  QString IP;
  QString Mask;
  QString Gateway;
  QString PanelModel;
};
// The kernel panels without an XYPanel row in the book, by name.
std::vector<TKernelXYPanel> AvailableKernelXYPanels(const QSqlDatabase& book);

// One delete statement each.
void DeletePanelPage(const QSqlDatabase& book, int idPanelPage);
void DeletePanelKey(const QSqlDatabase& book, int idKey);

}  // namespace talmaro
