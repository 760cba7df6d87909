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

  auto toolButton = [this](const QString& text, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setText(Translate(text));
    b->setToolTip(Translate(hint));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
  };
  btEditData = toolButton(QStringLiteral("Edit Data"), QStringLiteral("Edit Crosspoint data"));
  btClear = toolButton(QStringLiteral("Clear"), QStringLiteral("Clear Selection"));
  btClose = toolButton(QStringLiteral("Close"), QStringLiteral("Close"));
  cbFrame = new QComboBox(this);
  for (const TXYFrame& f : XYFrames(book.Book()))
    cbFrame->addItem(QStringLiteral("%1 (%2)").arg(f.Name, f.ClusterIp), f.IdRack);
  cbFrame->installEventFilter(this);
  auto* toolbar = new QHBoxLayout;
  toolbar->addWidget(btEditData);
  toolbar->addWidget(btClear);
  toolbar->addSpacing(12);
  toolbar->addWidget(new QLabel(Translate(QStringLiteral("Select Frame")), this));
  toolbar->addWidget(cbFrame, 1);
  toolbar->addStretch(1);
  toolbar->addWidget(btClose);

  zolXY = new TzolXY(this);
  SetupCrosspointGrid(*zolXY, Translate(QStringLiteral("DESTINATION")), Translate(QStringLiteral("SOURCE")));
  zolXY->installEventFilter(this);
  pbProgress = new QProgressBar(this);
  pbProgress->setTextVisible(false);
  sbStatus = new QStatusBar(this);
  sbStatus->setSizeGripEnabled(false);
  lbInput = new QLabel(sbStatus);
  lbOutput = new QLabel(sbStatus);
  lbInput->setFixedWidth(300);
  lbOutput->setFixedWidth(300);
  sbStatus->addWidget(lbInput);
  sbStatus->addWidget(lbOutput);
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  btOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toolbar);
  layout->addWidget(zolXY, 1);
  layout->addWidget(pbProgress);
  layout->addLayout(buttons);
  layout->addWidget(sbStatus);

  connect(btEditData, &QToolButton::clicked, this, &TfmRouterCrosspoints::EditDataClick);
  connect(btClear, &QToolButton::clicked, this, [this] { zolXY->DeselectAll(); });
  connect(btClose, &QToolButton::clicked, this, &QDialog::reject);
  connect(btOK, &QPushButton::clicked, this, &TfmRouterCrosspoints::OkClick);
  connect(btCancel, &QPushButton::clicked, this, &TfmRouterCrosspoints::CancelClick);
  connect(cbFrame, &QComboBox::activated, this, [this](int) { FrameChanged(); });

  logic_ = std::make_unique<TRouterCrosspointsLogic>(book, *zolXY);
  zolXY->OnMouseMove = [this](QMouseEvent* event) {
    if (editing_) return;
    int col = 0, row = 0;
    if (!zolXY->MouseToCell(event->position().toPoint(), col, row)) col = row = -1;
    QString input, output;
    CrosspointHeaderTexts(*zolXY, col, row, input, output);
    lbInput->setText(input);
    lbOutput->setText(output);
  };
  TWaitCursor wait;
  logic_->Open();
}

TfmRouterCrosspoints::~TfmRouterCrosspoints() = default;

void TfmRouterCrosspoints::SetToolbarEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{btEditData, btClear, btClose, cbFrame}) w->setEnabled(enabled);
}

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
    TWaitCursor wait;
    ok = logic_->Ok(error, [this](int done, int total) {
      pbProgress->setMaximum(std::max(total, 1));
      pbProgress->setValue(done);
    });
    pbProgress->setValue(0);
  }
  if (ok)
    saved_ = true;
  else
    MessageDlg(
        Translate(QStringLiteral("The transport router crosspoints were not saved:")) + QLatin1Char('\n') + error,
        MsgDlgType::Error, mbOK);
  editing_ = false;
}

void TfmRouterCrosspoints::CancelClick() {
  SetToolbarEnabled(true);
  editing_ = false;
}

void TfmRouterCrosspoints::FrameChanged() {
  const int idRack = cbFrame->currentData().isValid() ? cbFrame->currentData().toInt() : -1;
  if (idRack == logic_->IdRack()) return;
  TWaitCursor wait;
  logic_->SetFrame(idRack);
}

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
