/*
 * Lets the operator choose and order the input and output lines of an XY view, with a small matrix
 * as preview. The two lists in TXYLineLists are the state: the buttons change them, and
 * RefreshPreview then writes them to the grids and the matrix. In return a grid reports its
 * current row to the list's Current, the place where adding, deleting and moving act. ShowConfigXY
 * runs the dialog on copies of the caller's lists and hands the result back only after OK.
 */
#include "control/views/uLVCConfigXY.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCVuMeter.h"
#include "database/SecurityObjects.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

const char* kInputTypes = "(1, 3, 4, 8, 9)";
const char* kOutputTypes = "(2,3,4,5,8)";

// The readers take the columns by position: 0 the line, 1 the alias, 2 the name and 3 the access
// profile. A change of the order here must be followed in Add and AllLines.
QString LinesSql(bool inputs) {
  // Sorted by the names as shown: the sort carries no more of a name.
  return QStringLiteral(
             "SELECT IdLogicLine, bounded(Alias, 'LogicLines', 'Alias') AS Alias, "
             "bounded(Name, 'LogicLines', 'Name') AS Name, IdAccessProfile FROM LogicLines "
             "WHERE IdLogicLineType IN %1 ORDER BY Name")
      .arg(QString::fromLatin1(inputs ? kInputTypes : kOutputTypes));
}

// The longest name or description a row keeps, in characters; longer ones are cut.
constexpr int kNameLength = 40;

}  // namespace

TXYLineLists::TXYLineLists(QSqlDatabase book) : book_(std::move(book)) {}

// Wider than the types in LinesSql: the picker also offers type 5 for inputs and type 7 for
// outputs. Add looks a chosen line up among the LinesSql rows, so a line of these extra types is
// passed over.
QList<int> TXYLineLists::PickerTypes(bool inputs) {
  return inputs ? QList<int>{1, 3, 4, 5, 8, 9} : QList<int>{2, 3, 4, 5, 7, 8};
}

// Reads the lines of the fitting types once, then takes the chosen ones in their given order.
// Unknown, disallowed and duplicate lines are skipped silently; false comes back only when that
// first read fails, and the list is then unchanged.
bool TXYLineLists::Add(bool inputs, const QList<int>& chosen) {
  TXYLineList& list = List(inputs);
  QHash<int, int> profiles;  // the lines of the list's types
  try {
    QSqlQuery q = OpenSql(book_, LinesSql(inputs));
    while (q.next()) profiles.insert(q.value(0).toInt(), q.value(3).isNull() ? -1 : q.value(3).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcViews) << "XY View Customize: the lines were not read:" << e.Message();
    return false;
  }
  for (int id : chosen) {
    const auto it = profiles.constFind(id);
    if (it == profiles.cend()) continue;
    // A line without a profile is asked about as -1. With no ProfileAllowed set the check is left
    // out.
    if (ProfileAllowed && !ProfileAllowed(it.value())) continue;
    // Rows grows during the loop, so a line chosen twice in one pick is caught too. Only this list
    // is searched: the same line may stand in both the inputs and the outputs.
    if (!AllowDuplicate &&
        std::any_of(list.Rows.cbegin(), list.Rows.cend(), [id](const TXYLine& l) { return l.IdLogicLine == id; }))
      continue;
    TXYLine line{id, {}, {}, -1};
    // A failed read of the name costs only the texts: the line is still added, with an empty name
    // and description.
    try {
      QSqlQuery q =
          OpenSql(book_, QStringLiteral("SELECT Name, DisplayText FROM LogicLines WHERE IdLogicLine = ?"), {id});
      if (q.next()) {
        line.Name = q.value(0).toString().left(kNameLength);
        line.Alias = q.value(1).toString().left(kNameLength);
      }
    } catch (const EDatabaseError& e) {
      qCWarning(lcViews) << "XY View Customize: the name of line" << id << "was not read:" << e.Message();
    }
    // New lines go below the current one and become current, which keeps the picked order: with
    // Current 1, two lines land at 2 and 3 and Current ends at 3. With no current row they go to
    // the end.
    const int at = list.Current < 0 ? int(list.Rows.size()) : list.Current + 1;
    list.Rows.insert(at, line);
    list.Current = at;
  }
  return true;
}

void TXYLineLists::Delete(bool inputs) {
  TXYLineList& list = List(inputs);
  if (list.Current < 0 || list.Current >= list.Rows.size()) return;
  list.Rows.removeAt(list.Current);
  // Current stays on the line that moved up into the gap. Deleting the last of three rows gives
  // min(2, 1) = 1, and deleting a single remaining row gives -1, the mark for no current row.
  list.Current = std::min(list.Current, int(list.Rows.size()) - 1);
}

// Swaps the current line with its neighbour and lets Current follow it, so repeated clicks carry
// the same line along. At the top or bottom edge nothing happens.
void TXYLineLists::Move(bool inputs, bool up) {
  TXYLineList& list = List(inputs);
  const int n = int(list.Rows.size());
  if (n == 0 || list.Current < 0 || list.Current >= n) return;
  const int other = up ? list.Current - 1 : list.Current + 1;
  if (other < 0 || other >= n) return;
  list.Rows.swapItemsAt(list.Current, other);
  list.Current = other;
}

bool TXYLineLists::AllLines() {
  // Both lists are built aside and assigned together at the end, so an error in either query
  // leaves the operator's lists as they were.
  TXYLineList in, out;
  try {
    for (bool inputs : {false, true}) {
      TXYLineList& list = inputs ? in : out;
      QSqlQuery q = OpenSql(book_, LinesSql(inputs));
      while (q.next()) {
        const int profile = q.value(3).isNull() ? -1 : q.value(3).toInt();
        if (ProfileAllowed && !ProfileAllowed(profile)) continue;
        list.Rows << TXYLine{q.value(0).toInt(), q.value(2).toString().left(kNameLength),
                             q.value(1).toString().left(kNameLength), profile};
      }
      list.Current = list.Rows.isEmpty() ? -1 : 0;
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcViews) << "XY View Customize: the lines were not read:" << e.Message();
    return false;
  }
  Inputs = in;
  Outputs = out;
  return true;
}

bool TXYLineLists::Acceptable() const {
  // The limit is on the number of crosspoints, not on one side: with MaxLines 10, 9 by 11 (99)
  // passes and 10 by 10 (100) does not. The sizes are widened to 64 bits before multiplying so
  // that the product does not overflow an int.
  return qint64(Inputs.Rows.size()) * qint64(Outputs.Rows.size()) < qint64(MaxLines) * qint64(MaxLines);
}

// --- the dialog ---------------------------------------------------------------------------------------

TfmLVCConfigXY::TfmLVCConfigXY(TLvcSession& session, QWidget* parent)
    : QDialog(parent),
      Lists(session.Engine && session.Engine->BookConnected() ? session.Engine->ConnBook() : QSqlDatabase()) {
  setObjectName(QStringLiteral("fmLVCConfigXY"));
  setWindowTitle(Tr("XY View Customize"));
  resize(889, 563);
  SetOpensAt(*this, TOpensAt::Screen);
  TdsIni& ini = session.Settings;
  Lists.AllowDuplicate = ReadSetting(ini, ini::XYAllowDuplicate);
  Lists.MaxLines = ReadSetting(ini, ini::XYMaxLines);
  autosizeRows_ = ReadSetting(ini, ini::AutosizeRows);
  autosizeCols_ = ReadSetting(ini, ini::AutosizeCols);
  rowFactor_ = ReadSetting(ini, ini::AutosizeRowFactor);
  colFactor_ = ReadSetting(ini, ini::AutosizeColFactor);
  // Without a security module ProfileAllowed stays unset and lines are not filtered by profile;
  // with one whose profile table is missing, each line is refused. The pointer is kept in the
  // callback, so the session's security module must outlive the dialog.
  if (TdmSecurity* security = session.Security.get())
    Lists.ProfileAllowed = [security](int profile) {
      return security->AllowedProfiles && security->AllowedProfiles->FindProfile(profile) >= 0;
    };
  // A replaceable callback: ShowConfigXY puts the caller's picker here when one is given.
  PickLines = [](QWidget* parent, const QList<int>& types) { return SelectLogicLines(parent, types); };

  auto* layout = new QVBoxLayout(this);
  auto* pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("PageControl"));
  auto* page = new QWidget(pages);
  pages->addTab(page, Tr("Lines"));  // "Appearance" stays hidden
  layout->addWidget(pages, 1);
  auto* row = new QHBoxLayout(page);
  auto* lists = new QVBoxLayout;
  row->addLayout(lists);
  // Builds one side's box with its grid and buttons, and runs once for inputs and once for
  // outputs. The click handlers copy the inputs flag, since this call has long returned when a
  // button is pressed.
  const auto group = [&](bool inputs) {
    auto* box = new QGroupBox(inputs ? Tr("Input Lines") : Tr("Output Lines"), page);
    auto* v = new QVBoxLayout(box);
    auto* grid = new QTableWidget(0, 2, box);
    grid->setObjectName(inputs ? QStringLiteral("DBGrid2") : QStringLiteral("DBGrid1"));
    grid->setHorizontalHeaderLabels({Tr("Name"), Tr("Description")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    v->addWidget(grid);
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* text, const QString& name, auto f) {
      auto* b = new QPushButton(Tr(text), box);
      b->setObjectName(name);
      buttons->addWidget(b);
      connect(b, &QPushButton::clicked, this, f);
    };
    button("Add", inputs ? QStringLiteral("sbInputAdd") : QStringLiteral("sbOutputAdd"),
           [this, inputs] { sbAddClick(inputs); });
    button("Delete", inputs ? QStringLiteral("sbInputDelete") : QStringLiteral("snOutputDelete"),
           [this, inputs] { sbDeleteClick(inputs); });
    button("Up", inputs ? QStringLiteral("SpeedButton5") : QStringLiteral("SpeedButton7"),
           [this, inputs] { MoveClick(inputs, true); });
    button("Down", inputs ? QStringLiteral("SpeedButton6") : QStringLiteral("SpeedButton8"),
           [this, inputs] { MoveClick(inputs, false); });
    v->addLayout(buttons);
    lists->addWidget(box);
    // The way back from the grid to the list: the row the operator selects becomes the place for
    // the next add, delete or move.
    connect(grid, &QTableWidget::currentCellChanged, this,
            [this, inputs](int r) { (inputs ? Lists.Inputs : Lists.Outputs).Current = r; });
    return grid;
  };
  DBGrid2 = group(true);
  DBGrid1 = group(false);
  zolXY1 = NewSmallReadOnlyXY(page);
  zolXY1->SetMinRowSize(0);
  zolXY1->SetMinColSize(0);
  zolXY1->OnTopLeftChanged = [this] { zolXY1->Repaint(); };
  row->addWidget(zolXY1, 1);

  auto* bottom = new QHBoxLayout;
  SpeedButton2 = new QPushButton(Tr("All Lines"), this);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  bottom->addWidget(SpeedButton2);
  bottom->addStretch();
  bbCancel = new QPushButton(Tr("Cancel"), this);
  bbCancel->setObjectName(QStringLiteral("bbCancel"));
  BitBtn1 = new QPushButton(Tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  bottom->addWidget(bbCancel);
  bottom->addWidget(BitBtn1);
  layout->addLayout(bottom);
  connect(SpeedButton2, &QPushButton::clicked, this, &TfmLVCConfigXY::SpeedButton2Click);
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtn1, &QPushButton::clicked, this, &TfmLVCConfigXY::BitBtn1Click);
}

void TfmLVCConfigXY::sbAddClick(bool inputs) {
  const QList<int> chosen = PickLines ? PickLines(this, TXYLineLists::PickerTypes(inputs)) : QList<int>{};
  Lists.Add(inputs, chosen);
  RefreshPreview();
}

void TfmLVCConfigXY::sbDeleteClick(bool inputs) {
  Lists.Delete(inputs);
  RefreshPreview();
}

void TfmLVCConfigXY::MoveClick(bool inputs, bool up) {
  Lists.Move(inputs, up);
  RefreshPreview();
}

void TfmLVCConfigXY::SpeedButton2Click() {
  // The result is not needed here: after a failed read the lists are unchanged and the preview is
  // drawn with the same lines.
  Lists.AllLines();
  RefreshPreview();
}

void TfmLVCConfigXY::BitBtn1Click() {
  if (Lists.Acceptable()) {
    accept();
    return;
  }
  // The dialog stays open after the warning, so the operator can shorten the lists and press OK
  // again.
  MessageDlg(Tr("Too many Lines!"), MsgDlgType::Warning, mbOK);
}

void TfmLVCConfigXY::ShowList(QTableWidget* grid, const TXYLineList& list) {
  // Changing the row count or the current cell emits currentCellChanged, whose handler writes to
  // the Current of this same list. Unblocked, filling the grid could overwrite the position that
  // is restored below.
  const QSignalBlocker block(grid);
  grid->setRowCount(int(list.Rows.size()));
  for (int r = 0; r < list.Rows.size(); ++r) {
    grid->setItem(r, 0, new QTableWidgetItem(list.Rows[r].Name));
    grid->setItem(r, 1, new QTableWidgetItem(list.Rows[r].Alias));
  }
  if (list.Current >= 0 && list.Current < list.Rows.size()) grid->setCurrentCell(list.Current, 0);
  // Name 110 pixels and Description 197 at least, wider for a longer text;
  // the list shows its columns whole beside the preview.
  FitColumnsAtLeast(grid, {110, 197});
  grid->setMinimumWidth(ColumnsWidth(grid));
}

void TfmLVCConfigXY::RefreshPreview() {
  ShowList(DBGrid2, Lists.Inputs);
  ShowList(DBGrid1, Lists.Outputs);
  int widestOutput = 0, widestInput = 0;
  {
    zolXY1->SetHCaption(Tr("INPUT"));
    zolXY1->SetVCaption(Tr("OUTPUT"));
    // Inputs are the rows and outputs the columns, with one more of each for the captions: 3
    // inputs and 2 outputs give 4 rows and 3 columns. GetCell takes the column first, so input
    // names go down column 0 and output names along row 0.
    zolXY1->SetRowCount(int(Lists.Inputs.Rows.size()) + 1);
    zolXY1->SetColCount(int(Lists.Outputs.Rows.size()) + 1);
    const QFontMetrics metrics(zolXY1->font());
    for (int i = 0; i < Lists.Inputs.Rows.size(); ++i) {
      const QString& name = Lists.Inputs.Rows[i].Name;
      if (autosizeCols_) widestInput = std::max(widestInput, metrics.horizontalAdvance(name));
      zolXY1->GetCell(0, i + 1).SetCaption(name);
    }
    for (int i = 0; i < Lists.Outputs.Rows.size(); ++i) {
      const QString& name = Lists.Outputs.Rows[i].Name;
      if (autosizeRows_) widestOutput = std::max(widestOutput, metrics.horizontalAdvance(name));
      zolXY1->GetCell(i + 1, 0).SetCaption(name);
    }
  }
  // The size of the caption row comes from the widest output name and that of the caption column
  // from the widest input name, with 140 as the floor. A width of 120 plus a factor of 10 gives
  // 140, a width of 180 gives 190. With autosize off the size is not touched.
  if (autosizeRows_) zolXY1->SetFirstRowSize(std::max(widestOutput + rowFactor_, 140));
  if (autosizeCols_) zolXY1->SetFirstColSize(std::max(widestInput + colFactor_, 140));
  zolXY1->Repaint();
}

void TfmLVCConfigXY::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Fills the grids and the matrix on showing, so a dialog opened without ShowConfigXY is not left
  // blank.
  RefreshPreview();
}

bool ShowConfigXY(TLvcSession& session, QList<TXYLine>& inputs, QList<TXYLine>& outputs, QWidget* parent,
                  const std::function<QList<int>(QWidget* parent, const QList<int>& types)>& picker) {
  TfmLVCConfigXY dialog(session, parent);
  if (picker) dialog.PickLines = picker;
  // The lists are set directly, without the profile and duplicate checks of Add, so lines already
  // in the view are kept. Current starts at the first row, or at -1 for an empty list, as the
  // other methods expect.
  dialog.Lists.Inputs = TXYLineList{inputs, inputs.isEmpty() ? -1 : 0};
  dialog.Lists.Outputs = TXYLineList{outputs, outputs.isEmpty() ? -1 : 0};
  dialog.RefreshPreview();
  // After Cancel the caller's lists are left exactly as they were passed in.
  if (dialog.exec() != QDialog::Accepted) return false;
  inputs = dialog.Lists.Inputs.Rows;
  outputs = dialog.Lists.Outputs.Rows;
  return true;
}

}  // namespace talmaro
