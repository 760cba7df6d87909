/*
 * Lets a user edit one access profile in a modal dialog and links the saved profile to a row.
 * ChooseAccessProfile builds the dialog, loads the profile, applies the rights and runs it; OK
 * saves through the access-profile module and leaves the outcome in result_. ApplyAccessProfile
 * then writes the profile's id through a TAccessProfileTarget, for which TTableRowTarget supplies
 * a table model's row. The two list boxes are the working state: a mask's list decides whether it
 * is saved as an operate mask, and its id travels in the list item.
 */
#include "database_ui/uAccessProfile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/DatabaseLog.h"
#include "database/SqlHelpers.h"
#include "database/udmAccessProfile.h"
#include "database/udmActions.h"
#include "database_ui/udmAccessProfileLists.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// The right to change security data.
constexpr int kEditSecurityAction = 21;

constexpr int kMinPriority = 1;
constexpr int kMaxPriority = 31;

QListWidget* MaskList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With sorting on, a moved item lands at its alphabetical place, so row numbers say nothing
  // about the order of moves.
  list->setSortingEnabled(true);
  return list;
}

QToolButton* MoveButton(const QString& text, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  return button;
}

}  // namespace

TfmAccessProfile::TfmAccessProfile(const QString& description, bool useBook, bool hidePriority,
                                   TdmAccessProfile* profiles, TdmActions* actions, QWidget* parent)
    : QDialog(parent), profiles_(profiles), actions_(actions), useBook_(useBook) {
  setWindowTitle(Translate(QStringLiteral("Access Profile")));
  auto* layout = new QVBoxLayout(this);
  lbHeader = new QLabel(Translate(QStringLiteral("Access Profile")) + QStringLiteral("\n") + description, this);
  layout->addWidget(lbHeader);

  auto* flags = new QHBoxLayout;
  cbActive = new QCheckBox(Translate(QStringLiteral("Active")), this);
  // Carries the stored Active flag from LoadProfile to bbOkClick, so that saving writes it back
  // unchanged although the user never sees it.
  cbActiveHidden = new QCheckBox(QStringLiteral("Active"), this);
  cbActiveHidden->setVisible(false);
  lbPriority = new QLabel(Translate(QStringLiteral("Operate Priority")), this);
  sePriority = new QSpinBox(this);
  sePriority->setRange(kMinPriority, kMaxPriority);
  sePriority->setValue(kMinPriority);
  flags->addWidget(cbActive);
  flags->addStretch();
  flags->addWidget(lbPriority);
  flags->addWidget(sePriority);
  layout->addLayout(flags);
  // Hidden controls keep their loaded values, and OK saves those as usual.
  if (hidePriority) {
    cbActive->setVisible(false);
    lbPriority->setVisible(false);
    sePriority->setVisible(false);
  }

  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel(Translate(QStringLiteral("Avaliable Masks")), this), 0, 0);
  lists->addWidget(new QLabel(Translate(QStringLiteral("Operate Masks")), this), 0, 2);
  lbAvailable = MaskList(this);
  lbOperate = MaskList(this);
  lists->addWidget(lbAvailable, 1, 0);
  lists->addWidget(lbOperate, 1, 2);
  auto* moves = new QVBoxLayout;
  sbAdd = MoveButton(QStringLiteral(">"), this);
  sbAddAll = MoveButton(QStringLiteral(">>"), this);
  sbRemove = MoveButton(QStringLiteral("<"), this);
  sbRemoveAll = MoveButton(QStringLiteral("<<"), this);
  moves->addStretch();
  for (QToolButton* b : {sbAdd, sbAddAll, sbRemove, sbRemoveAll}) moves->addWidget(b);
  moves->addStretch();
  lists->addLayout(moves, 1, 1);
  layout->addLayout(lists);

  auto* buttons = new QHBoxLayout;
  bbOk = new QPushButton(Translate(QStringLiteral("OK")), this);
  bbCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  buttons->addStretch();
  buttons->addWidget(bbOk);
  buttons->addWidget(bbCancel);
  layout->addLayout(buttons);

  connect(sbAdd, &QToolButton::clicked, this, [this] { MoveSelected(*lbAvailable, *lbOperate); });
  connect(sbRemove, &QToolButton::clicked, this, [this] { MoveSelected(*lbOperate, *lbAvailable); });
  connect(sbAddAll, &QToolButton::clicked, this, [this] { MoveAll(*lbAvailable, *lbOperate); });
  connect(sbRemoveAll, &QToolButton::clicked, this, [this] { MoveAll(*lbOperate, *lbAvailable); });
  // A double click moves the entry, as ">" and "<" do, only while they may.
  connect(lbAvailable, &QListWidget::itemDoubleClicked, this, [this] {
    if (sbAdd->isEnabled()) MoveSelected(*lbAvailable, *lbOperate);
  });
  connect(lbOperate, &QListWidget::itemDoubleClicked, this, [this] {
    // sbAdd stands for both directions here, since ApplyRights enables or disables all the move
    // buttons together.
    if (sbAdd->isEnabled()) MoveSelected(*lbOperate, *lbAvailable);
  });
  connect(bbOk, &QPushButton::clicked, this, &TfmAccessProfile::bbOkClick);
  connect(bbCancel, &QPushButton::clicked, this, &TfmAccessProfile::bbCancelClick);
}

// A missing module raises here instead of being dereferenced. Only bbOkClick catches this; from
// LoadProfile and ApplyRights it reaches the caller.
TdmAccessProfile& TfmAccessProfile::Profiles() const {
  if (!profiles_) throw EDatabaseError(QStringLiteral("No access-profile module"));
  return *profiles_;
}

void TfmAccessProfile::LoadProfile(int id) {
  TdmAccessProfile& profiles = Profiles();
  // LoadMaskListBox only appends, so without clearing, a second load would show masks twice.
  lbAvailable->clear();
  lbOperate->clear();
  const std::optional<TAccessProfile> row = profiles.ReadProfileRow(id);
  if (!row) {
    // Id 0 marks a profile that does not exist yet. Its hidden Active flag starts true, while the
    // visible box starts unticked and so saves IgnorePermission as true.
    profileId_ = 0;
    cbActive->setChecked(false);
    cbActiveHidden->setChecked(true);
    sePriority->setValue(kMinPriority);
    LoadMaskListBox(profiles, TdmAccessProfile::tbMasks, *lbAvailable, id);
    return;
  }
  profileId_ = id;
  // The box shows the opposite of the stored flag; bbOkClick inverts it back.
  cbActive->setChecked(!row->IgnorePermission);
  cbActiveHidden->setChecked(row->Active);
  // A stored priority outside the range is pulled in, 0 to 1 and 40 to 31, and OK then saves the
  // pulled-in value.
  sePriority->setValue(std::clamp(row->OperatePriority, kMinPriority, kMaxPriority));
  LoadMaskListBox(profiles, TdmAccessProfile::qryOperateMasks, *lbOperate, id);
  LoadMaskListBox(profiles, TdmAccessProfile::qryAvaliableOperateMasks, *lbAvailable, id);
}

void TfmAccessProfile::ApplyRights() {
  // The operator program applies no right here.
  if (Profiles().Program() == TSecurityProgram::Control) return;
  // Without an action module nothing is allowed, which leaves the dialog viewable but its editing
  // controls disabled.
  const bool allowed = actions_ && actions_->IsActionAllowed(kEditSecurityAction);
  for (QWidget* w : std::initializer_list<QWidget*>{sbAdd, sbAddAll, sbRemove, sbRemoveAll, cbActive, sePriority})
    w->setEnabled(allowed);
}

void TfmAccessProfile::MoveSelected(QListWidget& from, QListWidget& to) {
  if (from.count() == 0) return;
  if (from.selectedItems().isEmpty()) from.item(0)->setSelected(true);
  // selectedItems returns its own list, so taking items out of the widget does not disturb the
  // loop. takeItem hands ownership to this code and addItem passes it on; an item taken but not
  // added would leak.
  for (QListWidgetItem* item : from.selectedItems()) {
    from.takeItem(from.row(item));
    item->setSelected(false);
    to.addItem(item);
  }
}

void TfmAccessProfile::MoveAll(QListWidget& from, QListWidget& to) {
  // Taking row 0 until none is left avoids the index shift that a counting loop would meet.
  while (from.count() > 0) {
    QListWidgetItem* item = from.takeItem(0);
    item->setSelected(false);
    to.addItem(item);
  }
}

void TfmAccessProfile::bbOkClick() {
  TAccessProfile profile;
  profile.Id = profileId_;
  profile.Active = cbActiveHidden->isChecked();
  profile.IgnorePermission = !cbActive->isChecked();
  profile.OperatePriority = sePriority->value();
  try {
    // The profile goes in by non-const reference, so the save can fill in values such as a new
    // profile's id before it is copied to result_.
    SaveAccessProfile(Profiles(), profile, *lbOperate, useBook_);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    // Returning before result_ is set and before accept keeps the user's edits on screen for
    // another try.
    return;
  }
  // The masks are added to the result only after the save, which takes their ids straight from the
  // list box. Each one gets its row number, text and id.
  for (int i = 0; i < lbOperate->count(); ++i) {
    const QListWidgetItem& item = *lbOperate->item(i);
    profile.OperateList.AddSorted(TMask(i, item.text(), MaskIdOfItem(item)));
  }
  result_ = std::move(profile);
  accept();
}

void TfmAccessProfile::bbCancelClick() {
  result_ = TAccessProfile();
  result_.Id = profileId_;
  reject();
}

std::unique_ptr<TAccessProfile> ChooseAccessProfile(const TAccessProfileModules& modules, int idAccessProfile,
                                                    const QString& description, bool useBook, bool hidePriority) {
  // LoadProfile comes before ApplyRights, and both before exec, so the user never sees unloaded
  // values or controls not yet locked.
  TfmAccessProfile dialog(description, useBook, hidePriority, modules.Profiles, modules.Actions);
  dialog.LoadProfile(idAccessProfile);
  dialog.ApplyRights();
  auto result = std::make_unique<TAccessProfile>();
  // On Cancel the default profile is returned, not the dialog's result, which would carry the
  // shown id and look like a choice to ApplyAccessProfile.
  if (dialog.exec() == QDialog::Accepted) *result = dialog.Result();
  return result;
}

// ---------------------------------------------------------------------------
// Applying a profile to a row

bool TTableRowTarget::IsEmpty() const { return row_ < 0 || row_ >= model_.rowCount(); }

// The row counts as being edited once one of its columns holds a change not yet submitted to the
// database.
bool TTableRowTarget::IsEditing() const {
  if (IsEmpty()) return false;
  for (int c = 0; c < model_.columnCount(); ++c)
    if (model_.isDirty(model_.index(row_, c))) return true;
  return false;
}

void TTableRowTarget::SetIdAccessProfile(int id) {
  // The column is found by name, so the model's column order does not matter. A value the model
  // refuses raises the same error as a missing column.
  const int column = model_.record().indexOf(QStringLiteral("IdAccessProfile"));
  if (column < 0 || !model_.setData(model_.index(row_, column), id))
    throw EDatabaseError(QStringLiteral("Field 'IdAccessProfile' not found"));
}

void TTableRowTarget::Post() {
  // A successful submit can make the model read its table again, and some drivers deliver rows in
  // portions. Fetching the rest restores the full rowCount, against which IsEmpty checks the row.
  if (!model_.submitAll()) throw EDatabaseError(model_.lastError().text());
  while (model_.canFetchMore()) model_.fetchMore();
}

bool ApplyAccessProfile(const TAccessProfileModules& modules, TAccessProfileTarget& dataSet, int idAccessProfile,
                        const QString& description, bool useBook, bool hidePriority) {
  // A target may be inserting its first row while it has no current one, so being empty is an
  // error only when nothing is being edited.
  if (dataSet.IsEmpty() && !dataSet.IsEditing())
    throw EDatabaseError(QStringLiteral("No object or user for which to apply the Access Profile!"));
  const std::unique_ptr<TAccessProfile> profile =
      ChooseAccessProfile(modules, idAccessProfile, description, useBook, hidePriority);
  if (profile->Id == 0) return false;
  try {
    // Must be read before the id is set: setting it makes a table row dirty, IsEditing would then
    // answer true and Post would be skipped. A row already in editing is left for its editor to
    // post.
    const bool wasEditing = dataSet.IsEditing();
    dataSet.Edit();
    dataSet.SetIdAccessProfile(profile->Id);
    if (!wasEditing) dataSet.Post();
    return true;
  } catch (const std::exception& e) {
    // Only the link to the row failed; the dialog has already saved the profile itself, and that
    // is not undone.
    qCWarning(lcDb) << "Access profile" << profile->Id << "not set on the object:" << e.what();
    return false;
  }
}

}  // namespace talmaro
