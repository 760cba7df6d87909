#pragma once
// The rules of the book window (TfmTalmaroBook) kept apart from its widgets:
// the pages and their grids, which toolbar buttons each page shows, the row
// styles of the line grids, the "nothing here" messages, and the four
// commands New, Edit, Delete and Access Profile with the page tools, all
// dispatched on the Tag of the active page through one table. The editors
// the commands open are the entries of TBookEditors; an entry left unset
// logs that it is missing and does nothing, so the window works before every
// editor exists.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

namespace talmaro {

class TAccessProfileTarget;
class TBookDataSet;
class TdmBook;

// The Tags of the book window's pages; the commands dispatch on them.
enum TBookPageTag : int {
  bptPhysicLines = 1,
  bptLogicLines = 2,
  bptIOResources = 3,
  bptMacros = 4,
  bptSalvos = 5,
  bptCross = 6,
  bptSchedule = 7,
  bptBookData = 9,
  bptPanic = 11,
  bptAlarm = 12,
  bptXYPanels = 13,
  bptSystemLog = 14,
  bptTouchPanel = 15,
  bptLocalPanel = 17,
  bptCUs = 18,
  bptRouter = 19,
};

// One column of a page's grid: caption, the data set's field, shown as a
// check box, or kept hidden.
struct TBookGridColumn {
  QString Caption;
  QString Field;
  bool Check = false;
  bool Hidden = false;
  // A stored date and time, shown as the programs show one.
  bool DateTime = false;
};

// One page of the window, in tab order.
struct TBookPageInfo {
  int Tag = 0;
  QString Caption;
  // The TdmBook data set the grid shows; empty for the pages with their
  // own controls.
  QString DataSet;
  std::vector<TBookGridColumn> Columns;
  // Shown only with [SHOW] CU on.
  bool OnlyWithCU = false;
};
const std::vector<TBookPageInfo>& BookPages();
const TBookPageInfo* BookPage(int tag);
// The pages shown for that [SHOW] CU value, in tab order.
std::vector<int> BookPageTags(bool showCU);

// The toolbar's buttons, as shown (visible) or usable (enabled).
struct TBookToolbar {
  bool Wizard = false;
  bool New = false;
  bool NewAlarmSchedule = false;
  bool Edit = false;
  bool Delete = false;
  bool CloneSchedule = false;
  bool AccessProfile = false;
  bool PurgePhysic = false;
  bool PurgeLogic = false;
  bool IS = false;
  bool ISTalkover = false;
  bool CUPassword = false;
  bool operator==(const TBookToolbar&) const = default;
};
// The buttons a page shows; HasLocalPanel chooses between New and Delete on
// the Local Panel page.
TBookToolbar BookToolbarFor(int tag, bool hasLocalPanel);
// The buttons usable with or without the right to edit books (action 23).
// Every button that writes the book needs it, the Access Profile, clone
// and control-unit buttons included.
TBookToolbar BookToolbarEnabled(bool mayEdit);
// The toolbar sits on every page but Book Data and System Log, whose own
// controls carry their commands.
bool BookPageHasToolbar(int tag);

// The message of an empty catalogue by Tag; empty for the pages where an
// empty list stops a command silently.
QString BookEmptyMessage(int tag);

// Row styles of the line grids.
enum class TBookRowStyle { Hardware, NoHardware, Blocked, CodecOn, CodecOff, DataLine };
struct TBookRowColours {
  QColor Text;  // invalid: the default text colour
  QColor Back;
};
TBookRowColours BookRowColours(TBookRowStyle style, bool selected);
TBookRowStyle PhysicLineRowStyle(bool hasLine, bool blocked, int lineStyle, int codec);
TBookRowStyle LogicLineRowStyle(int hasPhysicLines);
TBookRowStyle XYPanelRowStyle(bool inKernel);

// The editors and dialogs the window opens. Each takes the item's key (-1
// for a new item) and, where the window reads it, answers true on OK.
struct TBookEditors {
  std::function<bool(int)> PhysicLine;                                  // ShowBookPhysicLine
  std::function<bool(int)> LogicLine;                                   // ShowBookLogicLine
  std::function<bool(int)> IOResource;                                  // ShowBookIOResource
  std::function<bool(int)> Macro;                                       // ShowBookMacro
  std::function<bool(int)> Salvo;                                       // ShowBookSalvo
  std::function<bool()> CrossPoints;                                    // ShowCrossPoints
  std::function<bool(int id, bool readOnly, bool alarmMode)> Schedule;  // ShowScheduleSettings
  std::function<bool(int)> PanicFunction;                               // ShowBookPanicFunction
  std::function<bool(int)> AlarmFunction;                               // ShowBookAlarmFunction
  // SelectXYPanel: a kernel XY panel, -1 when none was chosen;
  // PositionXYPanel puts the XY panel module on a book panel;
  // SetupXYPanel: ShowSetupXYPanel for a kernel XY panel.
  std::function<int()> SelectXYPanel;
  std::function<void(int idXYPanel)> PositionXYPanel;
  std::function<bool(int idKXYPanel)> SetupXYPanel;
  std::function<bool(int)> TouchPanel;       // ShowTouchPanel
  std::function<bool(int)> CU;               // ShowBookCU
  std::function<bool()> RouterCrosspoints;   // ShowRouterCrosspoints
  std::function<void()> LinesWizard;         // the lines wizard
  std::function<void()> InternationalSound;  // the International Sound IDs
  std::function<void()> ISTalkover;          // the talkover list
  std::function<void()> CUPassword;          // the CU password
  // ShowLocalPanelMacro for a panel and a macro line (-1 new).
  std::function<bool(int idLocalPanel, int idLine)> LocalPanelMacro;
  // TfmModBookData for the inner page (0 working groups, 1 signal types),
  // on a new row or the current one.
  std::function<bool(int innerPage, bool isNew, int id)> BookData;
  // The user picker of a touch panel: a user id or -1.
  std::function<int(int idTouchPanel)> TouchPanelUser;
  // ApplyAccessProfile on the item's row.
  std::function<bool(TAccessProfileTarget& row, int idAccessProfile, const QString& caption, bool hidePriority)>
      AccessProfile;
};

// The commands of the window on the open book. The window tells it the
// current row of each page (the row of the page's data set, not of the
// grid) and reopens the data sets; the object decides what runs.
class TBookWindowLogic {
 public:
  TBookWindowLogic(TdmBook& book, TBookEditors editors);

  TdmBook& Book() const { return book_; }
  TBookEditors Editors;

  // The right to edit books (action 23); refused while unset.
  std::function<bool()> MayEdit;
  // Whether the user may see a row of that access profile; every row while
  // unset.
  std::function<bool(int idAccessProfile)> SetupAccess;
  // The kernel holds a local panel board; false when unset.
  std::function<bool()> KernelHasLocalPanelBoard;
  // Whether the window shows the control-unit pages ([SHOW] CU).
  bool ControlUnitPagesShown = false;
  // Called after a command to reopen the data set of a page (keeping the
  // row); by default the data set is reopened here.
  std::function<void(int tag)> Reopen;
  // The touch-panel list and its users: reopened by the window.
  std::function<void()> ReopenTouchPanels;
  // Current touch panel (IDTouchPanel, -1 none) and user (IDUser, -1).
  std::function<int()> CurrentTouchPanel;
  std::function<int()> CurrentTouchPanelUser;
  // Deleting a touch panel (TdmTouchPanel.DeletePanel, which asks itself).
  std::function<void(int idTouchPanel)> DeleteTouchPanel;
  std::function<void(int idUser)> AddTouchPanelUser;
  std::function<void(int idUser)> RemoveTouchPanelUser;

  // The data set of a page (with the local-panel macros for Tag 17: the
  // panels); null for pages without one.
  TBookDataSet* DataSet(int tag) const;
  // The current row of a page's data set (-1: none).
  void SetCurrentRow(int tag, int row);
  int CurrentRow(int tag) const;
  // The row of the local-panel macros grid.
  void SetCurrentMacroRow(int row) { macroRow_ = row; }
  // A value of the current row of a page; invalid without a row.
  QVariant CurrentValue(int tag, const QString& field) const;

  // The access filter: switched on for a page when it is first shown; a
  // filtered page shows only the rows the user may see.
  void FilterPage(int tag);
  bool IsFiltered(int tag) const;
  bool RowShown(int tag, int row) const;
  // The rows of the page's data set that the grid shows, in order.
  std::vector<int> ShownRows(int tag) const;

  // True when the page shows a row; otherwise its message (if any).
  bool CheckNotEmpty(int tag);

  void New(int tag);
  void Edit(int tag);
  void Delete(int tag);
  void AccessProfile(int tag);

  // --- Page tools ---
  void Wizard();
  void NewAlarmSchedule();
  // Copies the current schedule and its action object as one change and
  // opens the copy; -1 (and a message) when nothing was copied.
  int CloneSchedule();
  // Asks, then deletes every physical line without a kernel line / every
  // shown logic line without layers; Progress gets the rounded percentage.
  // Answers how many were deleted (-1 when the question was refused).
  int PurgePhysicLines(const std::function<void(int)>& progress);
  int PurgeLogicLines(const std::function<void(int)>& progress);
  bool LogicLineHasLayers(int idLogicLine);
  void ShowIS();
  void ShowISTalkover();
  void ShowCUPassword();
  // The local panel of the book exists.
  bool HasLocalPanel();
  void NewLocalPanelMacro();
  void EditLocalPanelMacro();
  void DeleteLocalPanelMacro();
  // The Book Data page: 0 working groups, 1 signal types.
  void EditBookData(int innerPage, bool isNew, int currentId);
  // Deletes the working group / signal type Id after the question;
  // Count is how many the list shows. True when deleted.
  bool DeleteBookData(int innerPage, int id, int count);
  void AddTouchPanelUserClick();
  void RemoveTouchPanelUserClick();

 private:
  struct TDispatch;
  const TDispatch* Find(int tag) const;
  bool Allowed(const char* command) const;
  void ReopenPage(int tag);
  void MovePrior(int tag);
  // The name of the current item of a page, shown in the delete question;
  // empty without a row.
  QString ItemName(int tag) const;
  bool ItemExists(const char* table, const char* key, int id) const;
  int CurrentId(int tag) const;
  void NewLocalPanel();
  void DeleteLocalPanel();
  // Asks Question, then runs Purge on every shown row of the page under
  // the progress; answers how many it deleted (-1 when refused).
  int PurgeRows(int tag, const QString& question, const std::function<bool(int row)>& purge,
                const std::function<void(int)>& progress);

  TdmBook& book_;
  std::map<int, int> rows_;
  std::map<int, bool> filtered_;
  int macroRow_ = 0;
};

// The system-log page's lists.
class TSystemLogLists {
 public:
  // The twelve options in their order and the two devices.
  static const QStringList& Options();
  static const QStringList& Devices();

  bool Active = false;
  // 0 "RAM", 1 "USB".
  int Device = 0;
  QStringList Available;
  QStringList Current;

  // From the book's SystemLog row (every option available and "RAM"
  // without one).
  void Load(TdmBook& book);
  // The stored text: the current options then the device.
  QStringList Lines() const;
  void Save(TdmBook& book) const;
  // ">": the available option Index to the end of the current list;
  // answers the available row to select next (0, or -1 when none is left).
  int Add(int index);
  // "<": the current option Index to the end of the available list.
  void Remove(int index);
  // ">>" and "<<": all of one list to the other, last first.
  void AddAll();
  void RemoveAll();
};

}  // namespace talmaro
