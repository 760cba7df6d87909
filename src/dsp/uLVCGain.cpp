/*
 * Builds one slider frame for each editable gain behind a crosspoint or line and sends each change
 * as it is made. Load picks the kind of gain, the Add methods fill a frame from the gain register,
 * remember its starting value and only then hook up its callback, and Dock places it. A change
 * arrives in one of the two change handlers, which send the sender's gain and, with "Change All"
 * checked, set and send the other frames too. Cancel sends the remembered values back.
 * ShowGainControl runs the window, or shows the collected messages when no frame was made.
 */
#include "dsp/uLVCGain.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "common/udmResources.h"
#include "control/core/LVCItems.h"
#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "dsp/DspLog.h"
#include "dsp/LinkDownNotice.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uInOutGain.h"
#include "dsp/uInOutGain403.h"
#include "ui/WindowDialogs.h"

namespace talmaro {

namespace {

// Closes itself once it was active and is no longer.
class TGainInfoBox : public TMessageBox {
 public:
  using TMessageBox::TMessageBox;

 protected:
  // A new box can get activation events before it has ever been active, so losing activation
  // closes it only after wasActive_ was set.
  void changeEvent(QEvent* event) override {
    TMessageBox::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow())
      wasActive_ = true;
    else if (wasActive_)
      close();
  }

 private:
  bool wasActive_ = false;
};

// The kernel's answer; a line whose board cannot be found cannot change.
TGainCheck KernelGainCheck(TdmKernel& kernel) {
  // The function holds the kernel by reference and must not outlive it. A database error becomes a
  // refusal with its text as the reason, so one failing layer does not end the loading of the
  // others.
  return [&kernel](int idKernelLine, QString& reason) {
    try {
      return kernel.CheckGainChange(idKernelLine, reason);
    } catch (const EDatabaseError& e) {
      qCWarning(lcDsp) << "gain check of kernel line" << idKernelLine << ":" << e.Message();
      reason = e.Message();
      return 0;
    }
  };
}

}  // namespace

TfmLVCGain::TfmLVCGain(TdmLVCStatus& status, TdmNetwork* network, TdmKernel& kernel, QSqlDatabase book, int shortDelay,
                       int longDelay, QWidget* parent)
    : QDialog(parent),
      status_(status),
      kernel_(kernel),
      book_(std::move(book)),
      sender_(status.Gains(), network),
      shortDelay_(shortDelay),
      longDelay_(longDelay) {
  setObjectName(QStringLiteral("fmLVCGain"));
  setWindowTitle(Translate(QStringLiteral("Gain Control")));

  paTitle = new QFrame(this);
  paTitle->setObjectName(QStringLiteral("paTitle"));
  auto* title = new QLabel(Translate(QStringLiteral("Gain Control")), paTitle);
  QFont big = title->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  title->setFont(big);
  auto* titleRow = new QHBoxLayout(paTitle);
  titleRow->addWidget(title);
  // Stays hidden until one of the load methods has run.
  paTitle->hide();

  paDock = new QFrame(this);
  paDock->setObjectName(QStringLiteral("paDock"));
  auto* dock = new QVBoxLayout(paDock);
  dock->setContentsMargins(0, 0, 0, 0);
  dock->setSpacing(0);

  ckAll = new QCheckBox(Translate(QStringLiteral("Change All")), this);
  ckAll->setObjectName(QStringLiteral("ckAll"));
  ckAll->setChecked(true);
  btOK = new QPushButton(Translate(QStringLiteral("OK")), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  bbCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  bbCancel->setObjectName(QStringLiteral("bbCancel"));
  // Push buttons in a dialog are auto-default, so without this Enter would press Cancel whenever
  // that button had the focus.
  bbCancel->setAutoDefault(false);
  // Every change goes out as it is made: while the controller cannot be
  // reached the gains cannot change, and the dialog says so from the
  // start. OK only closes the window, whatever the link: what was changed
  // went as it was made.
  lbLinkDown = new TLinkDownNotice(network, this);
  // The frames are children of paDock, so disabling it blocks all of them at once while OK and
  // Cancel stay usable.
  lbLinkDown->OnLinkChange = [this](bool down) { paDock->setEnabled(!down); };
  paDock->setEnabled(!lbLinkDown->LinkDown());
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(bbCancel, &QPushButton::clicked, this, [this] { bbCancelClick(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ckAll);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(bbCancel);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 6, 10, 6);
  layout->addWidget(paTitle);
  layout->addWidget(lbLinkDown);
  layout->addWidget(paDock);
  layout->addLayout(buttons);
}

// paDock owns the frames, and Qt deletes child widgets in the base destructor, when crossFrames_
// and lineFrames_ are already destroyed. A callback arriving then would walk dead vectors.
TfmLVCGain::~TfmLVCGain() {
  // The frames and buttons go after this object: none may call back.
  for (TfrCrossPointGain* f : crossFrames_) f->OnGainChange = nullptr;
  for (TfrInOutGain* f : lineFrames_) f->OnGainChange = nullptr;
  btOK->disconnect(this);
  bbCancel->disconnect(this);
}

// The input is tested first, so with both arguments -1 the output branch is taken.
int TfmLVCGain::Load(int logicInput, int logicOutput) {
  if (logicInput == -1) return LoadOutputGains(logicOutput);
  if (logicOutput == -1) return LoadInputGains(logicInput);
  return LoadCrosspointGains(logicInput, logicOutput);
}

int TfmLVCGain::LoadCrosspointGains(int logicInput, int logicOutput) {
  const std::unique_ptr<TLVCLayerList> pairs = status_.GetLayerPairs(logicInput, logicOutput);
  if (!pairs) qCDebug(lcDsp) << "no layer pairs for the crosspoint" << logicInput << logicOutput;
  for (const TCrosspointPair& pair : CrosspointFramePairs(pairs.get())) AddCrossFrame(pair);
  paTitle->show();
  return frameCount_;
}

int TfmLVCGain::LoadInputGains(int logicInput) { return LoadLineGains(logicInput, true); }

int TfmLVCGain::LoadOutputGains(int logicOutput) { return LoadLineGains(logicOutput, false); }

// A failed layer query gives no rows and so no frames. PlanLineFrames also receives messages_,
// which ShowGainControl shows if the count stays 0.
int TfmLVCGain::LoadLineGains(int logicLine, bool input) {
  if (const std::optional<QList<TGainLayerRow>> rows = ReadLineLayers(book_, logicLine, input)) {
    for (const TLineFramePlan& plan : PlanLineFrames(*rows, input, KernelGainCheck(kernel_), messages_))
      AddLineFrame(plan, input);
  }
  paTitle->show();
  return frameCount_;
}

// Expects the frame to be in its vector already, so that the loop below resizes it with the
// others. frameCount_ grows here, after the caller has used it as the number in the object name,
// so names start at 0.
void TfmLVCGain::Dock(QWidget* frame) {
  paDock->layout()->addWidget(frame);
  ++frameCount_;
  // The frames stand as wide as the widest, which a long line name may
  // have widened.
  QList<QWidget*> frames(crossFrames_.begin(), crossFrames_.end());
  frames.append(QList<QWidget*>(lineFrames_.begin(), lineFrames_.end()));
  int widest = frame->width();
  for (const QWidget* docked : std::as_const(frames)) widest = std::max(widest, docked->width());
  for (QWidget* docked : std::as_const(frames)) docked->setFixedWidth(widest);
  // The 20 is the window layout's left and right margin of 10 each. If frames of 353 get a
  // neighbour of 400, all become 400 and the window 420.
  setFixedWidth(widest + 20);
  adjustSize();
}

void TfmLVCGain::AddCrossFrame(const TCrosspointPair& pair) {
  auto* frame = new TfrCrossPointGain(paDock, kCrosspointZeroIndex, shortDelay_, longDelay_);
  frame->setObjectName(QStringLiteral("frCross") + QString::number(frameCount_));
  frame->SetMode(mInOut);
  frame->InputLine = pair.Input->IdPhysicLine;
  frame->InputTdmPos = pair.Input->TdmPos;
  frame->SetInputLineName(pair.Input->Name);
  frame->OutputLine = pair.Output->IdPhysicLine;
  frame->OutputTdmPos = pair.Output->TdmPos;
  frame->SetOutputLineName(pair.Output->Name);
  frame->InIsInput = true;
  frame->OutIsInput = false;
  frame->SetGainNOLaunch(status_.Gains().GetCrosspointGain(frame->InputTdmPos, frame->OutputTdmPos));
  // Read back from the frame, not from the register, so that Cancel compares like with like: an
  // untouched frame equals its own starting value.
  frame->InitGain = frame->Gain();
  frame->InitPhase = frame->PhaseInverted();
  frame->OnGainChange = [this](QWidget* s, int in, int out, int gain) { OnCrosspointGainChange(s, in, out, gain); };
  crossFrames_.push_back(frame);
  Dock(frame);
}

void TfmLVCGain::AddLineFrame(const TLineFramePlan& plan, bool input) {
  // The starting codes 41 and 32 are 0 dB on their own scales. They remain in place when the row's
  // layer turns out below to have no gain of the wanted direction.
  TfrInOutGain* frame = plan.Qx403 ? new TfrInOutGain403(paDock, 41, shortDelay_, longDelay_)
                                   : new TfrInOutGain(paDock, 32, shortDelay_, longDelay_);
  frame->setObjectName(QStringLiteral("frInOut") + QString::number(frameCount_));
  const TGainLayerRow& r = plan.Row;
  TMatrixGainStatus& gains = status_.Gains();
  if (input) {
    frame->SetMode(plan.Qx403 ? mIn403 : mIn);
    frame->InputLine = r.IdHwLogicLine;
    frame->InputTdmPos = r.TdmPos;
    frame->SetInputLineName(LayerFrameTitle(r));
    frame->InputPossible = IsInputIOType(r.IOType);
    // Only an input layer has an input gain to read. Otherwise InitGain stays -1, which makes
    // Cancel skip the frame.
    if (frame->InputPossible) {
      frame->SetGainNoLaunch(gains.GetInputGain(r.TdmPos));
      // An unknown register gain of -1 has become the 0 dB code by now, so InitGain holds that
      // code and Cancel restores 0 dB if the user moved the slider.
      frame->InitGain = frame->Gain();
    }
  } else {
    frame->SetMode(plan.Qx403 ? mOut403 : mOut);
    frame->OutputLine = r.IdHwLogicLine;
    frame->OutputTdmPos = r.TdmPos;
    frame->SetOutputLineName(LayerFrameTitle(r));
    // The mirror of the input case: an input layer has no output gain, so nothing is read and
    // InitGain stays -1.
    frame->OutputNotPossible = IsInputIOType(r.IOType);
    if (!frame->OutputNotPossible) {
      frame->SetGainNoLaunch(gains.GetOutputGain(r.TdmPos));
      frame->InitGain = frame->Gain();
    }
  }
  // Hooked up last, so that filling the frame cannot send anything.
  frame->OnGainChange = [this](QWidget* s, int in, int out, int gain) { OnLineGainChange(s, in, out, gain); };
  lineFrames_.push_back(frame);
  Dock(frame);
}

void TfmLVCGain::ApplyCrosspointGain(const TfrCrossPointGain& frame) {
  if (frame.InIsInput && !frame.OutIsInput) sender_.Crosspoint(frame.InputTdmPos, frame.OutputTdmPos, frame.Value());
}

void TfmLVCGain::ApplyLineGain(const TfrInOutGain& frame) { sender_.Line(frame.Target(), frame.Gain()); }

// The sender's value goes out first and regardless of "Change All"; the other frames follow only
// when the box is checked.
void TfmLVCGain::OnCrosspointGainChange(QWidget* sender, int, int, int gain) {
  for (TfrCrossPointGain* frame : crossFrames_)
    if (frame == sender) ApplyCrosspointGain(*frame);
  if (!ckAll->isChecked()) return;
  // Every crosspoint frame shares one table: the others take the sender's
  // index and phase.
  for (TfrCrossPointGain* frame : crossFrames_) {
    if (frame == sender) continue;
    frame->SetGainNOLaunch(gain);
    ApplyCrosspointGain(*frame);
  }
}

// The sender is found by comparing pointers, which gives its real type without a cast; a widget
// that is not one of the line frames is ignored.
void TfmLVCGain::OnLineGainChange(QWidget* sender, int, int, int gain) {
  const TfrInOutGain* from = nullptr;
  for (TfrInOutGain* frame : lineFrames_)
    if (frame == sender) from = frame;
  if (!from) return;
  ApplyLineGain(*from);
  if (!ckAll->isChecked()) return;
  // Standard and QX403 codes mean different levels: each frame takes the
  // code of its own scale nearest the sender's level, with its own phase.
  const TLineGainTable& table = LineGainTableOf(from->Mode());
  for (TfrInOutGain* frame : lineFrames_) {
    if (frame == from) continue;
    // Copying the code itself would change the level: 32 is 0 dB on the standard scale, but on the
    // QX403 scale it is position 31, which is -9 dB. SetGainNoLaunch does not fire OnGainChange,
    // so this handler is not entered again for each frame.
    frame->SetGainNoLaunch(MatchLineGainCode(gain, table, LineGainTableOf(frame->Mode()), frame->ckPhase->isChecked()));
    ApplyLineGain(*frame);
  }
}

// Sends the starting values straight to the sender and leaves the frames as they are, since the
// window closes next. Going through the frames would fire the change handlers, and "Change All"
// would spread one frame's value to the rest.
void TfmLVCGain::bbCancelClick() {
  for (TfrCrossPointGain* frame : crossFrames_) {
    // Index and phase are joined into one value first, so a frame where only the phase was changed
    // is restored too.
    const int initial = CrosspointGainValue(frame->InitGain, frame->InitPhase);
    if (frame->InitGain >= 0 && initial != frame->Value() && frame->InIsInput && !frame->OutIsInput)
      sender_.Crosspoint(frame->InputTdmPos, frame->OutputTdmPos, initial);
  }
  // Gains that ended where they began are not sent again.
  for (TfrInOutGain* frame : lineFrames_)
    if (frame->InitGain != -1 && frame->InitGain != frame->Gain()) sender_.Line(frame->Target(), frame->InitGain);
  reject();
}

QMessageBox* ShowGainMessages(const QStringList& messages, QWidget* parent) {
  auto* box = new TGainInfoBox(QMessageBox::Information, Translate(QStringLiteral("Gain Control")),
                               messages.join(QLatin1Char('\n')), QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("GainInfoBox"));
  // The box is not modal and nobody waits for it, so it has to delete itself when closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  return box;
}

void ShowGainControl(TdmLVCStatus& status, TdmNetwork* network, TdmKernel& kernel, TdmSQLEngine& engine, int logicInput,
                     int logicOutput, QWidget* parent) {
  TdmSQLEngineLVC settings(engine);
  // The window lives on the stack for the length of exec. The message box below outlives this
  // function, so its parent is the caller's widget and not the window.
  TfmLVCGain window(status, network, kernel, engine.ConnBook(), settings.GetShortDelaySend(),
                    settings.GetLongDelaySend(), parent);
  if (window.Load(logicInput, logicOutput) > 0) {
    window.exec();
    return;
  }
  qCDebug(lcDsp) << "no gain to edit for" << logicInput << logicOutput << ":" << window.Messages();
  ShowGainMessages(window.Messages(), parent);
}

}  // namespace talmaro
