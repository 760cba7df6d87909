/*
 * Keeps a sorted copy of the live model's active processes for a window and sends the commands
 * that switch them off. A refresh goes to the live model; its update event makes the list copy the
 * rows again and the window reload them. Switching a process off does not touch the copy, so a row
 * goes only when the model's table has changed and is read again. ProcessType is what the commands
 * carry, while ProcessFormatType serves for sorting and display.
 */
#include "control/views/uLVCActiveProcesses.h"

#include <QAction>
#include <algorithm>
#include <tuple>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "dsp/DspProcesses.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// The protocol number of the test generator.
constexpr int kTestProcess = 1;

}  // namespace

// The flag in the live model is set for the lifetime of the list. The destructor writes to the
// model again, so the model must outlive the list.
TActiveProcessesList::TActiveProcessesList(TdmLVCStatus* live, TdmNetwork* link) : live_(live), link_(link) {
  if (live_) live_->ActiveProcessesOpen = true;
}

TActiveProcessesList::~TActiveProcessesList() {
  if (live_) live_->ActiveProcessesOpen = false;
}

void TActiveProcessesList::Refresh() {
  if (live_)
    live_->RefreshActiveProcesses();
  else
    UpdateList();
}

void TActiveProcessesList::UpdateList() {
  // Without a live model the list becomes empty.
  rows_ = live_ ? live_->memActiveProcesses.Rows : std::vector<TActiveProcessRow>{};
  std::stable_sort(rows_.begin(), rows_.end(), [](const TActiveProcessRow& a, const TActiveProcessRow& b) {
    return std::tie(a.LogicLineName, a.PhysicLineName, a.ProcessFormatType) <
           std::tie(b.LogicLineName, b.PhysicLineName, b.ProcessFormatType);
  });
}

QString TActiveProcessesList::DspTypeText(int processFormatType) { return DspTypeGridText(processFormatType); }

QString TActiveProcessesList::Cell(int row, int column) const {
  if (row < 0 || row >= Count()) return {};
  const TActiveProcessRow& r = Row(row);
  switch (column) {
    case 0:
      return r.LogicLineName;
    case 1:
      return r.PhysicLineName;
    case 2:
      return Translate(DspTypeText(r.ProcessFormatType));
    default:
      return live_ ? live_->memActiveProcessesCalcFields(r) : QString();
  }
}

// True means that the link took the command; without a link, or when the send fails, a warning is
// logged instead.
bool TActiveProcessesList::SwitchOff(const TActiveProcessRow& row) {
  if (link_ && link_->SendDspParameters(row.ProcessType, row.TdmPos, 0, QByteArrayView())) return true;
  qCWarning(lcViews) << "the process" << row.ProcessType << "at" << row.TdmPos
                     << "was not switched off: the controller is not connected";
  return false;
}

bool TActiveProcessesList::Deactivate(int row) {
  if (row < 0 || row >= Count()) return false;
  // Asked before any dialog, so that the operator does not confirm a command the link refuses.
  if (link_ && link_->RefusesCommand("the deactivation of a process")) return false;
  // A copy, because UpdateList replaces rows_ and a reference would not survive an update that
  // arrives while a dialog is open.
  const TActiveProcessRow r = Row(row);
  if (r.ProcessType == kTestProcess) {
    MessageDlg(Translate(QStringLiteral("You can not deactivate Test process.")), MsgDlgType::Information, mbOK);
    return false;
  }
  if (MessageDlg(Translate(QStringLiteral("Really deactivate Process?")), MsgDlgType::Warning, mbYesNo, mbNo) != mrYes)
    return false;
  return SwitchOff(r);
}

int TActiveProcessesList::DeactivateAll() {
  if (Count() == 0) return 0;
  if (link_ && link_->RefusesCommand("the deactivation of every process")) return 0;
  if (MessageDlg(Translate(QStringLiteral("Really deactivate all Processes?")), MsgDlgType::Warning, mbYesNo, mbNo) !=
      mrYes)
    return 0;
  // The rows may change under the sends (a reply read meanwhile).
  const std::vector<TActiveProcessRow> rows = rows_;
  int sent = 0;
  // Test rows and failed sends are not counted: three rows with one test process give 2 when both
  // sends succeed.
  for (const TActiveProcessRow& r : rows)
    if (r.ProcessType != kTestProcess && SwitchOff(r)) ++sent;
  return sent;
}

TfmActiveProcesses::TfmActiveProcesses(TLvcSession& session, QWidget* parent)
    : TSideListWindow(QStringLiteral("Active Processes"), QStringLiteral("fmActiveProcesses"),
                      QStringLiteral("Deactivate Process"), parent),
      List(session.Live.get(), session.Link.get()) {
  // The order of the titles must match the column numbers in Cell.
  SetModel(new TSideListModel(
      {Translate(QStringLiteral("Logic Line Name")), Translate(QStringLiteral("Physic Line Name")),
       Translate(QStringLiteral("DSP Type")), Translate(QStringLiteral("DSP Settings"))},
      [this] { return List.Count(); }, [this](int row, int column) { return List.Cell(row, column); }));
  connect(actRefresh, &QAction::triggered, this, [this] { List.Refresh(); });
  connect(actDeactivate, &QAction::triggered, this, [this] { List.Deactivate(CurrentRow()); });
  connect(actDeactivateAll, &QAction::triggered, this, [this] { List.DeactivateAll(); });
  if (session.Live)
    connect(&session.Live->Events(), &TLiveEvents::ActiveProcessesUpdated, this, [this] {
      // The model reads its cells from List, so the copy is renewed before the rows are reloaded.
      List.UpdateList();
      ReloadRows();
    });
  List.Refresh();
  // The rows are read here directly as well, so the window's first content does not depend on the
  // update event.
  List.UpdateList();
  ReloadRows();
  // Room for the names, the type and a compressor's settings side by side.
  resize(760, height());
}

}  // namespace talmaro
