/*
 * Shows the logical crosspoints as a grid, inputs as rows and outputs as columns, with bars for
 * takes, salvos and macros, a context menu and a status line. The grid holds the cells and their
 * selection; Logic decides what a click, take, protection or menu choice does, and the window
 * passes requests on and shows refusals. Live model events and the main window's notices end in
 * the same cell updates. Line headers are loaded while the window is built, the crosspoints when
 * it is shown. Menu handlers work on the cell remembered when the menu opened. The kind at the end
 * opens the window, restores and saves its bars and hands it the notices.
 */
#include "control/views/uLVCLogicalXY.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LineEditors.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCConfigXY.h"
#include "control/views/uLVCPickers.h"
#include "control/views/uLVCVUFly.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SecurityObjects.h"
#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "database/udmXYPanel.h"
#include "database_ui/udmXYPanelCombos.h"
#include "platform/DialogService.h"
#include "ui/BoundedStyle.h"

namespace talmaro {

namespace {

// The source text is read as UTF-8 because some captions hold characters outside ASCII, such as
// the accent in "View VU´s".
QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// Without an engine or a connected book this gives a default QSqlDatabase, which is invalid, so
// the caller gets a value that can be tested and not a null pointer.
QSqlDatabase BookOf(TLvcSession& session) {
  return session.Engine && session.Engine->BookConnected() ? session.Engine->ConnBook() : QSqlDatabase();
}

template <class F>
void Guarded(const char* what, F f) {
  GuardedFill("XY view", what, f);
}

// The object name is separate from the translated caption, so a lookup by name works in whatever
// language the caption is shown.
QPushButton* Button(QWidget* parent, QLayout* layout, const char* text, const char* name) {
  auto* b = new QPushButton(Tr(text), parent);
  b->setObjectName(QString::fromLatin1(name));
  layout->addWidget(b);
  return b;
}

QComboBox* Combo(QWidget* parent, QLayout* layout, const char* label, const char* name) {
  layout->addWidget(new QLabel(Tr(label), parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // As wide as its longest name, and never narrower than a short one.
  c->setMinimumContentsLength(18);
  KeepLongestItemWhole(*c);
  layout->addWidget(c);
  return c;
}

// An override cursor for the duration of a scope, restored also on failure.
struct THourglass {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore; nested scopes
  // then unwind correctly.
  THourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~THourglass() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time in its own destructor and take another scope's
  // cursor off the stack.
  THourglass(const THourglass&) = delete;
  THourglass& operator=(const THourglass&) = delete;
};

}  // namespace

// Members are initialised in the order of their declaration, not of this list: zolXY1 has to be
// declared before Logic, which is handed the grid by reference.
TfmLVCLogicalXY::TfmLVCLogicalXY(TLvcSession& session, int formId, bool customize, QWidget* parent)
    : QWidget(parent),
      zolXY1(new TzolXY(this)),
      Logic(*zolXY1, session.Live.get(), BookOf(session)),
      session_(session) {
  setObjectName(QStringLiteral("fmLVCLogicalXY"));
  setWindowTitle(Tr("Logical Lines XY View"));
  // Its height may shrink to the bars and the status line, never below
  // them: the grid scrolls, and the status line stays in sight on a desk
  // a docked touch panel has made low.
  setMinimumWidth(663);
  resize(760, 641);
  Logic.FormId = formId;

  TdsIni& ini = session.Settings;
  Logic.ConnectedMode = ReadSetting(ini, ini::ControllerConnect);
  Logic.AutosizeRows = ReadSetting(ini, ini::AutosizeRows);
  Logic.AutosizeCols = ReadSetting(ini, ini::AutosizeCols);
  Logic.RowFactor = ReadSetting(ini, ini::AutosizeRowFactor);
  Logic.ColFactor = ReadSetting(ini, ini::AutosizeColFactor);
  if (TdmSecurity* security = session.Security.get()) {
    // The raw pointer is captured, so the session's security object must outlive the calls Logic
    // makes here. Without a list of allowed profiles the answer is no for whatever profile is
    // asked.
    Logic.ProfileAllowed = [security](int profile) {
      return security->AllowedProfiles && security->AllowedProfiles->FindProfile(profile) >= 0;
    };
    Logic.MayViewVUs = [security] { return !security->ViewActionRefused(16); };
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  // Tool bar.
  PaToolbar = new QWidget(this);
  PaToolbar->setObjectName(QStringLiteral("PaToolbar"));
  PaToolbar->setFixedHeight(40);
  auto* tools = new QHBoxLayout(PaToolbar);
  btTake = Button(PaToolbar, tools, "Take", "btTake");
  btProtect = Button(PaToolbar, tools, "Protect", "btProtect");
  btPanic = Button(PaToolbar, tools, "Panic", "btPanic");
  btPanic->hide();
  tools->addStretch();
  btClose = Button(PaToolbar, tools, "Close XY", "btClose");
  MarkViewTakesRights(this);
  MarkViewCloseControl(btClose);
  layout->addWidget(PaToolbar);

  // Macro and salvo bars.
  paMacros = new QWidget(this);
  paMacros->setObjectName(QStringLiteral("paMacros"));
  auto* macros = new QHBoxLayout(paMacros);
  cbMacroGroup = Combo(paMacros, macros, "Macro Group:", "cbMacroGroup");
  cbMacro = Combo(paMacros, macros, "Macro:", "cbMacro");
  sbMacroExecute = Button(paMacros, macros, "Exec", "sbMacroExecute");
  sbOverrideMacro = Button(paMacros, macros, "Override", "sbOverrideMacro");
  // The button stays pressed as a switch; its state is read at the moment the macro is run and
  // passed on as the override argument.
  sbOverrideMacro->setCheckable(true);
  macros->addStretch();
  paSalvos = new QWidget(this);
  paSalvos->setObjectName(QStringLiteral("paSalvos"));
  auto* salvos = new QHBoxLayout(paSalvos);
  cbSalvoGroup = Combo(paSalvos, salvos, "Salvo Group:", "cbSalvoGroup");
  cbSalvo = Combo(paSalvos, salvos, "Salvo:", "cbSalvo");
  sbSalvoConnect = Button(paSalvos, salvos, "Take", "sbSalvoConnect");
  sbSalvoDisConnect = Button(paSalvos, salvos, "Release", "sbSalvoDisConnect");
  ckOverrideSalvo = Button(paSalvos, salvos, "Override", "ckOverrideSalvo");
  ckOverrideSalvo->setCheckable(true);
  salvos->addStretch();
  layout->addWidget(paSalvos);
  layout->addWidget(paMacros);

  // The grid with its corner panel, the gauge and the status bar.
  zolXY1->setObjectName(QStringLiteral("zolXY1"));
  zolXY1->SetHCaption(Tr("INPUTS"));
  zolXY1->SetVCaption(Tr("OUTPUTS"));
  zolXY1->SetShowCellHint(true);
  zolXY1->SetExtendSelection(true);
  zolXY1->SetReadOnly(false);
  zolXY1->SetOverrideProtection(false);
  // The priority is handed to the grid here once, while UpdateActions asks for it anew.
  zolXY1->SetPriority(UserPriority());
  zolXY1->SetDefaultColWidth(182);
  zolXY1->SetDefaultRowHeight(76);
  zolXY1->SetFirstRowSize(140);
  zolXY1->SetFirstColSize(140);
  zolXY1->SetMinRowSize(15);
  zolXY1->SetMinColSize(15);
  TXYColors& c = zolXY1->Colors;
  c.LineTextColor = Qt::white;
  c.OverLineTextColor = Qt::black;
  c.OverCellTextColor = Qt::black;
  c.SetLineKindColors();
  c.Color = QGuiApplication::palette().color(QPalette::ToolTipBase);
  zolXY1->viewport()->setCursor(Qt::PointingHandCursor);
  // The cells are fitted to the grid's room once the grid has it: a view
  // restored from a saved view is sized before it is laid out.
  zolXY1->viewport()->installEventFilter(this);
  layout->addWidget(zolXY1, 1);
  // The panel is a child of the grid outside its layout, so its place is fixed by hand. From (2,
  // 2) with 85 by 75 it ends at 87 and 77, within the 140 set above for the first row and column.
  paGrid = new QWidget(zolXY1);
  paGrid->setObjectName(QStringLiteral("paGrid"));
  paGrid->setGeometry(2, 2, 85, 75);
  auto* corner = new QVBoxLayout(paGrid);
  corner->setContentsMargins(2, 2, 2, 2);
  btCustom = Button(paGrid, corner, "Custom...", "btCustom");
  btTake1 = Button(paGrid, corner, "Take", "btTake1");
  bdiagonal = Button(paGrid, corner, "Diagonal", "bdiagonal");
  const bool diagonal = ReadSetting(ini, ini::ShowDiagonal);
  bdiagonal->setVisible(diagonal);
  // The third button needs more height: 2 + 110 = 112 still fits in the first row's 140.
  if (diagonal) paGrid->setFixedHeight(110);
  ga = new QProgressBar(this);
  ga->setObjectName(QStringLiteral("ga"));
  ga->setFixedHeight(12);
  ga->setTextVisible(false);
  ga->setValue(0);
  layout->addWidget(ga);
  hd = new QStatusBar(this);
  hd->setObjectName(QStringLiteral("hd"));
  hd->setSizeGripEnabled(false);
  hdInput = new QLabel(hd);
  hdOutput = new QLabel(hd);
  hdInput->setFixedWidth(300);
  hdOutput->setFixedWidth(300);
  hd->addWidget(hdInput);
  hd->addWidget(hdOutput);
  layout->addWidget(hd);

  // The take and the protection are actions shared by the buttons and the context menu, so
  // enabling or disabling the action is enough for all of these.
  actTake = new QAction(Tr("Take"), this);
  actTake->setObjectName(QStringLiteral("actTake"));
  actProtect = new QAction(Tr("Protect"), this);
  actProtect->setObjectName(QStringLiteral("actProtect"));
  connect(actTake, &QAction::triggered, this, &TfmLVCLogicalXY::actTakeExecute);
  connect(actProtect, &QAction::triggered, this, &TfmLVCLogicalXY::actProtectExecute);
  connect(btTake, &QPushButton::clicked, actTake, &QAction::trigger);
  connect(btTake1, &QPushButton::clicked, actTake, &QAction::trigger);
  connect(btProtect, &QPushButton::clicked, actProtect, &QAction::trigger);
  // A plain button does not follow the action it triggers, so the enabled state is copied to both
  // Take buttons whenever the action changes.
  connect(actTake, &QAction::changed, this, [this] {
    btTake->setEnabled(actTake->isEnabled());
    btTake1->setEnabled(actTake->isEnabled());
  });
  connect(actProtect, &QAction::changed, this, [this] { btProtect->setEnabled(actProtect->isEnabled()); });
  connect(bdiagonal, &QPushButton::clicked, this, &TfmLVCLogicalXY::bdiagonalClick);
  connect(btClose, &QPushButton::clicked, this, [this] { CloseView(this); });
  connect(btPanic, &QPushButton::clicked, this, [this] {
    if (Services.ShowPanic) Services.ShowPanic(this);
    zolXY1->Repaint();
  });
  connect(sbSalvoConnect, &QPushButton::clicked, this, &TfmLVCLogicalXY::actConnectSalvoExecute);
  connect(sbSalvoDisConnect, &QPushButton::clicked, this, &TfmLVCLogicalXY::actDisconnectSalvoExecute);
  connect(sbMacroExecute, &QPushButton::clicked, this, &TfmLVCLogicalXY::actExecMacroExecute);
  connect(cbSalvoGroup, &QComboBox::currentIndexChanged, this, &TfmLVCLogicalXY::RefillSalvos);
  connect(cbMacroGroup, &QComboBox::currentIndexChanged, this, &TfmLVCLogicalXY::RefillMacros);
  connect(cbSalvo, &QComboBox::currentIndexChanged, this, &TfmLVCLogicalXY::UpdateActions);
  connect(cbMacro, &QComboBox::currentIndexChanged, this, &TfmLVCLogicalXY::UpdateActions);

  // The menus take in actTake and actProtect and hang on btCustom, so these must exist by now;
  // Customize1 in turn exists only after this call.
  BuildMenus();
  Customize1->setEnabled(customize);

  // An empty answer means the choice stands, and passing it on clears an earlier refusal from the
  // status line.
  zolXY1->OnCellClick = [this](TCellStatus cell, const QRect&) {
    ShowRefusal(Logic.CellClicked(cell));
    UpdateActions();
  };
  zolXY1->OnSelectedAny = [this](TzolXY*) { UpdateActions(); };
  zolXY1->OnConnectSelectedCells = [this](const TCellStatusList& cells) { Logic.ConnectSelectedCells(cells); };
  zolXY1->OnProtectSelectedCells = [this](const TCellStatusList& cells) { Logic.ProtectSelectedCells(cells); };
  // Column 0 holds the input headers and row 0 the output headers, so the names come from the
  // header cells of the hovered row and column. Where there is no such cell, just the prefix is
  // shown.
  zolXY1->OnMouseMove = [this](QMouseEvent*) {
    const TCellStatus row = zolXY1->GetCell(0, zolXY1->OverRow());
    const TCellStatus col = zolXY1->GetCell(zolXY1->OverCol(), 0);
    hdInput->setText(QStringLiteral("INPUT: ") + (row ? row.Caption() : QString()));
    hdOutput->setText(QStringLiteral("OUTPUT: ") + (col ? col.Caption() : QString()));
  };
  // A progress bar whose minimum and maximum are both 0 turns into a busy animation, so an empty
  // job (total 0) gets a maximum of 1.
  Logic.Progress = [this](int done, int total) {
    ga->setMaximum(std::max(total, 1));
    ga->setValue(done);
  };
  Logic.Editors = LineEditorsOf(session_, this);

  // Services is read when the dialog opens, not now: the kind fills it in after this constructor
  // has returned.
  ShowCustomize = [this](QList<TXYLine>& inputs, QList<TXYLine>& outputs) {
    return ShowConfigXY(session_, inputs, outputs, this, Services.PickLines);
  };

  // The model can be missing; the window then opens without live updates.
  if (session.Live) {
    // The cells follow what the model reports.
    TLiveEvents& events = session.Live->Events();
    // The signal gives input, state, output, while the window's method takes input, output, state.
    // The lambdas here and below put the arguments in order; since all three are numbers, a swap
    // would compile unnoticed.
    connect(&events, &TLiveEvents::CrosspointChanged, this,
            [this](int input, int state, int output) { CrosspointChanged(input, output, state != 0); });
    connect(&events, &TLiveEvents::ConnectPriorityChanged, this,
            [this](int input, int priority, int output) { ConnectPriorityChanged(input, output, priority); });
    connect(&events, &TLiveEvents::ProtectChanged, this,
            [this](int input, int priority, int output) { ProtectChanged(input, output, priority); });
    connect(&events, &TLiveEvents::LogicDspChanged, this,
            [this](int input, bool state) { SetLineState(input, state); });
    // What the line said about the lost link no longer holds.
    connect(&events, &TLiveEvents::LinkEstablished, this, [this] {
      // Just the message about the missing link is cleared; a refusal with another reason stays in
      // sight.
      if (hd->currentMessage() == TdmNetwork::NotConnectedText()) ShowRefusal(QString());
    });
  }

  // Row 0 and column 0 are the headers, so the scrolled part begins at 1.
  zolXY1->SetLeftCol(1);
  zolXY1->SetTopRow(1);
  FillBars();
  // Only the headers are read at this point. showEvent sets Ready and loads the crosspoints, so a
  // window that is built but not shown does not read them.
  Logic.Ready = false;
  Logic.LoadLineHeaders();
  UpdateActions();
  actTake->setEnabled(false);
  actProtect->setEnabled(false);
  // Single shot: the start below gives one repaint 200 ms later, once the event loop runs.
  tiPaint = new QTimer(this);
  tiPaint->setSingleShot(true);
  tiPaint->setInterval(200);
  connect(tiPaint, &QTimer::timeout, zolXY1, &TzolXY::Repaint);
  tiPaint->start();
}

// The grid is deleted by the QWidget base class, after this class's members, Logic included, are
// gone. These two callbacks lead into Logic, so they are taken off while it still exists.
TfmLVCLogicalXY::~TfmLVCLogicalXY() {
  // The grid is a child widget; the logic only refers to it.
  zolXY1->OnConnectSelectedCells = nullptr;
  zolXY1->OnProtectSelectedCells = nullptr;
}

// Never less than 1: a reported 0 becomes 1, a 5 stays 5, and a missing model or callback also
// gives 1.
int TfmLVCLogicalXY::UserPriority() const {
  return session_.Live && session_.Live->GetUserPriority ? std::max(session_.Live->GetUserPriority(), 1) : 1;
}

// The handlers use popCol_ and popRow_, set when the menu opens, and not the hovered cell, because
// the pointer has moved onto the menu by the time an item is chosen.
void TfmLVCLogicalXY::BuildMenus() {
  popXY = new QMenu(this);
  popXY->setObjectName(QStringLiteral("popXY"));
  mnName = popXY->addAction(QString());
  mnName->setVisible(false);
  QFont bold = mnName->font();
  bold.setBold(true);
  mnName->setFont(bold);
  popXY->addAction(actTake);
  popXY->addAction(actProtect);
  popXY->addSeparator();
  mnPhysicXY = popXY->addAction(Tr("View Physic XY Layer..."), this, [this] {
    const int in = zolXY1->GetRowLineId(popRow_), out = zolXY1->GetColLineId(popCol_);
    const bool connected = zolXY1->GetCell(popCol_, popRow_).Connected();
    if (Services.ShowPhysicXY)
      Services.ShowPhysicXY(this, in, connected, out);
    else
      qCInfo(lcViews) << "no physical crosspoint window is available";
    zolXY1->Repaint();
  });
  mnPhysicLayerCfg = popXY->addAction(Tr("Config Physic Layer ..."), this, [this] {
    const TCellStatus h = zolXY1->GetCell(popCol_, popRow_);
    if (!h) return;
    // popCol_ == 0 tells the window that the line is an input, as the input headers stand in
    // column 0. OptimizedCodecs is read at the click because it is set after construction.
    if (Services.ShowLayerCfg)
      Services.ShowLayerCfg(this, h.LineId(), h.LineStyle() == TzolXY::lsData, OptimizedCodecs, popCol_ == 0);
    else
      qCInfo(lcViews) << "no physical layer window is available";
  });
  GainControl1 = popXY->addAction(Tr("Gain Control..."), this, &TfmLVCLogicalXY::GainControl1Click);
  popXY->addSeparator();
  mnLayerProcesses = popXY->addMenu(Tr("&Layer Processes [ALL]"));
  mnAllLayers = mnLayerProcesses->addAction(Tr("&All Layers"));
  mnAllLayers->setCheckable(true);
  // The tag -1 stands for all layers, here and in layerTag_.
  connect(mnAllLayers, &QAction::triggered, this, [this] { LayerChosen(-1, QString()); });
  // Entry 0 is empty so that a tag from 1 to 9 is the index in this table, in mnDsp, in the menu
  // state and in the check marks alike. A new entry must keep the four in step.
  const char* dsp[10] = {nullptr,
                         "&Test Tone...",
                         "&Compressor / Limiter...",
                         "&Noise Gate...",
                         "&Delay...",
                         "&Reverb...",
                         "&Pitch...",
                         "&Equalize...",
                         "Low/High Pass &Filter...",
                         "Digital Level Process (DLP) ..."};
  // Menu order: test tone, compressor, noise gate, delay, reverb, pitch,
  // equaliser, filter, DLP.
  for (int tag = 1; tag <= 9; ++tag) {
    mnDsp[tag] = popXY->addAction(Tr(dsp[tag]), this, [this, tag] { DspItemClick(tag); });
    // A click toggles the mark by itself, but the marks are set again from Logic at the next
    // regular opening of the menu.
    mnDsp[tag]->setCheckable(true);
  }
  popXY->addSeparator();
  EditOutputLabel1 = popXY->addAction(Tr("Edit Output Label"), this, [this] { EditLabel(false); });
  EditLabel1 = popXY->addAction(Tr("Edit Input Label"), this, [this] { EditLabel(true); });
  popXY->addSeparator();
  ViewVUs1 = popXY->addAction(Tr("View VU´s"), this, &TfmLVCLogicalXY::ViewVUs1Click);
  popXY->addSeparator();
  popXY->addAction(Tr("Clear Selection"), this, &TfmLVCLogicalXY::SelectNone1Click);
  popXY->addSeparator();
  QAction* refresh = popXY->addAction(Tr("Refresh"), this, [this] { zolXY1->Repaint(); });
  refresh->setShortcut(QKeySequence(Qt::Key_F5));
  // The action is also added to the window because a shortcut that lives only in a closed context
  // menu would not be triggered.
  addAction(refresh);
  // When LayerChosen shows the menu again, the preparation is skipped once: it would reset the
  // chosen layer to all layers and take the cell from the pointer's new position.
  connect(popXY, &QMenu::aboutToShow, this, [this] {
    if (rePopup_) {
      rePopup_ = false;
      return;
    }
    PreparePopup();
  });
  // A layer choice shows the menu again where it was.
  connect(popXY, &QMenu::aboutToHide, this, [this] { popupPos_ = popXY->pos(); });
  zolXY1->SetPopUpMenu(popXY);

  popCustom = new QMenu(this);
  popCustom->setObjectName(QStringLiteral("popCustom"));
  QAction* rename = popCustom->addAction(Tr("Rename View..."), this, &TfmLVCLogicalXY::RenameView1Click);
  rename->setShortcut(QKeySequence(Qt::Key_F2));
  addAction(rename);
  Customize1 = popCustom->addAction(Tr("Customize..."), this, &TfmLVCLogicalXY::Customize1Click);
  popCustom->addSeparator();
  ViewToolBar = popCustom->addAction(Tr("View ToolBar"));
  ViewToolBar->setCheckable(true);
  ViewToolBar->setChecked(true);
  // Connected to triggered, which a click or trigger() emits but setChecked() does not. Changing
  // the mark from code therefore leaves the bar as it is; SetBarsVisible relies on trigger() for
  // this reason.
  connect(ViewToolBar, &QAction::triggered, this, [this](bool on) { PaToolbar->setVisible(on); });
  ViewSalvos = popCustom->addAction(Tr("View Salvos"));
  ViewSalvos->setCheckable(true);
  ViewSalvos->setChecked(true);
  connect(ViewSalvos, &QAction::triggered, this, [this](bool on) { paSalvos->setVisible(on); });
  connect(btCustom, &QPushButton::clicked, this, [this] { popCustom->popup(CustomPopupPos()); });
}

QPoint TfmLVCLogicalXY::CustomPopupPos() const { return btCustom->mapToGlobal(QPoint(5, 0)); }

// Remembers the hovered cell first, since everything after it and the later menu handlers depend
// on that cell. Logic then says which items apply to it.
void TfmLVCLogicalXY::PreparePopup() {
  popCol_ = zolXY1->OverCol();
  popRow_ = zolXY1->OverRow();
  const TXYMenuState m = Logic.MenuState(popCol_, popRow_);
  EditOutputLabel1->setEnabled(m.EditOutputLabel);
  EditLabel1->setEnabled(m.EditInputLabel);
  mnName->setVisible(m.TitleVisible);
  mnName->setText(QStringLiteral("Line: ") + m.Title);
  mnPhysicXY->setEnabled(m.PhysicXY);
  mnPhysicLayerCfg->setVisible(m.LayerCfgVisible);
  mnPhysicLayerCfg->setEnabled(m.LayerCfgVisible);
  if (m.LayerCfgVisible) mnPhysicLayerCfg->setText(Translate(m.LayerCfgCaption));
  ViewVUs1->setEnabled(m.ViewVUs);
  GainControl1->setEnabled(m.GainControl);
  // The layer items after "&All Layers" are made anew for the hovered row.
  const QList<QAction*> old = mnLayerProcesses->actions();
  for (QAction* a : old)
    if (a != mnAllLayers) {
      // Removing an action from a menu does not delete it. Without deleteLater the old layer items
      // would pile up as children of the menu with each opening.
      mnLayerProcesses->removeAction(a);
      a->deleteLater();
    }
  // Layers are asked for by row only over an input header; over a cell or an output header row 0
  // is passed.
  for (const TXYLayerItem& layer : Logic.LayerItems(popCol_ == 0 ? popRow_ : 0)) {
    QAction* a = mnLayerProcesses->addAction(layer.Name);
    a->setCheckable(true);
    // The layer's number and name are captured by value, as the list the loop runs over is gone
    // when the item is clicked.
    connect(a, &QAction::triggered, this, [this, tdm = layer.Tdm, name = layer.Name] { LayerChosen(tdm, name); });
  }
  // Each regular opening starts with all layers chosen, because the layer of the last hovered line
  // need not exist on this one. The tag has to be set before UpdateDspChecks reads it.
  layerTag_ = -1;
  mnAllLayers->setChecked(true);
  UpdateDspChecks();
  mnLayerProcesses->menuAction()->setVisible(m.LayerProcesses);
  for (int tag = 1; tag <= 9; ++tag) mnDsp[tag]->setVisible(m.Dsp[size_t(tag)]);
}

// A click on a layer closes the menu, so the choice is recorded, the marks are renewed and the
// menu is opened again in its old place to let the operator go on to a process.
void TfmLVCLogicalXY::LayerChosen(int tdm, const QString& name) {
  layerTag_ = tdm;
  for (QAction* a : mnLayerProcesses->actions())
    a->setChecked(tdm == -1 ? a == mnAllLayers : (a != mnAllLayers && a->text() == name));
  UpdateDspChecks();
  if (!isVisible()) return;
  // Must be set before popup(), which emits aboutToShow and there asks for this flag.
  rePopup_ = true;
  popXY->popup(popupPos_);
}

// Renews the marks of the nine processes for the chosen layer and names that layer in the
// submenu's title. With the tag -1 the brackets hold the text for all layers; with another tag
// they hold the matching layer's name, or nothing if the row has no such layer.
void TfmLVCLogicalXY::UpdateDspChecks() {
  const std::array<bool, 10> checks = Logic.DspChecks(popCol_ == 0 ? popRow_ : 0, layerTag_);
  for (int tag = 1; tag <= 9; ++tag) mnDsp[tag]->setChecked(checks[size_t(tag)]);
  QString which = layerTag_ == -1 ? Tr("All Layers") : QString();
  if (layerTag_ != -1)
    for (const TXYLayerItem& l : Logic.LayerItems(popRow_))
      if (l.Tdm == layerTag_) which = l.Name;
  mnLayerProcesses->setTitle(Tr("&Layer Processes") + QStringLiteral(" [") + which + QLatin1Char(']'));
}

// The processes belong to an input line, so the click counts only when the menu was opened on a
// header in column 0 below row 0.
void TfmLVCLogicalXY::DspItemClick(int tag) {
  if (popCol_ != 0 || popRow_ <= 0) return;
  Logic.EditDsp(tag, popRow_, layerTag_);
}

// The grid is repainted whatever the result, and before the error is shown, since the message may
// keep the operator waiting.
void TfmLVCLogicalXY::GainControl1Click() {
  QString error;
  const bool ok = Logic.GainControl(popCol_, popRow_, error);
  zolXY1->Repaint();
  if (!ok) talmaro::ShowMessage(error);
}

void TfmLVCLogicalXY::ViewVUs1Click() {
  const TCellStatus h = zolXY1->GetCell(popCol_, popRow_);
  if (!h || h.LineRef() <= 0) return;
  ShowVUFlyWindow(session_, h.LineRef());
}

// The caption is taken from a header cell: for an input the one in column 0 of the menu's row, for
// an output the one in row 0 of its column. A cancelled query leaves it unchanged.
void TfmLVCLogicalXY::EditLabel(bool input) {
  TCellStatus h = input ? zolXY1->GetCell(0, popRow_) : zolXY1->GetCell(popCol_, 0);
  if (!h) return;
  QString name = h.Caption();
  if (!InputQuery(input ? Tr("Change Input label") : Tr("Change Output label"), Tr("New Label"), name)) return;
  h.SetCaption(name);
  zolXY1->Repaint();
}

void TfmLVCLogicalXY::RenameView1Click() {
  QString name = windowTitle();
  if (!InputQuery(Tr("Connection View"), Tr("Rename"), name)) return;
  // A blank name is ignored, so the window does not end up without a title.
  if (name.trimmed().isEmpty()) return;
  setWindowTitle(name);
}

// The edited lines are written only if the dialog was accepted. The cells, headers and crosspoints
// are then reset and loaded again in every case, so a cancelled dialog or a failed write also
// costs the current selection.
void TfmLVCLogicalXY::Customize1Click() {
  if (!Customize1->isEnabled()) return;
  QList<TXYLine> inputs = Logic.CurrentLines(true);
  QList<TXYLine> outputs = Logic.CurrentLines(false);
  if (ShowCustomize(inputs, outputs) && !Logic.WriteLines(inputs, outputs))
    talmaro::ShowMessage(Tr("The lines of the view were not saved."));
  // The order matters: the cells are cleared first, then the headers are loaded, and the
  // crosspoints last, as they belong to the lines of those headers.
  zolXY1->ResetCells();
  Logic.LoadLineHeaders();
  Logic.LoadCrosspoints();
  UpdateActions();
}

void TfmLVCLogicalXY::SelectNone() {
  zolXY1->ResetCells();
  UpdateActions();
}

void TfmLVCLogicalXY::SelectNone1Click() {
  zolXY1->DeselectAll();
  UpdateActions();
}

void TfmLVCLogicalXY::bdiagonalClick() {
  Logic.Diagonal();
  UpdateActions();
}

// Called after whatever may change the selection or the combos. A combo's index is -1 when nothing
// is chosen, which disables the bar's buttons; Release and the override switch follow the state
// just given to the Take button.
void TfmLVCLogicalXY::UpdateActions() {
  const bool any = zolXY1->SelectedCount() > 0;
  actTake->setEnabled(any);
  actProtect->setEnabled(any);
  const int priority = UserPriority();
  sbSalvoConnect->setEnabled(cbSalvo->currentIndex() >= 0 && priority >= 0);
  sbSalvoDisConnect->setEnabled(sbSalvoConnect->isEnabled());
  ckOverrideSalvo->setEnabled(sbSalvoConnect->isEnabled());
  sbMacroExecute->setEnabled(cbMacro->currentIndex() >= 0 && priority >= 0);
  sbOverrideMacro->setEnabled(sbMacroExecute->isEnabled());
}

// A status bar message covers the widgets added with addWidget, here the two line names, until it
// is cleared.
void TfmLVCLogicalXY::ShowRefusal(const QString& text) {
  // The window's own message line; the pointer's line names come back with
  // the next choice that stands.
  if (text.isEmpty())
    hd->clearMessage();
  else
    hd->showMessage(text);
}

void TfmLVCLogicalXY::actTakeExecute() {
  if (zolXY1->SelectedCount() == 0) return;
  // The cells keep their choice for the next try: nothing changes while
  // the link is down.
  if (LinkRefuses("the take of the XY view")) return;
  {
    const THourglass busy;
    // These refusals are asked for before the take. The stored refusal is emptied next, so that
    // what is found in it afterwards comes from this take and then has precedence.
    const QString refused = Logic.TakeRefusals();
    Logic.Refusal.clear();
    zolXY1->TakeSelected();
    ShowRefusal(Logic.Refusal.isEmpty() ? refused : Logic.Refusal);
    Logic.Ready = true;
    // Done inside the scope, so the wait cursor stays until the other views have been refreshed
    // too.
    if (Services.RefreshOtherViews) Services.RefreshOtherViews(this);
  }
  UpdateActions();
}

// True means the command must not go on and the operator has been told. Without a live model it
// returns false, and the command proceeds.
bool TfmLVCLogicalXY::LinkRefuses(const char* what) {
  if (!session_.Live || !session_.Live->RefusesCommand(what)) return false;
  ShowRefusal(TdmNetwork::NotConnectedText());
  return true;
}

void TfmLVCLogicalXY::actProtectExecute() {
  if (zolXY1->SelectedCount() == 0) return;
  // The cells keep their choice: nothing changes while the link is down.
  if (LinkRefuses("the protection of the XY view")) return;
  zolXY1->ProtectSelected();
  if (Services.RefreshOtherViews) Services.RefreshOtherViews(this);
  UpdateActions();
}

// Runs the action at once, before returning; the callers' lambdas refer to their local variables
// and depend on that. The buttons are disabled for the duration, b being null for the macro bar
// with its single button. A standard exception is logged and goes no further, so UpdateActions
// still sets the buttons again.
void TfmLVCLogicalXY::RunBarAction(QPushButton* a, QPushButton* b, const std::function<void()>& run) {
  a->setEnabled(false);
  if (b) b->setEnabled(false);
  {
    const THourglass busy;
    try {
      run();
    } catch (const std::exception& e) {
      qCWarning(lcViews) << "XY view: the bar's action failed:" << e.what();
    }
  }
  UpdateActions();
}

void TfmLVCLogicalXY::actConnectSalvoExecute() {
  if (cbSalvo->currentIndex() < 0 || LinkRefuses("the salvo's take of the XY view")) return;
  // The salvo is copied out of the combo before it runs, so a refill of the list meanwhile cannot
  // change which one is meant.
  const TSalvoAction salvo = cbSalvo->currentData().value<TSalvoAction>();
  RunBarAction(sbSalvoConnect, sbSalvoDisConnect, [&] {
    // The status line is cleared only when the service reports success; after a failure the text
    // shown there stays.
    if (Services.ExecuteSalvo && Services.ExecuteSalvo(salvo.TakeId, false, ckOverrideSalvo->isChecked()))
      ShowRefusal(QString());
  });
}

void TfmLVCLogicalXY::actDisconnectSalvoExecute() {
  if (cbSalvo->currentIndex() < 0 || LinkRefuses("the salvo's release of the XY view")) return;
  const TSalvoAction salvo = cbSalvo->currentData().value<TSalvoAction>();
  RunBarAction(sbSalvoDisConnect, sbSalvoConnect, [&] {
    // The release runs the salvo's ReleaseId and passes true where the take passes false.
    if (Services.ExecuteSalvo && Services.ExecuteSalvo(salvo.ReleaseId, true, ckOverrideSalvo->isChecked()))
      ShowRefusal(QString());
  });
}

void TfmLVCLogicalXY::actExecMacroExecute() {
  if (cbMacro->currentIndex() < 0 || LinkRefuses("the macro of the XY view")) return;
  const int action = cbMacro->currentData().value<TObjectID>().Id;
  RunBarAction(sbMacroExecute, nullptr, [&] {
    if (Services.ExecuteMacro && Services.ExecuteMacro(action, sbOverrideMacro->isChecked())) ShowRefusal(QString());
  });
}

void TfmLVCLogicalXY::FillBars() {
  TdmBook* book = session_.Book();
  if (!book) return;
  // Each combo is paired with the call that opens its groups. Both lists are then read from the
  // same data set, qryWorkingGroup, so one must be filled before the next is opened.
  const std::pair<QComboBox*, void (TdmBook::*)()> groups[] = {{cbSalvoGroup, &TdmBook::OpenSalvoGroups},
                                                               {cbMacroGroup, &TdmBook::OpenMacroGroups}};
  for (const auto& [combo, open] : groups)
    Guarded("a group list", [&, combo = combo, open = open] {
      // Filling changes the current index, which would start a refill of the dependent list in the
      // middle of the work; the two refills after the loop do that once instead.
      const QSignalBlocker block(combo);
      (book->*open)();
      FillComboByGroup(book->Book(), nullptr, *combo, *book->DataSet(QStringLiteral("qryWorkingGroup")));
    });
  RefillSalvos();
  RefillMacros();
}

// Without a book the list is left as it is. The signals are blocked while it fills, so the buttons
// are brought up to date once at the end.
void TfmLVCLogicalXY::RefillSalvos() {
  if (TdmBook* book = session_.Book())
    Guarded("the salvos", [&] {
      const QSignalBlocker block(cbSalvo);
      FillSalvoCombo(session_.Pickers(), cbSalvoGroup, *cbSalvo, *book->DataSet(QStringLiteral("qrySalvosLVC")));
    });
  UpdateActions();
}

void TfmLVCLogicalXY::RefillMacros() {
  if (TdmBook* book = session_.Book())
    Guarded("the macros", [&] {
      const QSignalBlocker block(cbMacro);
      FillMacroCombo(session_.Pickers(), cbMacroGroup, *cbMacro, *book->DataSet(QStringLiteral("qryMacrosLVC")));
    });
  UpdateActions();
}

void TfmLVCLogicalXY::SetBarsVisible(bool toolBar, bool salvoBar) {
  // Each item is set against the wanted state and clicked, so that its
  // check mark and its bar end alike.
  ViewToolBar->setChecked(!toolBar);
  // With toolBar true the mark is first set to false; the trigger turns it to true and emits
  // triggered(true), which shows the bar.
  ViewToolBar->trigger();
  ViewSalvos->setChecked(!salvoBar);
  ViewSalvos->trigger();
}

// The check mark is asked and not the bar's isVisible(), which is false for a bar that is switched
// on while the window itself is hidden. A view saved then would lose its bars.
bool TfmLVCLogicalXY::ToolBarVisible() const { return ViewToolBar->isChecked(); }
bool TfmLVCLogicalXY::SalvoBarVisible() const { return ViewSalvos->isChecked(); }

// Loads the crosspoints at each show event, so a window shown again catches up. Ready is set
// first, as the constructor left it false.
void TfmLVCLogicalXY::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Logic.Ready = true;
  Logic.LoadCrosspoints();
  UpdateActions();
  rePopup_ = false;
}

// In a desk the window is a child of an MDI frame, and it learns of that frame by the change of
// parent. On its own it goes by the activation change; isWindow() keeps out the changes a child
// gets when the main window is activated.
void TfmLVCLogicalXY::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ParentChange) WatchFrame();
  if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) Activated();
}

// Follows the frame the window sits in now. The old frame is disconnected first, otherwise a
// window moved to another frame would still react to the former one; the same frame again is left
// alone to avoid a double connection.
void TfmLVCLogicalXY::WatchFrame() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (frame == frame_.data()) return;
  if (frame_) disconnect(frame_.data(), nullptr, this, nullptr);
  frame_ = frame;
  if (!frame) return;
  connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates was, Qt::WindowStates now) {
    // Counts only the step from inactive to active, so maximising a frame that is already active
    // does not repaint the grid.
    if (!(was & Qt::WindowActive) && (now & Qt::WindowActive)) Activated();
  });
}

void TfmLVCLogicalXY::Activated() {
  qCDebug(lcViews) << "logical crosspoint window" << Logic.FormId << "activated";
  zolXY1->Repaint();
}

void TfmLVCLogicalXY::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  hdInput->setFixedWidth(hd->width() / 2);
}

// Auto size is switched on just around this one repaint. The event is passed on to the base class
// and not swallowed, so the viewport still handles its own resize.
bool TfmLVCLogicalXY::eventFilter(QObject* watched, QEvent* event) {
  if (watched == zolXY1->viewport() && event->type() == QEvent::Resize) {
    // One fit to the room the grid has now.
    zolXY1->SetAutoSize(true);
    zolXY1->RepaintVisible();
    zolXY1->SetAutoSize(false);
  }
  return QWidget::eventFilter(watched, event);
}

// --- the kind ---------------------------------------------------------------------------------------

QWidget* TLogicalXYKind::Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) {
  // OptimizedCodecs and Services are set after the constructor has run, so code in the constructor
  // may use them only inside lambdas called later.
  auto* window = new TfmLVCLogicalXY(session, open.XYId, open.XYEnabled, parent);
  window->OptimizedCodecs = open.OptimizedCodecs;
  window->Services = Services;
  return window;
}

bool TLogicalXYKind::LoadView(QWidget* window, const TViewForm& row) {
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window);
  if (!xy) return false;
  // A row without these options leaves both bars as the constructor set them, which is shown, and
  // still counts as loaded.
  if (row.HasXYOptions) xy->SetBarsVisible(row.Toolbar1, row.Toolbar2);
  return true;
}

// Toolbar1 stands for the tool bar and Toolbar2 for the salvo bar; LoadView reads them in the same
// order, so the two must change together.
void TLogicalXYKind::SaveView(QWidget* window, TViewForm& row) {
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window);
  if (!xy) return;
  row.XYFormId = xy->FormId();
  row.Toolbar1 = xy->ToolBarVisible();
  row.Toolbar2 = xy->SalvoBarVisible();
}

// The meaning of Value depends on the notice: for crosspoints and line processes it is a state,
// where a number other than 0 means on, and for the two priority notices it is the priority
// itself. Notices not listed are ignored.
void TLogicalXYKind::Notify(QWidget* window, const TViewNotice& n) {
  auto* xy = qobject_cast<TfmLVCLogicalXY*>(window);
  if (!xy) return;
  switch (n.What) {
    case TViewNotice::RefreshConnectionViews:
      xy->RefreshUnlessTimed();
      break;
    case TViewNotice::ResetConnectionViews:
      xy->SelectNone();
      break;
    case TViewNotice::CrosspointChanged:
      xy->CrosspointChanged(n.Input, n.Output, n.Value != 0);
      break;
    case TViewNotice::ConnectPriorityChanged:
      xy->ConnectPriorityChanged(n.Input, n.Output, n.Value);
      break;
    case TViewNotice::ProtectChanged:
      xy->ProtectChanged(n.Input, n.Output, n.Value);
      break;
    case TViewNotice::LogicLineDspChanged:
      xy->SetLineState(n.Input, n.Value != 0);
      break;
    case TViewNotice::RefreshXYLineHeaders:
      xy->RefreshLineHeaders();
      break;
    default:
      break;
  }
}

}  // namespace talmaro
