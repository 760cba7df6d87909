#include "control/views/uLVCVUFly.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/KeepAliveHold.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmVuMeters.h"
#include "platform/DialogService.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

QList<TVuMeterLine> LinesOf(const TVuMeterLogicLine& line) {
  QList<TVuMeterLine> lines;
  for (int i = 0; i < line.PhysicLines.Count(); ++i) {
    const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
    lines << TVuMeterLine{p->TdmPos, p->IOType};
  }
  return lines;
}

}  // namespace

TfmLVCVUFly::TfmLVCVUFly(TLvcSession& session, int idLogicLine, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      IdLogicLine(idLogicLine),
      session_(session) {
  setObjectName(QStringLiteral("fmLVCVUFly"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  panel_ = new QWidget(this);
  layout->addWidget(panel_);
  resize(115, 206);
  // A restarted controller forgot the meters: asked again each time the
  // link comes up.
  if (session_.Live)
    connect(&session_.Live->Events(), &TLiveEvents::LinkEstablished, this, [this] {
      for (const TfrVumetro* frame : frames_) StartMeters(*frame);
    });
}

TfmLVCVUFly::~TfmLVCVUFly() {
  // A window freed without being closed stops nothing, but leaves no meter
  // behind in the level indexes.
  if (!closed_ && session_.VuMeters)
    for (TfrVumetro* frame : frames_) session_.VuMeters->UnregisterPhysicLines(frame->Line().PhysicLines);
}

bool TfmLVCVUFly::ActivateVuMeter() {
  const TKeepAliveHold hold(session_.Link.get());
  TdmVuMeters* meters = session_.VuMeters.get();
  std::unique_ptr<TVuMeterLogicLine> line = meters ? meters->CreateLogicLine(IdLogicLine) : nullptr;
  if (!line) {
    qCInfo(lcViews) << "no VU data for the logic line" << IdLogicLine;
    return false;
  }
  setWindowTitle(line->Name);
  meters->LoadPhysicLines(*line);
  TdmLVCStatus* live = session_.Live.get();
  AlreadyActive = line->HasPhysicLines();
  for (int i = 0; i < line->PhysicLines.Count() && AlreadyActive; ++i) {
    const TVuMeterPhysicLine* p = line->PhysicLines.GetItem(i);
    AlreadyActive = live && live->IsVuMeterActive(p->TdmPos, p->IOType);
  }
  const bool offline = !session_.Link || !session_.Link->Online();
  const bool hasLines = line->HasPhysicLines();
  lines_.push_back(std::move(line));
  auto* frame = new TfrVumetro(*lines_.back(), offline, panel_);
  // The window is the frame's size, or wider when the line's name needs
  // it in the title bar (its bold font, beside the close button): the
  // meter is then centred.
  const int width = std::max(frame->width() + 6, TitleBarWidth(*this, windowTitle()));
  frame->move((width - 6 - frame->width()) / 2, 0);
  frame->SetActivePaintZero(meters->ActivePaintZero);
  if (offline) frame->StartDemo();
  frames_.push_back(frame);
  setFixedSize(width, frame->height() + 20);

  meters->RegisterPhysicLines(frame->Line().PhysicLines);
  StartMeters(*frame);
  return hasLines;
}

void TfmLVCVUFly::StartMeters(const TfrVumetro& frame) {
  if (session_.Link && !session_.Link->SendVuMeterList(LinesOf(frame.Line()), true))
    qCInfo(lcViews) << "the meters of" << windowTitle() << "were not started: the controller is not connected";
}

void TfmLVCVUFly::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

void TfmLVCVUFly::FormClose() {
  if (closed_) return;
  closed_ = true;
  // With the link down no stop could reach the controller: nothing is
  // asked, and the link says why.
  const bool stop =
      !AlreadyActive && !(session_.Link && session_.Link->RefusesCommand("the stop of the floating VU meters")) &&
      MessageDlg(Translate(QStringLiteral("Stop Sending this VUMeter?")), MsgDlgType::Confirmation, mbYesNo, mbNo) ==
          mrYes;
  QList<TVuMeterLine> stopped;
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    TfrVumetro* frame = *it;
    if (stop) stopped << LinesOf(frame->Line());
    if (session_.VuMeters) session_.VuMeters->UnregisterPhysicLines(frame->Line().PhysicLines);
    delete frame;
  }
  frames_.clear();
  if (stop && (!session_.Link || !session_.Link->SendVuMeterList(stopped, false)))
    qCInfo(lcViews) << "the meters of" << windowTitle() << "were not stopped: the controller is not connected";
}

TfmLVCVUFly* ShowVUFlyWindow(TLvcSession& session, int idLogicLine) {
  if (idLogicLine <= 0) return nullptr;
  auto* window = new TfmLVCVUFly(session, idLogicLine);
  bool shown = false;
  try {
    shown = window->ActivateVuMeter();
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "the floating VU window of line" << idLogicLine << "did not open:" << e.what();
  }
  if (!shown) {
    // Nothing was started for a line without physical lines: freed without
    // closing.
    delete window;
    return nullptr;
  }
  // Raised by its height from over the window it was opened from, inside
  // the screen and clear of the main window's menu bar.
  SetOpensAt(*window, TOpensAt::AboveOwner);
  window->show();
  return window;
}

}  // namespace talmaro
