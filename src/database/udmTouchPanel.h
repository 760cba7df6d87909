#pragma once
// The touch panel data module of both programs: the book's touch panels
// (TouchPanel), their buttons (TouchPanelButtons) and the users who may see
// them (TouchPanelUsers). It holds the current panel and edits its buttons
// in memory until SaveButtons writes them, so that a designer can be left
// without a trace. TalmaroLVC only selects the panel it shows.
//
// Every change of several statements is one change of the book (TSqlChange):
// a failure leaves the book as it was.

#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

namespace talmaro {

class TdmSQLEngine;

// "Position" of a panel: where TalmaroLVC shows it.
enum TTouchPanelPosition : int {
  tppFloating = 0,
  tppTop = 1,
  tppBottom = 2,
  tppLeft = 3,
  tppRight = 4,
  tppFullScreen = 5,
};

// "WorkMode" of a button.
enum TTouchWorkMode : int {
  twmClick = 0,   // "Exec On Click"
  twmToggle = 1,  // "Exec On Button Up or Down"
  twmPtt = 2,     // "Exec On PTT Click"
};

// "OnDownActionType" / "OnUpActionType": the action is a macro id (0) or a
// salvo id (1 and 2).
enum TTouchActionType : int {
  tatExecMacro = 0,
  tatTakeSalvo = 1,
  tatReleaseSalvo = 2,
};

// The texts of the lists of positions, work modes and action types.
QStringList TouchPanelPositionTexts();
QStringList TouchWorkModeTexts();
QStringList TouchActionTypeTexts();

// One TouchPanel row.
struct TTouchPanelRow {
  int IDTouchPanel = -1;
  QString PanelName;
  int Position = -1;  // -1 when none is stored
  int PanelWidth = 0;
  int PanelHeight = 0;
  int ButtonWidth = 64;
  int ButtonHeight = 64;
};

// One button row as the module keeps it in memory; DeleteItem marks a row
// that SaveButtons removes.
struct TTouchButtonRow {
  int IDButton = 0;
  int IDTouchPanel = 0;
  QString ButtonName;
  int WorkMode = twmClick;
  bool AskConfirmation = false;
  int XPos = 4;
  int YPos = 3;
  int OnDownActionType = tatExecMacro;
  int OnDownAction = 0;
  int OnUpActionType = tatExecMacro;
  int OnUpAction = 0;
  int FontColor = 0;
  int ButonColor = 0xFFFFFF;
  int ButtonWidth = 128;
  int ButtonHeight = 64;
  int FontSize = 10;
  int IdGroup = 0;
  int Priority = 0;
  bool DeleteItem = false;
};

// The appearance of the last button loaded, added or changed: the defaults
// a new button is offered.
struct TLastButtonValues {
  int X = 4;
  int Y = 3;
  int Width = 128;
  int Height = 64;
  int FontSize = 10;
  int FontColor = 0;
  int ButtonColor = 0xFFFFFF;
};

// The extent of the buttons SaveButtons kept.
struct TTouchExtent {
  int MaxRight = 0;
  int MaxBottom = 0;
};

class TdmTouchPanel : public QObject {
  Q_OBJECT
 public:
  explicit TdmTouchPanel(TdmSQLEngine* engine, QObject* parent = nullptr);
  ~TdmTouchPanel() override;

  int GetPanelId() const { return panelId_; }
  // Sets the current panel without loading anything.
  void SetPanelId(int id) { panelId_ = id; }

  // TalmaroLVC: makes the panel current and reads its row, no buttons.
  // Raises EDatabaseError "Touch Panel not found" (current -1) when absent.
  void SelectPanel(int id);
  // A new TouchPanel row (buttons of 64 by 64), current and being edited;
  // the memory buttons emptied. Answers its id.
  int NewPanel();
  // Loads the panel's buttons into memory and makes it current, its row
  // being edited. Raises "Touch Panel not found" (current -1) when absent.
  void OpenPanel(int id);
  // The current panel's row (read by SelectPanel, NewPanel or OpenPanel);
  // edits go into the book with PostPanel.
  TTouchPanelRow& Panel() { return panel_; }
  bool Editing() const { return editing_; }
  // Writes the row being edited; nothing otherwise.
  void PostPanel();

  // Adds a button to memory with the next temporary id (-1, -2, ...), of
  // the current panel; -1 without one. Remembers its appearance.
  int AddButton(const TTouchButtonRow& values);
  // Edits the memory row of that id with the values (not its id, panel or
  // priority); false without a current panel or such a row.
  bool UpdateButton(int id, const TTouchButtonRow& values);
  // Sets position, size and priority of the row; remembers position and
  // size. False without a current panel or such a row.
  bool MoveButton(int id, int xPos, int yPos, int width, int height, int priority);
  // Marks the row for deletion by SaveButtons.
  bool MarkButtonDeleted(int id);
  // Writes the memory rows to TouchPanelButtons as one change: new rows
  // appended, stored rows written back or deleted; stored rows gone from
  // the book are skipped. Answers the extent of the rows kept. The memory
  // rows stay as they are.
  TTouchExtent SaveButtons();
  // The memory rows, in their order.
  const QVector<TTouchButtonRow>& Buttons() const { return buttons_; }
  const TTouchButtonRow* FindButton(int id) const;
  // Drops the memory rows (the designer closes).
  void CloseButtons() { buttons_.clear(); }

  // Asks "Really Delete Touch Panel?" (Yes, Cancel) through the engine's
  // questions; on Yes deletes the panel with its buttons, users and view
  // links as one change. Answers mrYes when it deleted, else mrCancel.
  int DeletePanel(int id);

  // Grants / withdraws a user the current panel (nothing without one).
  // A pair already there raises "User already exists on TouchPanel"; any
  // other failure raises its own reason.
  void AddUser(int idUser);
  void RemoveUser(int idUser);

  TLastButtonValues LastButton;

 private:
  void Remember(const TTouchButtonRow& row);
  TTouchButtonRow* Find(int id);
  bool ReadPanel(int id);

  TdmSQLEngine* engine_;
  int panelId_ = -1;
  int nextTempId_ = -1;
  bool editing_ = false;
  TTouchPanelRow panel_;
  QVector<TTouchButtonRow> buttons_;
};

// The panel's TouchPanelButtons rows, empty columns read as their defaults,
// in the order the run window lays them out: priority, then place.
QVector<TTouchButtonRow> ReadTouchButtons(TdmSQLEngine* engine, int idPanel);

// The hardware action number of a button's action (type 0 a macro's
// IdHwAction, 1 a salvo's IdHwActionTake, 2 its IdHwActionRelease) and the
// object's name; -1 and an empty name when the number is null, the row is
// gone or the type is unknown.
int GetTouchButtonAction(TdmSQLEngine* engine, int actionType, int id, QString& name);
// "Exec Macro ", "Take Salvo " or "Release Salvo "; empty for other types.
QString TouchActionTypeText(int actionType);

}  // namespace talmaro
