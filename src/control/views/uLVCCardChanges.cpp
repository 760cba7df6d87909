/*
 * Shows the cards that were moved between slots and asks the controller for a fresh list. The
 * request and its answer are separate: Refresh only sends, and the rows arrive later in the live
 * model, which raises CardChangesUpdated. The window then sorts the live table in place and
 * reloads the grid, whose row numbers are the indexes of that table.
 */
#include "control/views/uLVCCardChanges.h"

#include <QAction>
#include <algorithm>
#include <tuple>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"

namespace talmaro {

void TCardChangesList::Refresh() {
  // With the link down the rows stay as the controller last reported them.
  if (link_ && link_->RefusesCommand("the request of the card changes")) return;
  // A list without a link also ends here, with a log line and no request.
  if (!link_ || !link_->RequestCardChanges())
    qCInfo(lcViews) << "the card changes were not asked: the controller is not connected";
}

void TCardChangesList::UpdateList() {
  if (!live_) return;
  std::stable_sort(live_->memCardChanges.Rows.begin(), live_->memCardChanges.Rows.end(),
                   [](const TCardChangeRow& a, const TCardChangeRow& b) {
                     // The first differing field decides: frame 1 with source slot 9 comes before
                     // frame 2 with source slot 1.
                     return std::tie(a.IdRack, a.SourceSlot, a.TargetSlot) <
                            std::tie(b.IdRack, b.SourceSlot, b.TargetSlot);
                   });
}

int TCardChangesList::Count() const { return live_ ? live_->memCardChanges.RecordCount() : 0; }

QString TCardChangesList::Cell(int row, int column) const {
  // Count is 0 without a live model, so this test also keeps live_ from being used while null.
  if (row < 0 || row >= Count()) return {};
  const TCardChangeRow& r = live_->memCardChanges.Rows[static_cast<size_t>(row)];
  switch (column) {
    case 0:
      return TdmLVCStatus::memCardChangesSlotGetText(r, r.SourceSlot);
    case 1:
      return TdmLVCStatus::memCardChangesSlotGetText(r, r.TargetSlot);
    case 2:
      return r.Model;
    default:
      return r.Description;
  }
}

TfmCardChangesView::TfmCardChangesView(TLvcSession& session, QWidget* parent)
    : TSideListWindow(QStringLiteral("Card Changes View"), QStringLiteral("fmCardChangesView"), QString(), parent),
      List(session.Live.get(), session.Link.get()) {
  // The frame of each row is not shown.
  SetModel(new TSideListModel(
      {Translate(QStringLiteral("Source")), Translate(QStringLiteral("Target")), Translate(QStringLiteral("Model")),
       Translate(QStringLiteral("Description"))},
      [this] { return List.Count(); }, [this](int row, int column) { return List.Cell(row, column); }));
  connect(actRefresh, &QAction::triggered, this, [this] { List.Refresh(); });
  if (session.Live)
    connect(&session.Live->Events(), &TLiveEvents::CardChangesUpdated, this, [this] {
      List.UpdateList();
      ReloadRows();
    });
  // Rows the live model already holds are shown first; the request goes out last and its answer
  // comes back through CardChangesUpdated.
  List.UpdateList();
  ReloadRows();
  List.Refresh();
}

}  // namespace talmaro
