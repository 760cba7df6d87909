#include "control/lvc/LvcGallery.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QSqlQuery>
#include <QToolBar>
#include <QWidget>

#include "common/udmResources.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/lvc/LVCStatusBar.h"
#include "control/lvc/LvcLog.h"
#include "control/lvc/ViewKinds.h"
#include "control/lvc/VoipPanelModel.h"
#include "control/lvc/VuGallery.h"
#include "control/lvc/uLVCSaveView.h"
#include "control/lvc/uLVCViews.h"
#include "control/lvc/uMainLVC.h"
#include "control/lvc/uViewButtons.h"
#include "control/views/uLVCConfigXY.h"
#include "control/views/uLVCConflictXY.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnPanCustom.h"
#include "control/views/uLVCLogicalXY.h"
#include "control/views/uLVCPanelConnections.h"
#include "control/views/uLVCPanic.h"
#include "control/views/uLVCPhysicLayerCfg.h"
#include "control/views/uLVCPhysicalConnection.h"
#include "control/views/uLVCPhysicalXY.h"
#include "control/views/uLVCTask.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/uLVCVuMeter.h"
#include "control/views/uPing.h"
#include "control/views/uTouchPanel.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "database/udmTouchPanel.h"
#include "dsp/DspProcesses.h"
#include "dsp/GainRules.h"
#include "dsp/uCrossPointGain.h"
#include "dsp/uDSPDLP.h"
#include "dsp/uDSPSetting.h"
#include "dsp/uInOutGain.h"
#include "dsp/uInOutGain403.h"
#include "dsp/uLVCGain.h"
#include "dsp/uPreset.h"
#include "dsp/udmBookSettings.h"
#include "dsp/zolCompressor.h"
#include "dsp/zolEQ.h"
#include "dsp/zolFilter.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uLVCSearch.h"
#include "setup/book/uScheduleStatus.h"
#include "setup/book/uSelectLogicLine.h"
#include "ui/WindowWalk.h"
#include "ui/zolXY.h"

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

// One button of the first touch panel, on its floating panel.
QWidget* ShowTouchButton(TfmMainLVC& main) {
  auto* panel = static_cast<TfmTouchPanel*>(ShowFloatingTouchPanel(main));
  panel->show();
  if (auto* button = panel->findChild<TfrButton*>()) return button;
  TfmTouchPanel::Free(panel);
  return nullptr;
}

void CloseTouchButton(TfmMainLVC&, QWidget* button) {
  for (QWidget* w = button; w; w = w->parentWidget())
    if (auto* panel = qobject_cast<TfmTouchPanel*>(w)) {
      TfmTouchPanel::Free(panel);
      return;
    }
}

// An input tile and a selected output tile fed by it, as the connection
// panel draws them; the tiles' panel lives as long as their host.
QWidget* ShowPanelTiles(TfmMainLVC&) {
  auto panel = std::make_shared<TConnectionPanel>(nullptr, nullptr);
  TPanelTile input;
  input.IdLogicLine = 1;
  input.HardwareId = 1;
  input.Caption = QStringLiteral("CD Player");
  TPanelTile output;
  output.IdLogicLine = 2;
  output.HardwareId = 2;
  output.Caption = QStringLiteral("Studio 1 PGM");
  output.Selected = true;
  output.Entries = {{1, input.Caption, true, true}};
  panel->Inputs.push_back(input);
  panel->Outputs.push_back(output);
  auto* host = new QWidget;
  auto* row = new QHBoxLayout(host);
  for (bool isOutput : {false, true}) {
    auto* tile = new TPanelTileWidget(*panel, 0, isOutput, host);
    tile->setFixedSize(125, 70);  // a tile has no size hint of its own
    row->addWidget(tile);
  }
  QObject::connect(host, &QObject::destroyed, [panel] {});
  return host;
}

// The first logic line of a type that has physical lines: its hardware id,
// -1 when none.
int FirstLogicLine(TfmMainLVC& main, int type) {
  const QVariant id = SqlValue(main.SQLEngine()->ConnBook(),
                               QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE IdLogicLineType = ? AND "
                                              "IdLogicLine IN (SELECT IdLogicLine FROM PLLayers) ORDER BY IdLogicLine"),
                               {type});
  return id.isNull() ? -1 : id.toInt();
}

// A salvo of the demo lines with a conflict, a correct crosspoint and a
// release, as the conflict check fills its table.
QWidget* ShowConflictXY(TfmMainLVC& main) {
  static TMemTable<TSalvoConflictRow> table;
  table.Close();
  table.Open();
  QSqlQuery q = OpenSql(main.SQLEngine()->ConnBook(),
                        QStringLiteral("SELECT IdHwLogicLine, Name, IdLogicLineType FROM LogicLines WHERE "
                                       "IdLogicLineType IN (1, 2) ORDER BY IdLogicLineType, IdLogicLine"),
                        {});
  QList<std::pair<int, QString>> inputs, outputs;
  while (q.next()) (q.value(2).toInt() == 1 ? inputs : outputs) << std::pair(q.value(0).toInt(), q.value(1).toString());
  if (inputs.size() < 2 || outputs.size() < 2) return nullptr;
  const auto row = [](const std::pair<int, QString>& in, const std::pair<int, QString>& out, bool connect, int type) {
    TSalvoConflictRow r;
    r.Name = QStringLiteral("Demo salvo");
    r.InputLine = in.first;
    r.InputName = in.second;
    r.OutputLine = out.first;
    r.OutputName = out.second;
    r.SalvoConnected = connect;
    r.SalvoConnectPri = connect ? 1 : -1;
    r.ConflictType = type;
    return r;
  };
  table.Rows = {row(inputs[0], outputs[0], true, sctConnectProtected), row(inputs[1], outputs[1], true, sctNone),
                row(inputs[1], outputs[0], false, sctNone)};
  table.Rows[0].CurrentProtectPri = 9;
  return new TfmConflictXY(&main, table, main.GetUserPriority());
}

// The hardware id of a demo logic line by name; 0 when the book has none.
int HwLine(TfmMainLVC& main, const char* name) {
  return SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT IdHwLogicLine FROM LogicLines WHERE Name = ?"),
                  {QString::fromLatin1(name)})
      .toInt();
}

// A DSP editor as an operator view opens it: bound to every layer of a demo
// input line, its controls from the line's live block.
QWidget* LiveDspEditor(TfmMainLVC& main, int protocol) {
  if (!main.LVCStatus()) return nullptr;
  std::unique_ptr<TfmDSPSetting> editor = MakeDspEditor(protocol, main.Session().BookSettings.get(), &main);
  if (!editor) return nullptr;
  editor->SetLiveModel(main.LVCStatus(), nullptr);
  editor->SetLine(HwLine(main, "CD Player"), -1);
  try {
    if (!editor->BindLine(protocol)) return nullptr;
  } catch (const EDspEditError& e) {
    qCWarning(lcLvc) << "gallery: no line for the DSP editor" << protocol << ":" << e.what();
    return nullptr;
  }
  editor->LoadFromBlock();
  return editor.release();
}

// A gain frame as the gain control window stacks it, on its own.
template <class TFrame>
QWidget* GainFrame(int initial, TGainMode mode, const char* input, const char* output) {
  auto* frame = new TFrame(nullptr, initial);
  frame->SetMode(mode);
  frame->SetInputLineName(QString::fromLatin1(input));
  frame->SetOutputLineName(QString::fromLatin1(output));
  return frame;
}

// The gain control window of a demo crosspoint: a frame per layer pair.
QWidget* GainControl(TfmMainLVC& main) {
  TLvcSession& session = main.Session();
  if (!session.Live || !session.Kernel) return nullptr;
  TdmSQLEngineLVC settings(*main.SQLEngine());
  auto* window = new TfmLVCGain(*session.Live, nullptr, *session.Kernel, main.SQLEngine()->ConnBook(),
                                settings.GetShortDelaySend(), settings.GetLongDelaySend(), &main);
  window->Load(HwLine(main, "CD Player"), HwLine(main, "Studio Monitor"));
  return window;
}

// The gain window's notice of layers it cannot edit, as its rules word it
// for a line of two layers that allow no audio process.
QWidget* GainNotice(TfmMainLVC& main) {
  QList<TGainLayerRow> rows(2);
  rows[0].CrossLayer = 1;
  rows[1].CrossLayer = 2;
  QStringList messages;
  PlanLineFrames(
      rows, true, [](int, QString&) { return 1; }, messages);
  QMessageBox* box = ShowGainMessages(messages, &main);
  // Freed by the gallery, not by its own closing.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  return box;
}

// A DSP editor's graph as a window of its own, at the size the editor
// gives it, on demo values that show a curve.
template <class TGraph>
QWidget* GraphWindow(TfmMainLVC& main, QSize size, const std::function<void(TGraph&)>& set) {
  auto* graph = new TGraph(&main);
  graph->setWindowFlag(Qt::Window);
  graph->resize(size);
  set(*graph);
  return graph;
}

void ScaleLook(TLogScale& scale) {
  scale.SetAnchoEtiquetasDB(50);
  scale.SetAnchoEtiquetasFREQ(20);
  scale.SetPaintXScale(true);
  scale.SetPaintYScale(true);
}

QList<TGalleryEntry> GraphEntries() {
  return {
      {QStringLiteral("TLogScale"),
       [](TfmMainLVC& main) { return GraphWindow<TLogScale>(main, QSize(750, 410), ScaleLook); },
       {}},
      {QStringLiteral("TzolFilter"),
       [](TfmMainLVC& main) {
         return GraphWindow<TzolFilter>(main, QSize(750, 410), [](TzolFilter& f) {
           ScaleLook(f);
           f.SetLineColor(Qt::yellow);
           f.SetHighFreq(100);
           f.SetLowFreq(5000);
           f.SetViewHighPass(true);
           f.SetViewLowPass(true);
           f.SetActive(true);
         });
       },
       {}},
      {QStringLiteral("TzolEQ"),
       [](TfmMainLVC& main) {
         return GraphWindow<TzolEQ>(main, QSize(749, 408), [](TzolEQ& eq) {
           const struct {
             int hz;
             double db, q;
           } bands[] = {{100, 9, 1}, {500, -6, 2}, {3000, 4, 1}, {10000, -12, 1}};
           for (int b = 0; b < 4; ++b) {
             eq.SetBandFreq(b, bands[b].hz);
             eq.SetBandGain(b, bands[b].db);
             eq.SetBandQ(b, bands[b].q);
             eq.SetBandView(b, true);
           }
           eq.SetActive(true);
         });
       },
       {}},
      {QStringLiteral("TzolCompressor"),
       [](TfmMainLVC& main) {
         return GraphWindow<TzolCompressor>(main, QSize(600, 600), [](TzolCompressor& c) {
           c.SetAnchoEtiquetas(50);
           c.SetPaintXScale(true);
           c.SetPaintYScale(true);
           c.SetLineColor(Qt::yellow);
           c.SetThreshold(-10);
           c.SetRatio(4);
           c.SetGain(6);
           c.SetShowReferenceLine(true);
           c.SetActive(true);
         });
       },
       {}},
  };
}

// The DLP editor on a demo curve of four points with an upper and a lower
// region, switched on.
QWidget* LiveDlpEditor(TfmMainLVC& main) {
  QWidget* w = LiveDspEditor(main, dspDlp);
  if (auto* editor = dynamic_cast<TfmDSPDLP*>(w)) {
    editor->LoadSettingsText(QStringLiteral("0C01093400180109000030090D05003C090D0000"));
    editor->DLPOn->setChecked(true);
  }
  return w;
}

// The DSP editors' base form with the noise gate's preset list.
QWidget* DspBaseEditor(TfmMainLVC& main) {
  auto* editor = new TfmDSPSetting(dspNoiseGate, main.Session().BookSettings.get(), &main);
  if (TdmBookSettings* presets = main.Session().BookSettings.get())
    editor->SetPresetTable(presets->PresetTable(QStringLiteral("NGPRESET")));
  editor->SetLiveModel(main.Session().Live.get(), main.Session().Link.get());
  return editor;
}

// A part of a window on its own, found in the window Open makes; the part
// goes with its window.
template <class Part>
QWidget* WindowPart(TfmMainLVC& main, QWidget* (*open)(TfmMainLVC&)) {
  QWidget* window = open(main);
  if (!window) return nullptr;
  window->show();
  // By its C++ type: not every part declares a meta-object of its own.
  for (QWidget* child : window->findChildren<QWidget*>())
    if (auto* part = dynamic_cast<Part*>(child)) return part;
  delete window;
  return nullptr;
}

void CloseWindowPart(TfmMainLVC&, QWidget* part) { delete part->window(); }

// The book's first schedule, -1 when it has none.
int FirstSchedule(TfmMainLVC& main) {
  const QVariant id = SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IdSchedule) FROM Schedule"));
  return id.isNull() ? -1 : id.toInt();
}

// The setup program's book dialogs as the operator windows open them on the
// session's book (control/lvc/LvcBookDialogs.h).
QList<TGalleryEntry> BookDialogEntries() {
  return {
      {QStringLiteral("TfmSelectLogicLine"),
       [](TfmMainLVC& main) -> QWidget* {
         // The VU window's picker: several lines of the audio types, no filter.
         TdmBook* book = main.Session().Book();
         if (!book) return nullptr;
         auto* picker = new TfmSelectLogicLine(*book, &main);
         picker->HideFilter(true);
         picker->SetLineTypes({1, 2, 3, 4, 5, 8});
         picker->SetMultiSelect(true);
         return picker;
       },
       {}},
      {QStringLiteral("TfmLVCScheduleSettings"),
       [](TfmMainLVC& main) -> QWidget* {
         TdmBook* book = main.Session().Book();
         const int id = FirstSchedule(main);
         return book && id >= 0 ? new TfmLVCScheduleSettings(*book, id, true, false, &main) : nullptr;
       },
       {}},
      {QStringLiteral("TfmScheduleStatus"),
       [](TfmMainLVC& main) -> QWidget* {
         TdmBook* book = main.Session().Book();
         const int id = FirstSchedule(main);
         return book && id >= 0 ? new TfmScheduleStatus(*book, main.Session().Settings, id, &main) : nullptr;
       },
       {}},
  };
}

// A new logical XY view given the first dozen lines of each side.
TfmLVCLogicalXY* DemoLogicalXY(TfmMainLVC& main) {
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(main.OpenLogicalXYView());
  if (!xy) return nullptr;
  TXYLineLists all(main.SQLEngine()->ConnBook());
  all.AllLines();
  xy->ShowCustomize = [all](QList<TXYLine>& in, QList<TXYLine>& out) {
    in = all.Inputs.Rows.mid(0, 12);
    out = all.Outputs.Rows.mid(0, 12);
    return true;
  };
  xy->Customize1Click();
  return xy;
}

// A child window freed with its frame, as the gallery frees the views.
void FreeView(QWidget* view) {
  if (auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget()))
    delete frame;
  else
    delete view;
}

// The crosspoint grid of the demo logical XY view; it goes with its view.
QWidget* ShowXYGrid(TfmMainLVC& main) {
  TfmLVCLogicalXY* xy = DemoLogicalXY(main);
  if (!xy) return nullptr;
  if (auto* grid = xy->findChild<TzolXY*>()) return grid;
  FreeView(xy);
  return nullptr;
}

void CloseXYGrid(TfmMainLVC&, QWidget* grid) {
  for (QWidget* w = grid; w; w = w->parentWidget())
    if (auto* xy = qobject_cast<TfmLVCLogicalXY*>(w)) {
      FreeView(xy);
      return;
    }
}

// The DSP usage panel at the foot of the main window, shown by its View
// entry while it is pictured.
QWidget* ShowDspUsage(TfmMainLVC& main) {
  QAction* entry = main.Entry(QStringLiteral("DSPUsage"));
  if (!entry || !main.pnDSPLoad) return nullptr;
  if (!entry->isChecked()) entry->trigger();
  return main.pnDSPLoad;
}

// The windows that are not child-window kinds of the main window, one line
// each.
QList<TGalleryEntry> GalleryEntries() {
  return {
      {QStringLiteral("TfmMainLVC"), [](TfmMainLVC& main) -> QWidget* { return &main; }, {}},
      {QStringLiteral("TLVCStatusBar"), [](TfmMainLVC& main) -> QWidget* { return main.StatusBar; },
       [](TfmMainLVC&, QWidget*) {}},
      {QStringLiteral("TLVCDspLoadPanel"), ShowDspUsage,
       [](TfmMainLVC& main, QWidget*) {
         if (QAction* entry = main.Entry(QStringLiteral("DSPUsage")); entry && entry->isChecked()) entry->trigger();
       }},
      {QStringLiteral("TfmPing"),
       [](TfmMainLVC& main) -> QWidget* {
         auto* ping = new TfmPing(QStringLiteral("192.168.1.10"), &main);
         ping->setWindowModality(Qt::NonModal);
         return ping;
       },
       {}},
      {QStringLiteral("TzolXY"), ShowXYGrid, CloseXYGrid},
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
      {QStringLiteral("TfrButton"), ShowTouchButton, CloseTouchButton},
      {QStringLiteral("TPanelTileWidget"), ShowPanelTiles, {}},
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
      {QStringLiteral("TfmConflictXY"), ShowConflictXY, {}},
      {QStringLiteral("TfmPhysicalXY"),
       [](TfmMainLVC& main) -> QWidget* {
         return new TfmPhysicalXY(main.Session(), FirstLogicLine(main, 1), false, FirstLogicLine(main, 2), &main);
       },
       {}},
      {QStringLiteral("TfmLVCPhysicalConnection"),
       [](TfmMainLVC& main) -> QWidget* {
         return new TfmLVCPhysicalConnection(main.SQLEngine()->ConnBook(), main.LVCStatus(), HwLine(main, "CD Player"),
                                             HwLine(main, "Studio Monitor"), &main);
       },
       {}},
      {QStringLiteral("TfmPhysicLayerCfg"),
       [](TfmMainLVC& main) -> QWidget* {
         if (!main.LVCStatus()) return nullptr;
         return new TfmPhysicLayerCfg(main.SQLEngine()->ConnBook(), *main.LVCStatus(), HwLine(main, "Codec Link"),
                                      false, true, &main);
       },
       {}},
      {QStringLiteral("TfmSelectPhysicLine"),
       [](TfmMainLVC& main) -> QWidget* {
         const QVariant board =
             SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT K.IdBoard FROM PhysicLines P INNER JOIN "
                                                                   "KernelPhysicalLine K ON K.IdKernelPhysicalLine = "
                                                                   "P.IdKernelLine WHERE P.Name = 'Codec Link L'"));
         return new TfmSelectPhysicLine(main.SQLEngine()->ConnBook(), true, board.toInt(), &main);
       },
       {}},
      {QStringLiteral("TfmLVCBoardMPXConfig"),
       [](TfmMainLVC& main) -> QWidget* {
         if (!main.LVCStatus()) return nullptr;
         return new TfmLVCBoardMPXConfig(*main.LVCStatus(), HwLine(main, "Data In"), false, true, &main);
       },
       {}},
      {QStringLiteral("TfmLVCLogicalXY"), [](TfmMainLVC& main) -> QWidget* { return DemoLogicalXY(main); }, {}},
      {QStringLiteral("TfmLVCConfigXY"),
       [](TfmMainLVC& main) -> QWidget* {
         auto* dialog = new TfmLVCConfigXY(main.Session(), &main);
         dialog->Lists.AllLines();
         dialog->RefreshPreview();
         return dialog;
       },
       {}},
      {QStringLiteral("TfmDSPSetting"), DspBaseEditor, {}},
      // Its preset list on its own.
      {QStringLiteral("TfmPreset"), [](TfmMainLVC& main) { return WindowPart<TfmPreset>(main, DspBaseEditor); },
       CloseWindowPart},
      {QStringLiteral("TfmDSPTest"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspTest); }, {}},
      {QStringLiteral("TfmDSPCompLimiter"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspCompLimiter); }, {}},
      {QStringLiteral("TfmDSPNoiseGate"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspNoiseGate); }, {}},
      {QStringLiteral("TfmDSPDelay"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspDelay); }, {}},
      {QStringLiteral("TfmDSPReverb"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspReverb); }, {}},
      {QStringLiteral("TfmDSPPitch"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspPitch); }, {}},
      {QStringLiteral("TfmDSPEQ"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspEqualizer); }, {}},
      {QStringLiteral("TfmDSPHLPF"), [](TfmMainLVC& main) { return LiveDspEditor(main, dspFilter); }, {}},
      {QStringLiteral("TfrCrossPointGain"),
       [](TfmMainLVC&) {
         return GainFrame<TfrCrossPointGain>(kCrosspointZeroIndex, mInOut, "CD Player L", "Monitor L");
       },
       {}},
      {QStringLiteral("TfrInOutGain"),
       [](TfmMainLVC&) { return GainFrame<TfrInOutGain>(32, mIn, "CD Player", ""); },
       {}},
      {QStringLiteral("TfrInOutGain403"),
       [](TfmMainLVC&) { return GainFrame<TfrInOutGain403>(41, mIn403, "Mic Presenter", ""); },
       {}},
      {QStringLiteral("TfmLVCGain"), GainControl, {}},
      {QStringLiteral("TGainInfoBox"), GainNotice, {}},
      {QStringLiteral("TfmDSPDLP"), LiveDlpEditor, {}},
      {QStringLiteral("TDlpImage"), [](TfmMainLVC& main) { return WindowPart<TDlpImage>(main, LiveDlpEditor); },
       CloseWindowPart},
      {QStringLiteral("TDlpSpinButton"),
       [](TfmMainLVC& main) { return WindowPart<TDlpSpinButton>(main, LiveDlpEditor); }, CloseWindowPart},
      {QStringLiteral("TGainFrame"), [](TfmMainLVC& main) { return WindowPart<TGainFrame>(main, GainControl); },
       CloseWindowPart},
  };
}

}  // namespace

QList<TGalleryEntry> TLvcGallery::Entries() {
  QList<TGalleryEntry> entries = GalleryEntries();
  entries << VuGalleryEntries();
  entries << BookDialogEntries();
  entries << GraphEntries();
  // Every kind of child window, opened new (or shown, for a single one),
  // unless an entry above shows it already (with lines, say): a second
  // picture of the same name would replace that one.
  for (const auto& kind : BuiltInViewKinds()) {
    const int style = kind->Style();
    const QString name = kind->Name();
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const TGalleryEntry& e) { return e.Name == QLatin1Char('T') + name; }))
      continue;
    // Pictures are named by the window's class, as the other entries.
    entries << TGalleryEntry{
        QLatin1Char('T') + name,
        [style, name](TfmMainLVC& main) { return style > 0 ? main.OpenViewForm(style) : main.ShowSingleWindow(name); },
        {}};
  }
  // The message boxes, each kind with one of the program's short texts.
  entries << MessageBoxEntries<TfmMainLVC>(
      {{QStringLiteral("Confirmation"), Translate(QStringLiteral("Really delete Layer?")), MsgDlgType::Confirmation,
        mbYesNo, mbNo},
       {QStringLiteral("Warning"), Translate(QStringLiteral("Really deactivate VuMeter?")), MsgDlgType::Warning,
        mbYesNo, mbNo},
       {QStringLiteral("Information"), Translate(QStringLiteral("GPIOs Log does not exist.")), MsgDlgType::Information,
        mbOK, MsgDlgButton(0)},
       {QStringLiteral("Error"), Translate(QStringLiteral("Cannot make a temporary folder")), MsgDlgType::Error, mbOK,
        MsgDlgButton(0)}});
  return entries;
}

TGalleryResult TLvcGallery::Save(const QString& folder) { return SaveMainGallery(Entries(), main_, folder); }

void TLvcGallery::Walk(TWindowWalk& walk) {
  TfmMainLVC& main = main_;
  // An entry's windows, each walked in turn and closed; then the views it
  // opened.
  const auto walkEntry = [&](const QString& via, const std::function<void()>& act) {
    for (const QPointer<QWidget>& opened : walk.Trigger(via, act, &main)) {
      if (opened) walk.Enter(via, *opened);
      CloseWindow(opened);
    }
    main.MDIArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  walk.Record(QStringLiteral("the program"), main);
  QSet<QObject*> done;
  QList<QPointer<QAction>> entries = talmaro::Entries(main.menuBar()->actions());
  for (QToolBar* bar : main.findChildren<QToolBar*>()) entries << talmaro::Entries(bar->actions());
  for (const QPointer<QAction>& entry : entries) {
    if (!entry || done.contains(entry)) continue;
    done.insert(entry);
    if (ActsAtOnce(Label(*entry)) || !entry->isEnabled()) continue;
    walkEntry(Label(*entry), [&entry] { entry->trigger(); });
    // A panel or a touch panel shown by a checked entry is hidden again.
    if (entry && entry->isCheckable() && entry->isChecked()) entry->trigger();
  }
  // The searches of the connection panel, shown for them.
  if (QAction* panel = main.Entry(QStringLiteral("mnViewConn")); panel && !panel->isChecked()) panel->trigger();
  PressEach(walk, QStringLiteral("the main window"), main, done);
  main.MDIArea->closeAllSubWindows();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TGalleryResult TLvcGallery::Sweep() {
  TWindowWalk walk;
  walk.Main = &main_;
  // Where windows open by design: the logon, the programmable buttons'
  // editor, the XY view's customisation and the physical crosspoint window
  // in the middle of the screen; the floating VU window raised by its
  // height.
  for (const char* name : {"TfmLogon", "TfmViewButtons", "TfmLVCConfigXY", "TfmPhysicalXY"})
    walk.OpensAt.insert(QString::fromLatin1(name), TOpensAt::Screen);
  walk.OpensAt.insert(QStringLiteral("TfmLVCVUFly"), TOpensAt::AboveOwner);
  Walk(walk);
  TfmMainLVC& main = main_;
  // The floating VU window, as "View VU´s" on an input line's header in a
  // logical XY view opens it; its closing asks whether the meters stop,
  // which the walk answers.
  if (const QPointer<QWidget> view = main.OpenLogicalXYView()) {
    TzolXY* grid = view->findChild<TzolXY*>();
    int line = grid && grid->RowCount() > 1 ? grid->GetCell(0, 1).LineRef() : 0;
    // A view without lines: the first logic line with a physical line.
    if (line <= 0)
      line =
          SqlValue(main.SQLEngine()->ConnBook(), QStringLiteral("SELECT MIN(IdLogicLine) FROM PLLayers"), {}).toInt();
    const QString via = QStringLiteral("a logical XY view > View VU´s");
    for (const QPointer<QWidget>& opened : walk.Trigger(
             via, [&] { ShowVUFlyWindow(main.Session(), line); }, view.data()))
      walk.Trigger(
          via + QStringLiteral(" > Close"), [&] { CloseWindow(opened); }, opened.data());
    main.MDIArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The logon of "Change User", cancelled: the user stays.
  if (QAction* change = main.Entry(QStringLiteral("miChangeUser")))
    walk.Trigger(
        Label(*change), [change] { change->trigger(); }, &main);
  // Windows the sweep must reach: dialogs of the menus, of the tool bar and
  // of the views, the floating VU window and the logon.
  return SweepResult(
      walk, {QStringLiteral("TfmLVCViews"), QStringLiteral("TfmLVCPanic"), QStringLiteral("fmLVCGain"),
             QStringLiteral("TfmLVCVUFly"), QStringLiteral("TfmLVCCustomVUsStatusPnl"), QStringLiteral("TfmLogon")});
}

}  // namespace talmaro
