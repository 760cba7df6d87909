/*
 * Wraps a crosspoint grid in a window and leaves loading and saving to TRouterCrosspointsLogic.
 * Cells are selected first; the edit button then locks the toolbar, and OK or Cancel ends that
 * state. OK hands the selection to the logic, which stores it and reloads the grid. Choosing
 * another frame rebuilds the grid for it. The window stays open after OK, so several rounds of
 * editing can follow each other.
 */
#include "setup/book/uRouterCrosspoints.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "database/udmBook.h"
#include "platform/DialogService.h"
#include "ui/WaitCursor.h"

namespace talmaro {

TfmRouterCrosspoints::TfmRouterCrosspoints(TdmBook& book, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmRouterCrosspoints"));
  setWindowTitle(Translate(QStringLiteral("Transport Router Crosspoints")));
  resize(1000, 700);

  TCrosspointWindowParts parts =
      MakeCrosspointWindowParts(*this, Translate(QStringLiteral("SOURCE")), Translate(QStringLiteral("DESTINATION")),
                                [this] { return editing_; });
  btEditData = parts.EditData;
  btClear = parts.Clear;
  btClose = parts.Close;
  cbFrame = parts.Frame;
  // The rack id travels as item data; FrameChanged reads it back from there.
  for (const TXYFrame& f : XYFrames(book.Book()))
    cbFrame->addItem(QStringLiteral("%1 (%2)").arg(f.Name, f.Address), f.IdRack);
  cbFrame->installEventFilter(this);
  zolXY = parts.Grid;
  zolXY->installEventFilter(this);
  pbProgress = parts.Progress;
  sbStatus = parts.Status;
  lbInput = parts.Input;
  lbOutput = parts.Output;
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(parts.Toolbar);
  layout->addWidget(zolXY, 1);
  layout->addWidget(pbProgress);
  layout->addLayout(buttons);
  layout->addWidget(sbStatus);

  connect(btEditData, &QToolButton::clicked, this, &TfmRouterCrosspoints::EditDataClick);
  connect(btOK, &QPushButton::clicked, this, &TfmRouterCrosspoints::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmRouterCrosspoints::CancelClick);
  connect(cbFrame, &QComboBox::activated, this, [this](int) { FrameChanged(); });

  // The logic works on the grid widget, so it is made after zolXY is set. OkClick and FrameChanged
  // use it without a check.
  logic_ = std::make_unique<TRouterCrosspointsLogic>(book, *zolXY);
  TWaitCursor wait;
  logic_->Open();
}

TfmRouterCrosspoints::~TfmRouterCrosspoints() = default;

void TfmRouterCrosspoints::SetToolbarEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{btEditData, btClear, btClose, cbFrame}) w->setEnabled(enabled);
}

// With no cell selected there is nothing to confirm, so the toolbar stays enabled.
void TfmRouterCrosspoints::EditDataClick() {
  if (zolXY->SelectedCount() == 0) return;
  editing_ = true;
  SetToolbarEnabled(false);
}

void TfmRouterCrosspoints::OkClick() {
  SetToolbarEnabled(true);
  QString error;
  bool ok;
  {
    // The block ends the wait cursor before a message box can open.
    TWaitCursor wait;
    ok = logic_->Ok(error, ProgressTo(pbProgress));
    pbProgress->setValue(0);
  }
  if (ok)
    saved_ = true;
  else
    MessageDlg(
        Translate(QStringLiteral("The transport router crosspoints were not saved:")) + QLatin1Char('\n') + error,
        MsgDlgType::Error, mbOK);
  // Editing ends after a failure too, because the selection has already been taken from the grid.
  // saved_ is not reset, so an earlier success still counts.
  editing_ = false;
}

void TfmRouterCrosspoints::CancelClick() {
  SetToolbarEnabled(true);
  editing_ = false;
}

void TfmRouterCrosspoints::FrameChanged() {
  // An empty frame list has no current data and gives -1.
  const int idRack = cbFrame->currentData().isValid() ? cbFrame->currentData().toInt() : -1;
  // The combo box also reports a repeated choice of the same frame, and each key release comes
  // here as well. Going on would drop the selection for nothing.
  if (idRack == logic_->IdRack()) return;
  TWaitCursor wait;
  logic_->SetFrame(idRack);
}

// F5 in the grid is consumed. A key release in the frame list is only observed and still reaches
// the combo box.
bool TfmRouterCrosspoints::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched == zolXY && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
    zolXY->Repaint();
    return true;
  }
  if (event->type() == QEvent::KeyRelease && watched == cbFrame) FrameChanged();
  return QDialog::eventFilter(watched, event);
}

bool ShowRouterCrosspoints(TdmBook& book, QWidget* parent) {
  TfmRouterCrosspoints dialog(book, parent);
  dialog.exec();
  return dialog.Saved();
}

}  // namespace talmaro
