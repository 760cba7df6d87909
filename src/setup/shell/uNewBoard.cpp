/*
 * Asks for a board's model and slot in a dialog and adds the board to a frame. Models 30 and 50
 * have a fixed slot, the others go to the front or the rear, and SuggestSlot adapts the slot
 * controls when the model changes. Slots have two numberings: the one shown in the dialog and the
 * one stored in the Board table, where the front lies 20 higher. biOkClick checks the choice while
 * the dialog is open, and ShowNewBoard adds the board after it closes.
 */
#include "setup/shell/uNewBoard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "ui/BoundedStyle.h"
#include "ui/WaitCursor.h"

namespace talmaro {

TBoardPlace BoardPlace(const TBoardInfo& info) {
  if (info.IdBoardModel == 30 || info.IdBoardModel == 50) return TBoardPlace::Fixed;
  return IsKind20To23Board(info) ? TBoardPlace::Front : TBoardPlace::Rear;
}

// Front slots 2 to 21 become 22 to 41, apart from the rear slots 1 to 21 in the same column. The
// fixed models ignore the slot passed in.
int StoredRackSlot(const TBoardInfo& info, int slot) {
  if (info.IdBoardModel == 30) return 42;
  if (info.IdBoardModel == 50) return 44;
  return BoardPlace(info) == TBoardPlace::Front ? slot + 20 : slot;
}

// Proposes the slot behind the highest board on the same side; gaps lower down are not looked for.
// A front board stored at 24 with 3 slots gives 27, shown as 7. The result can lie beyond 21 when
// the side is full.
int ProposeSlot(const QSqlDatabase& db, int idRack, const TBoardInfo& info) {
  const bool front = BoardPlace(info) == TBoardPlace::Front;
  // The front range ends before 42, so the fixed boards at 42 and 44 do not push the proposal up.
  const QString range =
      front ? QStringLiteral("AND B.RackSlot > 21 AND B.RackSlot < 42 ") : QStringLiteral("AND B.RackSlot < 22 ");
  QSqlQuery q = OpenSql(db,
                        QStringLiteral("SELECT B.RackSlot, M.NumSlots FROM BoardModel M, Board B "
                                       "WHERE M.IdBoardModel = B.BoardModel AND B.IdRack = ? ") +
                            range + QStringLiteral("ORDER BY B.RackSlot DESC, M.NumSlots DESC LIMIT 1"),
                        {idRack});
  if (!q.next()) return front ? 2 : 1;
  const int next = q.value(0).toInt() + q.value(1).toInt();
  return front ? next - 20 : next;
}

TfmNewBoard::TfmNewBoard(TSetupSession& session, int idRack, QWidget* parent)
    : QDialog(parent), session_(session), idRack_(idRack) {
  setObjectName(QStringLiteral("fmNewBoard"));
  setWindowTitle(Translate(QStringLiteral("New Board")));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  cbModel = new QComboBox(this);
  cbModel->setObjectName(QStringLiteral("cbModel"));
  // A model is chosen by its code, description and slots, read whole: the
  // window widens for the longest, up to nearly the screen's width.
  KeepLongestItemWhole(*cbModel);
  form->addRow(Translate(QStringLiteral("Board Type:")), cbModel);
  auto* slotRow = new QHBoxLayout;
  lbPosition = new QLabel(QStringLiteral("R"), this);
  lbPosition->setObjectName(QStringLiteral("lbPosition"));
  spRackSlot = new QSpinBox(this);
  spRackSlot->setObjectName(QStringLiteral("spRackSlot"));
  spRackSlot->setRange(1, 21);
  slotRow->addWidget(lbPosition);
  slotRow->addWidget(spRackSlot);
  slotRow->addStretch();
  form->addRow(Translate(QStringLiteral("Slot:")), slotRow);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  biOk = new QPushButton(Translate(QStringLiteral("OK")), this);
  biOk->setObjectName(QStringLiteral("biOk"));
  biOk->setDefault(true);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  buttons->addStretch();
  buttons->addWidget(biOk);
  buttons->addWidget(btCancel);
  layout->addLayout(buttons);

  try {
    session_.Kernel->LoadBoardModels(models_);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "no board models:" << e.Message();
  }
  // The items must keep the order of models_, because a list index is used directly as an index
  // into it.
  for (const TBoardModelItem& item : models_) cbModel->addItem(item.Text);
  ShowModelsInLines();
  if (!models_.empty()) cbModel->setCurrentIndex(0);
  slotChosen_ = false;
  previousIndex_ = 0;
  // The signals are connected only below, so filling the list called no handler and the first
  // proposal has to be made here.
  SuggestSlot();

  connect(cbModel, &QComboBox::currentIndexChanged, this, &TfmNewBoard::cbChange);
  connect(spRackSlot, &QSpinBox::valueChanged, this, [this] { slotChosen_ = true; });
  connect(biOk, &QPushButton::clicked, this, &TfmNewBoard::biOkClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both controls outlive models_ and the other members, as the base class deletes them; a late
// signal must not reach the handlers.
TfmNewBoard::~TfmNewBoard() {
  disconnect(cbModel, nullptr, this, nullptr);
  disconnect(spRackSlot, nullptr, this, nullptr);
}

void TfmNewBoard::ShowModelsInLines() {
  // The list grows no wider than leaves the window, its caption beside it,
  // within nine tenths of the screen.
  if (const QScreen* screen = cbModel->screen() ? cbModel->screen() : QGuiApplication::primaryScreen()) {
    // On a screen 1000 wide with 100 taken beside the list, the list may grow to 900 - 100 = 800.
    const int beside = layout()->totalMinimumSize().width() - cbModel->minimumWidth();
    const int widest = screen->availableGeometry().width() * 9 / 10 - beside;
    if (cbModel->minimumWidth() > widest)
      cbModel->setMinimumWidth(std::max(widest, cbModel->minimumSizeHint().width()));
  }
  // The room for an item's text in the list as wide as it may grow.
  QStyleOptionComboBox option;
  // The style is asked for the text field's size, since frame and arrow take a share of the width
  // that depends on the style.
  option.initFrom(cbModel);
  option.frame = cbModel->hasFrame();
  option.subControls = QStyle::SC_All;
  option.rect = QRect(0, 0, cbModel->minimumWidth(), cbModel->sizeHint().height());
  const int room =
      cbModel->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, cbModel).width() - 2;
  // A text wider than that (its description as long as its field holds it)
  // shows in lines, the list as tall as the most of them.
  const QFontMetrics metrics = cbModel->fontMetrics();
  int lines = 1;
  for (int i = 0; i < cbModel->count(); ++i) {
    const QString shown = LinesWithin(cbModel->itemText(i), metrics, room);
    if (shown == cbModel->itemText(i)) continue;
    cbModel->setItemText(i, shown);
    lines = std::max(lines, static_cast<int>(shown.count(QLatin1Char('\n'))) + 1);
  }
  // Three lines add two line spacings, as the size hint already has room for one.
  if (lines > 1) cbModel->setMinimumHeight(cbModel->sizeHint().height() + (lines - 1) * metrics.lineSpacing());
}

// A changed index sends currentIndexChanged, so the slot is adapted as after a choice by hand.
// When the model is not found the selection stays.
bool TfmNewBoard::SelectModel(int idBoardModel) {
  for (size_t i = 0; i < models_.size(); ++i)
    if (models_[i].Info.IdBoardModel == idBoardModel) {
      cbModel->setCurrentIndex(static_cast<int>(i));
      return true;
    }
  return false;
}

// Null when the list is empty. The pointer goes into models_ and holds only while that vector is
// unchanged.
const TBoardInfo* TfmNewBoard::CurrentModel() const {
  const int i = cbModel->currentIndex();
  return i < 0 || i >= static_cast<int>(models_.size()) ? nullptr : &models_[static_cast<size_t>(i)].Info;
}

void TfmNewBoard::cbChange() { SuggestSlot(); }

void TfmNewBoard::SuggestSlot() {
  const TBoardInfo* model = CurrentModel();
  const int index = cbModel->currentIndex();
  if (!model) return;
  const TBoardInfo* previous = previousIndex_ >= 0 && previousIndex_ < static_cast<int>(models_.size())
                                   ? &models_[static_cast<size_t>(previousIndex_)].Info
                                   : model;
  const bool front = BoardPlace(*model) == TBoardPlace::Front;
  // A chosen slot can be kept only between two models of the same side: 5 may stay from one rear
  // model to another, but from rear to front it would mean a different place. A fixed model before
  // or after the change also starts afresh.
  const bool propose = !slotChosen_ || BoardPlace(*model) == TBoardPlace::Fixed ||
                       BoardPlace(*previous) == TBoardPlace::Fixed ||
                       front != (BoardPlace(*previous) == TBoardPlace::Front);
  if (propose) {
    slotChosen_ = false;
    const bool fixed = BoardPlace(*model) == TBoardPlace::Fixed;
    spRackSlot->setVisible(!fixed);
    lbPosition->setVisible(!fixed);
    lbPosition->setText(front ? QStringLiteral("F") : QStringLiteral("R"));
    int slot = front ? 2 : 1;
    try {
      slot = ProposeSlot(session_.Engine->ConnKernel(), idRack_, *model);
    } catch (const EDatabaseError& e) {
      qCWarning(lcSetup) << "no slot proposed:" << e.Message();
    }
    // The minimum is set first: from front to rear, a proposed 1 would be raised to 2 by the old
    // minimum. A proposal above 21 is cut to 21 by the spin box.
    spRackSlot->setMinimum(front ? 2 : 1);
    spRackSlot->setValue(slot);
  }
  previousIndex_ = index;
}

int TfmNewBoard::RackSlot() const {
  const TBoardInfo* model = CurrentModel();
  return model ? StoredRackSlot(*model, spRackSlot->value()) : 0;
}

void TfmNewBoard::biOkClick() {
  const TBoardInfo* model = CurrentModel();
  if (!model) return;
  // ValidateRackSlot gets the dialog's numbering, with rear telling the sides apart. The fixed
  // models therefore pass 42 - 20 = 22 and 44 - 20 = 24, which must stay in step with
  // StoredRackSlot.
  int slot = spRackSlot->value();
  bool rear = false;
  if (model->IdBoardModel == 30)
    slot = 22;
  else if (model->IdBoardModel == 50)
    slot = 24;
  else
    rear = BoardPlace(*model) == TBoardPlace::Rear;
  try {
    // Only an EDatabaseError counts as a refusal here. It skips NewHardwareVersion and leaves the
    // dialog open for another choice.
    session_.Kernel->ValidateRackSlot(idRack_, slot, model->NumSlots, rear);
    session_.Kernel->NewHardwareVersion(true);
  } catch (const EDatabaseError& e) {
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return;
  }
  accept();
}

bool ShowNewBoard(TSetupSession& session, int idRack, QWidget* parent) {
  TfmNewBoard dialog(session, idRack, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  TWaitCursor busy;
  try {
    // The model cannot be null, as biOkClick accepts only with one chosen. AddBoard is given the
    // stored slot number from RackSlot, not the spin box value.
    const int model = dialog.CurrentModel()->IdBoardModel;
    if (session.Kernel->AddBoard(idRack, dialog.RackSlot(), model) != -1) return true;
    qCWarning(lcSetup) << "board of unknown model" << model << "not added";
    return false;
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "board not added:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
    return false;
  }
}

}  // namespace talmaro
