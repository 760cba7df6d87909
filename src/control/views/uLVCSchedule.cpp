/*
 * Lists the book's schedules in a read-only grid and hands the chosen one to a replaceable
 * function that shows its dialogs. The window's constructor fills the model once; the model
 * gathers the query's rows and puts them in under a model reset, so the grid reads them from
 * memory from then on. Column and window widths are computed after that read, as they depend on
 * the texts. A button or a double click goes through CurrentSchedule to OpenScheduleDialog, which
 * calls the installed opener or, with none installed, writes a log line.
 */
#include "control/views/uLVCSchedule.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Schedules.h"
#include "common/udmResources.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFormKind.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// The window's opening size at most: a 1280 x 800 screen holds it.
constexpr int kMostWidth = 1200;
constexpr int kOpeningHeight = 320;

// A static inside the function is built at the first call, so an opener can be installed at any
// point of program start. The reference lets the same function serve reading and replacing.
TScheduleDialogOpener& Opener() {
  static TScheduleDialogOpener opener;
  return opener;
}

}  // namespace

// The old opener is moved out before the new one is stored, so the caller can keep it and put it
// back later. An empty function brings back the logging.
TScheduleDialogOpener SetScheduleDialogOpener(TScheduleDialogOpener opener) {
  TScheduleDialogOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

void OpenScheduleDialog(TScheduleDialog which, int idSchedule, bool readOnly, bool asAlarm) {
  // Calling an empty std::function throws std::bad_function_call, hence the test first.
  if (Opener()) {
    Opener()(which, idSchedule, readOnly, asAlarm);
    return;
  }
  qCInfo(lcViews) << "Schedule list: no schedule dialogs in this program; schedule" << idSchedule << "not shown";
}

// --- model --------------------------------------------------------------------------------------

void TScheduleListModel::Open(const QSqlDatabase& db) {
  // The left join keeps schedules whose object row is missing, and COALESCE counts a null IsAlarm
  // as 0, so such schedules are listed too.
  QSqlQuery q = OpenSql(
      db, QStringLiteral("SELECT S.IdSchedule, S.IdObject, S.Name, S.Alias, S.ActionStartTime, S.ActionEndTime, "
                         "S.ValidStartTime, S.ValidEndTime, O.InputLine, O.IdObject FROM Schedule S "
                         "LEFT JOIN ScheduleObject O ON O.IdObject = S.IdObject "
                         "WHERE COALESCE(S.IsAlarm, 0) = 0 ORDER BY S.IdSchedule"));
  // The rows gather in a local vector, so an exception from the database leaves the model with its
  // former rows and never strikes between beginResetModel and endResetModel.
  std::vector<Row> rows;
  while (q.next()) {
    Row r;
    r.IdSchedule = q.value(0).toInt();
    // Column 9 is the joined object's own id, not the schedule's reference to it: a schedule that
    // names object 7 gets 0 here when no object 7 exists.
    r.IdObject = q.value(9).isNull() ? 0 : q.value(9).toInt();
    r.Name = q.value(2).toString();
    r.Alias = q.value(3).toString();
    r.ActionStart = q.value(4).toDateTime();
    r.ActionEnd = q.value(5).toDateTime();
    r.ValidStart = q.value(6).toDateTime();
    r.ValidEnd = q.value(7).toDateTime();
    r.InputLine = q.value(8);
    rows.push_back(std::move(r));
  }
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TScheduleListModel::rowCount(const QModelIndex& parent) const {
  // A table has no rows below a cell, so a valid parent answers 0, as Qt expects of flat models.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TScheduleListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant TScheduleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
  const Row& r = rows_[static_cast<size_t>(index.row())];
  switch (index.column()) {
    case 0:
      return r.Name;
    case 1:
      return r.Alias;
    case 2:
      return DateTimeText(r.ActionStart);
    case 3:
      return DateTimeText(r.ActionEnd);
    case 4:
      return DateTimeText(r.ValidStart);
    case 5:
      return DateTimeText(r.ValidEnd);
    default:
      return {};
  }
}

QVariant TScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Row numbers count from 1 for the reader: section 0 shows 1.
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const titles[] = {"Name",     "Description",      "Start Time",
                                       "End Time", "Valid Start Time", "Valid End Time"};
  return section >= 0 && section < 6 ? Tr(titles[section]) : QVariant();
}

// --- window -------------------------------------------------------------------------------------

TfmLVCSchedule::TfmLVCSchedule(TLvcSession& session, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("fmLVCSchedule"));
  setWindowTitle(Tr("Schedule View"));
  auto* main = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  main->addWidget(bar);
  const auto button = [&](const char* name, const char* text) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Tr(text));
    bar->addWidget(b);
    return b;
  };
  tbViewSettings = button("tbViewSettings", "View Schedule Settings");
  tbViewEvents = button("tbViewEvents", "View Schedule Events");
  tbViewEvents->setVisible(false);
  sbClose = button("sbClose", "Close");
  MarkViewTakesRights(this);
  MarkViewCloseControl(sbClose);
  cxgSchedule = new QTableView(this);
  cxgSchedule->setObjectName(QStringLiteral("cxgSchedule"));
  cxgSchedule->setModel(&Model);
  cxgSchedule->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgSchedule->setSelectionMode(QAbstractItemView::SingleSelection);
  cxgSchedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgSchedule->horizontalHeader()->setSectionsMovable(false);
  cxgSchedule->horizontalHeader()->setStretchLastSection(true);
  main->addWidget(cxgSchedule);
  if (session.Engine && session.Engine->BookConnected()) {
    // A failed read is logged and leaves the list empty; the window still opens.
    try {
      Model.Open(session.Engine->ConnBook());
    } catch (const std::exception& e) {
      qCWarning(lcViews) << "Schedule list: the schedules could not be read:" << e.what();
    }
  }
  // Names and times as wide as their texts, the window wide enough for all
  // of them (up to a screen's width); the description takes any room left,
  // but never less than its texts need (the list then scrolls sideways).
  FitColumns(cxgSchedule, 1);
  // The columns must be fitted before this sum. Columns of 900 pixels with margins of 9 on both
  // sides open at 918; columns of 1300 are held to 1200.
  resize(std::min(ColumnsWidth(cxgSchedule) + main->contentsMargins().left() + main->contentsMargins().right(),
                  kMostWidth),
         kOpeningHeight);
  // With the first row current, the buttons have a schedule to act on at once.
  if (Model.rowCount() > 0) cxgSchedule->setCurrentIndex(Model.index(0, 0));
  connect(tbViewSettings, &QToolButton::clicked, this, &TfmLVCSchedule::tbViewSettingsClick);
  connect(cxgSchedule, &QTableView::doubleClicked, this, &TfmLVCSchedule::tbViewSettingsClick);
  connect(tbViewEvents, &QToolButton::clicked, this, &TfmLVCSchedule::tbViewEventsClick);
  connect(sbClose, &QToolButton::clicked, this, [this] { CloseView(this); });
}

// Answers -1 for an empty list. Without a current cell it falls back to the first row, which
// exists here because the empty list was dealt with before.
int TfmLVCSchedule::CurrentSchedule() const {
  if (Model.rowCount() == 0) return -1;
  const QModelIndex current = cxgSchedule->currentIndex();
  const int row = current.isValid() ? current.row() : 0;
  return Model.Rows()[static_cast<size_t>(row)].IdSchedule;
}

void TfmLVCSchedule::tbViewSettingsClick() {
  const int id = CurrentSchedule();
  // The dialog is asked for read-only and not as an alarm; the -1 of an empty list stops here.
  if (id >= 0) OpenScheduleDialog(TScheduleDialog::Settings, id, true, false);
}

void TfmLVCSchedule::tbViewEventsClick() {
  const int id = CurrentSchedule();
  if (id >= 0) OpenScheduleDialog(TScheduleDialog::Status, id, true, false);
}

}  // namespace talmaro
