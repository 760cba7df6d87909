/*
 * Stores the saved views of the book and reads them back, with their windows, buttons, users and
 * touch panel. Reading goes through named data sets in a cascade: currentView_ selects the rows of
 * the view's detail sets, and currentForm_ selects the option rows of one of its windows. Moving
 * either key reopens the sets below it, so LocateView has to come before LocateForm. Writing
 * bypasses the data sets with direct SQL, mostly grouped in a TSqlChange, and RefreshViews then
 * reloads what is open. Several reading methods move these shared positions as a side effect.
 */
#include "control/views/udmLVCDatabase.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

#include "control/views/ViewsLog.h"
#include "database/SqlChange.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

const QString kViews = QStringLiteral("tbViews");
const QString kViewForms = QStringLiteral("tbViewForms");
const QString kViewButtons = QStringLiteral("tbViewButtons");
const QString kUsersViews = QStringLiteral("tbUsersViews");
const QString kViewXYOptions = QStringLiteral("tbViewXYOptions");
const QString kViewVuOptions = QStringLiteral("tbViewVuOptions");
const QString kViewTouchPanel = QStringLiteral("qryViewTouchPanel");
const QString kUserViews = QStringLiteral("qryUserViews");
const QString kDefaultUserView = QStringLiteral("qryDefaultUserView");

// NULL counts as false and any nonzero number as true, so a default stored as -1 by
// MakeDefaultForItsUsers reads as true.
bool Flag(const QVariant& v) { return !v.isNull() && v.toInt() != 0; }

}  // namespace

TdmLVCDatabase::TdmLVCDatabase(TdmSQLEngine* engine, QObject* parent) : QObject(parent), engine_(engine) {
  tbViews_ = Make(kViews, QStringLiteral("SELECT * FROM Views ORDER BY IdSavedView"));
  Make(kViewForms, QStringLiteral("SELECT * FROM ViewForms WHERE idSavedView = :IdSavedView ORDER BY IdForm"));
  Make(kViewButtons,
       QStringLiteral("SELECT * FROM VIEWBUTTONS WHERE IDSAVEDVIEW = :IdSavedView ORDER BY POSITION, IDBUTTON"));
  Make(kUsersViews, QStringLiteral("SELECT * FROM UsersViews WHERE IdSavedView = :IdSavedView ORDER BY IdUser"));
  Make(kViewXYOptions, QStringLiteral("SELECT * FROM ViewXYOptions WHERE IdForm = :IdForm"));
  Make(kViewVuOptions,
       QStringLiteral("SELECT * FROM ViewVuOptions WHERE IDFORM = :IdForm ORDER BY POSITION, IDLOGICLINE"));
  Make(kViewTouchPanel, QStringLiteral("Select * From ViewTouchPanel Where idSavedView = :IdSavedView"));
  Make(kUserViews, QStringLiteral("select v.Name, u.IsDefault, u.IdSavedView from Views v, UsersViews u "
                                  "where v.idSavedView = u.idSavedView and u.IdUser = :pIdUser "
                                  "order by u.IdSavedView"));
  // The test is <> 0 rather than = 1 because the flag is also written as -1 in this class.
  Make(kDefaultUserView, QStringLiteral("select v.Name, u.IsDefault, u.IdSavedView from Views v, UsersViews u "
                                        "where v.idSavedView = u.idSavedView and u.IdUser = :pIdUser "
                                        "and u.IsDefault <> 0 order by u.IdSavedView"));
  // Without a connected book the sets are only defined; LocateView opens them later on demand.
  if (engine_ && engine_->BookConnected()) OpenViews();
}

TdmLVCDatabase::~TdmLVCDatabase() { CloseViews(); }

TdmSQLEngine& TdmLVCDatabase::Engine() const { return RequireEngine(engine_); }

// The set gets this object as its parent, which therefore deletes it; dataSets_ only holds plain
// pointers for lookup by name.
TBookDataSet* TdmLVCDatabase::Make(const QString& name, const QString& sql) {
  auto* set = new TBookDataSet(name, sql, this);
  dataSets_[name] = set;
  return set;
}

// An unknown name throws instead of giving null, so callers use the result without a check.
TBookDataSet* TdmLVCDatabase::DataSet(const QString& name) const {
  const auto it = dataSets_.find(name);
  if (it == dataSets_.end()) throw EDatabaseError(QStringLiteral("Unknown data set ") + name);
  return it->second;
}

// --- data sets ---------------------------------------------------------------------

bool TdmLVCDatabase::ViewsActive() const { return tbViews_->Active(); }

// Searches the rows loaded by the last open or refresh, not the table itself, and gives -1 when
// the key is not among them. A view inserted since then is found only after RefreshViews.
int TdmLVCDatabase::ViewRow(int idSavedView) const {
  for (int row = 0; row < tbViews_->RecordCount(); ++row)
    if (tbViews_->Value(row, QStringLiteral("IdSavedView")).toInt() == idSavedView) return row;
  return -1;
}

// Starts at the first row, which is the lowest key because the set is ordered by IdSavedView. With
// no views the current key is 0, and the detail sets are opened with that 0.
void TdmLVCDatabase::OpenViews() {
  tbViews_->Open(Engine().ConnBook());
  currentView_ = tbViews_->RecordCount() > 0 ? tbViews_->Value(0, QStringLiteral("IdSavedView")).toInt() : 0;
  ReopenViewDetails();
}

// Closes the per-user queries as well as the cascade, and resets both keys so that no position
// outlives its rows.
void TdmLVCDatabase::CloseViews() {
  for (auto& [name, set] : dataSets_) set->Close();
  currentView_ = 0;
  currentForm_ = 0;
}

void TdmLVCDatabase::RefreshViews() {
  // The saving and editing methods call this unconditionally; when the views were not opened there
  // is nothing to bring up to date, and this call does not open them.
  if (!tbViews_->Active()) return;
  tbViews_->Refresh();
  // The current view stays current while it exists; else the first one.
  if (ViewRow(currentView_) < 0)
    currentView_ = tbViews_->RecordCount() > 0 ? tbViews_->Value(0, QStringLiteral("IdSavedView")).toInt() : 0;
  // Needed even when the current view did not change, since its buttons, users or windows may
  // have.
  ReopenViewDetails();
}

// Binds the view's detail sets to currentView_ and then makes its first window current, or 0 if it
// has none. A window chosen earlier with LocateForm is therefore no longer current unless it is
// the first one. The option sets come last because their parameter is the window key found here.
void TdmLVCDatabase::ReopenViewDetails() {
  const QSqlDatabase db = Engine().ConnBook();
  for (const QString& name : {kViewForms, kViewButtons, kUsersViews, kViewTouchPanel}) {
    TBookDataSet* set = DataSet(name);
    set->SetParam(QStringLiteral("IdSavedView"), currentView_);
    set->Open(db);
  }
  TBookDataSet* forms = DataSet(kViewForms);
  currentForm_ = forms->RecordCount() > 0 ? forms->Value(0, QStringLiteral("IdForm")).toInt() : 0;
  ReopenFormDetails();
}

// Reloads the option sets for currentForm_ only; the list of windows stays as it is, which lets
// ReadView call LocateForm while it walks that list.
void TdmLVCDatabase::ReopenFormDetails() {
  const QSqlDatabase db = Engine().ConnBook();
  for (const QString& name : {kViewXYOptions, kViewVuOptions}) {
    TBookDataSet* set = DataSet(name);
    set->SetParam(QStringLiteral("IdForm"), currentForm_);
    set->Open(db);
  }
}

// Opens the views first if necessary. An unknown key gives false and leaves the current view as it
// was; a known one reopens the details even if it was already current.
bool TdmLVCDatabase::LocateView(int idSavedView) {
  if (!tbViews_->Active()) OpenViews();
  if (ViewRow(idSavedView) < 0) return false;
  currentView_ = idSavedView;
  ReopenViewDetails();
  return true;
}

// Looks only among the windows of the current view, so a window of another view gives false until
// LocateView has moved there. On false the current window and its options stay unchanged.
bool TdmLVCDatabase::LocateForm(int idForm) {
  TBookDataSet* forms = DataSet(kViewForms);
  if (!forms->Active()) return false;
  for (int row = 0; row < forms->RecordCount(); ++row)
    if (forms->Value(row, QStringLiteral("IdForm")).toInt() == idForm) {
      currentForm_ = idForm;
      ReopenFormDetails();
      return true;
    }
  return false;
}

// --- queries ------------------------------------------------------------------------

int TdmLVCDatabase::DefaultUserView(int idUser) {
  // Gives 0 when the user has no default. If more than one view is flagged, the lowest IdSavedView
  // wins through the query's order.
  TBookDataSet* q = DataSet(kDefaultUserView);
  q->SetParam(QStringLiteral("pIdUser"), idUser);
  q->Open(Engine().ConnBook());
  const int id = q->RecordCount() > 0 ? q->Value(0, QStringLiteral("IdSavedView")).toInt() : 0;
  q->Close();
  return id;
}

// Shares its data set with the view details: afterwards the set holds the rows of idSavedView,
// while currentView_ is unchanged. The next ReopenViewDetails binds it to the current view again.
// Gives 0 for a view without a panel.
int TdmLVCDatabase::ViewTouchPanel(int idSavedView) {
  TBookDataSet* q = DataSet(kViewTouchPanel);
  q->SetParam(QStringLiteral("IdSavedView"), idSavedView);
  q->Open(Engine().ConnBook());
  return q->RecordCount() > 0 ? q->Value(0, QStringLiteral("idTouchPanel")).toInt() : 0;
}

// Copies the rows into the list in key order, so the result does not depend on the data set, which
// stays open.
QList<TUserView> TdmLVCDatabase::UserViews(int idUser) {
  TBookDataSet* q = DataSet(kUserViews);
  q->SetParam(QStringLiteral("pIdUser"), idUser);
  q->Open(Engine().ConnBook());
  QList<TUserView> views;
  for (int row = 0; row < q->RecordCount(); ++row)
    views << TUserView{q->Value(row, QStringLiteral("IdSavedView")).toInt(),
                       q->Value(row, QStringLiteral("Name")).toString(),
                       Flag(q->Value(row, QStringLiteral("IsDefault")))};
  return views;
}

// Asks the table directly, so neither the current view nor the data sets move.
int TdmLVCDatabase::ViewOwner(int idSavedView) {
  return SqlValue(Engine().ConnBook(), QStringLiteral("SELECT IdUser FROM Views WHERE IdSavedView = ?"), {idSavedView})
      .toInt();
}

bool TdmLVCDatabase::UserHasView(int idUser, int idSavedView) {
  return OpenSql(Engine().ConnBook(),
                 QStringLiteral("SELECT IdUser FROM UsersViews WHERE (IdUser = ?) AND (IdSavedView = ?)"),
                 {idUser, idSavedView})
      .next();
}

// Collects a whole view by walking the cascade, which leaves this view and its last window
// current. Throws EDatabaseError for an unknown key, so a returned view did exist among the loaded
// rows.
TSavedView TdmLVCDatabase::ReadView(int idSavedView) {
  if (!LocateView(idSavedView)) throw EDatabaseError(QStringLiteral("View %1 not found").arg(idSavedView));
  TSavedView view;
  {
    const int row = ViewRow(idSavedView);
    const auto v = [&](const char* column) { return tbViews_->Value(row, QLatin1String(column)); };
    view.IdSavedView = idSavedView;
    view.Name = v("Name").toString();
    view.ToolBar = Flag(v("ToolBar"));
    view.ConnectionPanel = Flag(v("ConnectionPanel"));
    view.TbProgButtons = Flag(v("TbProgButtons"));
    view.tbAux = Flag(v("tbAux"));
    view.Vumeters = Flag(v("Vumeters"));
    view.tbVumeter = Flag(v("tbVumeter"));
    view.IdUser = v("IdUser").toInt();
  }

  // LocateView above has bound the detail sets to this view; without it they would hold the rows
  // of whichever view was current before.
  const TBookDataSet* buttons = DataSet(kViewButtons);
  for (int row = 0; row < buttons->RecordCount(); ++row) {
    const auto v = [&](const char* column) { return buttons->Value(row, QLatin1String(column)); };
    view.Buttons << TViewButton{v("IDBUTTON").toInt(),  v("POSITION").toInt(),     v("SHORCUT").toString(),
                                v("IDMACRO").toInt(),   v("IDIMAGEINDEX").toInt(), Flag(v("VISIBLE")),
                                v("CAPTION").toString()};
  }

  const TBookDataSet* touch = DataSet(kViewTouchPanel);
  view.IdTouchPanel = touch->RecordCount() > 0 ? touch->Value(0, QStringLiteral("idTouchPanel")).toInt() : 0;

  const TBookDataSet* forms = DataSet(kViewForms);
  const TBookDataSet* xy = DataSet(kViewXYOptions);
  const TBookDataSet* vu = DataSet(kViewVuOptions);
  // The keys are read first, and the loop below uses the same row numbers for formIds and for
  // forms. The windows come in IdForm order, which is the order SaveView wrote them in.
  QList<int> formIds;
  for (int row = 0; row < forms->RecordCount(); ++row) formIds << forms->Value(row, QStringLiteral("IdForm")).toInt();
  for (int row = 0; row < formIds.size(); ++row) {
    const auto v = [&](const char* column) { return forms->Value(row, QLatin1String(column)); };
    TViewForm form;
    form.IdForm = formIds[row];
    form.IdFormStyle = v("IdFormStyle").toInt();
    form.Name = v("Name").toString();
    form.Left = v("Left").toInt();
    form.Top = v("Top").toInt();
    form.Width = v("Width").toInt();
    form.Height = v("Height").toInt();
    form.State = v("State").toInt();
    form.Active = Flag(v("Active"));
    form.FieldDefs = v("FieldDefs").toByteArray();
    // Reopens the sets behind xy and vu for this window, so it has to run before either is read.
    // Without it each window would get the options of the first one.
    LocateForm(form.IdForm);
    // Only windows saved as logical XY have a row here; for others HasXYOptions keeps its initial
    // value and the toolbar flags are not touched.
    if (xy->RecordCount() > 0) {
      form.HasXYOptions = true;
      form.Toolbar1 = Flag(xy->Value(0, QStringLiteral("toolbar1")));
      form.Toolbar2 = Flag(xy->Value(0, QStringLiteral("toolbar2")));
    }
    // The set is ordered by POSITION, so the lines come back in their saved order.
    for (int m = 0; m < vu->RecordCount(); ++m)
      form.VuLogicLines << vu->Value(m, QStringLiteral("IDLOGICLINE")).toInt();
    view.Forms << form;
  }
  return view;
}

// --- saving ---------------------------------------------------------------------------

int TdmLVCDatabase::SaveWholeView(const QString& name, const TMainWindowView& mainWindow, int idUser,
                                  const QList<int>& users, bool isDefault, const QList<TViewButton>& buttons,
                                  int idTouchPanel) {
  // Groups the four steps, which otherwise would be separate changes: a view whose users or
  // buttons fail would remain without them. SaveView runs first because the other steps need its
  // key.
  TSqlChange change(Engine().ConnBook());
  const int id = SaveView(name, mainWindow, idUser);
  SaveViewUsers(id, users, isDefault);
  SaveViewButtons(id, static_cast<int>(buttons.size()), buttons);
  SaveViewTouchPanels(id, idTouchPanel);
  change.Commit();
  RefreshViews();
  return id;
}

// Inserts a new view on each call, even when the name exists already, and returns its key. The
// name is cut to kViewNameLength; Vumeters and tbVumeter are written as false whatever the main
// window shows.
int TdmLVCDatabase::SaveView(const QString& name, const TMainWindowView& mainWindow, int idUser) {
  const QSqlDatabase db = Engine().ConnBook();
  TSqlChange change(db);
  QSqlQuery q = OpenSql(
      db,
      QStringLiteral("INSERT INTO Views (Name, ToolBar, ConnectionPanel, Vumeters, TbProgButtons, "
                     "tbAux, IdUser, tbVumeter) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
      {name.left(kViewNameLength), SqlBool(mainWindow.ToolBar), SqlBool(mainWindow.ConnectionPanel), SqlBool(false),
       SqlBool(mainWindow.ProgButtons), SqlBool(mainWindow.DebugWindow), idUser, SqlBool(false)});
  // The key has to be taken from the query before finish ends it; the windows below are stored
  // under it.
  const int id = q.lastInsertId().toInt();
  q.finish();
  // From the back-most window to the front-most: restoring creates them in
  // the order of their keys and so brings back the stacking order.
  for (qsizetype i = mainWindow.Children.size() - 1; i >= 0; --i) {
    // With three children, index 2 is written first and index 0 last; ReadView sorts by IdForm and
    // so returns them in that same back-to-front order.
    const TViewForm& child = mainWindow.Children[i];
    // The result is not used: a window that fails with a database error is logged there, and the
    // remaining windows are still saved.
    SaveViewForm(id, child, child.Active);
  }
  change.Commit();
  RefreshViews();
  return id;
}

// Returns the key of the new row, or 0 when the database refused it. It does not refresh the data
// sets; SaveView does that after its last window.
int TdmLVCDatabase::SaveViewForm(int idSavedView, const TViewForm& form, bool isActive) {
  const QSqlDatabase db = Engine().ConnBook();
  try {
    // The window's row and its options are one change: a window whose row
    // cannot be written leaves nothing behind.
    TSqlChange change(db);
    // A null FieldDefs is bound as a typed null so that the column becomes NULL; an empty array
    // that is not null is passed on as a value.
    QSqlQuery q =
        OpenSql(db,
                QStringLiteral("INSERT INTO ViewForms (idSavedView, IdFormStyle, Name, Left, Top, Width, "
                               "Height, State, Active, FieldDefs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {idSavedView, form.IdFormStyle, form.Name, form.Left, form.Top, form.Width, form.Height, form.State,
                 SqlBool(isActive),
                 form.FieldDefs.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(form.FieldDefs)});
    const int idForm = q.lastInsertId().toInt();
    q.finish();
    // The style decides which option tables get rows; a window of any other style has just its
    // ViewForms row.
    if (form.IdFormStyle == vfsLogicalXY) {
      ExecSql(db, QStringLiteral("INSERT INTO ViewXYOptions (IdForm, toolbar1, toolbar2) VALUES (?, ?, ?)"),
              {idForm, SqlBool(form.Toolbar1), SqlBool(form.Toolbar2)});
      // Copies the inputs, and below the outputs, of the open XY window XYFormId inside the
      // database under the new key. The saved view thus has its own rows, which later edits of
      // XYSource or XYDestination do not change.
      ExecSql(db,
              QStringLiteral("INSERT INTO ViewXYSource (IdForm, Id, Input) "
                             "SELECT ? AS IdForm, xys.Id, xys.Input FROM XYSource xys WHERE xys.IdForm = ?"),
              {idForm, form.XYFormId});
      ExecSql(db,
              QStringLiteral("INSERT INTO ViewXYDestination (IdForm, Id, Output) "
                             "SELECT ? AS IdForm, xyd.Id, xyd.Output FROM XYDestination xyd WHERE xyd.IdForm = ?"),
              {idForm, form.XYFormId});
    } else if (form.IdFormStyle == vfsVuMeter) {
      QSet<int> stored;
      for (qsizetype position = 0; position < form.VuLogicLines.size(); ++position) {
        const int line = form.VuLogicLines[position];
        if (stored.contains(line)) continue;
        stored.insert(line);
        ExecSql(db, QStringLiteral("INSERT INTO ViewVuOptions (IDFORM, POSITION, IDLOGICLINE) VALUES (?, ?, ?)"),
                {idForm, static_cast<int>(position), line});
      }
    }
    change.Commit();
    return idForm;
  } catch (const EDatabaseError& e) {
    // The change went out of scope without Commit. Only EDatabaseError is turned into a 0 here;
    // other exceptions reach the caller.
    qCWarning(lcViews) << "View form" << form.Name << "of view" << idSavedView << "not saved:" << e.Message();
    return 0;
  }
}

// Writes at most count buttons and no more than the list has: count 5 with 3 buttons writes 3. The
// list index becomes both IDBUTTON and POSITION, so the order of the list decides and the keys and
// positions inside the items are ignored. Rows are only added; earlier rows of the view stay.
void TdmLVCDatabase::SaveViewButtons(int idSavedView, int count, const QList<TViewButton>& buttons) {
  const QSqlDatabase db = Engine().ConnBook();
  TSqlChange change(db);
  const int n = std::min(count, static_cast<int>(buttons.size()));
  for (int i = 0; i < n; ++i) {
    const TViewButton& b = buttons[i];
    ExecSql(db,
            QStringLiteral("INSERT INTO VIEWBUTTONS (IDSAVEDVIEW, IDBUTTON, SHORCUT, POSITION, IDMACRO, IDIMAGEINDEX, "
                           "VISIBLE, CAPTION) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {idSavedView, i, b.Shortcut, i, b.IdMacro, b.IdImageIndex, SqlBool(b.Visible), b.Caption});
  }
  change.Commit();
  RefreshViews();
}

void TdmLVCDatabase::SaveViewTouchPanels(int idSavedView, int idTouchPanel) {
  // Zero or a negative key means the view has no touch panel, so nothing is written or refreshed.
  if (idTouchPanel <= 0) return;
  const QSqlDatabase db = Engine().ConnBook();
  const bool present =
      OpenSql(db, QStringLiteral("SELECT 1 FROM ViewTouchPanel WHERE IdSavedView = ? AND idTouchPanel = ?"),
              {idSavedView, idTouchPanel})
          .next();
  // Keeps a repeated call with the same pair from adding a second row.
  if (!present)
    ExecSql(db, QStringLiteral("INSERT INTO ViewTouchPanel (IdSavedView, idTouchPanel) VALUES (?, ?)"),
            {idSavedView, idTouchPanel});
  RefreshViews();
}

namespace {

// Each user once, in list order.
QList<int> Distinct(const QList<int>& users) {
  // Users 3, 5, 3 become 3, 5, which keeps AppendUsers from inserting two rows for one user and
  // view.
  QList<int> out;
  for (int u : users)
    if (!out.contains(u)) out << u;
  return out;
}

// Takes the default from whichever of the user's views has it. It neither opens a change nor
// refreshes the data sets; both are left to the callers.
void ClearDefaults(const QSqlDatabase& db, int idUser) {
  ExecSql(db, QStringLiteral("UPDATE UsersViews SET IsDefault = 0 WHERE IsDefault <> 0 AND IdUser = ?"), {idUser});
}

void AppendUsers(const QSqlDatabase& db, int idSavedView, const QList<int>& users, bool isDefault) {
  const QList<int> distinct = Distinct(users);
  // The old defaults have to go before the inserts; afterwards, the same UPDATE would also clear
  // the rows just added. When isDefault is false, the users keep the default they have.
  if (isDefault)
    for (int u : distinct) ClearDefaults(db, u);
  for (int u : distinct)
    ExecSql(db, QStringLiteral("INSERT INTO UsersViews (IdSavedView, IdUser, IsDefault) VALUES (?, ?, ?)"),
            {idSavedView, u, SqlBool(isDefault)});
}

}  // namespace

// Adds users to those the view already has; UpdateView is the one that replaces the list.
void TdmLVCDatabase::SaveViewUsers(int idSavedView, const QList<int>& users, bool isDefault) {
  const QSqlDatabase db = Engine().ConnBook();
  TSqlChange change(db);
  AppendUsers(db, idSavedView, users, isDefault);
  change.Commit();
  RefreshViews();
}

// --- editing ---------------------------------------------------------------------------

void TdmLVCDatabase::UpdateView(int idSavedView, const QString& name, const QList<int>& users, bool isDefault) {
  const QSqlDatabase db = Engine().ConnBook();
  TSqlChange change(db);
  ExecSql(db, QStringLiteral("UPDATE Views SET Name = ? WHERE IdSavedView = ?"),
          {name.left(kViewNameLength), idSavedView});
  // The old links are removed first, so users is the complete new list and an empty one leaves the
  // view without users. Someone who had this view as default loses that when isDefault is false,
  // because the flag goes with the row.
  ExecSql(db, QStringLiteral("DELETE FROM UsersViews WHERE IdSavedView = ?"), {idSavedView});
  AppendUsers(db, idSavedView, users, isDefault);
  change.Commit();
  RefreshViews();
}

void TdmLVCDatabase::DeleteView(int idSavedView) {
  // The view with everything that belongs to it, or nothing: rows left
  // behind would come back with a later view that reuses the keys.
  const QSqlDatabase db = Engine().ConnBook();
  TSqlChange change(db);
  // These tables know only the window key, so the windows are found through ViewForms. That is why
  // they are emptied before the second loop deletes the ViewForms rows; in the other order the
  // subquery would find nothing and the option rows would remain.
  const QString forms = QStringLiteral("(SELECT IdForm FROM ViewForms WHERE idSavedView = ?)");
  for (const char* table :
       {"ViewXYOptions", "ViewXYSource", "ViewXYDestination", "ViewVuOptions", "VIEWFIELDS", "ViewFilters"})
    ExecSql(db, QStringLiteral("DELETE FROM %1 WHERE IdForm IN ").arg(QLatin1String(table)) + forms, {idSavedView});
  for (const char* table : {"ViewForms", "VIEWBUTTONS", "UsersViews", "ViewTouchPanel", "Views"})
    ExecSql(db, QStringLiteral("DELETE FROM %1 WHERE IdSavedView = ?").arg(QLatin1String(table)), {idSavedView});
  change.Commit();
  // If the deleted view was the current one, this moves to the first view left, or to 0.
  RefreshViews();
}

void TdmLVCDatabase::ClearUserDefaults(int idUser) {
  // A single UPDATE, so no change is opened around it.
  ClearDefaults(Engine().ConnBook(), idUser);
  RefreshViews();
}

void TdmLVCDatabase::MakeDefaultForItsUsers(int idSavedView) {
  const QSqlDatabase db = Engine().ConnBook();
  QList<int> users;
  {
    // The keys are collected first and the block ends the query, so no SELECT on UsersViews is
    // still open while the loop below updates that table.
    QSqlQuery q = OpenSql(db, QStringLiteral("SELECT IdUser FROM UsersViews WHERE IdSavedView = ?"), {idSavedView});
    while (q.next()) users << q.value(0).toInt();
  }
  TSqlChange change(db);
  for (int u : users) {
    // Clearing before setting leaves this view as the user's only default. For a user with views 2
    // (default) and 5, a call with 5 sets view 2 to 0 and then view 5 to -1.
    ClearDefaults(db, u);
    ExecSql(db, QStringLiteral("UPDATE UsersViews SET IsDefault = -1 WHERE IdUser = ? AND IdSavedView = ?"),
            {u, idSavedView});
  }
  // Committed once for the whole list, so the users switch together.
  change.Commit();
  RefreshViews();
}

}  // namespace talmaro
