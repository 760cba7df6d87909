/*
 * Builds and runs a wall of meter and status panels from a sorted table of ten-field rows.
 * LoadView or the customisation dialog supplies the table, BuildPanels turns its first row into
 * fonts and colours and the later rows into panels, status items and VU frames, and ArrangePanels
 * flows the panels into the scroll box. Status items read their state from the link's lists at
 * each refresh, while the lines behind the VU frames are registered with the session's
 * TdmVuMeters. ClearPanels undoes a build and must run before the next one, because BuildPanels
 * appends to what is there.
 */
#include "control/views/uLVCVUsStatus.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/FieldDefsStream.h"
#include "common/udmResources.h"
#include "control/core/LVCItems.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFormKind.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCCustomVUsStatus.h"
#include "control/views/uUtilsSound.h"
#include "control/views/udmVuMeters.h"
#include "control/views/ufrVerticalMediumVU.h"
#include "control/views/ufrVerticalPrecisionVUGreat.h"
#include "control/views/ufrVerticalStandardVU.h"
#include "database/udmSecurity.h"
#include "database_ui/uLogin.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Streams are written and searched under this one name; with another name the views already saved
// would no longer be found in their streams.
const QString kTableName = QStringLiteral("dxMemLines");
const QColor kDesignedStatus(62, 62, 62);

// A colour value of the view table: red in the low byte.
QColor ColourValue(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Both roles are set because plain widgets and labels paint their background with Window and
// buttons with Button. Without the automatic fill a child widget would let its parent show
// through.
void Fill(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::Button, colour);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void TextColour(QWidget* w, const QColor& colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, colour);
  p.setColor(QPalette::ButtonText, colour);
  w->setPalette(p);
}

// Height of the rows of a panel by its VU type; a status panel's 24.
int RowHeight(int vuType) {
  // The 24 of a status panel is just the start: AddStatusItem adds 58 for each item, so two items
  // make a row of 140. A VU panel keeps its height, and a second row takes the same one.
  switch (vuType) {
    case 1:
      return 230;
    case 2:
      return 322;
    case 3:
      return 550;
    default:
      return 24;
  }
}

}  // namespace

// --- the view table in a window stream ---------------------------------------------

QByteArray VuViewRowsStream(const TVuViewRows& rows) {
  // The reader goes by position and insists on ten columns, so the order of the values below is
  // the stored format. A new field needs a change here and in ReadVuViewRows together.
  TFieldTable table;
  table.Name = kTableName;
  for (int i = 1; i <= 10; ++i) table.Columns << QStringLiteral("Field%1").arg(i);
  for (const TVuViewRow& r : rows)
    table.Rows << QVariantList{qint64(r.Field1), qint64(r.Field2), qint64(r.Field3), qint64(r.Field4),
                               qint64(r.Field5), qint64(r.Field6), r.Field7,         r.Field8,
                               r.Field9,         qint64(r.Field10)};
  return TFieldDefsStream::Write({table});
}

// The rows are cleared before anything can fail, so a false result comes with an empty list;
// LoadView counts on that to show an empty view. The error pointer may be null.
bool ReadVuViewRows(const QByteArray& stream, TVuViewRows& rows, QString* error) {
  rows.clear();
  QList<TFieldTable> tables;
  if (!TFieldDefsStream::Read(stream, tables, error)) return false;
  const TFieldTable* table = TFieldDefsStream::Find(tables, kTableName);
  // The reads below go up to v[9], so the table needs ten columns and each row ten values. A row
  // of another length is dropped and the others still load.
  if (!table || table->Columns.size() != 10) {
    if (error) *error = QStringLiteral("the stream holds no view table");
    return false;
  }
  for (const QVariantList& v : table->Rows) {
    if (v.size() != 10) continue;
    TVuViewRow r;
    r.Field1 = v[0].toInt();
    r.Field2 = v[1].toInt();
    r.Field3 = v[2].toInt();
    r.Field4 = v[3].toInt();
    r.Field5 = v[4].toInt();
    r.Field6 = v[5].toInt();
    r.Field7 = v[6].toString();
    r.Field8 = v[7].toString();
    r.Field9 = v[8].toString();
    r.Field10 = v[9].toInt();
    rows << r;
  }
  // The table is kept sorted by its row number.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TVuViewRow& a, const TVuViewRow& b) { return a.Field1 < b.Field1; });
  return true;
}

// --- status item ------------------------------------------------------------------------

TfrStatusitem::TfrStatusitem(TLvcSession& session, int itemType, int board, int port, int alarmMinutes, int priority,
                             QWidget* parent)
    : QFrame(parent), State(itemType, board, port, alarmMinutes, priority), session_(session) {
  resize(kWidth, kHeight);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(0, 0, kWidth, kHeight);
  Fill(Panel1, kDesignedStatus);
  lbStaItem = new QLabel(Panel1);
  lbStaItem->setObjectName(QStringLiteral("lbStaItem"));
  lbStaItem->setGeometry(10, 0, 250, kHeight);
  btnGPO = new QPushButton(QStringLiteral("OK"), Panel1);
  btnGPO->setObjectName(QStringLiteral("btnGPO"));
  btnGPO->setGeometry(270, 9, 100, 40);
  connect(btnGPO, &QPushButton::clicked, this, &TfrStatusitem::btnGPOClick);
  pnlbtn = new QLabel(QStringLiteral("OK"), Panel1);
  pnlbtn->setObjectName(QStringLiteral("pnlbtn"));
  pnlbtn->setAlignment(Qt::AlignCenter);
  pnlbtn->setGeometry(270, 9, 100, 40);
  sbSound = new QToolButton(Panel1);
  sbSound->setObjectName(QStringLiteral("sbSound"));
  sbSound->setText(Translate(QStringLiteral("ACK")));
  sbSound->setToolTip(Translate(QStringLiteral("Acknowledge the alarm")));
  sbSound->setGeometry(380, 9, 60, 40);
  sbSound->hide();
  connect(sbSound, &QToolButton::clicked, this, &TfrStatusitem::sbSoundClick);
  // The button and the label lie on the same rectangle (270, 9, 100 x 40). An output gets the
  // button, which can be pressed; the other types get the label, which just shows the state.
  if (itemType == siGPO)
    pnlbtn->hide();
  else
    btnGPO->hide();
  // The timer runs from the start; RefreshStatus stops it when the state turns out not to blink.
  tmBlink = new QTimer(this);
  tmBlink->setObjectName(QStringLiteral("tmBlink"));
  tmBlink->setInterval(500);
  connect(tmBlink, &QTimer::timeout, this, &TfrStatusitem::tmBlinkTimer);
  tmBlink->start();
  Show();
}

// Copies State to the widgets and decides nothing itself, so it has to run after State has changed
// for the change to be seen.
void TfrStatusitem::Show() {
  QLabel* indicator = pnlbtn;
  if (State.ItemType == siGPO) {
    btnGPO->setText(State.Caption);
    Fill(btnGPO, State.Colour);
  } else {
    indicator->setText(State.Caption);
    Fill(indicator, State.Colour);
    indicator->setVisible(State.IndicatorVisible);
  }
  sbSound->setVisible(State.SoundVisible);
}

void TfrStatusitem::RefreshStatus() {
  // Only what the controller reported counts: the lists start with every
  // input and output of the kernel in a default state, which is no state
  // of the frame.
  std::optional<bool> state;
  // The state stays empty without a link, for an entry the list lacks and for one not yet
  // reported, so State.Refresh is told on, off or unknown. Any nonzero value of an input or output
  // counts as on.
  if (TdmNetwork* link = session_.Link.get()) {
    switch (State.ItemType) {
      case siGPO:
        if (const TGPXItem* o = link->GpoList().Find(State.Board, State.Port); o && o->Reported) state = o->State != 0;
        break;
      case siGPI:
        if (const TGPXItem* i = link->GpiList().Find(State.Board, State.Port); i && i->Reported) state = i->State != 0;
        break;
      case siAudioModulation:
        // A modulation item keeps the number of its logic line in Board; Port plays no part in the
        // search.
        if (const TModulationLineItem* m = link->MuteList().FindByLogicLine(State.Board); m && m->AnyReported())
          state = m->AnyActive();
        break;
      default:
        break;
    }
  }
  // Refresh comes first because the timer and the widgets follow the Blinking flag, caption and
  // colour that State holds after it.
  State.Refresh(state);
  if (State.Blinking)
    tmBlink->start();
  else
    tmBlink->stop();
  Show();
}

// Changes State alone; the widgets follow at the next Show, from a refresh or a blink tick.
void TfrStatusitem::StatusEvent(int board, int port, int code) { State.StatusEvent(board, port, code); }

void TfrStatusitem::tmBlinkTimer() {
  // Tick tells whether the alarm sounds now, and Show comes after it so that the widgets match the
  // state the tick left behind.
  if (State.Tick()) {
    ++AlarmsPlayed;
    PlayWav(QStringLiteral("Alarm.Wav"), 65, false);
  }
  Show();
  // Draws the label at once instead of leaving it to the next paint event.
  pnlbtn->repaint();
}

void TfrStatusitem::btnGPOClick() {
  // The button changes colour only when the controller reports the output.
  if (session_.Live && session_.Live->RefusesCommand("the GPO")) return;
  // State counts boards and ports from 1 and SendGpo is given them from 0: board 1, port 3 goes
  // out as 0 and 2.
  if (!session_.Live || !session_.Live->SendGpo(State.Board - 1, State.Port - 1, State.GpoTarget()))
    qCInfo(lcViews) << "GPO" << State.Board << State.Port << "not set: the controller is not connected";
}

void TfrStatusitem::sbSoundClick() {
  if (session_.Live && session_.Live->RefusesCommand("the alarm's acknowledgement")) return;
  // Board and port go out unshifted here, unlike in btnGPOClick. The priority is the one the item
  // was built with or the one a later logon in PanelTextClicked gave it.
  if (!session_.Live || !session_.Live->SendAlarmSoundAck(State.Board, State.Port, State.Priority))
    qCInfo(lcViews) << "alarm of" << State.Board << State.Port << "not acknowledged: the controller is not connected";
}

// --- panel ----------------------------------------------------------------------------------

TfrPanelStatus::TfrPanelStatus(QWidget* parent) : QFrame(parent) {
  Fill(this, Qt::black);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  lbStatustext1 = new QLabel(this);
  lbStatustext1->setObjectName(QStringLiteral("lbStatustext1"));
  lbStatustext1->setAlignment(Qt::AlignCenter);
  pnlStatus1 = new QWidget(this);
  pnlStatus1->setObjectName(QStringLiteral("pnlStatus1"));
  pnlstatus2 = new QWidget(this);
  pnlstatus2->setObjectName(QStringLiteral("pnlstatus2"));
  // BuildPanels takes the hidden flag as the sign that no second row is in use yet.
  pnlstatus2->hide();
  lbStatustext2 = new QLabel(this);
  lbStatustext2->setObjectName(QStringLiteral("lbStatustext2"));
  lbStatustext2->setAlignment(Qt::AlignCenter);
  for (QLabel* l : {lbStatustext1, lbStatustext2}) TextColour(l, Qt::white);
}

void TfrPanelStatus::Relayout() {
  int top = 0;
  const auto place = [&](QWidget* w, int height) {
    // Asks whether the part would show if the panel did, so the test works before the panel itself
    // is shown; isVisible would be false for each part then. Hidden parts give up their place.
    if (!w->isVisibleTo(this)) return;
    w->setGeometry(0, top, width(), height);
    top += height;
  };
  // The order and heights match the sum BuildPanels makes for the panel. A Standard panel with two
  // rows and no texts has its parts at 0, 10 and 240 and ends at 470.
  place(Panel1, 10);
  place(lbStatustext1, lbStatustext1->sizeHint().height());
  place(pnlStatus1, pnlStatus1->height());
  place(pnlstatus2, pnlstatus2->height());
  place(lbStatustext2, lbStatustext2->sizeHint().height());
}

// --- view -------------------------------------------------------------------------------------

TfmLVCVUsStatus::TfmLVCVUsStatus(TLvcSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName(QStringLiteral("fmLVCVUsStatus"));
  setWindowTitle(QStringLiteral("VU Meters and Status"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The first window that needs the meters creates them, and they stay with the session, so
  // several windows register their lines with the same object.
  if (!session_.VuMeters) session_.VuMeters = std::make_unique<TdmVuMeters>(session_.Engine.get());
  // These defaults serve a view without rows, for which BuildPanels returns before it reads a
  // header.
  titleFont_ = itemFont_ = font();
  statusColour_ = kDesignedStatus;
  statusFontColour_ = Qt::white;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pVUStatusView = new QWidget(this);
  pVUStatusView->setObjectName(QStringLiteral("pVUStatusView"));
  auto* header = new QHBoxLayout(pVUStatusView);
  header->setContentsMargins(4, 2, 4, 2);
  auto* title = new QLabel(Translate(QStringLiteral("VU Meters and Status")), pVUStatusView);
  header->addWidget(title, 1);
  auto* bar = new QToolBar(pVUStatusView);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  QAction* custom = bar->addAction(Translate(QStringLiteral("Custom")));
  custom->setObjectName(QStringLiteral("tbCustom"));
  connect(custom, &QAction::triggered, this, &TfmLVCVUsStatus::tbCustomClick);
  QAction* exit = bar->addAction(Translate(QStringLiteral("Close")));
  exit->setObjectName(QStringLiteral("tbExit"));
  connect(exit, &QAction::triggered, this, [this] { CloseView(this); });
  header->addWidget(bar);
  layout->addWidget(pVUStatusView);

  popCustom = new QMenu(this);
  popCustom->setObjectName(QStringLiteral("popCustom"));
  // The slot may be a method or a lambda, hence the auto parameter. The action is returned because
  // the texts of two entries change later.
  const auto entry = [this](const QString& name, const QString& text, auto slot) {
    QAction* a = popCustom->addAction(Translate(text));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  entry(QStringLiteral("RenameView1"), QStringLiteral("Rename View..."), &TfmLVCVUsStatus::RenameView1Click);
  entry(QStringLiteral("Customize1"), QStringLiteral("Customize..."), &TfmLVCVUsStatus::Customize1Click);
  miHideShow = entry(QStringLiteral("miHideShow"), QStringLiteral("Hide borders"), &TfmLVCVUsStatus::miHideShowClick);
  MinInOut = entry(QStringLiteral("MinInOut"), QStringLiteral("Float window"), &TfmLVCVUsStatus::MinInOutClick);
  entry(QStringLiteral("CloseWindow1"), QStringLiteral("Close Window"), [this] { CloseView(this); });

  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  // ArrangePanels sets the size of the content itself; a resizable widget would be stretched by
  // the scroll area instead.
  ScrollBox->setWidgetResizable(false);
  content_ = new QWidget;
  Fill(content_, Qt::black);
  // The scroll area takes ownership of the content, which is why it was created without a parent.
  ScrollBox->setWidget(content_);
  ScrollBox->viewport()->installEventFilter(this);
  content_->installEventFilter(this);
  layout->addWidget(ScrollBox, 1);
  resize(700, 480);

  // Without a live model the view still builds and shows its panels, but no update reaches it by
  // signal.
  if (TdmLVCStatus* live = session_.Live.get()) {
    connect(&live->Events(), &TLiveEvents::RefreshStatusPanels, this, &TfmLVCVUsStatus::RefreshStatusItems);
    connect(&live->Events(), &TLiveEvents::StatusEvent, this, &TfmLVCVUsStatus::StatusEvent);
    // A restarted controller forgot the meters: asked again each time the
    // link comes up.
    connect(&live->Events(), &TLiveEvents::LinkEstablished, this, &TfmLVCVUsStatus::StartMeters);
  }
}

TfmLVCVUsStatus::~TfmLVCVUsStatus() { FormClose(); }

void TfmLVCVUsStatus::FormClose() {
  // Both closeEvent and the destructor come here, since a view can be destroyed without having
  // been closed. The flag makes the second call do nothing.
  if (closed_) return;
  closed_ = true;
  ClearPanels();
}

void TfmLVCVUsStatus::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

bool TfmLVCVUsStatus::LoadView(const QByteArray& stream) {
  TVuViewRows rows;
  QString error;
  const bool ok = ReadVuViewRows(stream, rows, &error);
  if (!ok) qCWarning(lcViews) << "the VU and status view could not be read:" << error;
  // Runs after a failed read too: the rows are empty then, so the panels of the former view go and
  // nothing takes their place.
  SetRows(rows);
  return ok;
}

QByteArray TfmLVCVUsStatus::SaveViewStream() const { return VuViewRowsStream(dxMemLines); }

void TfmLVCVUsStatus::SetRows(const TVuViewRows& rows) {
  ClearPanels();
  dxMemLines = rows;
  // A caller may pass rows in any order, but BuildPanels needs the header first and each item
  // behind its panel. Rows with equal numbers keep the order they came in.
  std::stable_sort(dxMemLines.begin(), dxMemLines.end(),
                   [](const TVuViewRow& a, const TVuViewRow& b) { return a.Field1 < b.Field1; });
  setUpdatesEnabled(false);
  BuildPanels();
  ArrangePanels();
  // New items know nothing of their source yet; without this they would wait for the next refresh
  // signal.
  RefreshStatusItems();
  setUpdatesEnabled(true);
}

int TfmLVCVUsStatus::UserPriority() const {
  const TdmLVCStatus* live = session_.Live.get();
  // Without a live model, or without its priority callback, items start with priority 1.
  return live && live->GetUserPriority ? live->GetUserPriority() : 1;
}

// Row 0 is the header. After it, a panel row opens a panel and the items that follow belong to it
// until the next panel row. A row that does not fit is logged and skipped, so the rest of the view
// still appears. Panels and lines are appended, so both lists must be empty on entry.
void TfmLVCVUsStatus::BuildPanels() {
  if (dxMemLines.isEmpty()) return;
  const TVuViewRow& h = dxMemLines.first();
  titleFont_ = font();
  titleFont_.setFamily(h.Field7);
  // A size of 0 or less keeps the size of the view's own font, because a point size must be
  // positive.
  if (h.Field2 > 0) titleFont_.setPointSize(h.Field2);
  titleFont_.setBold(h.Field4 == 1);
  itemFont_ = font();
  itemFont_.setFamily(h.Field8);
  if (h.Field3 > 0) itemFont_.setPointSize(h.Field3);
  itemFont_.setBold(h.Field5 == 1);
  statusColour_ = ColourValue(h.Field6);
  statusFontColour_ = h.Field10 != 0 ? QColor(Qt::white) : QColor(Qt::black);

  TfrPanelStatus* panel = nullptr;
  for (qsizetype i = 1; i < dxMemLines.size(); ++i) {
    const TVuViewRow& r = dxMemLines[i];
    if (r.IsPanel()) {
      panel = new TfrPanelStatus(content_);
      // Tag is the panel's index from 0, taken before the panel joins the list; AddVuFrame puts it
      // into the object names of the frames.
      panel->setProperty("Tag", static_cast<int>(panels_.size()));
      panels_.push_back(panel);
      panel->setObjectName(QStringLiteral("SPanel%1").arg(r.Field1));
      panel->PanelType = r.Field5;
      panel->VuType = r.Field6;
      panel->lbStatustext1->setFont(titleFont_);
      panel->lbStatustext2->setFont(titleFont_);
      // Adds up the parts in the way Relayout stacks them: upper text, strip of 10, row, lower
      // text. The fonts are set before this because the size hints of the labels depend on them. A
      // status panel without texts starts at 10 + 24 = 34.
      int height = 0;
      int width = 10;
      panel->lbStatustext1->setText(r.Field8);
      if (!r.Field8.isEmpty())
        height += panel->lbStatustext1->sizeHint().height();
      else
        panel->lbStatustext1->hide();
      height += 10;
      const int row = RowHeight(r.Field6);
      // A status panel takes the 451 of an item at once. A VU panel starts 10 wide and AddVuFrame
      // widens it for its frames.
      if (r.Field6 < 1 || r.Field6 > 3) {
        width = TfrStatusitem::kWidth;
        panel->lbStatustext1->setCursor(Qt::PointingHandCursor);
      }
      panel->pnlStatus1->resize(width, row);
      height += row;
      panel->lbStatustext2->setText(r.Field9);
      if (!r.Field9.isEmpty())
        height += panel->lbStatustext2->sizeHint().height();
      else
        panel->lbStatustext2->hide();
      panel->resize(width, height);
      // Presses on the text arrive in eventFilter. The filter is set for VU panels too;
      // PanelTextClicked decides whether a logon follows.
      panel->lbStatustext1->installEventFilter(this);
      continue;
    }
    if (!panel) {
      qCWarning(lcViews) << "VU and status view: row" << r.Field1 << "comes before any panel; skipped";
      continue;
    }
    // VuType alone settles which rows a panel accepts here, while PanelTextClicked goes by
    // PanelType, so a panel row has to carry both consistently.
    const bool vuPanel = panel->VuType >= 1 && panel->VuType <= 3;
    if (r.IsStatusItem()) {
      if (vuPanel) {
        qCWarning(lcViews) << "VU and status view: status row" << r.Field1 << "in a VU panel; skipped";
        continue;
      }
      AddStatusItem(*panel, r);
      continue;
    }
    // A VU item.
    if (!vuPanel) {
      qCWarning(lcViews) << "VU and status view: VU row" << r.Field1 << "in a status panel; skipped";
      continue;
    }
    // The saved row names its logic line by id, and that line may have been deleted since; then
    // just this meter is left out.
    std::unique_ptr<TVuMeterLogicLine> line = session_.VuMeters->CreateLogicLine(r.Field5);
    if (!line) {
      qCInfo(lcViews) << "VU and status view: logic line" << r.Field5 << "no longer exists; its meter is skipped";
      continue;
    }
    session_.VuMeters->LoadPhysicLines(*line);
    // Any level other than 2 goes into the first row.
    const int level = r.Field4 == 2 ? 2 : 1;
    // The panel is not on screen until the build ends, so the test asks for the hidden flag and
    // not for visibility. Only the first frame of level 2 enlarges the panel, for a Standard one
    // without texts from 240 to 470.
    if (level == 2 && panel->pnlstatus2->isHidden()) {
      panel->pnlstatus2->resize(panel->pnlStatus1->size());
      panel->pnlstatus2->show();
      panel->resize(panel->width(), panel->height() + panel->pnlStatus1->height());
    }
    AddVuFrame(*panel, *line, level, r.Field7, r.Field10);
    // The frame was built on this line. Moving the pointer into the list leaves the line at its
    // address, so the frame's use of it goes on.
    lines_.push_back(std::move(line));
  }
  // Stacking waits until the rows are all read, because each frame may widen the panel and the
  // parts take its full width.
  for (TfrPanelStatus* p : panels_) {
    p->Relayout();
    p->show();
  }

  // The lines are registered before their meters are asked for, so TdmVuMeters already knows them
  // when levels begin to arrive.
  for (const auto& line : lines_) session_.VuMeters->RegisterPhysicLines(line->PhysicLines);
  StartMeters();
}

// Gathers the physical lines of the whole view into one request. A view without meters sends
// nothing. A failed request is just logged, and LinkEstablished leads here again when the link
// returns.
void TfmLVCVUsStatus::StartMeters() {
  QList<TVuMeterLine> start;
  for (const auto& line : lines_)
    for (int i = 0; i < line->PhysicLines.Count(); ++i) {
      const TVuMeterPhysicLine* p = line->PhysicLines.GetItem(i);
      start << TVuMeterLine{p->TdmPos, p->IOType};
    }
  if (!start.isEmpty() && (!session_.Link || !session_.Link->SendVuMeterList(start, true)))
    qCInfo(lcViews) << "VU meters not started: the controller is not connected";
}

void TfmLVCVUsStatus::AddStatusItem(TfrPanelStatus& panel, const TVuViewRow& r) {
  auto* item = new TfrStatusitem(session_, r.Field3, r.Field4, r.Field5, r.Field10, UserPriority(), panel.pnlStatus1);
  item->lbStaItem->setFont(itemFont_);
  TextColour(item->lbStaItem, statusFontColour_);
  item->lbStaItem->setText(r.Field7);
  Fill(item->Panel1, statusColour_);
  // Items are stacked by the heights of those before them, so the third one sits at 116. The row
  // and the panel then grow by the same height, which keeps the first 24 of the row free below the
  // last item.
  int top = 0;
  for (const TfrStatusitem* before : panel.Items) top += before->height();
  item->move(0, top);
  item->setObjectName(QStringLiteral("SItem%1").arg(r.Field1));
  panel.Items.push_back(item);
  panel.pnlStatus1->resize(item->width(), panel.pnlStatus1->height() + item->height());
  panel.resize(item->width(), panel.height() + item->height());
  item->show();
}

void TfmLVCVUsStatus::AddVuFrame(TfrPanelStatus& panel, TVuMeterLogicLine& line, int row, const QString& text,
                                 int offset) {
  // Without a link that is online, the frame is created in demo mode.
  const bool demo = !session_.Link || !session_.Link->Online();
  QWidget* container = row == 1 ? panel.pnlStatus1 : panel.pnlstatus2;
  TVuVerticalFrame* frame = nullptr;
  switch (panel.VuType) {
    case 1:
      frame = new TfrVerticalStandardVU(line, text, offset, demo, container);
      break;
    case 2:
      frame = new TfrVerticalPrecisionVUMedium(line, text, offset, demo, container);
      break;
    default:
      frame = new TfrVerticalPrecisionVUGreat(line, text, offset, demo, container);
      break;
  }
  frame->SetActivePaintZero(session_.VuMeters->ActivePaintZero);
  frame->StartDemo();
  frame->SetTextFont(itemFont_);
  // Frames holds both rows in one list, so only frames with the same container count. After two
  // frames of width 60 the next one goes to x = 130 with position 2.
  int left = 10;
  int position = 0;
  for (const TVuVerticalFrame* other : panel.Frames)
    if (other->parentWidget() == container) {
      left += other->width();
      ++position;
    }
  frame->move(left, 10);
  // The panel grows to its widest row plus a margin of 10 and does not shrink for a narrower one.
  const int right = frame->x() + frame->width() + 10;
  if (panel.width() < right) panel.resize(right, panel.height());
  // Adds panel, row and position to the frame's own name: the first frame in the second row of the
  // first panel gets 0_2_0 at its end.
  frame->setObjectName(frame->objectName() + QString::number(panel.property("Tag").toInt()) + QLatin1Char('_') +
                       QString::number(row) + QLatin1Char('_') + QString::number(position));
  frame->setProperty("Tag", position);
  panel.Frames.push_back(frame);
  frame->show();
}

void TfmLVCVUsStatus::ArrangePanels() {
  setUpdatesEnabled(false);
  ScrollBox->verticalScrollBar()->setValue(0);
  // Panels run from left to right in list order. With room 720 and a panel of 451 at x = 10, one
  // of 230 needs 691 and goes beside it at x = 471; with room 600 it starts a new row.
  const int room = ScrollBox->viewport()->width();
  int rowTop = 10;
  int rowHeight = 0;
  int width = 0;
  int height = 0;
  const TfrPanelStatus* previous = nullptr;
  for (TfrPanelStatus* panel : panels_) {
    if (!previous) {
      panel->move(10, 10);
      rowHeight = panel->height();
    } else if (room >= previous->x() + previous->width() + panel->width()) {
      panel->move(previous->x() + previous->width() + 10, previous->y());
      rowHeight = std::max(rowHeight, panel->height());
    } else {
      // A new row begins below the tallest panel of the row before: after panels of 92 and 240 in
      // the first row it starts at 10 + 240 = 250.
      rowTop += rowHeight;
      panel->move(10, rowTop);
      rowHeight = panel->height();
    }
    width = std::max(width, panel->x() + panel->width() + 10);
    height = std::max(height, panel->y() + panel->height() + 10);
    previous = panel;
  }
  // The content is at least as large as the viewport, so its black background fills the window
  // even with few panels or none.
  content_->resize(std::max(width, room), std::max(height, ScrollBox->viewport()->height()));
  setUpdatesEnabled(true);
}

void TfmLVCVUsStatus::ClearPanels() {
  for (TfrPanelStatus* panel : panels_) {
    // Unregistering needs the line behind each frame, so it comes before the panel is deleted
    // together with its frames. The lines themselves are freed last, when no frame built on them
    // is left.
    if (session_.VuMeters)
      for (TVuVerticalFrame* frame : panel->Frames) session_.VuMeters->UnregisterPhysicLines(frame->Line().PhysicLines);
    delete panel;
  }
  panels_.clear();
  lines_.clear();
}

void TfmLVCVUsStatus::RefreshStatusItems() {
  for (TfrPanelStatus* panel : panels_)
    for (TfrStatusitem* item : panel->Items) item->RefreshStatus();
}

void TfmLVCVUsStatus::StatusEvent(int board, int port, int code) {
  for (TfrPanelStatus* panel : panels_)
    for (TfrStatusitem* item : panel->Items) item->StatusEvent(board, port, code);
}

void TfmLVCVUsStatus::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangePanels();
}

bool TfmLVCVUsStatus::eventFilter(QObject* watched, QEvent* event) {
  // The panels fill the room the scroll box gives them: a window resized
  // while hidden gives it only when shown, after its own resize.
  if (event->type() == QEvent::Resize && watched == ScrollBox->viewport()) ArrangePanels();
  // Presses come from the viewport, the content and the upper texts. The right button opens the
  // menu over each of them; another button counts only on a text. Returning true keeps the press
  // from going further.
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      popCustom->popup(mouse->globalPosition().toPoint());
      return true;
    }
    if (watched != ScrollBox->viewport() && watched != content_) {
      PanelTextClicked();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfmLVCVUsStatus::tbCustomClick() {
  // Opens the menu under the header, 200 pixels from its right end but not left of the view: a
  // header of 700 gives x = 500.
  popCustom->popup(mapToGlobal(QPoint(std::max(0, pVUStatusView->width() - 200), pVUStatusView->height())));
}

void TfmLVCVUsStatus::Customize1Click() {
  // The panels and their registrations are gone while the dialog is open and are rebuilt whatever
  // its outcome. The dialog edits a copy, so after a cancel the old rows bring the old view back.
  ClearPanels();
  TVuViewRows rows = dxMemLines;
  if (ShowCustomVUsStatus(session_, rows, this)) dxMemLines = rows;
  BuildPanels();
  ArrangePanels();
  RefreshStatusItems();
}

void TfmLVCVUsStatus::RenameView1Click() {
  QString name = windowTitle();
  if (!InputQuery(Translate(QStringLiteral("Connection View")), Translate(QStringLiteral("Rename")), name)) return;
  // A blank name keeps the old title.
  if (!name.trimmed().isEmpty()) setWindowTitle(name);
}

void TfmLVCVUsStatus::miHideShowClick() {
  // Looks at the header's own hidden flag, which holds even while the whole view is off screen.
  // ShowBorders reads the same flag, so it has to run after the change.
  const bool hide = !pVUStatusView->isHidden();
  pVUStatusView->setVisible(!hide);
  miHideShow->setText(hide ? Translate(QStringLiteral("Show borders")) : Translate(QStringLiteral("Hide borders")));
  ShowBorders();
}

void TfmLVCVUsStatus::ShowBorders() {
  // The desktop's frame, or the view itself while it floats: without
  // borders while the header is hidden, wherever the view goes.
  QWidget* frame = isWindow() || !parentWidget() ? this : parentWidget();
  const bool frameless = pVUStatusView->isHidden();
  // Qt hides a widget when its window flags change, which is why show() follows. Returning early
  // spares a frame that already matches from vanishing and coming back.
  if (frame->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless) return;
  frame->setWindowFlag(Qt::FramelessWindowHint, frameless);
  frame->show();
}

void TfmLVCVUsStatus::MinInOutClick() {
  if (!floating_) {
    // The desk is remembered for the way back; its QPointer turns null if the desk is destroyed
    // meanwhile. ShowBorders runs after the move because the widget that carries the borders is
    // now the view itself.
    dockDesk_ = FloatView(this);
    floating_ = true;
    ShowBorders();
    show();
    MinInOut->setText(Translate(QStringLiteral("Dock Window")));
  } else {
    // When docking fails, the flag and the menu text stay as they were, so the view goes on
    // floating and the entry can be used again.
    if (!DockView(this, dockDesk_)) {
      qCInfo(lcViews) << "VU and status view: there is no desktop to go back into";
      return;
    }
    floating_ = false;
    ShowBorders();
    MinInOut->setText(Translate(QStringLiteral("Float Window")));
  }
}

void TfmLVCVUsStatus::PanelTextClicked() {
  const bool statusPanels =
      std::any_of(panels_.cbegin(), panels_.cend(), [](const TfrPanelStatus* p) { return p->PanelType == 1; });
  if (!statusPanels) return;
  TLogon logon(session_.Security.get());
  const QString user = logon.LogonUser(false);
  // A logon that yields no user leaves the priorities as they are.
  if (user.isEmpty() || !session_.Security) return;
  const int priority = session_.Security->GetOperatePriority(user);
  // Reaches the items that exist now; those of a later rebuild start from UserPriority() again.
  for (TfrPanelStatus* panel : panels_)
    for (TfrStatusitem* item : panel->Items) item->State.Priority = priority;
}

}  // namespace talmaro
