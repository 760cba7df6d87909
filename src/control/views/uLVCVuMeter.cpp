/*
 * Shows a window of level meters, one frame for each logic line, and starts or stops the sending
 * of their levels. Lines arrive through the picker and AddLogicLines, or in a restore through
 * UpdateCapacity, AddLogicLine for each line and finally ActivateAll. Either way a line must pass
 * the capacity check before AddFrame stores it, and is then registered with the session's
 * TdmVuMeters and put into a start request. The lists of lines and frames run in parallel, so
 * entry i of one belongs to entry i of the other. Closing unregisters the lines but leaves the
 * levels running.
 */
#include "control/views/uLVCVuMeter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/DspLimits.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFormKind.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmVuMeters.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// A static inside a function exists from its first use on, so a picker can be installed at any
// time, even during program start.
TSelectLogicLines& Picker() {
  static TSelectLogicLines picker;
  return picker;
}

// The keep-alive watcher and the cursor held while the window works,
// given back however it ends.
class TBusyHold {
 public:
  // The link may be null. Otherwise it has to outlive this object, because the destructor calls it
  // again.
  explicit TBusyHold(TdmNetwork* link) : link_(link) {
    if (link_) link_->SetKeepAliveHold(true);
  }
  ~TBusyHold() {
    // Qt keeps override cursors on a stack, so one is taken off only if Hourglass put one on.
    // Copying is forbidden below because a second destructor would release the same hold again.
    if (cursor_) QApplication::restoreOverrideCursor();
    if (link_) link_->SetKeepAliveHold(false);
  }
  TBusyHold(const TBusyHold&) = delete;
  TBusyHold& operator=(const TBusyHold&) = delete;
  void Hourglass() {
    if (cursor_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
  }

 private:
  TdmNetwork* link_;
  bool cursor_ = false;
};

// Copies the position and type out of each physical line, so the list stays valid after the line
// is deleted; DeleteSelected sends its stop that way.
void AppendCopies(const TVuMeterLogicLine& line, QList<TVuMeterLine>& into) {
  for (int i = 0; i < line.PhysicLines.Count(); ++i) {
    const TVuMeterPhysicLine* p = line.PhysicLines.GetItem(i);
    into << TVuMeterLine{p->TdmPos, p->IOType};
  }
}

}  // namespace

// Hands back the former picker, so a caller can put it in place again later.
TSelectLogicLines SetSelectLogicLines(TSelectLogicLines picker) {
  TSelectLogicLines previous = std::move(Picker());
  Picker() = std::move(picker);
  return previous;
}

QList<int> SelectLogicLines(QWidget* parent, const QList<int>& types) {
  // An empty result stands both for a missing picker and for a choice of nothing; callers treat
  // the two alike.
  if (!Picker()) {
    qCWarning(lcViews) << "no logic line picker is installed";
    return {};
  }
  return Picker()(parent, types);
}

TfmLVCVuMeter::TfmLVCVuMeter(TLvcSession& session, int boardCount, QWidget* parent)
    : QWidget(parent), BoardCount(boardCount), session_(session) {
  setObjectName(QStringLiteral("fmLVCVuMeter"));
  setWindowTitle(QStringLiteral("LVC Vu Meter"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Created by the first window that needs it and then shared through the session.
  if (!session_.VuMeters) session_.VuMeters = std::make_unique<TdmVuMeters>(session_.Engine.get());
  // A controller that restarted forgot the meters: each time the link comes
  // up the window asks for its levels again, however its lines were added.
  if (session_.Live)
    connect(&session_.Live->Events(), &TLiveEvents::LinkEstablished, this, &TfmLVCVuMeter::ReactivateAll);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("paConnectionView"));
  auto* headerLayout = new QHBoxLayout(header);
  auto* title = new QLabel(Translate(QStringLiteral("Matrix Realtime Vu Meters")), header);
  title->setObjectName(QStringLiteral("lbConnectionView"));
  headerLayout->addWidget(title, 1);
  auto* bar = new QToolBar(header);
  bar->setObjectName(QStringLiteral("ToolBar"));
  auto button = [&](const QString& name, const QString& text, const QString& hint, auto slot) {
    QAction* a = bar->addAction(Translate(text));
    a->setObjectName(name);
    a->setToolTip(Translate(hint));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  button(QStringLiteral("tbtAdd"), QStringLiteral("Add Logic Line"), QStringLiteral("Add VU Meters to view"),
         &TfmLVCVuMeter::tbtAddClick);
  button(QStringLiteral("tbtDel"), QStringLiteral("Delete Logic Line"),
         QStringLiteral("Remove selected VU Meters from view"), &TfmLVCVuMeter::tbtDelClick);
  auto* advanced = new QMenu(this);
  advanced->setObjectName(QStringLiteral("popAdvanced"));
  connect(advanced->addAction(Translate(QStringLiteral("Delete and &STOP Sending"))), &QAction::triggered, this,
          &TfmLVCVuMeter::btDelAndStopClick);
  connect(advanced->addAction(Translate(QStringLiteral("STOP &ALL VUMeters (except this view)"))), &QAction::triggered,
          this, &TfmLVCVuMeter::STOPALLVUmeters1Click);
  auto* advancedButton = new QToolButton(bar);
  advancedButton->setObjectName(QStringLiteral("ToolButton1"));
  advancedButton->setToolTip(Translate(QStringLiteral("Advanced Delete VU Meter")));
  advancedButton->setMenu(advanced);
  advancedButton->setPopupMode(QToolButton::InstantPopup);
  advancedButton->setText(QStringLiteral("..."));
  bar->addWidget(advancedButton);
  tbMaxMin = new QToolButton(bar);
  tbMaxMin->setObjectName(QStringLiteral("tbMaxMin"));
  tbMaxMin->setText(QStringLiteral("[ ]"));
  connect(tbMaxMin, &QToolButton::clicked, this, &TfmLVCVuMeter::tbMaxMinClick);
  tbMaxMinAction = bar->addWidget(tbMaxMin);
  // In a toolbar an embedded widget is shown or hidden through its action, which is why the action
  // is kept beside the button.
  tbMaxMinAction->setVisible(ReadSetting(session_.Settings, ini::VuMeterExternalWindows));
  MarkViewTakesRights(this);
  MarkViewCloseControl(button(QStringLiteral("tbtExit"), QStringLiteral("Close"), QStringLiteral("Close Window"),
                              [this] { CloseView(this); }));
  headerLayout->addWidget(bar);
  layout->addWidget(header);

  panProgress = new QWidget(this);
  panProgress->setObjectName(QStringLiteral("panProgress"));
  auto* progressLayout = new QVBoxLayout(panProgress);
  lbProgress_ = new QLabel(panProgress);
  pb_ = new QProgressBar(panProgress);
  progressLayout->addWidget(lbProgress_);
  progressLayout->addWidget(pb_);
  panProgress->hide();
  layout->addWidget(panProgress);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  // The content keeps the size that AddFrame and ArrangeFrames give it.
  ScrollBox->setWidgetResizable(false);
  content_ = new QWidget;
  QPalette black = content_->palette();
  black.setColor(QPalette::Window, Qt::black);
  content_->setPalette(black);
  content_->setAutoFillBackground(true);
  ScrollBox->setWidget(content_);
  // With this policy the scroll box offers its own list of actions as the context menu, so adding
  // an action below is enough to make an entry.
  ScrollBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  ScrollBox->viewport()->installEventFilter(this);
  // PopupMenu.
  const auto popup = [this](const QString& name, const QString& text, auto slot) {
    auto* a = new QAction(Translate(text), ScrollBox);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    ScrollBox->addAction(a);
    return a;
  };
  popup(QStringLiteral("AddVuMeter1"), QStringLiteral("&Add Logic Line"), &TfmLVCVuMeter::tbtAddClick);
  popup(QStringLiteral("DeleteVuMeter1"), QStringLiteral("&Delete Logic Line"), &TfmLVCVuMeter::tbtDelClick);
  popup(QStringLiteral("DeleteandSTOPSending1"), QStringLiteral("Delete and &STOP Sending"),
        &TfmLVCVuMeter::btDelAndStopClick);
  MarkViewCloseControl(popup(QStringLiteral("Exit1"), QStringLiteral("&Close"), [this] { CloseView(this); }));
  layout->addWidget(ScrollBox, 1);
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  layout->addWidget(status);
  resize(640, 320);
}

TfmLVCVuMeter::~TfmLVCVuMeter() {
  // Covers a window destroyed without having been closed. It runs while the progress widgets that
  // FormClose uses still exist.
  if (!closed_) FormClose();
}

TVuCapacity TfmLVCVuMeter::Capacity() const {
  const TdmLVCStatus* live = session_.Live.get();
  const int outputs = live ? live->ActiveOutputVuCount : 0;
  const int inputs = live ? live->ActiveInputVuCount : 0;
  const TDspLimits& limits = session_.DspLimits;
  // The last two values are the active outputs and the total of both kinds: 3 outputs and 5 inputs
  // give 3 and 8. Without a live model both are 0.
  return TVuCapacity(BoardCount, limits.MaxOutputsByDSPVumeter, limits.MaxVumeter, outputs, inputs + outputs);
}

void TfmLVCVuMeter::Send(const QList<TVuMeterLine>& lines, bool on) {
  // An empty list is not sent, so callers need no check of their own. A failed request is logged
  // and not repeated here.
  if (lines.isEmpty()) return;
  if (!session_.Link || !session_.Link->SendVuMeterList(lines, on))
    qCInfo(lcViews) << "VU meters not" << (on ? "started" : "stopped") << ": the controller is not connected";
}

void TfmLVCVuMeter::Progress(const QString& text, int max) {
  lbProgress_->setText(Translate(text));
  // The range ends at 1 or more because a QProgressBar from 0 to 0 shows an endless busy state.
  pb_->setRange(0, std::max(max, 1));
  pb_->setValue(0);
  panProgress->show();
}

void TfmLVCVuMeter::ProgressDone() { panProgress->hide(); }

void TfmLVCVuMeter::tbtAddClick() {
  TBusyHold hold(session_.Link.get());
  // Asked before the picker opens, because the capacity check later reads the active meters from
  // the live model.
  RequestVuList();
  const QList<int> ids = SelectLogicLines(this, {1, 2, 3, 4, 5, 8});
  if (ids.isEmpty()) return;
  // The wait cursor comes after the choice, so the picker is used with the normal one. The hold
  // ends at each return below.
  hold.Hourglass();
  try {
    AddLogicLines(ids);
  } catch (const std::exception& e) {
    qCWarning(lcViews) << "VU meters were not added:" << e.what();
  }
  // An exception leaves AddLogicLines before its own last steps, so the progress bar is hidden and
  // the scroll box shown again here as well.
  ProgressDone();
  ScrollBox->show();
}

void TfmLVCVuMeter::AddLogicLines(const QList<int>& ids) {
  TdmVuMeters& vu = *session_.VuMeters;
  Progress(QStringLiteral("Loading VuMeters ..."), static_cast<int>(ids.size()));
  ScrollBox->hide();
  // One capacity object serves the whole batch: the start request goes out after the loop, so the
  // live counts cannot yet include the lines accepted during it.
  TVuCapacity capacity = Capacity();
  std::vector<TVuMeterLogicLine*> added;
  const TdmLVCStatus* live = session_.Live.get();
  const auto isActive = [live](int tdm, int type) { return live && live->IsVuMeterActive(tdm, type); };
  for (int id : ids) {
    std::unique_ptr<TVuMeterLogicLine> line = vu.CreateLogicLine(id);
    // An id without a logic line, or a line the capacity refuses, is passed over while the
    // progress still moves on.
    if (line) {
      vu.LoadPhysicLines(*line);
      if (capacity.Accept(*line, isActive)) added.push_back(&AddFrame(std::move(line))->Line());
    }
    pb_->setValue(pb_->value() + 1);
  }
  // Lines are registered before the request, and all their meters go out in a single one. The
  // pointers stay valid because the lines are owned through unique pointers in lines_.
  QList<TVuMeterLine> start;
  for (TVuMeterLogicLine* line : added) {
    vu.RegisterPhysicLines(line->PhysicLines);
    AppendCopies(*line, start);
  }
  Send(start, true);
  ProgressDone();
  ScrollBox->show();
}

TfrVumetro* TfmLVCVuMeter::AddFrame(std::unique_ptr<TVuMeterLogicLine> line) {
  const bool demo = !session_.Link || !session_.Link->Online();
  // The line is stored first so that the frame is built on the object in its final place. Both
  // lists grow together here, and DeleteSelected depends on their equal indexes.
  lines_.push_back(std::move(line));
  auto* frame = new TfrVumetro(*lines_.back(), demo, content_);
  frame->setObjectName(QString());
  frame->setProperty("Tag", static_cast<int>(frames_.size()));
  frame->SetActivePaintZero(session_.VuMeters->ActivePaintZero);
  if (frames_.empty())
    frame->move(0, 0);
  else
    PlaceNextFrame(*frames_.back(), *frame);
  frames_.push_back(frame);
  frame->show();
  // The content only grows here; ArrangeFrames later sets the exact size.
  content_->resize(std::max(content_->width(), frame->x() + frame->width()),
                   std::max(content_->height(), frame->y() + frame->height()));
  if (demo) frame->StartDemo();
  return frame;
}

void TfmLVCVuMeter::PlaceNextFrame(const TfrVumetro& previous, TfrVumetro& frame) const {
  // A frame that would pass the visible width starts a new row. With a width of 640 and frames of
  // 150, four fit up to 600 and the fifth would end at 750, so it goes to x = 0. The row step is
  // the frame's own height, which suits frames of equal height. A left border is shown just at the
  // start of a row.
  if (ScrollBox->viewport()->width() < previous.x() + previous.width() + frame.width()) {
    frame.ShowLeftBorder();
    frame.move(0, previous.y() + frame.height());
  } else {
    frame.HideLeftBorder();
    frame.move(previous.x() + previous.width(), previous.y());
  }
}

void TfmLVCVuMeter::ArrangeFrames() {
  BeginUpdate();
  ScrollBox->verticalScrollBar()->setValue(0);
  int width = 0, height = 0;
  // Each frame is placed from the one before it, so the loop has to run from front to back. The
  // first one gets its left border back here, as it may have stood inside a row before a deletion.
  for (size_t i = 0; i < frames_.size(); ++i) {
    TfrVumetro* frame = frames_[i];
    if (i == 0) {
      frame->ShowLeftBorder();
      frame->move(0, 0);
    } else {
      PlaceNextFrame(*frames_[i - 1], *frame);
    }
    width = std::max(width, frame->x() + frame->width());
    height = std::max(height, frame->y() + frame->height());
  }
  // The size is exact and may shrink; without frames it becomes 0 by 0.
  content_->resize(width, height);
  EndUpdate();
}

bool TfmLVCVuMeter::eventFilter(QObject* watched, QEvent* event) {
  // The frames follow the width of the scroll box's visible part.
  if (watched == ScrollBox->viewport() && event->type() == QEvent::Resize) ArrangeFrames();
  return QWidget::eventFilter(watched, event);
}

void TfmLVCVuMeter::tbtDelClick() {
  // The preset answer is No, which keeps the frames and clears their selection. Yes removes the
  // frames without stopping their levels.
  if (MessageDlg(Translate(QStringLiteral("Really delete selected VuMeters?")), MsgDlgType::Confirmation, mbYesNo,
                 mbNo) == mrYes)
    DeleteSelected(false);
  else
    for (TfrVumetro* frame : frames_) frame->Unselect();
}

void TfmLVCVuMeter::btDelAndStopClick() {
  // The stop could reach nobody: the frames stay and nothing is asked.
  if (session_.Link && session_.Link->RefusesCommand("the stop of VU meters")) return;
  if (MessageDlg(Translate(QStringLiteral("Really delete and STOP sending selected VuMeters?")),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) == mrYes)
    DeleteSelected(true);
  else
    for (TfrVumetro* frame : frames_) frame->Unselect();
}

void TfmLVCVuMeter::DeleteSelected(bool stop) {
  Progress(QStringLiteral("Closing VuMeters ..."), static_cast<int>(frames_.size()));
  QList<TVuMeterLine> stopList;
  bool any = false;
  // Runs from the back so that erasing an entry does not shift those still to be visited: with 1
  // and 3 selected, 3 goes first and 1 keeps its index.
  for (size_t i = frames_.size(); i-- > 0;) {
    TfrVumetro* frame = frames_[i];
    if (frame->IsSelected()) {
      any = true;
      // The copies are made and the line unregistered while both still exist. Then the frame goes,
      // and the line it was built on after it, at the same index in both lists.
      if (stop) AppendCopies(frame->Line(), stopList);
      session_.VuMeters->UnregisterPhysicLines(frame->Line().PhysicLines);
      delete frame;
      frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(i));
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    pb_->setValue(pb_->value() + 1);
  }
  // One stop request covers all the deleted frames; with nothing selected the list is empty and
  // nothing is sent.
  if (stop) Send(stopList, false);
  ArrangeFrames();
  ProgressDone();
  if (!any) MessageDlg(Translate(QStringLiteral("Not VuMeters Selected.")), MsgDlgType::Information, mbOK);
}

void TfmLVCVuMeter::STOPALLVUmeters1Click() {
  if (session_.Link && session_.Link->RefusesCommand("the stop of every other VU meter")) return;
  if (MessageDlg(Translate(QStringLiteral("Really STOP sending ALL VuMeters (except for this view)?")),
                 MsgDlgType::Confirmation, mbYesNo, mbNo) == mrYes)
    StopAllOthers();
  else
    for (TfrVumetro* frame : frames_) frame->Unselect();
}

void TfmLVCVuMeter::StopAllOthers() {
  TdmLVCStatus* live = session_.Live.get();
  // The count is 0 without a live model, so the loop below does not touch the null pointer.
  const int active = live ? live->memActiveVu.RecordCount() : 0;
  Progress(QStringLiteral("Closing VuMeters ..."), active + static_cast<int>(frames_.size()));
  QList<TVuMeterLine> own;
  // Own means the frames of this window; a meter that some other window shows is stopped as well.
  for (TfrVumetro* frame : frames_) AppendCopies(frame->Line(), own);
  QList<TVuMeterLine> stopList;
  for (int r = 0; r < active; ++r) {
    const TActiveVuRow& row = live->memActiveVu.Rows[static_cast<size_t>(r)];
    const bool isInput = row.Type == 1;
    // A row is kept when position and direction match. Type 1 is an input and any other value
    // counts as an output, so an own line at position 12 with type 1 does not protect an output at
    // 12.
    const bool mine = std::any_of(own.cbegin(), own.cend(), [&](const TVuMeterLine& l) {
      return l.TdmPos == row.TdmPos && (l.IOType == 1) == isInput;
    });
    if (!mine) stopList << TVuMeterLine{row.TdmPos, row.Type};
    pb_->setValue(pb_->value() + 1);
  }
  Send(stopList, false);
  ArrangeFrames();
  ProgressDone();
}

void TfmLVCVuMeter::tbMaxMinClick() {
  // A child of the main window's desktop, or a free-floating window still
  // owned by the main window, which goes back into a new frame of the desk
  // it came from.
  if (!isWindow())
    dockDesk_ = FloatView(this);
  else
    DockView(this, dockDesk_);
  // Qt hides a widget whose parent changes, so the window is shown again after the move.
  show();
  // A window of its own, or the frame again: the rights go to it.
  ApplyViewRights(session_.Security.get(), this);
}

void TfmLVCVuMeter::RequestVuList() {
  // Without a link nothing happens; a request that fails is just logged.
  if (session_.Link && !session_.Link->RequestVuMeters())
    qCInfo(lcViews) << "the active VU meter list was not asked: the controller is not connected";
}

void TfmLVCVuMeter::BeginUpdate() {
  // Calls may nest: only the outermost pair switches painting off and on. With two begins, the
  // first end lowers the count from 2 to 1 and the second turns painting on.
  if (frozen_++ == 0) setUpdatesEnabled(false);
}

void TfmLVCVuMeter::EndUpdate() {
  // An end without a begin is ignored, so the count does not fall below 0.
  if (frozen_ > 0 && --frozen_ == 0) setUpdatesEnabled(true);
}

// Opens a restore: takes the capacity as it is now, forgets lines left from an earlier restore and
// lets the next ActivateAll do its work.
void TfmLVCVuMeter::UpdateCapacity() {
  restoreCapacity_ = std::make_unique<TVuCapacity>(Capacity());
  restoredLines_.clear();
  restoredPending_ = true;
}

void TfmLVCVuMeter::AddLogicLine(int idLogicLine) {
  TdmVuMeters& vu = *session_.VuMeters;
  const TVuLogicLineInfo info = vu.GetLogicLineInfo(idLogicLine);
  // An empty name means that the logic line is not known; it is skipped and the restore goes on.
  if (!info.Name.isEmpty()) {
    auto line = std::make_unique<TVuMeterLogicLine>(idLogicLine, info.Name, info.DisplayText, info.LineType);
    vu.LoadPhysicLines(*line);
    // Opens the restore itself if the caller has not. The same capacity then serves each line
    // until ActivateAll.
    if (!restoreCapacity_) UpdateCapacity();
    const TdmLVCStatus* live = session_.Live.get();
    // The frame appears at once, but its line is neither registered nor started before
    // ActivateAll.
    if (restoreCapacity_->Accept(*line, [live](int tdm, int type) { return live && live->IsVuMeterActive(tdm, type); }))
      restoredLines_.push_back(&AddFrame(std::move(line))->Line());
  }
  restored_ = true;
}

void TfmLVCVuMeter::ActivateAll() {
  // A second call, or one with no restore open, does nothing.
  if (!restoredPending_) return;
  QList<TVuMeterLine> start;
  // The list holds plain pointers into lines_, so no restored line may be removed before this
  // point.
  for (TVuMeterLogicLine* line : restoredLines_) {
    session_.VuMeters->RegisterPhysicLines(line->PhysicLines);
    AppendCopies(*line, start);
  }
  Send(start, true);
  restoredLines_.clear();
  restoredPending_ = false;
  // Dropping the capacity makes a later AddLogicLine start from fresh counts.
  restoreCapacity_.reset();
}

void TfmLVCVuMeter::ReactivateAll() {
  // The link can come up after closing but before the window is deleted; its meters are not asked
  // for again then.
  if (closed_) return;
  QList<TVuMeterLine> start;
  // Takes the meters from the frames, so lines from the picker and from a restore are both
  // included. The registrations still stand, so just the request is repeated.
  for (TfrVumetro* frame : frames_) AppendCopies(frame->Line(), start);
  Send(start, true);
}

void TfmLVCVuMeter::closeEvent(QCloseEvent* event) {
  // Floating, it has no close box when the user may not close views; the
  // window manager's close does not close it either.
  if (RefusesWindowClose(event)) {
    qCInfo(lcViews) << "VU meter window: closing refused by the user's rights of views";
    // Ignoring the event keeps the window open, and since FormClose has not run, its lines stay
    // registered.
    event->ignore();
    MessageDlg(Translate(QStringLiteral("Cannot execute that operation due to user permissions.")), MsgDlgType::Error,
               mbOK);
    return;
  }
  FormClose();
  event->accept();
}

void TfmLVCVuMeter::FormClose() {
  if (closed_) return;
  // Set before the work, so the destructor that follows a close does not unregister the same lines
  // twice.
  closed_ = true;
  Progress(QStringLiteral("Closing VuMeters ..."), static_cast<int>(frames_.size()));
  // Levels keep coming: other windows may show them.
  if (session_.VuMeters)
    for (TfrVumetro* frame : frames_) session_.VuMeters->UnregisterPhysicLines(frame->Line().PhysicLines);
  ProgressDone();
}

}  // namespace talmaro
