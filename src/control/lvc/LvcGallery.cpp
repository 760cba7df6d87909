#include "control/lvc/LvcGallery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include "control/lvc/LvcLog.h"
#include "control/lvc/ViewKinds.h"
#include "control/lvc/VoipPanelModel.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/uTouchPanel.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"

namespace talmaro {

namespace {

// The main window with its VoIP panel on top, once the audio server made
// the three channels (or did not within a few seconds); none without a
// VoIP monitor.
QWidget* ShowVoipPanel(TfmMainLVC& main) {
  TdmVoIP* voip = main.VoipPanel().VoIP();
  if (!voip) return nullptr;
  main.Entry(QStringLiteral("mnViewConn"))->setChecked(true);
  main.pnConnection->show();
  main.pcConnection->setCurrentWidget(main.paVoIP);
  const auto made = [voip] { return voip->Slot(vsLeft).Item && voip->Slot(vsRight).Item && voip->Slot(vsMicro).Item; };
  QDeadlineTimer deadline(8000);
  while (!made() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  if (!made()) qCWarning(lcLvc) << "the gallery shows the VoIP panel before the audio server made its channels";
  return &main;
}

// The first touch panel of the book (the demo user's), -1 when none.
int FirstTouchPanel(TfmMainLVC& main) {
  const QVariant id =
      SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IDTouchPanel) FROM TouchPanel"));
  return id.isNull() ? -1 : id.toInt();
}

// The first touch panel as a floating tool window, whatever its position.
QWidget* ShowFloatingTouchPanel(TfmMainLVC& main) {
  auto* module = new TdmTouchPanel(main.SQLEngine(), &main);
  module->SelectPanel(FirstTouchPanel(main));
  module->Panel().Position = tppFloating;
  auto* panel = new TfmTouchPanel(*module, main.SQLEngine(), {}, &main);
  QObject::connect(panel, &QObject::destroyed, module, &QObject::deleteLater);
  return panel;
}

// The windows that are not child-window kinds of the main window, one line
// each.
QList<TGalleryEntry> GalleryEntries() {
  return {
      {QStringLiteral("TfmMainLVC"), [](TfmMainLVC& main) -> QWidget* { return &main; }, {}},
      {QStringLiteral("TfmLVCSaveView"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCSaveView(main.Session(), main.UserId, 0, &main); },
       {}},
      {QStringLiteral("TfmLVCViews"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCViews(main.Session(), main.UserId, &main); },
       {}},
      {QStringLiteral("TfmViewButtons"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmViewButtons(main.Session(), main.Buttons, &main); },
       {}},
      {QStringLiteral("paVoIP"), ShowVoipPanel, {}},
      {QStringLiteral("TfmTouchPanel"),
       [](TfmMainLVC& main) -> QWidget* {
         main.ShowTouchPanel(FirstTouchPanel(main));
         return &main;
       },
       [](TfmMainLVC& main, QWidget*) { main.ShowTouchPanel(-1); }},
      {QStringLiteral("TfmTouchPanelFloating"), ShowFloatingTouchPanel,
       [](TfmMainLVC&, QWidget* panel) { TfmTouchPanel::Free(static_cast<TfmTouchPanel*>(panel)); }},
      {QStringLiteral("TfmLVCVUFly"),
       [](TfmMainLVC& main) -> QWidget* {
         // The first logic line with a physical line.
         const int line =
             SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IdLogicLine) FROM PLLayers"), {})
                 .toInt();
         return ShowVUFlyWindow(main.Session(), line);
       },
       {}},
  };
}

}  // namespace

QList<TGalleryEntry> TLvcGallery::Entries() {
  QList<TGalleryEntry> entries = GalleryEntries();
  // Every kind of child window, opened new (or shown, for a single one).
  for (const auto& kind : BuiltInViewKinds()) {
    const int style = kind->Style();
    const QString name = kind->Name();
    entries << TGalleryEntry{
        name,
        [style, name](TfmMainLVC& main) { return style > 0 ? main.OpenViewForm(style) : main.ShowSingleWindow(name); },
        {}};
  }
  return entries;
}

QStringList TLvcGallery::Save(const QString& folder) { return SaveMainGallery(Entries(), main_, folder); }

}  // namespace talmaro
