/*
 * Shows the controller's active VU meters and switches them off singly or all at once. The rows
 * are not copied: the list reads, sorts and empties the live model's own table, and keeps only the
 * input and output totals itself. A deactivation changes table and totals at once and starts a
 * timer, after which the controller is asked for its list again. When the live model reports an
 * update, UpdateList sorts the rows and takes over the model's totals.
 */
#include "control/views/uLVCActiveVumeters.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Time between the last deactivation and the new request for the list.
constexpr int kRefreshDelayMs = 2000;

}  // namespace

TActiveVuMetersList::TActiveVuMetersList(TdmLVCStatus* live, TdmNetwork* link) : live_(live), link_(link) {
  RefreshTimer.setInterval(kRefreshDelayMs);
  // The timer is also the context object, so the connection ends with it.
  QObject::connect(&RefreshTimer, &QTimer::timeout, &RefreshTimer, [this] { RefreshTimerTick(); });
}

void TActiveVuMetersList::Refresh() {
  // With the link down no list would come: the rows stay as the controller
  // last reported them, and the link says why.
  if (link_ && link_->RefusesCommand("the request of the active VU meters")) {
    UpdateList();
    return;
  }
  // The old rows go before the request, so the list stays empty until the model's table is filled
  // again.
  if (live_) live_->memActiveVu.EmptyTable();
  Tell();
  if (!link_ || !link_->RequestVuMeters())
    qCInfo(lcViews) << "the list of active VU meters was not asked: the controller is not connected";
}

void TActiveVuMetersList::UpdateList() {
  if (live_) {
    // This reorders the live model's own table, so other readers of it see the new order too. Rows
    // with equal names keep their order.
    std::stable_sort(live_->memActiveVu.Rows.begin(), live_->memActiveVu.Rows.end(),
                     [](const TActiveVuRow& a, const TActiveVuRow& b) { return a.Name < b.Name; });
    InputCount = live_->ActiveInputVuCount;
    OutputCount = live_->ActiveOutputVuCount;
  }
  Tell();
}

int TActiveVuMetersList::Count() const { return live_ ? live_->memActiveVu.RecordCount() : 0; }

QString TActiveVuMetersList::Cell(int row, int column) const {
  if (row < 0 || row >= Count()) return {};
  const TActiveVuRow& r = live_->memActiveVu.Rows[static_cast<size_t>(row)];
  switch (column) {
    case 0:
      return r.LogicLine;
    case 1:
      return r.Name;
    default:
      return r.TypeDesc;
  }
}

bool TActiveVuMetersList::Deactivate(int row) {
  // A row in range also proves that live_ is set, since Count is 0 without it.
  if (row < 0 || row >= Count()) return false;
  // With the link down the list stays as the controller last reported it.
  if (link_ && link_->RefusesCommand("the deactivation of a VU meter")) return false;
  if (MessageDlg(Translate(QStringLiteral("Really deactivate VuMeter?")), MsgDlgType::Warning, mbYesNo, mbNo) != mrYes)
    return false;
  auto& rows = live_->memActiveVu.Rows;
  // Copied because the erase destroys the row, while its Type is still needed to choose the
  // counter.
  const TActiveVuRow gone = rows[static_cast<size_t>(row)];
  if (!link_ || !link_->SendVuMeter(gone.TdmPos, false, gone.Type == 1))
    qCWarning(lcViews) << "the VU meter at" << gone.TdmPos << "was not switched off: the controller is not connected";
  rows.erase(rows.begin() + row);
  // Type 1 counts as an input, any other type as an output. The total is held at 0 or above.
  int& counter = gone.Type == 1 ? InputCount : OutputCount;
  counter = std::max(0, counter - 1);
  // Starting a running timer begins its delay anew, so several deactivations in quick succession
  // lead to one refresh, 2 seconds after the last.
  RefreshTimer.start();
  Tell();
  // True says that the row was taken off the list, whether or not the command went out.
  return true;
}

bool TActiveVuMetersList::DeactivateAll() {
  if (Count() == 0) return false;
  if (link_ && link_->RefusesCommand("the deactivation of every VU meter")) return false;
  if (MessageDlg(Translate(QStringLiteral("Really deactivate all VuMeters?")), MsgDlgType::Warning, mbYesNo, mbNo) !=
      mrYes)
    return false;
  QList<TVuMeterLine> lines;
  // The lines are collected before the table is emptied, and they go out in a single call. Types
  // 1, 2 and 2 become two output lines and one input line, with 1 for input and 2 for output.
  for (const TActiveVuRow& r : live_->memActiveVu.Rows) lines << TVuMeterLine{r.TdmPos, r.Type == 1 ? 1 : 2};
  live_->memActiveVu.EmptyTable();
  if (!link_ || !link_->SendVuMeterList(lines, false))
    qCWarning(lcViews) << "the active VU meters were not switched off: the controller is not connected";
  InputCount = 0;
  OutputCount = 0;
  RefreshTimer.start();
  Tell();
  return true;
}

void TActiveVuMetersList::RefreshTimerTick() {
  // The timer would otherwise fire again every 2 seconds; stopped here, it gives one refresh for
  // each start.
  RefreshTimer.stop();
  Refresh();
}

TfmActiveVuMeters::TfmActiveVuMeters(TLvcSession& session, QWidget* parent)
    : TSideListWindow(QStringLiteral("Active Vu Meters"), QStringLiteral("fmActiveVuMeters"),
                      QStringLiteral("Deactivate VuMeter"), parent),
      List(session.Live.get(), session.Link.get()) {
  SetModel(new TSideListModel(
      {Translate(QStringLiteral("Logic Line Name")), Translate(QStringLiteral("Physic Line Name")),
       Translate(QStringLiteral("IO Type"))},
      [this] { return List.Count(); }, [this](int row, int column) { return List.Cell(row, column); }));
  auto* counters = new QHBoxLayout;
  lbInputs = new QLabel(this);
  lbOutputs = new QLabel(this);
  counters->addWidget(lbInputs);
  counters->addWidget(lbOutputs);
  counters->addStretch(1);
  // The cast is unchecked: the base window's layout has to be a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(counters);

  // Set after the labels are made, because ShowList writes to them, and before the first Refresh
  // below.
  List.Changed = [this] { ShowList(); };
  connect(actRefresh, &QAction::triggered, this, [this] { List.Refresh(); });
  connect(actDeactivate, &QAction::triggered, this, [this] { List.Deactivate(CurrentRow()); });
  connect(actDeactivateAll, &QAction::triggered, this, [this] { List.DeactivateAll(); });
  if (session.Live)
    connect(&session.Live->Events(), &TLiveEvents::ActiveVuMetersUpdated, this, [this] { List.UpdateList(); });
  List.Refresh();
}

// The totals come from the list's counters, not from counting the rows shown.
void TfmActiveVuMeters::ShowList() {
  ReloadRows();
  lbInputs->setText(Translate(QStringLiteral("Total Input VUMeters:")) + QLatin1Char(' ') +
                    QString::number(List.InputCount));
  lbOutputs->setText(Translate(QStringLiteral("Total Output VUMeters:")) + QLatin1Char(' ') +
                     QString::number(List.OutputCount));
}

}  // namespace talmaro
