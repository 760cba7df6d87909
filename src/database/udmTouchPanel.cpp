// The touch panel data module: the current panel, its buttons in memory and
// the users granted it.

#include "database/udmTouchPanel.h"

#include <QSqlQuery>
#include <algorithm>

#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Only a null takes the fallback; a stored 0 is kept. A null FontSize becomes 10, while a FontSize
// of 0 stays 0.
int IntOr(const QVariant& v, int fallback) { return v.isNull() ? fallback : v.toInt(); }

TTouchButtonRow ButtonFromQuery(const QSqlQuery& q) {
  // Values are taken by column name, so the column order behind "Select *" does not matter.
  // DeleteItem is no column and keeps the struct's default.
  TTouchButtonRow r;
  r.IDButton = q.value(QStringLiteral("IDButton")).toInt();
  r.IDTouchPanel = q.value(QStringLiteral("IDTouchPanel")).toInt();
  r.ButtonName = q.value(QStringLiteral("ButtonName")).toString();
  r.WorkMode = IntOr(q.value(QStringLiteral("WorkMode")), twmClick);
  r.AskConfirmation = q.value(QStringLiteral("AskConfirmation")).toInt() != 0;
  r.XPos = IntOr(q.value(QStringLiteral("XPos")), 0);
  r.YPos = IntOr(q.value(QStringLiteral("YPos")), 0);
  r.OnDownActionType = IntOr(q.value(QStringLiteral("OnDownActionType")), tatExecMacro);
  r.OnDownAction = IntOr(q.value(QStringLiteral("OnDownAction")), 0);
  r.OnUpActionType = IntOr(q.value(QStringLiteral("OnUpActionType")), tatExecMacro);
  r.OnUpAction = IntOr(q.value(QStringLiteral("OnUpAction")), 0);
  r.FontColor = IntOr(q.value(QStringLiteral("FontColor")), 0);
  r.ButonColor = IntOr(q.value(QStringLiteral("ButonColor")), 0xFFFFFF);
  r.ButtonWidth = IntOr(q.value(QStringLiteral("ButtonWidth")), 0);
  r.ButtonHeight = IntOr(q.value(QStringLiteral("ButtonHeight")), 0);
  r.FontSize = IntOr(q.value(QStringLiteral("FontSize")), 10);
  r.IdGroup = IntOr(q.value(QStringLiteral("IdGroup")), 0);
  r.Priority = IntOr(q.value(QStringLiteral("Priority")), 0);
  return r;
}

// The stored values of a row, in the order of kButtonColumns.
QVariantList ButtonValues(const TTouchButtonRow& r) {
  // The two ids are left out: SaveButtons puts the panel id in front for an insert and the button
  // id at the end for an update.
  return {r.ButtonName,   r.WorkMode,       SqlBool(r.AskConfirmation),
          r.XPos,         r.YPos,           r.OnDownActionType,
          r.OnDownAction, r.OnUpActionType, r.OnUpAction,
          r.FontColor,    r.ButonColor,     r.ButtonWidth,
          r.ButtonHeight, r.FontSize,       r.IdGroup,
          r.Priority};
}

// SaveButtons builds both statements from these names and binds by position. A new column must
// take the same place here and in ButtonValues, or values land in the wrong columns.
const char* const kButtonColumns[] = {"ButtonName",   "WorkMode",         "AskConfirmation", "XPos",
                                      "YPos",         "OnDownActionType", "OnDownAction",    "OnUpActionType",
                                      "OnUpAction",   "FontColor",        "ButonColor",      "ButtonWidth",
                                      "ButtonHeight", "FontSize",         "IdGroup",         "Priority"};

QString NotFound() { return Translate(QStringLiteral("Touch Panel not found")); }

}  // namespace

QStringList TouchPanelPositionTexts() {
  return {Translate(QStringLiteral("Floating Window")), Translate(QStringLiteral("Top")),
          Translate(QStringLiteral("Bottom")),          Translate(QStringLiteral("Left")),
          Translate(QStringLiteral("Right")),           Translate(QStringLiteral("Full Screen"))};
}

QStringList TouchWorkModeTexts() {
  return {Translate(QStringLiteral("Exec On Click")), Translate(QStringLiteral("Exec On Button Up or Down")),
          Translate(QStringLiteral("Exec On PTT Click"))};
}

// Macro, take, release: the same order as the statements in GetTouchButtonAction, which are picked
// by action type.
QStringList TouchActionTypeTexts() {
  return {Translate(QStringLiteral("Exec Macro")), Translate(QStringLiteral("Take Salvo")),
          Translate(QStringLiteral("Release Salvo"))};
}

TdmTouchPanel::TdmTouchPanel(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
  setObjectName(QStringLiteral("dmTouchPanel"));
}

TdmTouchPanel::~TdmTouchPanel() = default;

bool TdmTouchPanel::ReadPanel(int id) {
  QSqlQuery q = OpenSql(RequireEngine(engine_).ConnBook(),
                        QStringLiteral("Select * From TouchPanel Where idTouchPanel = ?"), {id});
  // Nothing in panel_ has been touched yet when the row is missing, so SelectPanel and OpenPanel
  // clear it themselves.
  if (!q.next()) return false;
  panel_.IDTouchPanel = id;
  panel_.PanelName = q.value(QStringLiteral("PanelName")).toString();
  // -1 stands for a null position; PostPanel turns a negative one back into null, so an unset
  // position survives reading and posting.
  panel_.Position = IntOr(q.value(QStringLiteral("Position")), -1);
  panel_.PanelWidth = IntOr(q.value(QStringLiteral("PanelWidth")), 0);
  panel_.PanelHeight = IntOr(q.value(QStringLiteral("PanelHeight")), 0);
  // A null size falls back to 64, the same value NewPanel stores.
  panel_.ButtonWidth = IntOr(q.value(QStringLiteral("ButtonWidth")), 64);
  panel_.ButtonHeight = IntOr(q.value(QStringLiteral("ButtonHeight")), 64);
  return true;
}

// Makes a panel current without reading its buttons and without opening it for editing, so
// PostPanel does nothing until OpenPanel or NewPanel is called.
void TdmTouchPanel::SelectPanel(int id) {
  editing_ = false;
  if (!ReadPanel(id)) {
    panelId_ = -1;
    panel_ = TTouchPanelRow();
    throw EDatabaseError(NotFound());
  }
  panelId_ = id;
}

int TdmTouchPanel::NewPanel() {
  nextTempId_ = -1;
  buttons_.clear();
  const QSqlDatabase db = RequireEngine(engine_).ConnBook();
  // The row is stored at once because the buttons need a real panel id; the name, position and
  // panel size follow with PostPanel.
  QSqlQuery q =
      OpenSql(db, QStringLiteral("Insert Into TouchPanel (ButtonWidth, ButtonHeight) Values (?, ?)"), {64, 64});
  const int id = q.lastInsertId().toInt();
  panel_ = TTouchPanelRow();
  panel_.IDTouchPanel = id;
  panelId_ = id;
  editing_ = true;
  return id;
}

void TdmTouchPanel::OpenPanel(int id) {
  // Temporary ids start over with each opened or new panel, which works because the button list is
  // emptied along with them.
  nextTempId_ = -1;
  buttons_.clear();
  editing_ = false;
  // By now the old buttons are gone and editing is off, so a failed open leaves no current panel
  // at all.
  if (!ReadPanel(id)) {
    panelId_ = -1;
    panel_ = TTouchPanelRow();
    throw EDatabaseError(NotFound());
  }
  for (const TTouchButtonRow& row : ReadTouchButtons(engine_, id)) {
    buttons_.push_back(row);
    // Each row overwrites LastButton, so the last one in reading order stays as the model for the
    // next new button. A panel without buttons leaves LastButton as it was.
    Remember(row);
  }
  panelId_ = id;
  editing_ = true;
}

void TdmTouchPanel::PostPanel() {
  if (!editing_ || panelId_ < 0) return;
  ExecSql(RequireEngine(engine_).ConnBook(),
          QStringLiteral("Update TouchPanel Set PanelName = ?, [Position] = ?, PanelWidth = ?, PanelHeight = ?, "
                         "ButtonWidth = ?, ButtonHeight = ? Where idTouchPanel = ?"),
          {panel_.PanelName, panel_.Position < 0 ? QVariant() : QVariant(panel_.Position), panel_.PanelWidth,
           panel_.PanelHeight, panel_.ButtonWidth, panel_.ButtonHeight, panelId_});
  // Posting ends the editing state; a second call returns early until a panel is opened or created
  // again.
  editing_ = false;
}

void TdmTouchPanel::Remember(const TTouchButtonRow& row) {
  // The braces fill LastButton by position: place, size, font size, then the two colours. Changing
  // the order of its fields means changing this line.
  LastButton = {row.XPos, row.YPos, row.ButtonWidth, row.ButtonHeight, row.FontSize, row.FontColor, row.ButonColor};
}

TTouchButtonRow* TdmTouchPanel::Find(int id) {
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [id](const TTouchButtonRow& r) { return r.IDButton == id; });
  // Points into the button list, so it must not be kept across AddButton or OpenPanel. Buttons
  // marked as deleted are found as well.
  return it == buttons_.end() ? nullptr : &*it;
}

const TTouchButtonRow* TdmTouchPanel::FindButton(int id) const {
  auto it =
      std::find_if(buttons_.cbegin(), buttons_.cend(), [id](const TTouchButtonRow& r) { return r.IDButton == id; });
  return it == buttons_.cend() ? nullptr : &*it;
}

int TdmTouchPanel::AddButton(const TTouchButtonRow& values) {
  if (panelId_ < 0) return -1;
  TTouchButtonRow row = values;
  // New buttons count down, -1, -2 and so on, and so cannot clash with stored ids; SaveButtons
  // takes an id below 1 as not yet stored.
  row.IDButton = nextTempId_--;
  row.IDTouchPanel = panelId_;
  row.DeleteItem = false;
  buttons_.push_back(row);
  Remember(row);
  return row.IDButton;
}

bool TdmTouchPanel::UpdateButton(int id, const TTouchButtonRow& values) {
  if (panelId_ < 0) return false;
  TTouchButtonRow* row = Find(id);
  if (!row) return false;
  // The caller's values replace the whole row, then four fields are put back: both ids, the
  // deletion mark and Priority, which MoveButton changes instead.
  const TTouchButtonRow old = *row;
  *row = values;
  row->IDButton = old.IDButton;
  row->IDTouchPanel = old.IDTouchPanel;
  row->Priority = old.Priority;
  row->DeleteItem = old.DeleteItem;
  Remember(*row);
  return true;
}

bool TdmTouchPanel::MoveButton(int id, int xPos, int yPos, int width, int height, int priority) {
  if (panelId_ < 0) return false;
  TTouchButtonRow* row = Find(id);
  if (!row) return false;
  row->XPos = xPos;
  row->YPos = yPos;
  row->ButtonWidth = width;
  row->ButtonHeight = height;
  row->Priority = priority;
  // Just place and size are taken over; the font and colours remembered from an earlier button
  // remain.
  LastButton.X = xPos;
  LastButton.Y = yPos;
  LastButton.Width = width;
  LastButton.Height = height;
  return true;
}

bool TdmTouchPanel::MarkButtonDeleted(int id) {
  TTouchButtonRow* row = Find(id);
  if (!row) return false;
  // The row stays in the list because SaveButtons needs its id to delete the stored button.
  row->DeleteItem = true;
  return true;
}

TTouchExtent TdmTouchPanel::SaveButtons() {
  TTouchExtent extent;
  const QSqlDatabase db = RequireEngine(engine_).ConnBook();
  QStringList columns, marks, sets;
  for (const char* c : kButtonColumns) {
    columns << QString::fromLatin1(c);
    marks << QStringLiteral("?");
    sets << QString::fromLatin1(c) + QStringLiteral(" = ?");
  }
  // Sixteen columns plus the panel id make 17 placeholders. Both markers are replaced in a single
  // arg call, so a replaced text is not searched again.
  const QString insert = QStringLiteral("Insert Into TouchPanelButtons (IDTouchPanel, %1) Values (?, %2)")
                             .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  const QString update =
      QStringLiteral("Update TouchPanelButtons Set %1 Where idButton = ?").arg(sets.join(QStringLiteral(", ")));
  // Covers the whole list: Commit is reached just when the loop has run to its end, so a thrown
  // error leaves the change uncommitted.
  TSqlChange change(db);
  for (const TTouchButtonRow& r : buttons_) {
    if (!r.DeleteItem) {
      // A button at X 100 with width 64 reaches 164; the largest such edge is returned. Buttons
      // marked as deleted do not widen the extent.
      extent.MaxRight = std::max(extent.MaxRight, r.XPos + r.ButtonWidth);
      extent.MaxBottom = std::max(extent.MaxBottom, r.YPos + r.ButtonHeight);
    }
    if (r.IDButton < 1) {
      // A button added and deleted before saving has no row in the book, so nothing is written for
      // it.
      if (!r.DeleteItem) ExecSql(db, insert, QVariantList{r.IDTouchPanel} + ButtonValues(r));
      continue;
    }
    // An update of a missing row would change nothing and report no error; asking first lets the
    // loss be logged while the other buttons are still saved.
    const bool stored =
        OpenSql(db, QStringLiteral("Select 1 From TouchPanelButtons Where idButton = ?"), {r.IDButton}).next();
    if (!stored) {
      qCWarning(lcDb) << "touch button" << r.IDButton << "is no longer in the book; not saved";
      continue;
    }
    if (r.DeleteItem)
      ExecSql(db, QStringLiteral("Delete From TouchPanelButtons Where idButton = ?"), {r.IDButton});
    else
      ExecSql(db, update, ButtonValues(r) + QVariantList{r.IDButton});
  }
  change.Commit();
  return extent;
}

int TdmTouchPanel::DeletePanel(int id) {
  TdmSQLEngine& engine = RequireEngine(engine_);
  if (engine.Questions().Confirm(Translate(QStringLiteral("Really Delete Touch Panel?")), TChoices::YesCancel) !=
      TAnswer::Yes)
    return mrCancel;
  const QSqlDatabase db = engine.ConnBook();
  TSqlChange change(db);
  // The rows that refer to the panel go first and the panel itself last, within one change, so no
  // leftover row points to a deleted panel. The table names are fixed texts; the id is bound.
  for (const char* table : {"ViewTouchPanel", "TouchPanelButtons", "TouchPanelUsers", "TouchPanel"})
    ExecSql(db, QStringLiteral("Delete From %1 Where idTouchPanel = ?").arg(QString::fromLatin1(table)), {id});
  change.Commit();
  // Deleting some other panel leaves the current one and its pending edits alone.
  if (id == panelId_) {
    panelId_ = -1;
    editing_ = false;
    buttons_.clear();
  }
  return mrYes;
}

void TdmTouchPanel::AddUser(int idUser) {
  if (panelId_ < 0) return;
  const QSqlDatabase db = RequireEngine(engine_).ConnBook();
  // Looked up first so that a second grant of the same user gives a readable message and no
  // duplicate row.
  if (OpenSql(db, QStringLiteral("Select 1 From TouchPanelUsers Where idTouchPanel = ? and idUser = ?"),
              {panelId_, idUser})
          .next())
    throw EDatabaseError(Translate(QStringLiteral("User already exists on TouchPanel")));
  ExecSql(db, QStringLiteral("Insert into TouchPanelUsers (IDTouchPanel, IDUser) values (?, ?)"), {panelId_, idUser});
}

void TdmTouchPanel::RemoveUser(int idUser) {
  if (panelId_ < 0) return;
  // Removing a user who was not granted the panel matches no row and passes quietly.
  ExecSql(RequireEngine(engine_).ConnBook(),
          QStringLiteral("Delete From TouchPanelUsers Where idTouchPanel = ? and idUser = ?"), {panelId_, idUser});
}

QVector<TTouchButtonRow> ReadTouchButtons(TdmSQLEngine* engine, int idPanel) {
  // Works for any panel id, current or not. Equal priorities are ordered by X and then Y: of two
  // buttons with priority 0 at X 80 and X 10, the latter comes first.
  QSqlQuery q = OpenSql(RequireEngine(engine).ConnBook(),
                        QStringLiteral("Select * From TouchPanelButtons Where idTouchPanel = ? "
                                       "order by Priority, XPos, YPos"),
                        {idPanel});
  QVector<TTouchButtonRow> rows;
  while (q.next()) rows.push_back(ButtonFromQuery(q));
  return rows;
}

int GetTouchButtonAction(TdmSQLEngine* engine, int actionType, int id, QString& name) {
  // Cleared before the first return, so a result of -1 leaves no name from an earlier call.
  name.clear();
  static const char* const kSql[] = {"select idHWAction, Name From Macros Where idMacro = ?",
                                     "select idHWActionTake, Name From Salvos Where idSalvo = ?",
                                     "select idHWActionRelease, Name From Salvos Where idSalvo = ?"};
  // Guards the array index below; the action type constants must stay in step with the order of
  // kSql.
  if (actionType < tatExecMacro || actionType > tatReleaseSalvo) return -1;
  QSqlQuery q = OpenSql(RequireEngine(engine).ConnBook(), QString::fromLatin1(kSql[actionType]), {id});
  // A macro or salvo that exists but has no hardware action is answered like a missing one, with
  // -1 and an empty name.
  if (!q.next() || q.value(0).isNull()) return -1;
  name = q.value(1).toString();
  return q.value(0).toInt();
}

// These texts end in a blank, unlike those of TouchActionTypeTexts, and so are separate
// translation entries. An unknown type gives an empty text.
QString TouchActionTypeText(int actionType) {
  switch (actionType) {
    case tatExecMacro:
      return Translate(QStringLiteral("Exec Macro "));
    case tatTakeSalvo:
      return Translate(QStringLiteral("Take Salvo "));
    case tatReleaseSalvo:
      return Translate(QStringLiteral("Release Salvo "));
    default:
      return {};
  }
}

}  // namespace talmaro
