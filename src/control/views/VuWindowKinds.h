#pragma once
// The two kinds of VU window of the main window's desktop: the active VU
// meter window (style 8) and "VU Meters and Status" (style 10).

#include "control/views/ViewFormKind.h"

namespace talmaro {

// Restored from its saved meters once the controller's active meter list
// has arrived (the restore sequence runs once per window); started again
// after a reconnect.
class TVuMeterKind : public TViewFormKind {
 public:
  int Style() const override { return 8; }
  QString Name() const override { return QStringLiteral("fmLVCVuMeter"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
  bool LoadView(QWidget* window, const TViewForm& row) override;
  void SaveView(QWidget* window, TViewForm& row) override;
  bool Float(QWidget* window) override;
  void Notify(QWidget* window, const TViewNotice& notice) override;
};

// Its design travels in the saved window's stream.
class TVuStatusKind : public TViewFormKind {
 public:
  int Style() const override { return 10; }
  QString Name() const override { return QStringLiteral("fmLVCVUsStatus"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
  bool LoadView(QWidget* window, const TViewForm& row) override;
  void SaveView(QWidget* window, TViewForm& row) override;
  bool Float(QWidget* window) override;
};

}  // namespace talmaro
