/*
 * Keeps the VCU table of the open book: a dialog lists the VCUs, edits one on a second page and
 * can hand the selected id back to its caller. TfmBookVCU switches between the two pages, and its
 * edit_ member holds a TBookVCUEdit working copy from a successful Open until OK or Cancel. Line
 * choices and gain steps go into that copy at once, the two names only on OK. VCUFieldInfo drives
 * the data page, giving each field its tab, caption and permitted line types. TPageGrids,
 * AddLineRow and the logic line helpers are free of dialog state.
 */
#include "setup/book/uBookVCU.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "setup/book/uSelectLogicLine.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Limits both the input fields and Validate. The message in Validate spells the number out, so the
// two have to change together.
constexpr int kVCUNameLength = 16;

}  // namespace

// The page text serves as the key of TPageGrids as well as the tab caption, so fields with equal
// text share a tab. Captions such as GO repeat and are unique only within their page. The numbers
// are the logic line types Pick may offer for the field.
TVCUFieldInfo VCUFieldInfo(TVCUField field) {
  const QString program = QStringLiteral("Program");
  const QString coordination = QStringLiteral("Coordination");
  // The doubled ampersand shows as a single one in a tab caption, where one alone would mark a
  // shortcut key. The constructor repeats this text to add the gain row, and a different spelling
  // there would open a further tab.
  const QString talkback = QStringLiteral("Talkback && International Sound");
  switch (field) {
    case vfPrgGo:
      return {program, QStringLiteral("GO"), {2, 3, 8}};
    case vfPrgFb:
      return {program, QStringLiteral("FEEDBACK"), {1, 3, 8}};
    case vfPrgSum:
      return {program, QStringLiteral("SUM GO"), {8}};
    case vfCcGo:
      return {coordination, QStringLiteral("GO"), {2, 3, 8}};
    case vfCcFb:
      return {coordination, QStringLiteral("FEEDBACK"), {1, 3, 8}};
    case vfCcSum:
      return {coordination, QStringLiteral("SUM GO"), {8}};
    case vfTalkback:
      return {talkback, QStringLiteral("TALKBACK"), {8}};
    case vfIsLine1:
      return {talkback, QStringLiteral("IS LINE 1"), {1, 3, 8}};
    case vfIsLine2:
      return {talkback, QStringLiteral("IS LINE 2"), {1, 3, 8}};
    // This is the number of fields, not a field. It ends in the empty result, which has no page
    // and no line types.
    case vfFieldCount:
      break;
  }
  return {};
}

QString ISGainText(int code) {
  // Code 0 is the bottom of the range and is shown as minus infinity, built from the Unicode minus
  // and infinity signs; codes from 1 up get their text from CrosspointGainText.
  if (code <= 0) return QString(QChar(0x2212)) + QChar(0x221E);
  return CrosspointGainText(code, true);
}

bool LogicLineExists(TdmBook& book, int idLogicLine) {
  return SqlValue(book.Book(), QStringLiteral("SELECT count(*) FROM LogicLines WHERE IdLogicLine = ?"), {idLogicLine})
             .toInt() > 0;
}

// Meant to run inside a transaction, as Save does: the exception ends the step and names the
// missing line to the user.
void RequireLogicLine(TdmBook& book, int idLogicLine) {
  if (!LogicLineExists(book, idLogicLine))
    throw EBookError(Translate(QStringLiteral("The logic line %1 is no longer in the book.")).arg(idLogicLine));
}

TLineLabels LogicLineLabels(TdmBook& book, int idLogicLine) {
  TLineLabels labels;
  // An id of 0 means that no line is assigned, so both labels stay empty and the database is not
  // asked.
  if (idLogicLine <= 0) return labels;
  try {
    book.GetLogicLineTexts(idLogicLine, labels.Name, labels.DisplayText);
  } catch (const EDatabaseError& e) {
    // A read error is logged rather than passed on, so a single unreadable line does not keep the
    // page from being shown.
    qCWarning(lcBookEdit) << "logic line" << idLogicLine << "not read:" << e.Message();
  }
  return labels;
}

// Appends one row with the caption, the two texts and the pick and clear buttons in columns 0 to
// 4. The widgets are made without a parent; the grid gives them to the page it is installed on.
TLineRow AddLineRow(QGridLayout* grid, const QString& label) {
  TLineRow row{new QLabel, new QLabel, new QToolButton, new QToolButton};
  row.Pick->setText(QStringLiteral("..."));
  row.Clear->setText(QStringLiteral("X"));
  // QGridLayout counts at least one row even when empty, so the first row added this way lands in
  // row 1. Row 0 stays free for a heading such as the NAME field.
  const int at = grid->rowCount();
  grid->addWidget(new QLabel(Translate(label)), at, 0);
  grid->addWidget(row.Display, at, 1);
  grid->addWidget(row.Name, at, 2);
  grid->addWidget(row.Pick, at, 3);
  grid->addWidget(row.Clear, at, 4);
  return row;
}

TPageGrids::TPageGrids(QTabWidget* tabs, std::function<void(QGridLayout*)> head) : tabs_(tabs), head_(std::move(head)) {
  // Every tab shows its whole caption: the window is as wide as the row.
  tabs_->setElideMode(Qt::ElideNone);
  tabs_->setUsesScrollButtons(false);
}

// Creates the tab at the first request and returns the same grid afterwards, so the order of the
// first requests is the order of the tabs. The lookup uses the untranslated name.
QGridLayout* TPageGrids::Page(const QString& name) {
  const auto found = grids_.find(name);
  if (found != grids_.end()) return found->second;
  auto* page = new QWidget(tabs_);
  auto* grid = new QGridLayout(page);
  // An optional heading is added before the caller gets the grid, so it stands above the rows that
  // are appended later.
  if (head_) head_(grid);
  tabs_->addTab(page, Translate(name));
  grids_[name] = grid;
  return grid;
}

// Database errors pass through to the caller; FillList catches them.
std::vector<TVCURow> BookVCUs(TdmBook& book) {
  std::vector<TVCURow> rows;
  QSqlQuery q = OpenSql(book.Book(), QStringLiteral("SELECT IdVCU, Prg_name, CC_name FROM VCU ORDER BY IdVCU"));
  while (q.next()) rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
  return rows;
}

// ---- TBookVCUEdit -------------------------------------------------------------

TBookVCUEdit::TBookVCUEdit(TdmBook& book, int idVCU) : book_(book), idVCU_(idVCU < 0 ? -1 : idVCU) {
  if (IsNew()) return;
  QSqlQuery row = OpenSql(book_.Book(),
                          QStringLiteral("SELECT Idprg_rgo, Idprg_fb, Idprg_go, Idcc_rgo, Idcc_fb, Idcc_go, Idtb_go, "
                                         "Idis, Idis2, Idtb_fb, Prg_name, CC_name, is_gain FROM VCU WHERE IdVCU = ?"),
                          {idVCU_});
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The VCU is no longer in the book.")));
  // Ties the enum to the query: the field with value f is filled from column f, so the SELECT list
  // must follow the numbering of TVCUField. The four columns after the fields are addressed
  // relative to vfFieldCount.
  for (int f = 0; f < vfFieldCount; ++f) lines_[static_cast<size_t>(f)] = row.value(f).toInt();
  tbFeedback_ = row.value(vfFieldCount).toInt();
  PrgName = row.value(vfFieldCount + 1).toString();
  CCName = row.value(vfFieldCount + 2).toString();
  // A stored gain outside the range is pulled to the nearest end, and a NULL reads as 0. The next
  // Save writes the limited value.
  gain_ = std::clamp(row.value(vfFieldCount + 3).toInt(), 0, kMaxISGain);
}

void TBookVCUEdit::SetLine(TVCUField field, int idLogicLine) {
  if (field < 0 || field >= vfFieldCount) return;
  // Negative ids become 0, the stored form of an unassigned line.
  const int line = std::max(idLogicLine, 0);
  lines_[field] = line;
  // The talkback feedback has no field of its own and follows the talkback line. Until that line
  // is set or cleared, the value loaded from the book is kept and saved again.
  if (field == vfTalkback) tbFeedback_ = line;
}

// The gain moves one code at a time and stops at 0, just as GainUp stops at kMaxISGain, so it
// stays in the range the constructor sets up.
void TBookVCUEdit::GainDown() {
  if (gain_ > 0) --gain_;
}

void TBookVCUEdit::GainUp() {
  if (gain_ < kMaxISGain) ++gain_;
}

// Applies both rules to both names. Exactly 16 characters still pass, 17 do not, and an empty name
// is allowed.
QString TBookVCUEdit::Validate() const {
  for (const QString& name : {PrgName, CCName}) {
    if (name.size() > kVCUNameLength) return QStringLiteral("A VCU name has at most 16 characters.");
    if (name.contains(QLatin1Char('#'))) return QStringLiteral("A VCU name cannot hold \"#\".");
  }
  return {};
}

// Checks the names itself, so callers need no separate Validate, and returns the error already
// translated. The working copy keeps its contents on failure and can be corrected and saved again.
bool TBookVCUEdit::Save(QString& error) {
  const QString invalid = Validate();
  if (!invalid.isEmpty()) {
    error = Translate(invalid);
    return false;
  }
  const QSqlDatabase db = book_.Book();
  int id = idVCU_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // A line may have been deleted since it was picked or loaded. Testing inside the
        // transaction stops the VCU from being written with such an id; unassigned fields hold 0
        // and are skipped.
        for (int line : lines_)
          if (line > 0) RequireLogicLine(book_, line);
        // The sequence has to match the insert's column list and the SET list of the update: the
        // nine lines in enum order, then feedback, both names and gain, thirteen values in all.
        // The update adds the id as the fourteenth for its WHERE.
        QVariantList values;
        for (int line : lines_) values << line;
        values << tbFeedback_ << PrgName << CCName << gain_;
        const QString columns = QStringLiteral(
            "Idprg_rgo, Idprg_fb, Idprg_go, Idcc_rgo, Idcc_fb, Idcc_go, Idtb_go, Idis, Idis2, Idtb_fb, Prg_name, "
            "CC_name, is_gain");
        if (IsNew()) {
          ExecSql(db,
                  QStringLiteral("INSERT INTO VCU (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(columns),
                  values);
          // The insert names no IdVCU, so the database assigns it. The SQLite function reports the
          // last insert of this connection, so it has to be asked before another insert runs.
          id = SqlValue(db, QStringLiteral("SELECT last_insert_rowid()")).toInt();
        } else {
          // Updating a missing row would succeed without changing anything, and the user would
          // believe the VCU was saved.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM VCU WHERE IdVCU = ?"), {id}).toInt() == 0)
            throw EBookError(Translate(QStringLiteral("The VCU is no longer in the book.")));
          ExecSql(db,
                  QStringLiteral("UPDATE VCU SET Idprg_rgo = ?, Idprg_fb = ?, Idprg_go = ?, Idcc_rgo = ?, Idcc_fb = ?, "
                                 "Idcc_go = ?, Idtb_go = ?, Idis = ?, Idis2 = ?, Idtb_fb = ?, Prg_name = ?, "
                                 "CC_name = ?, is_gain = ? WHERE IdVCU = ?"),
                  values + QVariantList{id});
        }
      },
      error);
  // A new VCU counts as stored only after success, so a retry after a failure inserts again
  // instead of updating a row that does not exist.
  if (ok) idVCU_ = id;
  return ok;
}

// A VCU still used by a CU is kept, and the reason comes back untranslated; an empty text means
// the delete ran. Database errors are thrown, so the caller has to handle both ways of failing.
QString RemoveVCU(TdmBook& book, int idVCU) {
  if (book.CountCUsUsingVCU(idVCU)) return QStringLiteral("This VCU is selected by another CU.");
  ExecSql(book.Book(), QStringLiteral("DELETE FROM VCU WHERE IdVCU = ?"), {idVCU});
  return {};
}

// ---- TfmBookVCU -----------------------------------------------------------------

TfmBookVCU::TfmBookVCU(TdmBook& book, QWidget* parent) : QDialog(parent), book_(book) {
  setObjectName(QStringLiteral("fmBookVCU"));
  setWindowTitle(Translate(QStringLiteral("Book VCU")));
  pages = new QStackedWidget(this);

  // The list page ("Table").
  auto* listPage = new QWidget(pages);
  listPage->setObjectName(QStringLiteral("Table"));
  grid = new QTableWidget(0, 3, listPage);
  grid->setHorizontalHeaderLabels({Translate(QStringLiteral("VCU")), Translate(QStringLiteral("Program Name")),
                                   Translate(QStringLiteral("Coord. Name"))});
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  btSelect = new QPushButton(Translate(QStringLiteral("&Select")), listPage);
  btAdd = new QPushButton(Translate(QStringLiteral("&Add")), listPage);
  btEdit = new QPushButton(Translate(QStringLiteral("&Edit")), listPage);
  btRemove = new QPushButton(Translate(QStringLiteral("&Remove")), listPage);
  auto* listButtons = new QHBoxLayout;
  for (QPushButton* b : {btSelect, btAdd, btEdit, btRemove}) {
    // Keeps Enter from pressing one of the list buttons, such as Remove, as the dialog's automatic
    // default.
    b->setAutoDefault(false);
    listButtons->addWidget(b);
  }
  listButtons->addStretch();
  auto* listLayout = new QVBoxLayout(listPage);
  listLayout->addWidget(grid);
  listLayout->addLayout(listButtons);
  pages->addWidget(listPage);

  // The data page ("Data"): three inner pages.
  auto* dataPage = new QWidget(pages);
  dataPage->setObjectName(QStringLiteral("Data"));
  tabs = new QTabWidget(dataPage);
  // Needed only while the page is being built. The grids it hands out belong to the tab pages and
  // outlive it.
  TPageGrids pageGrids(tabs);
  edPrgName = new QLineEdit;
  edCCName = new QLineEdit;
  SetBookNameEdit(edPrgName, kVCUNameLength);
  SetBookNameEdit(edCCName, kVCUNameLength);
  // Requesting these two pages first makes them the first two tabs and puts the name into row 0,
  // above the line rows. The edit spans columns 1 and 2, the width of the two texts in those rows.
  for (auto [page, edit] :
       {std::pair{QStringLiteral("Program"), edPrgName}, std::pair{QStringLiteral("Coordination"), edCCName}}) {
    QGridLayout* g = pageGrids.Page(page);
    g->addWidget(new QLabel(Translate(QStringLiteral("NAME"))), 0, 0);
    g->addWidget(edit, 0, 1, 1, 2);
  }
  for (int f = 0; f < vfFieldCount; ++f) {
    const auto field = static_cast<TVCUField>(f);
    const TVCUFieldInfo info = VCUFieldInfo(field);
    const TLineRow row = AddLineRow(pageGrids.Page(info.Page), info.Row);
    lbDisplay[field] = row.Display;
    lbName[field] = row.Name;
    btPick[field] = row.Pick;
    btClear[field] = row.Clear;
    // The field is captured by value, since each button must keep its own after the loop has moved
    // on.
    connect(btPick[field], &QToolButton::clicked, this, [this, field] { Pick(field); });
    connect(btClear[field], &QToolButton::clicked, this, [this, field] {
      // The working copy exists only while a VCU is being edited, so the slots of the data page
      // test for it.
      if (!edit_) return;
      edit_->SetLine(field, 0);
      ShowLine(field);
    });
  }
  {
    QGridLayout* g = pageGrids.Page(QStringLiteral("Talkback && International Sound"));
    const int row = g->rowCount();
    btGainDown = new QToolButton;
    btGainDown->setArrowType(Qt::DownArrow);
    btGainUp = new QToolButton;
    btGainUp->setArrowType(Qt::UpArrow);
    lbGain = new QLabel;
    g->addWidget(new QLabel(Translate(QStringLiteral("IS GAIN"))), row, 0);
    g->addWidget(lbGain, row, 1);
    // Columns 3 and 4 place the two arrows under the pick and clear buttons of the line rows.
    g->addWidget(btGainDown, row, 3);
    g->addWidget(btGainUp, row, 4);
  }
  auto* dataLayout = new QVBoxLayout(dataPage);
  dataLayout->addWidget(tabs);
  dataLayout->addLayout(OkCancelRow(dataPage, btOK, btCancel));
  pages->addWidget(dataPage);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);

  // The id is stored before accept, because SelectVCU reads it once the dialog has closed. Without
  // a current row nothing happens and the dialog stays open.
  connect(btSelect, &QPushButton::clicked, this, [this] {
    const int id = CurrentId();
    if (id < 0) return;
    result_ = id;
    accept();
  });
  connect(grid, &QTableWidget::cellDoubleClicked, btSelect, &QPushButton::click);
  connect(btAdd, &QPushButton::clicked, this, [this] { Open(-1); });
  connect(btEdit, &QPushButton::clicked, this, [this] {
    if (CurrentId() >= 0) Open(CurrentId());
  });
  connect(btRemove, &QPushButton::clicked, this, [this] { RemoveClick(); });
  connect(btGainDown, &QToolButton::clicked, this, [this] {
    if (edit_) edit_->GainDown();
    ShowGain();
  });
  connect(btGainUp, &QToolButton::clicked, this, [this] {
    if (edit_) edit_->GainUp();
    ShowGain();
  });
  // OK and Cancel here belong to the data page: neither closes the dialog, both lead back to the
  // list. Cancel drops the working copy and, as nothing was written, does not reload the list.
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, [this] {
    edit_.reset();
    pages->setCurrentIndex(0);
  });
  FillList(-1);
}

TfmBookVCU::~TfmBookVCU() = default;

// The id is taken from the user data of the first cell, not from its text. The result is -1 when
// no row is current.
int TfmBookVCU::CurrentId() const {
  const int row = grid->currentRow();
  if (row < 0 || row >= grid->rowCount() || !grid->item(row, 0)) return -1;
  return grid->item(row, 0)->data(Qt::UserRole).toInt();
}

void TfmBookVCU::FillList(int currentId, int orRow) {
  std::vector<TVCURow> rows;
  try {
    rows = BookVCUs(book_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "VCU list not read:" << e.Message();
  }
  grid->setRowCount(static_cast<int>(rows.size()));
  // Fallback row for when currentId is not found: orRow, limited to the rows that exist. The empty
  // list is handled apart because std::clamp requires the upper bound not to lie below the lower
  // one.
  int current = rows.empty() ? -1 : std::clamp(orRow, 0, static_cast<int>(rows.size()) - 1);
  for (size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r);
    auto* id = new QTableWidgetItem(QString::number(rows[r].IdVCU));
    id->setData(Qt::UserRole, rows[r].IdVCU);
    grid->setItem(row, 0, id);
    grid->setItem(row, 1, new QTableWidgetItem(rows[r].PrgName));
    grid->setItem(row, 2, new QTableWidgetItem(rows[r].CCName));
    if (rows[r].IdVCU == currentId) current = row;
  }
  FitColumns(grid, 2);
  if (current >= 0) grid->setCurrentCell(current, 0);
}

void TfmBookVCU::Open(int idVCU) {
  try {
    // The member changes only after the copy has loaded completely. When a read fails, the list
    // page stays in front and is filled again, as its rows may be out of date.
    edit_ = std::make_unique<TBookVCUEdit>(book_, idVCU);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    FillList(-1);
    return;
  }
  edPrgName->setText(edit_->PrgName);
  edCCName->setText(edit_->CCName);
  for (int f = 0; f < vfFieldCount; ++f) ShowLine(static_cast<TVCUField>(f));
  ShowGain();
  tabs->setCurrentIndex(0);
  pages->setCurrentIndex(1);
  edPrgName->setFocus();
}

// Reads the texts from the book on each call, so the label reflects what is stored for the line
// the copy holds. Without a copy the id is 0 and both labels are cleared.
void TfmBookVCU::ShowLine(TVCUField field) {
  const TLineLabels labels = LogicLineLabels(book_, edit_ ? edit_->Line(field) : 0);
  lbDisplay[field]->setText(labels.DisplayText);
  lbName[field]->setText(labels.Name);
}

void TfmBookVCU::ShowGain() { lbGain->setText(ISGainText(edit_ ? edit_->Gain() : 0)); }

void TfmBookVCU::Pick(TVCUField field) {
  if (!edit_) return;
  const std::vector<int> types = VCUFieldInfo(field).LineTypes;
  // A field with a single type uses the selector for one type, the others the one for several. A
  // negative answer leaves the assigned line as it is.
  const int line = types.size() == 1 ? SelectLogicLineOfType(book_, types.front(), true, this)
                                     : SelectLogicLineOfTypes(book_, types, true, this);
  if (line < 0) return;
  edit_->SetLine(field, line);
  ShowLine(field);
}

void TfmBookVCU::OkClick() {
  if (!edit_) return;
  // The edits are not connected to the copy, so their text must be fetched before Save checks and
  // writes it.
  edit_->PrgName = edPrgName->text();
  edit_->CCName = edCCName->text();
  QString error;
  // After a failure the copy and the data page stay, so the user can correct the entry and press
  // OK again.
  if (!edit_->Save(error)) {
    MessageDlg(Translate(QStringLiteral("The VCU was not saved:")) + QLatin1Char(' ') + error, MsgDlgType::Error, mbOK);
    return;
  }
  // Taken before the reset destroys the copy. For a new VCU, Save has just set it, so the list can
  // put the new row in focus.
  const int id = edit_->IdVCU();
  edit_.reset();
  FillList(id);
  pages->setCurrentIndex(0);
}

void TfmBookVCU::RemoveClick() {
  const int id = CurrentId();
  if (id < 0) return;
  // A refused VCU stays current; a deleted one leaves its place to the next.
  const int row = grid->currentRow();
  // No is the preselected answer, so pressing Enter does not delete.
  if (MessageDlg(Translate(QStringLiteral("Really delete VCU?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  try {
    const QString refusal = RemoveVCU(book_, id);
    if (!refusal.isEmpty()) MessageDlg(Translate(refusal), MsgDlgType::Information, mbOK);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
  // Handles both outcomes. With ids 3, 5, 8 and a refused delete of 5, the id is found again and
  // stays current. After a real delete 5 is missing, row 1 is limited to the range 0 to 1, and 8
  // becomes current.
  FillList(id, row);
}

// Returns -1 when the dialog is closed without a selection. VCUs added, changed or removed
// meanwhile stay so, because each of those steps has already written to the book.
int SelectVCU(TdmBook& book, QWidget* parent) {
  TfmBookVCU dialog(book, parent);
  return dialog.exec() == QDialog::Accepted ? dialog.Result() : -1;
}

}  // namespace talmaro
