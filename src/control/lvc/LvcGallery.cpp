#include "control/lvc/LvcGallery.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QWidget>

#include "common/udmResources.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/ViewKinds.h"
#include "control/lvc/VoipPanelModel.h"
#include "control/lvc/VuGallery.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnPanCustom.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCTask.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uTouchPanel.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"
#include "setup/book/uLVCSearch.h"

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
      {QStringLiteral("TfmLVCVuMeter"),
       [](TfmMainLVC& main) -> QWidget* {
         // The first three logic lines with physical lines, on one VU board.
         QSqlQuery q =
             OpenSql(main.SQLEngine()->ConnBook(),
                     QStringLiteral("SELECT DISTINCT IdLogicLine FROM PLLayers ORDER BY IdLogicLine LIMIT 3"), {});
         QList<int> lines;
         while (q.next()) lines << q.value(0).toInt();
         auto* vu = new TfmLVCVuMeter(main.Session(), 1);
         vu->show();
         vu->AddLogicLines(lines);
         return vu;
       },
       {}},
      {QStringLiteral("TfmLVCTask"),
       [](TfmMainLVC& main) -> QWidget* {
         // A salvo task of the demo data; the task outlives the dialog.
         static TTask task(1);
         task.Action = 1;
         task.Priority = 1;
         task.SetStart(QDateTime::currentDateTime().addSecs(3600));
         return new TfmLVCTask(main.Session(), task, &main);
       },
       {}},
      {QStringLiteral("TfmLVcSearch"),
       [](TfmMainLVC& main) -> QWidget* {
         return new TfmLVcSearch(main.SQLEngine()->ConnBook(), 0, smWorkingGroups, main.cbInputGroup,
                                 Translate(QStringLiteral("Input")), nullptr, &main);
       },
       {}},
      {QStringLiteral("TfmLVCPanic"),
       [](TfmMainLVC& main) -> QWidget* {
         return new TfmLVCPanic(main.SQLEngine()->ConnBook(), nullptr, nullptr, &main);
       },
       {}},
      {QStringLiteral("TfmLVCConnDisc"),
       [](TfmMainLVC& main) -> QWidget* {
         auto* dialog = new TfmLVCConnDisc(&main);
         dialog->Fill({{1, QStringLiteral("CD Player"), false, true}, {2, QStringLiteral("Mic Guest"), true, true}},
                      true);
         return dialog;
       },
       {}},
      {QStringLiteral("TfmLVCConnPanCustom"),
       [](TfmMainLVC& main) -> QWidget* {
         auto* dialog = new TfmLVCConnPanCustom(main.Session(), false, &main);
         dialog->LoadDefinition(TPanelDefinition{});
         return dialog;
       },
       {}},
  };
}

}  // namespace

QList<TGalleryEntry> TLvcGallery::Entries() {
  QList<TGalleryEntry> entries = GalleryEntries();
  entries << VuGalleryEntries();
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
