/*
 * Loads one salvo into a working copy, changes that copy through the dialog and replaces the
 * stored rows on OK. TfmBookSalvo keeps no second model: its group and crosspoint buttons change
 * TBookSalvoEdit first and then refill the list or table from it. The rules sit in CrossRefusal
 * and Validate, which return untranslated texts that the dialog translates for display and also
 * compares. The crosspoint vector stays sorted by Order, since loading sorts it and appending
 * counts on from its last entry. The input and output lists are read once, when the dialog is
 * built.
 */
#include "setup/book/uBookSalvo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// Types 3 and 8 sum whatever their mixing flag says; for other types the flag decides. Type 4 with
// allowMixing false gives false, with true it gives true.
bool IsSummingOutput(int idLogicLineType, bool allowMixing) {
  return idLogicLineType == 3 || idLogicLineType == 8 || allowMixing;
}

// ---- TBookSalvoEdit ----------------------------------------------------------

TBookSalvoEdit::TBookSalvoEdit(TdmBook& book, int idSalvo) : book_(book), idSalvo_(idSalvo < 0 ? -1 : idSalvo) {
  // A new salvo starts with empty fields and lists and reads nothing. Any negative id was turned
  // into -1 before this test, while 0 counts as a stored id and is looked up.
  if (IsNew()) return;
  const QSqlDatabase db = book_.Book();
  QSqlQuery row =
      OpenSql(db, QStringLiteral("SELECT IdAccessProfile, Name, Alias, AskConfirmation FROM Salvos WHERE IdSalvo = ?"),
              {idSalvo_});
  // Thrown from the constructor, so no half-loaded working copy can exist and be saved over other
  // data.
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The salvo does not exist any more.")));
  // Kept as the raw variant, because the editor offers no field for it: Save writes back what was
  // read here.
  idAccessProfile_ = row.value(0);
  Name = row.value(1).toString();
  Alias = row.value(2).toString();
  AskConfirmation = row.value(3).toInt() != 0;
  QSqlQuery groups = OpenSql(db, QStringLiteral("SELECT IdWorkingGroup FROM SalvosWG WHERE IdSalvo = ?"), {idSalvo_});
  while (groups.next()) groups_.Add(groups.value(0).toInt());
  // The sort is a precondition of the rest of the class: AddCross takes the last entry's Order as
  // the highest. Order is in brackets because it is an SQL keyword.
  QSqlQuery cross = OpenSql(db,
                            QStringLiteral("SELECT InputLine, OutputLine, Connect, Protect, [Order] FROM SalvosContent "
                                           "WHERE IdSalvo = ? ORDER BY [Order]"),
                            {idSalvo_});
  while (cross.next())
    crosspoints_.push_back({cross.value(0).toInt(), cross.value(1).toInt(), cross.value(2).toInt(),
                            cross.value(3).toInt(), cross.value(4).toInt()});
}

bool TBookSalvoEdit::AddGroup(int idWorkingGroup) { return groups_.Add(idWorkingGroup); }

void TBookSalvoEdit::DeleteGroup(int index) { groups_.Delete(index); }

// The order of the checks decides which message the user sees. The name comes first, then the
// exact duplicate, then the summing rule, and only then the empty lists. Nothing is changed here,
// so the dialog can ask for the reason before it calls AddCross.
QString TBookSalvoEdit::CrossRefusal(int input, int output, bool outputSums) const {
  if (Name.isEmpty()) return QStringLiteral("Empty Salvo Name");
  bool outputUsed = false;
  for (const TSalvoCross& c : crosspoints_) {
    // Returns from inside the loop, whereas a used output is only remembered until the whole list
    // has been searched. With 5->9 and 7->9 stored, asking for 7->9 notes output 9 at the first
    // entry but still reports the duplicate found at the second.
    if (c.Input == input && c.Output == output) return QStringLiteral("CrossPoint configured!");
    outputUsed = outputUsed || c.Output == output;
  }
  // With 5->9 stored, 6->9 is refused here for an output that does not sum and passes for one that
  // does. An output not yet used in this salvo passes either way.
  if (outputUsed && !outputSums) return QStringLiteral("Not sumbus!");
  if (input < 0) return QStringLiteral("At least one Input is required!");
  if (output < 0) return QStringLiteral("At least one Output is required!");
  return {};
}

bool TBookSalvoEdit::AddCross(int input, int output, bool outputSums, bool connect, int protect) {
  // Repeats the check on its own, so callers that skip CrossRefusal cannot add a crosspoint
  // against the rules either.
  if (!CrossRefusal(input, output, outputSums).isEmpty()) return false;
  // The flag becomes the stored form, true to 0 and false to -1. Counting on from the last Order
  // keeps the vector sorted even with gaps: Orders 1, 2, 4 give the new entry 5.
  crosspoints_.push_back(
      {input, output, connect ? 0 : -1, protect, crosspoints_.empty() ? 1 : crosspoints_.back().Order + 1});
  return true;
}

void TBookSalvoEdit::RemoveCross(int index) {
  // An index outside the list, such as the -1 of a table without a current row, is ignored. The
  // remaining entries keep their Order values, so a gap may stay; only their sequence matters to
  // AddCross.
  if (index >= 0 && index < static_cast<int>(crosspoints_.size())) crosspoints_.erase(crosspoints_.begin() + index);
}

int TBookSalvoEdit::MoveCross(int index, bool up) { return MoveByOrder(crosspoints_, index, up); }

// Checks in the order name, groups, crosspoints and stops at the first failure. The name is
// trimmed here, so one made of blanks is refused on OK. TfmBookSalvo::OkClick compares the result
// with the name text to set the focus, so the two literals must stay equal.
QString TBookSalvoEdit::Validate() const {
  if (Name.trimmed().isEmpty()) return QStringLiteral("Empty Salvo Name");
  if (groups_.Ids().empty()) return QStringLiteral("Empty Working Group!");
  if (crosspoints_.empty()) return QStringLiteral("Empty Cross Point!");
  return {};
}

// Does not call Validate; OkClick passes the rules and this method to AcceptBookEdit together.
// Stored groups and crosspoints are not compared with the edited ones but deleted and inserted
// anew.
bool TBookSalvoEdit::Save(QString& error) {
  const QSqlDatabase db = book_.Book();
  // The id is worked out in a local, and the member takes it only after success. A failed insert
  // therefore leaves the copy new, and a second try asks for an id again.
  int id = idSalvo_;
  const bool ok = InBookTransaction(
      db,
      [&] {
        // The sequence must match the column lists of both statements below: the insert puts the
        // id in front of these values, the update puts it behind them for its WHERE.
        const QVariantList values{idAccessProfile_, Name, Alias, SqlBool(AskConfirmation)};
        if (IsNew()) {
          // On an empty table MAX gives NULL, which COALESCE turns into 0, so the first id is 1;
          // with 7 as the highest id the next is 8. Reading it inside the transaction keeps it
          // together with the insert that uses it.
          id = SqlValue(db, QStringLiteral("SELECT COALESCE(MAX(IdSalvo), 0) + 1 FROM Salvos")).toInt();
          ExecSql(db,
                  QStringLiteral("INSERT INTO Salvos (IdSalvo, IdAccessProfile, Name, Alias, AskConfirmation) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  QVariantList{id} + values);
        } else {
          // An UPDATE that matches no row is not an SQL error. Without this test a salvo deleted
          // in the meantime would go unnoticed, and the inserts below would write groups and
          // crosspoints for an id that has no salvo.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM Salvos WHERE IdSalvo = ?"), {id}).toInt() == 0)
            throw EDatabaseError(Translate(QStringLiteral("The salvo does not exist any more.")));
          ExecSql(db,
                  QStringLiteral("UPDATE Salvos SET IdAccessProfile = ?, Name = ?, Alias = ?, AskConfirmation = ? "
                                 "WHERE IdSalvo = ?"),
                  values + QVariantList{id});
          // The old rows must go before the inserts that follow, or the unchanged groups and
          // crosspoints would be written a second time. A new salvo has none, so only this branch
          // deletes.
          ExecSql(db, QStringLiteral("DELETE FROM SalvosWG WHERE IdSalvo = ?"), {id});
          ExecSql(db, QStringLiteral("DELETE FROM SalvosContent WHERE IdSalvo = ?"), {id});
        }
        for (int group : groups_.Ids())
          ExecSql(db, QStringLiteral("INSERT INTO SalvosWG (IdSalvo, IdWorkingGroup) VALUES (?, ?)"), {id, group});
        // Order is stored as held in memory, gaps included, so the next load gives the same
        // sequence.
        for (const TSalvoCross& c : crosspoints_)
          ExecSql(db,
                  QStringLiteral("INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, "
                                 "[Order]) VALUES (?, ?, ?, ?, ?, ?)"),
                  {id, c.Input, c.Output, c.Connect, c.Protect, c.Order});
      },
      error);
  if (ok) idSalvo_ = id;
  return ok;
}

// ---- line lists --------------------------------------------------------------

std::vector<TSalvoLine> SalvoLines(TdmBook& book, bool outputs) {
  std::vector<TSalvoLine> lines;
  const QString excluded = outputs ? QStringLiteral("1, 6, 9") : QStringLiteral("2, 5, 7");
  try {
    // Sorted by the names as shown: the texts are bounded before the sort,
    // which then carries no more of them.
    QSqlQuery q =
        OpenSql(book.Book(), QStringLiteral("SELECT L.IdLogicLine, bounded(L.Name, 'LogicLines', 'Name') "
                                            "AS Name, bounded(T.Description, 'LogicLineTypes', "
                                            "'Description'), L.IdLogicLineType, L.AllowMixing, L.IdAccessProfile "
                                            "FROM LogicLines L LEFT JOIN LogicLineTypes T ON "
                                            "T.IdLogicLineType = L.IdLogicLineType "
                                            "WHERE L.IdLogicLineType NOT IN (%1) ORDER BY Name")
                                 .arg(excluded));
    while (q.next()) {
      // The test gets the line's access profile and may hide the line. While no test is installed,
      // the lines all pass.
      if (BookSetupTest && !BookSetupTest(q.value(5).toInt())) continue;
      lines.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                       q.value(4).toInt() != 0});
    }
  } catch (const EDatabaseError& e) {
    // A failed read is only logged. The caller gets the lines read so far, possibly none, and the
    // editor can still open.
    qCWarning(lcBookEdit) << "salvo line list not read:" << e.Message();
  }
  return lines;
}

// The list is fixed from here on: the class offers only const access to it. That is why the model
// needs no change or reset signals, and why the pointers CurrentLine returns stay valid as long as
// the model does.
TSalvoLineModel::TSalvoLineModel(std::vector<TSalvoLine> lines, QObject* parent)
    : QAbstractTableModel(parent), lines_(std::move(lines)) {}

int TSalvoLineModel::rowCount(const QModelIndex& parent) const {
  // Rows exist only below the invalid root index. Answering 0 for a real parent tells the view
  // that the table has no child levels.
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int TSalvoLineModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TSalvoLineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole || index.row() >= rowCount()) return {};
  const TSalvoLine& line = lines_[static_cast<size_t>(index.row())];
  return index.column() == 0 ? line.Name : line.TypeName;
}

QVariant TSalvoLineModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? Translate(QStringLiteral("Name")) : Translate(QStringLiteral("Line Type"));
}

// ---- TfmBookSalvo ------------------------------------------------------------

namespace {

// The view does not own its model; the dialog is the parent of both models and passes them in.
QTableView* LineGrid(QWidget* parent, TSalvoLineModel* model) {
  auto* grid = new QTableView(parent);
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  FitColumns(grid, 0);
  SetMinimumRows(grid, 5);
  // Preselecting the first row lets "&Add Cross" work without a click into the lists. It must
  // follow setModel, which gives the view a new selection model. An empty list keeps no current
  // row.
  if (model->rowCount() > 0) grid->setCurrentIndex(model->index(0, 0));
  return grid;
}

// The view shows the model directly, without a sorting proxy, so its row number is also the index
// into Lines(). Without a current index the row is -1 and the answer is null.
const TSalvoLine* CurrentLine(const QTableView* grid, const TSalvoLineModel* model) {
  const int row = grid->currentIndex().row();
  if (row < 0 || row >= model->rowCount()) return nullptr;
  return &model->Lines()[static_cast<size_t>(row)];
}

QString ProtectText(int protect) {
  switch (protect) {
    case 1:
      return Translate(QStringLiteral("Protect"));
    case 0:
      return Translate(QStringLiteral("Unprotect"));
    // The value 2, which leaves the protection alone, shows as an empty cell.
    default:
      return {};
  }
}

}  // namespace

// The working copy is made in the initializer list, so a salvo that no longer exists ends the
// construction before any widget is built. The signals are connected before the fields are filled
// from the copy.
TfmBookSalvo::TfmBookSalvo(TdmBook& book, TdsIni& settings, int idSalvo, QWidget* parent)
    : QDialog(parent), settings_(settings), edit_(std::make_unique<TBookSalvoEdit>(book, idSalvo)) {
  setObjectName(QStringLiteral("fmBookSalvo"));
  setWindowTitle(Translate(QStringLiteral("Book Salvo")));
  resize(860, 720);
  groupNames_ = WorkingGroupNames(book.Book());
  inputs_ = new TSalvoLineModel(SalvoLines(book, false), this);
  outputs_ = new TSalvoLineModel(SalvoLines(book, true), this);
  try {
    // Reads the lines without the type and access filters of SalvoLines, so that a stored
    // crosspoint shows its names even when the user cannot pick those lines in the lists.
    QSqlQuery q = OpenSql(book.Book(), QStringLiteral("SELECT IdLogicLine, Name FROM LogicLines"));
    while (q.next()) lineNames_[q.value(0).toInt()] = q.value(1).toString();
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "line names not read:" << e.Message();
  }

  const TBookItemHead itemHead =
      MakeBookItemHead(this, groupNames_, ReadSetting(settings_, ini::TmpWorkingGroupSalvos));
  edName = itemHead.Name;
  edAlias = itemHead.Alias;
  cbAskConfirmation = itemHead.AskConfirmation;
  cbGroup = itemHead.Group;
  btAddGroup = itemHead.AddGroup;
  btDeleteGroup = itemHead.DeleteGroup;
  lbGroups = itemHead.Groups;

  grInputs = LineGrid(this, inputs_);
  grOutputs = LineGrid(this, outputs_);
  cbConnection = new QComboBox(this);
  // ShowCross and the start selection address these items by position, 0 for Connect and 1 for
  // Disconnect, while AddCrossClick reads the data value.
  cbConnection->addItem(Translate(QStringLiteral("Connect")), 0);
  cbConnection->addItem(Translate(QStringLiteral("Disconnect")), -1);
  // The first stored crosspoint sets the starting choice, so extending a disconnecting salvo
  // continues with Disconnect. An empty salvo starts with Connect.
  const bool startDisconnected = !edit_->Crosspoints().empty() && edit_->Crosspoints().front().Connect < 0;
  cbConnection->setCurrentIndex(startDisconnected ? 1 : 0);
  cbProtection = new QComboBox(this);
  // Position and data differ here: Protect is item 0 with data 1, Unprotect is item 1 with data 0.
  // A stored value therefore has to be looked up by its data, not used as a position.
  cbProtection->addItem(Translate(QStringLiteral("Protect")), 1);
  cbProtection->addItem(Translate(QStringLiteral("Unprotect")), 0);
  cbProtection->addItem(Translate(QStringLiteral("No change")), 2);
  cbProtection->setCurrentIndex(2);
  grCross = new QTableWidget(0, 4, this);
  grCross->setHorizontalHeaderLabels({Translate(QStringLiteral("Input Line")), Translate(QStringLiteral("Output Line")),
                                      Translate(QStringLiteral("Connect")), Translate(QStringLiteral("Protect"))});
  grCross->setSelectionBehavior(QAbstractItemView::SelectRows);
  grCross->setSelectionMode(QAbstractItemView::SingleSelection);
  grCross->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grCross->verticalHeader()->hide();
  btAddCross = new QPushButton(Translate(QStringLiteral("&Add Cross")), this);
  btDeleteCross = new QPushButton(Translate(QStringLiteral("&Delete")), this);
  btUp = new QPushButton(Translate(QStringLiteral("Up")), this);
  btDown = new QPushButton(Translate(QStringLiteral("Down")), this);

  auto* lines = new QGridLayout;
  lines->addWidget(new QLabel(Translate(QStringLiteral("Inputs")), this), 0, 0);
  lines->addWidget(new QLabel(Translate(QStringLiteral("Outputs")), this), 0, 1);
  lines->addWidget(grInputs, 1, 0);
  lines->addWidget(grOutputs, 1, 1);
  auto* crossButtons = new QHBoxLayout;
  crossButtons->addWidget(new QLabel(Translate(QStringLiteral("Connection")), this));
  crossButtons->addWidget(cbConnection);
  crossButtons->addWidget(new QLabel(Translate(QStringLiteral("Protection")), this));
  crossButtons->addWidget(cbProtection);
  for (QPushButton* b : {btAddCross, btDeleteCross, btUp, btDown}) crossButtons->addWidget(b);

  // In a QDialog push buttons are auto-default, so Enter in a text field could press one of these
  // and change the crosspoints.
  for (QPushButton* b : {btAddCross, btDeleteCross, btUp, btDown}) b->setAutoDefault(false);
  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);

  // The salvo's fields beside its working groups, so that the line lists
  // and the crosspoints get the window's height.
  auto* head = new QHBoxLayout;
  head->addLayout(itemHead.Form, 1);
  head->addWidget(itemHead.GroupsBox, 1);
  // The groups list as high as a few groups, not higher.
  SetMinimumRows(lbGroups, 4);
  // Takes over the minimum just computed for four rows, so it has to come after SetMinimumRows.
  lbGroups->setMaximumHeight(lbGroups->minimumHeight());
  SetMinimumRows(grCross, 5);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addLayout(lines, 1);
  layout->addLayout(crossButtons);
  layout->addWidget(grCross, 1);
  layout->addLayout(buttons);

  connect(grCross, &QTableWidget::currentCellChanged, this, [this](int row) { ShowCross(row); });
  connect(btAddGroup, &QPushButton::clicked, this, [this] { AddGroupClick(); });
  connect(btDeleteGroup, &QPushButton::clicked, this, [this] {
    edit_->DeleteGroup(lbGroups->currentRow());
    FillGroups();
  });
  connect(btAddCross, &QPushButton::clicked, this,
          [this] { AddCrossClick(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier)); });
  connect(btDeleteCross, &QPushButton::clicked, this, [this] {
    const int row = grCross->currentRow();
    edit_->RemoveCross(row);
    // Keeps the selection at the same place, or on the new last row. Deleting row 2 of three gives
    // min(2, 1) = 1; deleting the only row gives min(0, -1) = -1, which selects nothing.
    FillCross(std::min(row, static_cast<int>(edit_->Crosspoints().size()) - 1));
  });
  connect(btUp, &QPushButton::clicked, this, [this] { FillCross(edit_->MoveCross(grCross->currentRow(), true)); });
  connect(btDown, &QPushButton::clicked, this, [this] { FillCross(edit_->MoveCross(grCross->currentRow(), false)); });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited reports only typing, so the setText calls further down do not write into the
  // working copy.
  connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) { edit_->Name = text; });
  connect(edAlias, &QLineEdit::textEdited, this, [this](const QString& text) { edit_->Alias = text; });
  connect(cbAskConfirmation, &QCheckBox::toggled, this, [this](bool on) { edit_->AskConfirmation = on; });

  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  cbAskConfirmation->setChecked(edit_->AskConfirmation);
  FillGroups();
  FillCross(-1);
  edName->setFocus();
}

TfmBookSalvo::~TfmBookSalvo() = default;

// Rebuilds the whole table from the working copy and makes the given row current; a negative value
// leaves the selection alone.
void TfmBookSalvo::FillCross(int current) {
  // Without the block, resizing the table or setting the current cell would emit
  // currentCellChanged, and ShowCross would overwrite the connection and protection the user has
  // chosen for the next crosspoint.
  grCross->blockSignals(true);
  const auto& cross = edit_->Crosspoints();
  grCross->setRowCount(static_cast<int>(cross.size()));
  auto name = [this](int id) {
    const auto it = lineNames_.find(id);
    return it != lineNames_.end() ? it->second : QString();
  };
  for (int r = 0; r < static_cast<int>(cross.size()); ++r) {
    const TSalvoCross& c = cross[static_cast<size_t>(r)];
    const QStringList texts{name(c.Input), name(c.Output),
                            Translate(c.Connect < 0 ? QStringLiteral("Disconnect") : QStringLiteral("Connect")),
                            ProtectText(c.Protect)};
    for (int col = 0; col < texts.size(); ++col) grCross->setItem(r, col, new QTableWidgetItem(texts[col]));
  }
  FitColumns(grCross, 3);
  if (current >= 0) grCross->setCurrentCell(current, 0);
  grCross->blockSignals(false);
}

// Copies the selected crosspoint's settings into the two boxes. This goes one way: changing a box
// afterwards does not alter the crosspoint, it only sets what the next added one gets.
void TfmBookSalvo::ShowCross(int index) {
  const auto& cross = edit_->Crosspoints();
  if (index < 0 || index >= static_cast<int>(cross.size())) return;
  const TSalvoCross& c = cross[static_cast<size_t>(index)];
  cbConnection->setCurrentIndex(c.Connect < 0 ? 1 : 0);
  // A stored 0 is found at item 1. A value that none of the items carries gives -1 and falls back
  // to item 2, "No change".
  const int at = cbProtection->findData(c.Protect);
  cbProtection->setCurrentIndex(at >= 0 ? at : 2);
}

void TfmBookSalvo::FillGroups() { ShowGroupNames(lbGroups, edit_->Groups(), groupNames_); }

void TfmBookSalvo::AddGroupClick() {
  if (edit_->Name.isEmpty()) {
    MessageDlg(Translate(QStringLiteral("Empty Salvo Name")), MsgDlgType::Error, mbOK);
    return;
  }
  const QVariant data = cbGroup->currentData();
  if (cbGroup->currentIndex() < 0 || !data.canConvert<TObjectID>()) return;
  const int id = data.value<TObjectID>().Id;
  if (edit_->AddGroup(id)) FillGroups();
  // The choice is remembered even when the group was already listed and nothing was added.
  WriteSetting(settings_, ini::TmpWorkingGroupSalvos, id);
}

void TfmBookSalvo::AddCrossClick(bool shift) {
  const TSalvoLine* input = CurrentLine(grInputs, inputs_);
  const TSalvoLine* output = CurrentLine(grOutputs, outputs_);
  // An empty list is passed on as -1, so CrossRefusal can name the missing side instead of this
  // method testing for it.
  const int in = input ? input->IdLogicLine : -1;
  const int out = output ? output->IdLogicLine : -1;
  const bool sums = output && IsSummingOutput(output->IdLogicLineType, output->AllowMixing);
  const QString refusal = edit_->CrossRefusal(in, out, sums);
  if (!refusal.isEmpty()) {
    MessageDlg(Translate(refusal), MsgDlgType::Error, mbOK);
    return;
  }
  // The result can be dropped, because CrossRefusal has just accepted the same three arguments and
  // nothing changed in between.
  edit_->AddCross(in, out, sums, cbConnection->currentData().toInt() == 0, cbProtection->currentData().toInt());
  FillCross(static_cast<int>(edit_->Crosspoints().size()) - 1);
  if (!shift) return;
  for (QTableView* grid : {grInputs, grOutputs}) {
    // Repeated Shift clicks pair the lists row by row: first with first, second with second. Past
    // the end the sibling index is invalid and that list stays on its last row while the other may
    // still advance.
    const QModelIndex next = grid->currentIndex().siblingAtRow(grid->currentIndex().row() + 1);
    if (next.isValid()) grid->setCurrentIndex(next);
  }
}

// Hands AcceptBookEdit the failing rule, if there is one, a reaction to a refusal and the saving
// step. The reaction compares untranslated text, so it works in every language.
void TfmBookSalvo::OkClick() {
  const QString invalid = edit_->Validate();
  AcceptBookEdit(
      *this, invalid.isEmpty() ? QStringList() : QStringList{invalid},
      [this](const QString& refusal) {
        if (refusal == QStringLiteral("Empty Salvo Name")) edName->setFocus();
      },
      [this](QString& error) { return edit_->Save(error); }, QStringLiteral("The salvo was not saved:"));
}

bool ShowBookSalvo(TdmBook& book, TdsIni& settings, int idSalvo, QWidget* parent) {
  return ExecBookDialog<TfmBookSalvo>(book, settings, idSalvo, parent);
}

}  // namespace talmaro
