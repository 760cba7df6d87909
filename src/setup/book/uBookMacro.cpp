/*
 * Edits a macro: an ordered list of steps, each a kind and a text of resource ids. TBookMacroEdit
 * loads the macro with its working groups and steps, changes them in memory and writes them back
 * in one transaction; the dialog TfmBookMacro works on that copy and has it saved on OK. The step
 * controls become TMacroStepValues, which MacroStepData turns into the stored text, and
 * ParseMacroStep reverses this when ShowStep displays a step. Each save also joins the steps into
 * one hardware text with BuildHardwareMacro, which resolves crosspoints and salvos through the
 * book.
 */
#include "setup/book/uBookMacro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/ResourceIds.h"
#include "common/SettingsKeys.h"
#include "common/cdsIni.h"
#include "common/udmResources.h"
#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "setup/book/BookEditCommon.h"
#include "setup/book/BookEditLog.h"

namespace talmaro {

namespace {

constexpr int kHwMacroLength = 255;

// Replaces a value outside the range instead of clamping it: InRange(7, 0, 2, 0) gives 0, not 2.
int InRange(int value, int low, int high, int otherwise) { return value >= low && value <= high ? value : otherwise; }

// The crosspoint step's protection part: -1 when the data has none.
int ProtectionOf(const QString& data) {
  // MacroStepData writes the crosspoint part first and the protection part behind it, so the
  // parser gets the text only from the marker on. A result of -1 becomes "No Change" in
  // ParseMacroStep and makes BuildHardwareMacro leave out protections.
  const int at = data.indexOf(QStringLiteral("MXPR"));
  if (at < 0) return -1;
  int input = -1, output = -1, protect = -1;
  ParseProtectResourceId(data.mid(at), input, output, protect);
  return protect;
}

}  // namespace

// An empty text means the step is incomplete: a line, GPO, macro or salvo id below 0, or an
// unknown kind. AddStep, ChangeStep and StepAccepted use that as their test. Only the fields of
// the given kind are read, so the others may hold anything.
QString MacroStepData(const TMacroStepValues& v) {
  switch (v.Kind) {
    case mskCrosspoint:
      if (v.Input < 0 || v.Output < 0) return {};
      return MakeCrosspointResourceId(v.Input, v.Output, v.CrossAction) +
             MakeProtectResourceId(v.Input, v.Output, v.Protect);
    case mskGPO:
      return v.Resource < 0 ? QString() : MakeGPOResourceId(v.Resource, v.State, v.Duration, v.Activation);
    case mskMacro:
      return v.Macro < 0 ? QString() : MakeMacroResourceId(v.Macro);
    case mskSalvo:
      return v.Salvo < 0 ? QString() : MakeSalvoResourceId(v.Salvo, v.Take);
    default:
      return {};
  }
}

// Reads a stored step for the controls and replaces settings they have no item for. A kind outside
// mskCrosspoint to mskSalvo is treated as a crosspoint, which depends on the four enum values
// lying in one run.
TMacroStepValues ParseMacroStep(int kind, const QString& data) {
  TMacroStepValues v;
  v.Kind = InRange(kind, mskCrosspoint, mskSalvo, mskCrosspoint);
  switch (v.Kind) {
    case mskCrosspoint: {
      int action = -1;
      ParseCrosspointResourceId(data, v.Input, v.Output, action);
      // An action that stays at -1 shows as 0, Disconnect, while a missing protection shows as 2,
      // No Change.
      v.CrossAction = InRange(action, 0, 2, 0);
      v.Protect = InRange(ProtectionOf(data), 0, 2, 2);
      break;
    }
    case mskGPO: {
      unsigned char state = 0;
      int duration = 0, activation = -1;
      ParseGPOResourceId(data, v.Resource, state, duration, activation);
      v.State = state ? 1 : 0;
      v.Duration = std::clamp(duration, 0, 1000);
      v.Activation = InRange(activation, 0, 2, 0);
      break;
    }
    case mskMacro:
      ParseMacroResourceId(data, v.Macro);
      break;
    case mskSalvo:
      ParseSalvoResourceId(data, v.Salvo, v.Take);
      break;
  }
  return v;
}

// Flattens the steps into one text: crosspoints first, then their protections, then the data of
// kinds outside 1 to 6. The result is therefore not in step order, and past the limit of 255
// characters the tail is lost first and the crosspoints last. Kinds 1 to 6 other than crosspoint
// and salvo add nothing.
QString BuildHardwareMacro(const std::vector<TMacroStep>& steps, const THwMacroSources& sources) {
  QString crosspoints, protections, other;
  auto usable = [](const TLayer* layer) { return layer->InputTdmPos >= 0 && layer->OutputTdmPos >= 0; };
  for (const TMacroStep& step : steps) {
    if (step.Kind == mskCrosspoint) {
      int input = -1, output = -1, action = -1;
      ParseCrosspointResourceId(step.ActionData, input, output, action);
      const int protect = ProtectionOf(step.ActionData);
      std::unique_ptr<TLayerList> layers =
          sources.CrossLayers ? sources.CrossLayers(input, output, protect, action == 1) : nullptr;
      // Reached with null when no source function was given or when it returned nothing; the step
      // is passed over and the others still count.
      if (!layers) continue;
      for (int i = 0; i < layers->Count(); ++i) {
        const TLayer* layer = layers->Items(i);
        if (!usable(layer)) continue;
        crosspoints += MakeCrosspointResourceId(layer->InputTdmPos, layer->OutputTdmPos, layer->Connect ? 1 : 0);
        // The step decides only whether protections are written at all; the value written is the
        // layer's.
        if (protect >= 0) protections += MakeProtectResourceId(layer->InputTdmPos, layer->OutputTdmPos, layer->Protect);
      }
    } else if (step.Kind == mskSalvo) {
      int salvo = -1;
      bool take = false;
      ParseSalvoResourceId(step.ActionData, salvo, take);
      std::unique_ptr<TLayerList> layers = sources.SalvoContent ? sources.SalvoContent(salvo) : nullptr;
      if (!layers) continue;
      for (int i = 0; i < layers->Count(); ++i) {
        const TLayer* layer = layers->Items(i);
        if (!usable(layer)) continue;
        // A salvo without take is written reversed: a layer that the salvo connects gets 0, and
        // one it disconnects gets 1.
        const bool on = take ? layer->Connect : !layer->Connect;
        crosspoints += MakeCrosspointResourceId(layer->InputTdmPos, layer->OutputTdmPos, on ? 1 : 0);
      }
    } else if (step.Kind < 1 || step.Kind > 6) {
      other += step.ActionData;
    }
  }
  const QString all = crosspoints + protections + other;
  return all.left(kHwMacroLength);
}

// Both functions hold the book by reference, so the result must not outlive it. BuildHardwareMacro
// reaches the book only through them, which lets it run on other sources as well.
THwMacroSources BookHwMacroSources(TdmBook& book) {
  return {
      [&book](int input, int output, int protect, bool on) { return book.GetCrossLayers(input, output, protect, on); },
      [&book](int idSalvo) { return book.LoadSalvoContent(idSalvo); }};
}

// ---- TBookMacroEdit ----------------------------------------------------------

TBookMacroEdit::TBookMacroEdit(TdmBook& book, int idMacro) : book_(book), idMacro_(idMacro < 0 ? -1 : idMacro) {
  if (IsNew()) return;
  const QSqlDatabase db = book_.Book();
  QSqlQuery row =
      OpenSql(db,
              QStringLiteral("SELECT IdAccessProfile, Name, Alias, ShortDisplayText, AskConfirmation FROM Macros "
                             "WHERE IdMacro = ?"),
              {idMacro_});
  // Throws out of the constructor, so no edit object comes to exist for a macro that is gone.
  if (!row.next()) throw EBookError(Translate(QStringLiteral("The macro does not exist any more.")));
  // Kept as a variant so that NULL goes back as NULL. The dialog does not edit the profile or the
  // short display text; they are loaded so that the UPDATE in Save writes them back unchanged.
  idAccessProfile_ = row.value(0);
  Name = row.value(1).toString();
  Alias = row.value(2).toString();
  shortDisplayText_ = row.value(3).toString();
  AskConfirmation = row.value(4).toInt() != 0;
  QSqlQuery groups = OpenSql(db, QStringLiteral("SELECT IdWorkingGroup FROM MacrosWG WHERE IdMacro = ?"), {idMacro_});
  while (groups.next()) groups_.Add(groups.value(0).toInt());
  // The second sort key gives steps with equal Order a fixed sequence; Save reads them back with
  // the same sorting to compare.
  QSqlQuery steps = OpenSql(db,
                            QStringLiteral("SELECT IdMacroActionType, ActionData, [Order] FROM MacroActions "
                                           "WHERE IdMacro = ? ORDER BY [Order], IdAction"),
                            {idMacro_});
  while (steps.next()) steps_.push_back({steps.value(0).toInt(), steps.value(1).toString(), steps.value(2).toInt()});
}

bool TBookMacroEdit::AddGroup(int idWorkingGroup) { return groups_.Add(idWorkingGroup); }

void TBookMacroEdit::DeleteGroup(int index) { groups_.Delete(index); }

// Only a step that calls a macro can be refused. It is turned down when it calls the macro being
// edited or when MacroReaches links the two, as such calls could lead a macro back into itself.
// The text returned is not translated yet.
QString TBookMacroEdit::StepRefusal(const TMacroStepValues& values) const {
  if (values.Kind != mskMacro || values.Macro < 0) return {};
  // A new macro cannot be called by any stored one yet.
  if (values.Macro == idMacro_ || (!IsNew() && book_.MacroReaches(idMacro_, values.Macro)))
    return QStringLiteral("Concurrency problem! Cannot add macro!");
  return {};
}

// Appends with the last step's Order plus 1, so after orders 1, 2 and 5 comes 6; the first step
// gets 1. False means nothing was changed. The tests repeat those of StepAccepted, so they also
// hold for a caller other than the dialog.
bool TBookMacroEdit::AddStep(const TMacroStepValues& values) {
  const QString data = MacroStepData(values);
  if (data.isEmpty() || !StepRefusal(values).isEmpty()) return false;
  steps_.push_back({values.Kind, data, steps_.empty() ? 1 : steps_.back().Order + 1});
  return true;
}

// Replaces kind and data but keeps Order, so the step stays in its place. The index is -1 when no
// row is selected, which ends here with false.
bool TBookMacroEdit::ChangeStep(int index, const TMacroStepValues& values) {
  if (index < 0 || index >= static_cast<int>(steps_.size())) return false;
  const QString data = MacroStepData(values);
  if (data.isEmpty() || !StepRefusal(values).isEmpty()) return false;
  steps_[static_cast<size_t>(index)].Kind = values.Kind;
  steps_[static_cast<size_t>(index)].ActionData = data;
  return true;
}

// Does not renumber: taking the second of 1, 2, 3 leaves 1 and 3, and the next added step gets 4.
// An index outside the list is ignored.
void TBookMacroEdit::RemoveStep(int index) {
  if (index >= 0 && index < static_cast<int>(steps_.size())) steps_.erase(steps_.begin() + index);
}

int TBookMacroEdit::MoveStep(int index, bool up) { return MoveByOrder(steps_, index, up); }

// Returns only the first failure, as an untranslated text that OkClick compares to place the
// focus. A name made of blanks counts as empty.
QString TBookMacroEdit::Validate() const {
  if (Name.trimmed().isEmpty()) return QStringLiteral("Empty macro name!");
  if (groups_.Ids().empty()) return QStringLiteral("Empty macro working groups!");
  if (steps_.empty()) return QStringLiteral("Empty macro actions!");
  return {};
}

bool TBookMacroEdit::Save(QString& error) {
  const QSqlDatabase db = book_.Book();
  // The new id stays in a local until the transaction has succeeded, so after a failed insert the
  // macro is still a new one at the next try.
  int id = idMacro_;
  bool stepsKept = false;
  const bool ok = InBookTransaction(
      db,
      [&] {
        stepsKept = false;
        // Built anew at each save even if the steps are unchanged, since the cross layers and the
        // salvo content it is made from may have changed in the book.
        const QString hw = BuildHardwareMacro(steps_, BookHwMacroSources(book_));
        // The order has to match the columns of both statements below; the insert puts the id in
        // front, the update appends it for the WHERE.
        const QVariantList values{idAccessProfile_, Name, Alias, shortDisplayText_, hw, SqlBool(AskConfirmation)};
        if (IsNew()) {
          // An empty table gives 1, a highest id of 12 gives 13. The number is read in the same
          // transaction that inserts the row.
          id = SqlValue(db, QStringLiteral("SELECT COALESCE(MAX(IdMacro), 0) + 1 FROM Macros")).toInt();
          ExecSql(db,
                  QStringLiteral("INSERT INTO Macros (IdMacro, IdAccessProfile, Name, Alias, ShortDisplayText, "
                                 "HWMacro, AskConfirmation) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  QVariantList{id} + values);
        } else {
          // An UPDATE that finds no row is no error in SQL, so without this count the groups and
          // steps would be written for a macro that is gone. The exception ends the transaction
          // body instead.
          if (SqlValue(db, QStringLiteral("SELECT count(*) FROM Macros WHERE IdMacro = ?"), {id}).toInt() == 0)
            throw EDatabaseError(Translate(QStringLiteral("The macro does not exist any more.")));
          ExecSql(db,
                  QStringLiteral("UPDATE Macros SET IdAccessProfile = ?, Name = ?, Alias = ?, ShortDisplayText = ?, "
                                 "HWMacro = ?, AskConfirmation = ? WHERE IdMacro = ?"),
                  values + QVariantList{id});
          ExecSql(db, QStringLiteral("DELETE FROM MacrosWG WHERE IdMacro = ?"), {id});
          // Steps as they are stored stay as they are (rows and keys).
          QSqlQuery was = OpenSql(
              db,
              QStringLiteral("SELECT IdMacroActionType, ActionData, [Order] FROM MacroActions WHERE IdMacro = ? "
                             "ORDER BY [Order], IdAction"),
              {id});
          std::vector<TMacroStep> stored;
          while (was.next()) stored.push_back({was.value(0).toInt(), was.value(1).toString(), was.value(2).toInt()});
          // With both ends given, std::equal also compares the lengths, so a step added or removed
          // at the end counts as a change. One difference anywhere rewrites all the steps.
          stepsKept = std::equal(stored.begin(), stored.end(), steps_.begin(), steps_.end(),
                                 [](const TMacroStep& a, const TMacroStep& b) {
                                   return a.Kind == b.Kind && a.ActionData == b.ActionData && a.Order == b.Order;
                                 });
          if (!stepsKept) ExecSql(db, QStringLiteral("DELETE FROM MacroActions WHERE IdMacro = ?"), {id});
        }
        for (int group : groups_.Ids())
          ExecSql(db, QStringLiteral("INSERT INTO MacrosWG (IdMacro, IdWorkingGroup) VALUES (?, ?)"), {id, group});
        // Leaves only the transaction body, after the groups are written, because the table
        // already holds the right steps. For a new macro stepsKept is still false, so its steps
        // are inserted.
        if (stepsKept) return;
        for (const TMacroStep& step : steps_)
          ExecSql(db,
                  QStringLiteral("INSERT INTO MacroActions (IdMacro, IdMacroActionType, ActionData, [Order]) "
                                 "VALUES (?, ?, ?, ?)"),
                  {id, step.Kind, step.ActionData, step.Order});
      },
      error);
  if (ok) idMacro_ = id;
  return ok;
}

// ---- TfmBookMacro ------------------------------------------------------------

namespace {

// The value goes into the item's data, so the callers read and select by value and do not depend
// on the position in the list.
QComboBox* Choice(QWidget* parent, const std::vector<std::pair<QString, int>>& items) {
  auto* combo = new QComboBox(parent);
  for (const auto& [text, value] : items) combo->addItem(Translate(text), value);
  return combo;
}

void SelectValue(QComboBox* combo, int value) { combo->setCurrentIndex(combo->findData(value)); }

// Gives -1 for no selection or for an item without a TObjectID, which is the value MacroStepData
// takes as missing.
int ItemId(const QComboBox* combo) {
  const QVariant data = combo->currentData();
  return combo->currentIndex() >= 0 && data.canConvert<TObjectID>() ? data.value<TObjectID>().Id : -1;
}

// A pick list of the book through the user's setup access.
void FillPickList(const QSqlDatabase& book, QComboBox* combo, const QString& name, const QString& sql,
                  const std::function<void(TBookDataSet&)>& params = {}) {
  TBookDataSet query(name, sql);
  // Parameters have to be set before FillComboBySetupAccess runs the query. An error there is
  // logged for this one list, and the dialog still opens.
  if (params) params(query);
  try {
    FillComboBySetupAccess(book, *combo, query);
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "pick list" << name << "not read:" << e.Message();
  }
}

}  // namespace

TfmBookMacro::TfmBookMacro(TdmBook& book, TdsIni& settings, int idMacro, QWidget* parent)
    : QDialog(parent), book_(book), settings_(settings), edit_(std::make_unique<TBookMacroEdit>(book, idMacro)) {
  setObjectName(QStringLiteral("fmBookMacro"));
  setWindowTitle(Translate(QStringLiteral("Book Macro")));
  const QSqlDatabase db = book.Book();
  try {
    QSqlQuery kinds = OpenSql(db, QStringLiteral("SELECT IdMacroActionType, Name FROM MacroActionType"));
    while (kinds.next()) kindNames_[kinds.value(0).toInt()] = kinds.value(1).toString();
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "step kinds not read:" << e.Message();
  }
  groupNames_ = WorkingGroupNames(db);

  const TBookItemHead itemHead =
      MakeBookItemHead(this, groupNames_, ReadSetting(settings_, ini::TmpWorkingGroupMacros));
  edName = itemHead.Name;
  edAlias = itemHead.Alias;
  cbAskConfirmation = itemHead.AskConfirmation;
  cbGroup = itemHead.Group;
  btAddGroup = itemHead.AddGroup;
  btDeleteGroup = itemHead.DeleteGroup;
  lbGroups = itemHead.Groups;

  // Steps.
  auto* stepsBox = new QGroupBox(Translate(QStringLiteral("Actions")), this);
  lbSteps = new QListWidget(stepsBox);
  // The order of these kinds must be that of the page calls below, because the index chosen here
  // is used directly as the index of the page in pgKind.
  cbKind = Choice(stepsBox, {{QStringLiteral("Crosspoint"), mskCrosspoint},
                             {QStringLiteral("GPO Activation"), mskGPO},
                             {QStringLiteral("Macro Exec"), mskMacro},
                             {QStringLiteral("Salvo"), mskSalvo}});
  pgKind = new QStackedWidget(stepsBox);
  // Takes fields that were made without a parent and gives them to the new page, which owns them
  // from then on. Pages are numbered in the order of the calls.
  auto page = [this](const std::vector<std::pair<QString, QWidget*>>& rows) {
    auto* w = new QWidget(pgKind);
    auto* form = new QFormLayout(w);
    for (const auto& [label, field] : rows) {
      field->setParent(w);
      form->addRow(Translate(label), field);
    }
    pgKind->addWidget(w);
  };
  cbInput = new QComboBox;
  cbOutput = new QComboBox;
  cbCrossAction = Choice(
      nullptr, {{QStringLiteral("Disconnect"), 0}, {QStringLiteral("Connect"), 1}, {QStringLiteral("No Change"), 2}});
  cbProtect = Choice(
      nullptr, {{QStringLiteral("Unprotect"), 0}, {QStringLiteral("Protect"), 1}, {QStringLiteral("No Change"), 2}});
  page({{QStringLiteral("Input Line:"), cbInput},
        {QStringLiteral("Output Line:"), cbOutput},
        {QStringLiteral("Crosspoint Action"), cbCrossAction},
        {QStringLiteral("Protect"), cbProtect}});
  cbGPO = new QComboBox;
  cbState = Choice(nullptr, {{QStringLiteral("Off"), 0}, {QStringLiteral("On"), 1}});
  edDuration = new QSpinBox;
  edDuration->setRange(0, 1000);
  cbActivation =
      Choice(nullptr, {{QStringLiteral("Level"), 0}, {QStringLiteral("Pulse"), 1}, {QStringLiteral("Change"), 2}});
  page({{QStringLiteral("GPO:"), cbGPO},
        {QStringLiteral("State"), cbState},
        {QStringLiteral("Duration"), edDuration},
        {QStringLiteral("Activation"), cbActivation}});
  cbMacro = new QComboBox;
  page({{QStringLiteral("Macro:"), cbMacro}});
  cbSalvo = new QComboBox;
  cbSalvoAction = Choice(nullptr, {{QStringLiteral("Disconnect"), 0}, {QStringLiteral("Connect"), 1}});
  page({{QStringLiteral("Salvo:"), cbSalvo}, {QStringLiteral("Salvo Action"), cbSalvoAction}});

  btAddStep = new QPushButton(Translate(QStringLiteral("&Add Action")), stepsBox);
  btSaveStep = new QPushButton(Translate(QStringLiteral("Save Changes")), stepsBox);
  btRemoveStep = new QPushButton(Translate(QStringLiteral("Remove")), stepsBox);
  btUp = new QPushButton(Translate(QStringLiteral("Up")), stepsBox);
  btDown = new QPushButton(Translate(QStringLiteral("Down")), stepsBox);
  // Stays off until ShowStep shows a stored step, since there is nothing to change before.
  btSaveStep->setEnabled(false);
  for (QPushButton* b : {btAddStep, btSaveStep, btRemoveStep, btUp, btDown}) b->setAutoDefault(false);
  auto* stepButtons = new QHBoxLayout;
  for (QPushButton* b : {btAddStep, btSaveStep, btRemoveStep, btUp, btDown}) stepButtons->addWidget(b);
  auto* stepsLayout = new QGridLayout(stepsBox);
  stepsLayout->addWidget(lbSteps, 0, 0, 3, 1);
  stepsLayout->addWidget(cbKind, 0, 1);
  stepsLayout->addWidget(pgKind, 1, 1);
  stepsLayout->addLayout(stepButtons, 3, 0, 1, 2);

  QHBoxLayout* buttons = OkCancelRow(this, btOK, btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(itemHead.Form);
  layout->addWidget(itemHead.GroupsBox);
  layout->addWidget(stepsBox, 1);
  layout->addLayout(buttons);

  // Pick lists, each by name, through the user's setup access.
  FillPickList(book.Book(), cbInput, QStringLiteral("qryMacroInputs"),
               QStringLiteral("SELECT IdLogicLine, Name, IdAccessProfile FROM LogicLines "
                              "WHERE IdLogicLineType IN (1, 3, 6, 8) ORDER BY Name"));
  FillPickList(book.Book(), cbOutput, QStringLiteral("qryMacroOutputs"),
               QStringLiteral("SELECT IdLogicLine, Name, IdAccessProfile FROM LogicLines "
                              "WHERE IdLogicLineType IN (2, 3, 5, 7, 8) ORDER BY Name"));
  FillPickList(book.Book(), cbGPO, QStringLiteral("qryMacroGPO"),
               QStringLiteral("SELECT R.IdLogicIOResource, R.Name, R.IdAccessProfile FROM LogicIOResources R "
                              "INNER JOIN IOResources K ON K.IdIOResource = R.IdIOResource WHERE K.IOType = 2 "
                              "ORDER BY R.Name"));
  // The macro itself is left out of the list. A new macro comes with a negative id, so the
  // condition drops none of the stored ones.
  FillPickList(book.Book(), cbMacro, QStringLiteral("qryMacroMacros"),
               QStringLiteral("SELECT IdMacro, Name, IdAccessProfile FROM Macros WHERE IdMacro <> :IdMacro "
                              "ORDER BY Name"),
               [idMacro](TBookDataSet& q) { q.SetParam(QStringLiteral("IdMacro"), idMacro); });
  FillPickList(book.Book(), cbSalvo, QStringLiteral("qryMacroSalvos"),
               QStringLiteral("SELECT IdSalvo, Name, IdAccessProfile FROM Salvos ORDER BY Name"));
  qryGPO_ = new TBookDataSet(QStringLiteral("qryMacroGPODefaults"),
                             QStringLiteral("SELECT IdLogicIOResource, ActivationMode, State, Duration FROM "
                                            "LogicIOResources WHERE IdLogicIOResource = :Id"),
                             this);
  ShowStep(-1);

  connect(cbKind, &QComboBox::currentIndexChanged, pgKind, &QStackedWidget::setCurrentIndex);
  connect(lbSteps, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ShowStep(row);
  });
  // activated comes only from the user's choice. When ShowStep selects a stored GPO, the
  // resource's defaults therefore do not overwrite the state, duration and activation of the step.
  connect(cbGPO, &QComboBox::activated, this, [this] { GPOChosen(); });
  connect(btAddGroup, &QPushButton::clicked, this, [this] { AddGroupClick(); });
  connect(btDeleteGroup, &QPushButton::clicked, this, [this] {
    edit_->DeleteGroup(lbGroups->currentRow());
    FillGroups();
  });
  connect(btAddStep, &QPushButton::clicked, this, [this] { AddStepClick(); });
  connect(btSaveStep, &QPushButton::clicked, this, [this] { SaveStepClick(); });
  connect(btRemoveStep, &QPushButton::clicked, this, [this] {
    const int row = lbSteps->currentRow();
    edit_->RemoveStep(row);
    // Removing the last of three steps gives min(2, 1), so row 1 is selected; removing the only
    // one gives -1, no row.
    FillSteps(std::min(row, static_cast<int>(edit_->Steps().size()) - 1));
  });
  connect(btUp, &QPushButton::clicked, this, [this] { MoveClick(true); });
  connect(btDown, &QPushButton::clicked, this, [this] { MoveClick(false); });
  connect(btOK, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edName, &QLineEdit::textEdited, this, [this](const QString& text) { edit_->Name = text; });
  connect(edAlias, &QLineEdit::textEdited, this, [this](const QString& text) { edit_->Alias = text; });
  connect(cbAskConfirmation, &QCheckBox::toggled, this, [this](bool on) { edit_->AskConfirmation = on; });

  // The working copy.
  edName->setText(edit_->Name);
  edAlias->setText(edit_->Alias);
  cbAskConfirmation->setChecked(edit_->AskConfirmation);
  FillGroups();
  FillSteps(edit_->Steps().empty() ? -1 : 0);
  edName->setFocus();
}

TfmBookMacro::~TfmBookMacro() = default;

// The list's signals are blocked so that clear and setCurrentRow do not call ShowStep while the
// rows are being built. ShowStep is then called once by hand, also when the row number stays the
// same but its step has changed. With current at -1 no row is selected and the step controls stay
// as they are.
void TfmBookMacro::FillSteps(int current) {
  lbSteps->blockSignals(true);
  lbSteps->clear();
  for (const TMacroStep& step : edit_->Steps()) {
    const auto name = kindNames_.find(step.Kind);
    // A kind without a name shows as its number, which is also what remains if the names could not
    // be read.
    lbSteps->addItem(name != kindNames_.end() ? name->second : QString::number(step.Kind));
  }
  lbSteps->setCurrentRow(current);
  lbSteps->blockSignals(false);
  if (current >= 0) ShowStep(current);
}

void TfmBookMacro::FillGroups() { ShowGroupNames(lbGroups, edit_->Groups(), groupNames_); }

// Reads the controls of all four pages, visible or not; MacroStepData picks the fields that belong
// to the kind.
TMacroStepValues TfmBookMacro::StepValues() const {
  TMacroStepValues v;
  v.Kind = cbKind->currentData().toInt();
  v.Input = ItemId(cbInput);
  v.Output = ItemId(cbOutput);
  v.CrossAction = cbCrossAction->currentData().toInt();
  v.Protect = cbProtect->currentData().toInt();
  v.Resource = ItemId(cbGPO);
  v.State = cbState->currentData().toInt();
  v.Duration = edDuration->value();
  v.Activation = cbActivation->currentData().toInt();
  v.Macro = ItemId(cbMacro);
  v.Salvo = ItemId(cbSalvo);
  v.Take = cbSalvoAction->currentData().toInt() == 1;
  return v;
}

// An index outside the list sets the defaults for a new step and touches neither the kind nor the
// pick lists. A valid one selects the kind, which also turns pgKind to its page, fills only that
// page and turns on Save Changes.
void TfmBookMacro::ShowStep(int index) {
  const auto& steps = edit_->Steps();
  if (index < 0 || index >= static_cast<int>(steps.size())) {
    // The defaults of the step controls.
    SelectValue(cbCrossAction, 1);
    SelectValue(cbProtect, 2);
    SelectValue(cbActivation, 0);
    SelectValue(cbState, 0);
    edDuration->setValue(0);
    SelectValue(cbSalvoAction, 0);
    return;
  }
  const TMacroStep& step = steps[static_cast<size_t>(index)];
  const TMacroStepValues v = ParseMacroStep(step.Kind, step.ActionData);
  SelectValue(cbKind, v.Kind);
  switch (v.Kind) {
    case mskCrosspoint:
      cbInput->setCurrentIndex(FindComboItemById(*cbInput, v.Input));
      cbOutput->setCurrentIndex(FindComboItemById(*cbOutput, v.Output));
      SelectValue(cbCrossAction, v.CrossAction);
      SelectValue(cbProtect, v.Protect);
      break;
    case mskGPO:
      cbGPO->setCurrentIndex(FindComboItemById(*cbGPO, v.Resource));
      SelectValue(cbActivation, v.Activation);
      SelectValue(cbState, v.State);
      edDuration->setValue(v.Duration);
      break;
    case mskMacro:
      cbMacro->setCurrentIndex(FindComboItemById(*cbMacro, v.Macro));
      break;
    case mskSalvo:
      cbSalvo->setCurrentIndex(FindComboItemById(*cbSalvo, v.Salvo));
      SelectValue(cbSalvoAction, v.Take ? 1 : 0);
      break;
  }
  btSaveStep->setEnabled(true);
}

// Fills the step controls with the chosen resource's own values. The stored activation runs from 1
// to 3 and the combo from 0 to 2, so a stored 2 selects 1, Pulse, while 0 or NULL gives -1 and
// falls back to Level. If the read fails or finds no row, the controls keep their values.
void TfmBookMacro::GPOChosen() {
  const int id = ItemId(cbGPO);
  if (id < 0) return;
  try {
    qryGPO_->Close();
    qryGPO_->SetParam(QStringLiteral("Id"), id);
    qryGPO_->Open(book_.Book());
  } catch (const EDatabaseError& e) {
    qCWarning(lcBookEdit) << "GPIO resource defaults not read:" << e.Message();
    return;
  }
  if (qryGPO_->RecordCount() == 0) return;
  // Stored 1 level, 2 pulse, 3 change.
  SelectValue(cbActivation, InRange(qryGPO_->Value(0, QStringLiteral("ActivationMode")).toInt() - 1, 0, 2, 0));
  SelectValue(cbState, qryGPO_->Value(0, QStringLiteral("State")).toInt() != 0 ? 1 : 0);
  edDuration->setValue(qryGPO_->Value(0, QStringLiteral("Duration")).toInt());
}

bool TfmBookMacro::NameGiven() {
  if (!edit_->Name.isEmpty()) return true;
  MessageDlg(Translate(QStringLiteral("Empty macro name!")), MsgDlgType::Error, mbOK);
  return false;
}

void TfmBookMacro::AddGroupClick() {
  if (!NameGiven()) return;
  const int id = ItemId(cbGroup);
  if (id < 0) return;
  if (edit_->AddGroup(id)) FillGroups();
  // Remembered as the next proposal even when AddGroup returned false.
  WriteSetting(settings_, ini::TmpWorkingGroupMacros, id);
}

bool TfmBookMacro::StepAccepted(const TMacroStepValues& values) {
  // An incomplete step is turned down silently; only a refusal from StepRefusal gets a message.
  if (MacroStepData(values).isEmpty()) return false;
  const QString refusal = edit_->StepRefusal(values);
  if (refusal.isEmpty()) return true;
  MessageDlg(Translate(refusal), MsgDlgType::Information, mbOK);
  return false;
}

void TfmBookMacro::AddStepClick() {
  // Turned off first; once the step is added, FillSteps turns it on again through ShowStep.
  btSaveStep->setEnabled(false);
  if (!NameGiven()) return;
  const TMacroStepValues v = StepValues();
  if (StepAccepted(v) && edit_->AddStep(v)) FillSteps(static_cast<int>(edit_->Steps().size()) - 1);
}

void TfmBookMacro::SaveStepClick() {
  const TMacroStepValues v = StepValues();
  if (!StepAccepted(v)) return;
  const int row = lbSteps->currentRow();
  if (edit_->ChangeStep(row, v)) FillSteps(row);
  // Has to follow FillSteps, which turns the button on again through ShowStep.
  btSaveStep->setEnabled(false);
}

void TfmBookMacro::MoveClick(bool up) { FillSteps(edit_->MoveStep(lbSteps->currentRow(), up)); }

void TfmBookMacro::OkClick() {
  const QString invalid = edit_->Validate();
  // The two texts compared in the first callback must match those of Validate letter for letter.
  // The refusal for missing actions moves no focus.
  AcceptBookEdit(
      *this, invalid.isEmpty() ? QStringList() : QStringList{invalid},
      [this](const QString& refusal) {
        if (refusal == QStringLiteral("Empty macro name!")) edName->setFocus();
        if (refusal == QStringLiteral("Empty macro working groups!")) cbGroup->setFocus();
      },
      [this](QString& error) { return edit_->Save(error); }, QStringLiteral("The macro was not saved:"));
}

void TfmBookMacro::done(int result) {
  // Cancel, Escape and the close button pass here too, as reject calls done.
  if (result != Accepted) edName->setFocus();
  QDialog::done(result);
}

// An id below 0 opens the dialog with an empty new macro.
bool ShowBookMacro(TdmBook& book, TdsIni& settings, int idMacro, QWidget* parent) {
  return ExecBookDialog<TfmBookMacro>(book, settings, idMacro, parent);
}

}  // namespace talmaro
