/*
 * Shows which physical lines stand behind one logic input and one logic output, and how they
 * connect. TPhysicalXYLayout reads the live model into plain header lists and connection lists,
 * and TfmPhysicalXY copies these into the grid. The order matters: headers with their TDM
 * positions go in first, then the line index is built, and only then are connections set by those
 * positions. The grid calls back into the window for gains, which are stored in the cells and read
 * again when the mouse moves over them.
 */
#include "control/views/uLVCPhysicalXY.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/GainDspTexts.h"
#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCTask.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

constexpr int kConferenceLine = 4;

}  // namespace

// ------------------------------------------------------------------ layout

TPhysicalXYLayout::TPhysicalXYLayout(const TdmLVCStatus& live, int input, int output) {
  // The names are fetched before the items are checked, so the early return below leaves the
  // header lists empty without skipping this step.
  live.GetLogicLineName(input, true, LogicInName);
  live.GetLogicLineName(output, false, LogicOutName);
  const TLVCLogicItem* in = live.GetLogicItem(input, true);
  const TLVCLogicItem* out = live.GetLogicItem(output, false);
  if (!in || !out) {
    qCInfo(lcViews) << "physical view: the live model lacks the logic line" << (in ? output : input);
    return;
  }
  // Both calls share this list. The input goes first, so a physical line used by both logic lines
  // is placed and captioned by the input's rules.
  std::vector<int> placed;
  Place(*in, true, placed);
  Place(*out, false, placed);
}

// Turns the current layers of one logic line into headers, appending to Rows or Cols in layer
// order. The window later derives grid positions from that order.
void TPhysicalXYLayout::Place(const TLVCLogicItem& logic, bool ofInput, std::vector<int>& placed) {
  const TLVCPhysicLayerList& layers = logic.CurrentLayers;
  for (int i = 0; i < layers.Count(); ++i) {
    const TLVCPhysicItem* p = layers.GetPhysicItem(i);
    if (!p) continue;
    // Internal resources (no physical line) are always shown; a physical
    // line both logic lines use, once.
    if (p->IdPhysicLine >= 0) {
      // The test also drops repeats within one logic line: if two layers carry IdPhysicLine 7,
      // only the first gives a header.
      if (std::find(placed.begin(), placed.end(), p->IdPhysicLine) != placed.end()) continue;
      placed.push_back(p->IdPhysicLine);
    }
    // The two sides differ only for an IOType of 0 or less: the input's item then becomes a row,
    // the output's a column. Type 1 is a row and type 2 a column on either side.
    const bool toRows = ofInput ? (p->IOType == 1 || p->IOType <= 0) : p->IOType == 1;
    TPhysicalXYLine line;
    line.TdmPos = p->TdmPos;
    line.Caption = p->Name;
    if (!p->DoAudioProcess) {
      NoAudioProcess = true;
      // The side of the mark follows the logic line, not the axis, so an output item placed among
      // the rows still has it in front.
      line.Caption = ofInput ? line.Caption + QStringLiteral(" [#]") : QStringLiteral("[#] ") + line.Caption;
    }
    // The style comes from the logic line, so the headers placed in one call share it, while
    // Enabled belongs to each physical item.
    line.LineStyle = quint8(logic.LineStyle);
    line.Enabled = p->Enabled;
    (toRows ? Rows : Cols).push_back(line);
  }
}

std::vector<TPhysicalXYConnection> TPhysicalXYLayout::LayerConnections(const TdmLVCStatus& live, int input,
                                                                       int output) {
  std::vector<TPhysicalXYConnection> result;
  const std::unique_ptr<TLVCLayerList> pairs = live.GetLayerPairs(input, output);
  if (!pairs) return result;
  for (int i = 0; i < pairs->Count(); ++i) {
    const TLVCLayerItem* pair = pairs->Items(i);
    // A pair with only one side filled has no crosspoint to mark and is skipped.
    if (pair->Input && pair->Output) result.push_back({pair->Input->TdmPos, pair->Output->TdmPos, true});
  }
  return result;
}

std::vector<TPhysicalXYConnection> TPhysicalXYLayout::CrosspointConnections(TdmLVCStatus& live, int input, int output) {
  std::vector<TPhysicalXYConnection> result;
  const TCrossPoint* cp = live.CrossPoints().Find(input, output);
  if (!cp) return result;
  // Layers that are not connected are passed on too, with Connected false, so Apply sets those
  // cells explicitly to off.
  for (const auto& layer : cp->Layers) result.push_back({layer->InputTdmPos, layer->OutputTdmPos, layer->Connect});
  return result;
}

// Writes the two results only when it returns true. For example, if input 10 has partner 11 and
// output 20 has partner 21, the reverse pair is input 21 and output 11.
bool TPhysicalXYLayout::ReversePair(const TdmLVCStatus& live, int input, int output, int& reverseInput,
                                    int& reverseOutput) {
  const TLVCLogicItem* in = live.GetLogicItem(input, true);
  const TLVCLogicItem* out = live.GetLogicItem(output, false);
  if (!in || !out || in->LogicLineType != kConferenceLine || out->LogicLineType != kConferenceLine) return false;
  reverseInput = out->PartnerId;
  reverseOutput = in->PartnerId;
  return true;
}

// ------------------------------------------------------------------ window

TfmPhysicalXY::TfmPhysicalXY(TLvcSession& session, int input, bool connected, int output, QWidget* parent)
    : QDialog(parent), session_(session), expected_(!connected) {
  setObjectName(QStringLiteral("fmPhysicalXY"));
  setWindowTitle(Tr("Physical XY View"));
  // Closing deletes the window, so it must be created with new and its pointer not used after the
  // close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);

  auto* bar = new QHBoxLayout;
  auto* title = new QLabel(Tr("Physical Connections"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  bar->addWidget(title, 1);
  sbClose = new QToolButton(this);
  sbClose->setObjectName(QStringLiteral("sbClose"));
  sbClose->setToolTip(Tr("Exit"));
  sbClose->setText(Tr("Exit"));
  bar->addWidget(sbClose);
  main->addLayout(bar);

  zolXY1 = NewSmallReadOnlyXY(this);
  zolXY1->Colors.SetLineKindColors();
  main->addWidget(zolXY1, 1);

  auto* labels = new QGridLayout;
  const auto pair = [this, labels](int row, const char* caption, const char* name) {
    labels->addWidget(new QLabel(Tr(caption), this), row, 0);
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(name));
    labels->addWidget(value, row, 1);
    return value;
  };
  lbInput = pair(0, "Input:", "lbInput");
  lbOutput = pair(1, "Output:", "lbOutput");
  lbCrossPoint = pair(2, "Cross Point:", "lbCrossPoint");
  lbLogicIn = pair(3, "Logic Input:", "lbLogicIn");
  lbLogicOut = pair(4, "Logic Output:", "lbLogicOut");
  main->addLayout(labels);
  lbNoAP = new QLabel(Tr("[#]: Audio Process not Allowed"), this);
  lbNoAP->setObjectName(QStringLiteral("lbNoAP"));
  main->addWidget(lbNoAP);
  panExpect = new QLabel(Tr("Blue points show expected routing"), this);
  panExpect->setObjectName(QStringLiteral("panExpect"));
  panExpect->setAlignment(Qt::AlignCenter);
  main->addWidget(panExpect);

  connect(sbClose, &QToolButton::clicked, this, &QDialog::close);
  // The callbacks are set before any connection is applied below, so that gains can be stored
  // while the grid is being filled.
  zolXY1->OnConnection = [this](TCellStatus cell, bool on) { zolXY1Connection(cell, on); };
  zolXY1->OnMouseMove = [this](QMouseEvent*) { zolXY1MouseMove(); };

  // Creation: the mode, then the grid from the live model.
  panExpect->setVisible(expected_);
  zolXY1->SetPriority(UserOperatePriority(session_));
  lbNoAP->hide();
  TXYColors& c = zolXY1->Colors;
  if (expected_) {
    c.ConnectedColor = QColor(0, 0, 255);
    c.ConnectedOverCellColor = QColor(85, 191, 249);
  } else {
    c.ConnectedColor = QColor(0, 0, 128);
    c.ConnectedOverCellColor = QColor(197, 221, 233);
  }
  if (session_.Live) {
    const TPhysicalXYLayout layout(*session_.Live, input, output);
    lbLogicIn->setText(layout.LogicInName);
    lbLogicOut->setText(layout.LogicOutName);
    // Row 0 and column 0 hold the headers, hence the extra one: three row lines need four grid
    // rows, and Rows[0] lands in grid row 1.
    zolXY1->SetRowCount(int(layout.Rows.size()) + 1);
    zolXY1->SetColCount(int(layout.Cols.size()) + 1);
    const auto fill = [](TCellStatus h, const TPhysicalXYLine& line) {
      // Apply narrows the positions to qint16 in the same way. The two casts must stay alike for
      // connections to find their headers.
      h.SetLineId(qint16(line.TdmPos));
      h.SetCaption(line.Caption);
      h.SetLineStyle(line.LineStyle);
      h.SetEnabled(line.Enabled);
    };
    for (size_t i = 0; i < layout.Rows.size(); ++i) fill(zolXY1->GetCell(0, int(i) + 1), layout.Rows[i]);
    for (size_t i = 0; i < layout.Cols.size(); ++i) fill(zolXY1->GetCell(int(i) + 1, 0), layout.Cols[i]);
    // Must follow the header fill, which supplies the line ids, and precede the Show calls, which
    // address cells by those ids.
    zolXY1->BuildLineIndex();
    lbNoAP->setVisible(layout.NoAudioProcess);
    if (expected_)
      ShowLayerConnections(input, output);
    else
      ShowCrosspointConnections(input, output);
    int reverseIn = 0, reverseOut = 0;
    // The reverse direction is drawn from the layer pairs in both modes, on top of what was just
    // set.
    if (TPhysicalXYLayout::ReversePair(*session_.Live, input, output, reverseIn, reverseOut))
      ShowLayerConnections(reverseIn, reverseOut);
  } else {
    qCWarning(lcViews) << "physical view opened without a live model";
  }

  setFixedSize(386, 438);
  SetOpensAt(*this, TOpensAt::Screen);
}

// Earlier marks are not cleared, so successive calls add up; this lets the reverse direction join
// the forward one. The grid is repainted once, after the whole batch.
void TfmPhysicalXY::Apply(const std::vector<TPhysicalXYConnection>& connections) {
  for (const TPhysicalXYConnection& c : connections)
    zolXY1->SetConnectionByLines(qint16(c.RowTdm), qint16(c.ColTdm), false, c.Connected);
  zolXY1->Repaint();
}

void TfmPhysicalXY::ShowLayerConnections(int input, int output) {
  if (session_.Live) Apply(TPhysicalXYLayout::LayerConnections(*session_.Live, input, output));
}

void TfmPhysicalXY::ShowCrosspointConnections(int input, int output) {
  if (session_.Live) Apply(TPhysicalXYLayout::CrosspointConnections(*session_.Live, input, output));
}

void TfmPhysicalXY::zolXY1Connection(TCellStatus cell, bool) {
  if (!cell || !session_.Live) return;
  const int gain =
      session_.Live->Gains().GetCrosspointGain(zolXY1->GetRowLineId(cell.Row()), zolXY1->GetColLineId(cell.Col()));
  // A negative gain leaves the cell's tag as it was.
  if (gain >= 0) cell.SetTag(quint8(gain));
}

void TfmPhysicalXY::zolXY1MouseMove() {
  const int col = zolXY1->OverCol(), row = zolXY1->OverRow();
  const TCellStatus rowHeader = row > 0 ? zolXY1->GetCell(0, row) : TCellStatus();
  const TCellStatus colHeader = col > 0 ? zolXY1->GetCell(col, 0) : TCellStatus();
  lbInput->setText(rowHeader ? rowHeader.Caption() : QString());
  lbOutput->setText(colHeader ? colHeader.Caption() : QString());
  // Cleared first, so that leaving the grid or moving to an unconnected crosspoint does not keep
  // the previous cell's gain on display.
  lbCrossPoint->clear();
  const TCellStatus cell = zolXY1->GetCell(col, row);
  if (!cell || (col == 0 && row == 0)) return;
  if (cell.Connected() || col == 0 || row == 0)
    lbCrossPoint->setText(Tr("Gain ") + CrosspointGainText(cell.Tag(), false) + QStringLiteral(" db"));
}

void TfmPhysicalXY::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  zolXY1->Repaint();
}

}  // namespace talmaro
