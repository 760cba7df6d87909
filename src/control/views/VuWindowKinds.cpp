/*
 * Lets callers that hold a plain QWidget create, load, save and float the two VU windows. Apart
 * from Create, the methods cast to the window class they serve and leave another window untouched.
 * The meter window is restored in two steps: LoadView sets only its IdForm, and Notify adds the
 * meters once their list is loaded. The status view is restored in LoadView itself from the saved
 * stream.
 */
#include "control/views/VuWindowKinds.h"

#include <algorithm>

#include "control/views/ViewsLog.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmLVCDatabase.h"
#include "control/views/udmVuMeters.h"

namespace talmaro {

namespace {
// Set once a restored VU meter window has run its restore sequence, so that
// a later active meter list does not add its saved meters a second time.
const char* const kRestoreDone = "talmaroVuRestoreDone";
}  // namespace

QWidget* TVuMeterKind::Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) {
  return new TfmLVCVuMeter(session, std::max(open.VuCards, 1), parent);
}

bool TVuMeterKind::LoadView(QWidget* window, const TViewForm& row) {
  if (auto* vu = qobject_cast<TfmLVCVuMeter*>(window)) vu->IdForm = row.IdForm;
  return true;
}

void TVuMeterKind::SaveView(QWidget* window, TViewForm& row) {
  auto* vu = qobject_cast<TfmLVCVuMeter*>(window);
  if (!vu) return;
  // Cleared first, so saving into the same row again does not add the lines twice.
  row.VuLogicLines.clear();
  for (const TfrVumetro* frame : vu->Frames()) row.VuLogicLines << frame->Line().IdLogicLine;
}

bool TVuMeterKind::Float(QWidget* window) {
  auto* vu = qobject_cast<TfmLVCVuMeter*>(window);
  // A window already floating gives false. The state is read again after the click, so true means
  // that this call made it float.
  if (!vu || vu->isWindow()) return false;
  vu->tbMaxMinClick();
  return vu->isWindow();
}

void TVuMeterKind::Notify(QWidget* window, const TViewNotice& notice) {
  auto* vu = qobject_cast<TfmLVCVuMeter*>(window);
  if (!vu) return;
  switch (notice.What) {
    case TViewNotice::VuMetersLoaded:
      // A window without a saved form has an IdForm of 0 or less and is never filled here.
      if (vu->IdForm <= 0 || vu->property(kRestoreDone).toBool()) return;
      // Marked before any line is added, so a notice arriving during the restore finds it done.
      vu->setProperty(kRestoreDone, true);
      vu->BoardCount = std::max(notice.Value, 1);
      vu->BeginUpdate();
      vu->UpdateCapacity();
      for (int line : notice.Lines) vu->AddLogicLine(line);
      vu->ActivateAll();
      vu->EndUpdate();
      vu->ArrangeFrames();
      break;
    default:
      break;
  }
}

QWidget* TVuStatusKind::Create(TLvcSession& session, const TViewFormOpen&, QWidget* parent) {
  return new TfmLVCVUsStatus(session, parent);
}

bool TVuStatusKind::LoadView(QWidget* window, const TViewForm& row) {
  auto* view = qobject_cast<TfmLVCVUsStatus*>(window);
  if (!view) return false;
  // A view saved before it was designed has no stream: it opens empty.
  if (row.FieldDefs.isEmpty()) return true;
  return view->LoadView(row.FieldDefs);
}

void TVuStatusKind::SaveView(QWidget* window, TViewForm& row) {
  if (auto* view = qobject_cast<TfmLVCVUsStatus*>(window)) row.FieldDefs = view->SaveViewStream();
}

bool TVuStatusKind::Float(QWidget* window) {
  auto* view = qobject_cast<TfmLVCVUsStatus*>(window);
  // As with the meter window, true is returned only if this call made the view float.
  if (!view || view->Floating()) return false;
  view->MinInOutClick();
  return view->Floating();
}

}  // namespace talmaro
