#include "control/lvc/VuGallery.h"

#include <QSqlQuery>
#include <QWidget>

#include "control/lvc/uMainLVC.h"
#include "control/views/LvcSession.h"
#include "control/views/dsVUPrecisionScale.h"
#include "control/views/dsVUScale.h"
#include "control/views/dsVuMeter.h"
#include "control/views/uLVCCustomVUsStatus.h"
#include "control/views/uLVCVUsStatus.h"
#include "control/views/uLVCVumetro.h"
#include "control/views/udmVuMeters.h"
#include "control/views/ufrVerticalMediumVU.h"
#include "control/views/ufrVerticalPrecisionVUGreat.h"
#include "control/views/ufrVerticalStandardVU.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"

namespace talmaro {

namespace {

// A small black window of its own for one control.
QWidget* Host(TfmMainLVC& main, QSize size) {
  auto* host = new QWidget(&main, Qt::Window);
  QPalette black = host->palette();
  black.setColor(QPalette::Window, Qt::black);
  host->setPalette(black);
  host->setAutoFillBackground(true);
  host->resize(size);
  return host;
}

// The first logic lines of the demo with physical lines.
QList<int> DemoLines(TfmMainLVC& main, int count) {
  QSqlQuery q =
      OpenSql(main.SQLEngine()->ConnBook(),
              QStringLiteral("SELECT DISTINCT IdLogicLine FROM PLLayers ORDER BY IdLogicLine LIMIT ?"), {count});
  QList<int> ids;
  while (q.next()) ids << q.value(0).toInt();
  return ids;
}

// A frame of the first demo line with levels on its meters; the line lives
// as long as the host.
QWidget* Frame(TfmMainLVC& main) {
  TLvcSession& session = main.Session();
  if (!session.VuMeters) session.VuMeters = std::make_unique<TdmVuMeters>(session.Engine.get());
  TdmVuMeters* vu = session.VuMeters.get();
  const QList<int> ids = DemoLines(main, 1);
  std::unique_ptr<TVuMeterLogicLine> line = vu && !ids.isEmpty() ? vu->CreateLogicLine(ids.first()) : nullptr;
  if (!line) return nullptr;
  vu->LoadPhysicLines(*line);
  QWidget* host = Host(main, QSize(140, 220));
  TVuMeterLogicLine* kept = line.release();
  QObject::connect(host, &QObject::destroyed, [kept] { delete kept; });
  auto* frame = new TfrVumetro(*kept, false, host);
  frame->move(10, 10);
  int level = 15;
  for (TdsVuMeter* meter : frame->Meters()) {
    level += 10;
    meter->SetLevels(level, level + 5);
  }
  host->resize(frame->width() + 20, frame->height() + 20);
  return host;
}

// One meter of the demo frame, lit up to a level and held there, on the
// frame's host.
QWidget* FrameMeter(TfmMainLVC& main) {
  QWidget* host = Frame(main);
  auto* frame = host ? host->findChild<TfrVumetro*>() : nullptr;
  if (!frame || frame->Meters().isEmpty()) {
    delete host;
    return nullptr;
  }
  TdsVuMeter* meter = frame->Meters().first();
  meter->TimeDelay = 60000;
  meter->SetLevels(60, 70);
  host->show();
  return meter;
}

// The legend of the demo frame, on the frame's host.
QWidget* FrameScale(TfmMainLVC& main) {
  QWidget* host = Frame(main);
  auto* frame = host ? host->findChild<TfrVumetro*>() : nullptr;
  if (!frame || !frame->dsVUScale1) {
    delete host;
    return nullptr;
  }
  host->show();
  return frame->dsVUScale1;
}

// A part of a frame goes with the frame's host.
void CloseFramePart(TfmMainLVC&, QWidget* part) { delete part->window(); }

// The precision legend of each size, side by side; its texts are drawn in
// the window's text colour, so on a plain window.
QWidget* PrecisionScales(TfmMainLVC& main) {
  auto* host = new QWidget(&main, Qt::Window);
  host->resize(200, 240);
  int x = 10;
  for (TVUSize size : {siHigh, siMedium, SiSmall}) {
    auto* scale = new TdsVUPrecisionScale(host);
    scale->SetVUSize(size);
    scale->setGeometry(x, 10, 55, 220);
    x += 62;
  }
  return host;
}

// The demo design's status view, as its gallery entry shows it, its VU
// panel of that type (1 standard, 2 medium precision, 3 great precision).
TfmLVCVUsStatus* StatusView(TfmMainLVC& main, int vuType = 1);

// A part of the demo status view alone; the view goes with it.
template <class Part, int VuType = 1>
QWidget* StatusViewPart(TfmMainLVC& main) {
  TfmLVCVUsStatus* view = StatusView(main, VuType);
  view->show();
  if (auto* part = view->findChild<Part*>()) return part;
  delete view;
  return nullptr;
}

// A status panel of three items and a VU panel of two lines, "Standard"
// unless another type is given.
TVuViewRows DemoDesign(TfmMainLVC& main, int vuType = 1) {
  TVuViewRows rows{
      {1, 12, 10, 1, 0, 0x3E3E3E, QStringLiteral("Arial Black"), QStringLiteral("Arial"), QString(), 1},
      {2, 1, 0, 0, 1, 0, QStringLiteral("PANEL 1"), QStringLiteral("Studio 1"), QString(), 0},
      {3, 1, 1, 1, 1, 0, QStringLiteral("On Air light"), QString(), QString(), 0},
      {4, 1, 2, 1, 1, 0, QStringLiteral("Door"), QString(), QString(), 15},
      {5, 1, 2, 1, 2, 0, QStringLiteral("Phone"), QString(), QString(), 15},
      {6, 2, 0, 0, 2, vuType, QStringLiteral("PANEL 2"), QStringLiteral("Levels"), QStringLiteral("Studio 1"), 0},
  };
  int row = 7;
  for (int id : DemoLines(main, 2))
    rows.append({row++, 2, 0, 1, id, 0, QStringLiteral("Line %1").arg(id), QString(), QString(), 0});
  return rows;
}

TfmLVCVUsStatus* StatusView(TfmMainLVC& main, int vuType) {
  auto* view = new TfmLVCVUsStatus(main.Session(), &main);
  view->setWindowFlag(Qt::Window);
  view->resize(1000, 520);
  view->SetRows(DemoDesign(main, vuType));
  return view;
}

}  // namespace

QList<TGalleryEntry> VuGalleryEntries() {
  return {
      {QStringLiteral("TVuFrameBase"), Frame, {}},
      // The frame of the VU windows, and the upright frames of the status
      // view's VU panels of each type.
      {QStringLiteral("TfrVumetro"), Frame, {}},
      {QStringLiteral("TfrVerticalStandardVU"), StatusViewPart<TfrVerticalStandardVU, 1>, CloseFramePart},
      {QStringLiteral("TfrVerticalPrecisionVUMedium"), StatusViewPart<TfrVerticalPrecisionVUMedium, 2>, CloseFramePart},
      {QStringLiteral("TfrVerticalPrecisionVUGreat"), StatusViewPart<TfrVerticalPrecisionVUGreat, 3>, CloseFramePart},
      {QStringLiteral("TdsVuMeter"), FrameMeter, CloseFramePart},
      {QStringLiteral("TdsVUScale"), FrameScale, CloseFramePart},
      {QStringLiteral("TdsVUPrecisionScale"), PrecisionScales, {}},
      {QStringLiteral("TfmLVCVUsStatus"), [](TfmMainLVC& main) -> QWidget* { return StatusView(main); }, {}},
      {QStringLiteral("TfrPanelStatus"), StatusViewPart<TfrPanelStatus>, CloseFramePart},
      {QStringLiteral("TfrStatusitem"), StatusViewPart<TfrStatusitem>, CloseFramePart},
      {QStringLiteral("TfmLVCCustomVUsStatus"),
       [](TfmMainLVC& main) -> QWidget* {
         auto* dialog = new TfmLVCCustomVUsStatus(main.Session(), &main);
         dialog->LoadFromView(DemoDesign(main));
         return dialog;
       },
       {}},
      {QStringLiteral("TfmLVCCustomVUsStatusPnl"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCCustomVUsStatusPnl(true, &main); },
       {}},
      {QStringLiteral("TfmLVCCustomVUsStatusSt"),
       [](TfmMainLVC& main) -> QWidget* { return new TfmLVCCustomVUsStatusSt(main.Session(), true, &main); },
       {}},
      {QStringLiteral("TfmLVCVUItem"), [](TfmMainLVC& main) -> QWidget* { return new TfmLVCVUItem(&main); }, {}},
  };
}

}  // namespace talmaro
