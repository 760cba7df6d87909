/*
 * Keeps a panel of input and output tiles on tabbed pages, where one input and one output are
 * selected and then taken, released or disconnected. TConnectionPanel holds the tiles and the
 * decisions and knows no widgets: Build makes the tiles from the definition's rows,
 * LoadCrosspoints fills in the present state, and live events keep it current through the same
 * handlers. State ends up in the Entries of the output tiles, and TileChanged then has the
 * matching widget repaint from them. A tile's index is its place both in the panel's vectors and
 * in the window's widget lists, so the two are cleared and rebuilt together, in the order Rebuild
 * gives.
 */
#include "control/views/uLVCPanelConnections.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/ConnectionColours.h"
#include "control/views/GridPictures.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCConnDisc.h"
#include "control/views/uLVCConnPanCustom.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Width of the frame that shows the selection: yellow around a selected tile, black around the
// others.
constexpr int kBorder = 3;
constexpr int kPadlock = 16;
// Counted in QString characters; the limit is applied while typing and once more when the take is
// sent.
constexpr int kMaxComment = 254;
constexpr int kControlsHeight = 100;
constexpr int kTabWidth = 200;
constexpr int kTabHeight = 35;
// The title strip, the controls and what lies between: the rest of the
// window's height is shared by the two sides.
constexpr int kFixedHeights = 161;

}  // namespace

// --- output tile entries ------------------------------------------------------------

QString TPanelTile::InputsText() const {
  // Entries that are only protected are passed over. With line A protected but not connected and
  // line B connected the text is B; once A is connected too, it becomes SOME LINES.
  QString text;
  for (const tPnlInConnected& e : Entries) {
    if (!e.Connected) continue;
    if (text.isEmpty())
      text = e.Name;
    else
      text = QStringLiteral("SOME LINES");
  }
  return text;
}

// One protected entry is enough, whether or not that input is connected at the moment.
bool TPanelTile::Padlock() const {
  return std::any_of(Entries.begin(), Entries.end(), [](const tPnlInConnected& e) { return e.Protected; });
}

// An input has at most one entry, and the entry exists only while the input is connected or
// protected. Release counts on this when it takes an output's single entry as the input to let go.
void TPanelTile::SetInputConnected(int input, const QString& name, bool connected) {
  for (qsizetype i = 0; i < Entries.size(); ++i) {
    if (Entries[i].Input != input) continue;
    // A protected entry outlives its connection: disconnecting it only clears Connected, while an
    // unprotected one is removed altogether.
    if (connected || Entries[i].Protected)
      Entries[i].Connected = connected;
    else
      Entries.removeAt(i);
    // Leaving here also keeps the loop from going on with an index that removeAt has shifted.
    return;
  }
  // A disconnection reported for an input without an entry adds nothing.
  if (connected) Entries << tPnlInConnected{input, name, false, true};
}

// The mirror of SetInputConnected. A priority of -1 means unprotected and any other value, 0
// included, means protected; the priority itself is not kept in the entry.
void TPanelTile::SetInputProtected(int input, const QString& name, int protectPriority) {
  for (qsizetype i = 0; i < Entries.size(); ++i) {
    if (Entries[i].Input != input) continue;
    if (protectPriority != -1)
      Entries[i].Protected = true;
    else if (Entries[i].Connected)
      Entries[i].Protected = false;
    else
      Entries.removeAt(i);
    return;
  }
  // Protection can arrive for an input that is not connected, so it makes an entry of its own,
  // which shows the padlock but no name.
  if (protectPriority != -1) Entries << tPnlInConnected{input, name, true, false};
}

// --- the panel's decisions ------------------------------------------------------------

TConnectionPanel::TConnectionPanel(TdmLVCStatus* live, TLogicTake* take) : live_(live), take_(take) {}

// Sends no TileChanged for the dropped selections: the window has deleted its tile widgets before
// it calls this. The live model and the take object stay as they are.
void TConnectionPanel::Clear() {
  Inputs.clear();
  Outputs.clear();
  InputPages.clear();
  OutputPages.clear();
  outputsByHw_.clear();
  inputsByHw_.clear();
  SelectedInput = SelectedOutput = -1;
}

// Reads the definition from its third row on. A layer row opens a page on one side and restarts
// the counting; the line rows after it become that page's tiles, from left to right and then down.
void TConnectionPanel::Build(const TPanelDefinition& definition) {
  Clear();
  if (definition.Empty()) return;
  const int perRow = definition.TilesPerRow();
  const int rows = definition.RowCount();
  int kind = 0, column = 0, row = 1;
  TPanelPage* page = nullptr;
  const QList<TPanelRow>& all = definition.Rows();
  for (qsizetype n = 2; n < all.size(); ++n) {
    const TPanelRow& r = all[n];
    if (r.Field5 != TPanelDefinition::kLineRow) {
      kind = r.Field2;
      QList<TPanelPage>& pages = kind == 1 ? InputPages : OutputPages;
      pages << TPanelPage{r.Field3, r.Field6, {}};
      // Set again after each append, because growing the list can move the pages and leave an
      // older pointer dangling.
      page = &pages.back();
      column = 0;
      row = 1;
      continue;
    }
    if (!page) {
      qCWarning(lcViews) << "connection panel: a line row before any layer is skipped, line" << r.Field4;
      continue;
    }
    // Columns and rows count from 1. With 4 tiles per row the fifth line reaches column 5, which
    // turns into column 1 of row 2.
    if (++column > perRow) {
      column = 1;
      ++row;
    }
    // Lines beyond the last row get no tile. With 4 per row and 2 rows, the ninth line of a page
    // lands in row 3 and is skipped, as are the rest up to the next layer row.
    if (row > rows) continue;
    const bool input = kind == 1;
    std::vector<TPanelTile>& tiles = input ? Inputs : Outputs;
    TPanelTile t;
    t.IdLogicLine = r.Field4;
    t.Layer = r.Field3;
    t.Caption = r.Field6;
    t.Page = static_cast<int>((input ? InputPages : OutputPages).size() - 1);
    t.Column = column;
    t.Row = row;
    // Definitions name logic lines, while crosspoints and takes work with hardware ids, so the id
    // is looked up here once. A line that the live model gains later has its tile enabled only by
    // the next Build.
    if (const TLVCLogicItem* item = live_ ? live_->FindLogicLine(r.Field4, input) : nullptr)
      t.HardwareId = item->HardwareId;
    else
      qCInfo(lcViews) << "connection panel: the live model has no" << (input ? "input" : "output") << "line" << r.Field4
                      << "; its tile is disabled";
    // Taken before the push_back, so it is the position the tile is about to get.
    const int index = static_cast<int>(tiles.size());
    // Tiles without a live line stay out of both maps, so no crosspoint or protection can reach
    // them.
    if (t.Known()) {
      if (input)
        inputsByHw_.emplace(t.HardwareId, index);
      else
        outputsByHw_.emplace(t.HardwareId, index);
    }
    tiles.push_back(std::move(t));
    page->Tiles << index;
  }
}

// Needs freshly built tiles, since it only reports what the list holds: an entry for a crosspoint
// no longer in the list would stay. A crosspoint neither connected nor protected leaves no entry.
void TConnectionPanel::LoadCrosspoints() {
  if (!live_) return;
  const TCrossPointList& list = live_->CrossPoints();
  for (int i = 0; i < list.Count(); ++i) {
    const TCrossPoint* c = list.Items(i);
    CrosspointChanged(c->InputLine, c->OutputLine, c->HasPhysicalConnection());
    ProtectChanged(c->InputLine, c->OutputLine, c->ProtectPriority);
  }
}

// Gives -1 for an input that has no tile on this panel. One tile is enough, because only its line
// id and caption are used.
int TConnectionPanel::FirstInputTile(int hw) const {
  const auto it = inputsByHw_.find(hw);
  return it == inputsByHw_.end() ? -1 : it->second;
}

// Visits however many tiles the map holds for the output's hardware id. The change is made before
// TileChanged is called, so the listener sees the new state.
template <class Apply>
void TConnectionPanel::ForOutputs(int outputHw, Apply apply) {
  const auto [from, to] = outputsByHw_.equal_range(outputHw);
  for (auto it = from; it != to; ++it) {
    apply(Outputs[static_cast<size_t>(it->second)]);
    if (TileChanged) TileChanged(it->second, true);
  }
}

// Inputs without a tile here are ignored, so an output fed by such a line shows no name for it.
// The entry stores the logic line id rather than the hardware id; Release turns it back when it is
// needed.
void TConnectionPanel::CrosspointChanged(int inputHw, int outputHw, bool connected) {
  const int in = FirstInputTile(inputHw);
  if (in < 0) return;
  const TPanelTile& input = Inputs[static_cast<size_t>(in)];
  ForOutputs(outputHw, [&](TPanelTile& o) { o.SetInputConnected(input.IdLogicLine, input.Caption, connected); });
}

void TConnectionPanel::ProtectChanged(int inputHw, int outputHw, int protectPriority) {
  const int in = FirstInputTile(inputHw);
  if (in < 0) return;
  const TPanelTile& input = Inputs[static_cast<size_t>(in)];
  ForOutputs(outputHw, [&](TPanelTile& o) { o.SetInputProtected(input.IdLogicLine, input.Caption, protectPriority); });
}

// The selection is a reference to SelectedInput or SelectedOutput and is already -1 when
// TileChanged runs, hence the copy of the old index for the call.
void TConnectionPanel::Deselect(std::vector<TPanelTile>& tiles, int& selected, bool output) {
  if (selected < 0) return;
  const int was = selected;
  tiles[static_cast<size_t>(was)].Selected = false;
  selected = -1;
  if (TileChanged) TileChanged(was, output);
}

// Keeps at most one tile selected on a side. With tile 3 selected, a click on 5 reports 3 and then
// 5 as changed; a second click on 5 leaves the side at -1. An index out of range or a tile without
// a live line changes nothing, not even the present selection.
void TConnectionPanel::Select(std::vector<TPanelTile>& tiles, int& selected, int index, bool output) {
  if (index < 0 || index >= static_cast<int>(tiles.size()) || !tiles[static_cast<size_t>(index)].Known()) return;
  if (selected == index) {
    Deselect(tiles, selected, output);
    return;
  }
  Deselect(tiles, selected, output);
  tiles[static_cast<size_t>(index)].Selected = true;
  selected = index;
  if (TileChanged) TileChanged(index, output);
}

void TConnectionPanel::ClickInput(int index) { Select(Inputs, SelectedInput, index, false); }
void TConnectionPanel::ClickOutput(int index) { Select(Outputs, SelectedOutput, index, true); }

// Without both tiles nothing is sent and a single selection stays. The ids are read first, because
// the selections are dropped afterwards.
TTakeResult TConnectionPanel::Take(int userPriority, TTakeOptions options, const TCrosspointInfo& info) {
  if (SelectedInput < 0 || SelectedOutput < 0) return TTakeResult::Stopped;
  const int input = Inputs[static_cast<size_t>(SelectedInput)].HardwareId;
  const int output = Outputs[static_cast<size_t>(SelectedOutput)].HardwareId;
  // The panel's own rules apply whatever the caller put into the options.
  options.Rules = TTakeRules::Panel;
  const TTakeResult result = take_ ? take_->Take(input, output, userPriority, options, info) : TTakeResult::Stopped;
  // Both tiles lose their selection whatever the take came to, a refusal
  // by the priorities or protections included; only while the link is
  // down, when nothing was tried, the operator's choice stays.
  if (result != TTakeResult::NotConnected) {
    Deselect(Inputs, SelectedInput, false);
    Deselect(Outputs, SelectedOutput, true);
  }
  return result;
}

TTakeResult TConnectionPanel::Release(int input, int userPriority, TTakeOptions options) {
  bool fromInputTile = false;
  if (input == -1) {
    if (SelectedInput >= 0) {
      input = Inputs[static_cast<size_t>(SelectedInput)].IdLogicLine;
      fromInputTile = true;
    } else if (SelectedOutput >= 0 && Outputs[static_cast<size_t>(SelectedOutput)].Entries.size() == 1) {
      input = Outputs[static_cast<size_t>(SelectedOutput)].Entries.front().Input;
    }
  }
  // An input tile chosen without an output is let go here, while an output whose input could not
  // be settled stays selected for another try.
  if (input == -1 || SelectedOutput < 0) {
    if (fromInputTile) Deselect(Inputs, SelectedInput, false);
    return TTakeResult::Stopped;
  }
  const int output = Outputs[static_cast<size_t>(SelectedOutput)].HardwareId;
  // Looked up anew rather than through the tiles, since the caller may pass a line id directly.
  const TLVCLogicItem* in = live_ ? live_->FindLogicLine(input, true) : nullptr;
  TTakeResult result = TTakeResult::Stopped;
  if (!in || !take_) {
    qCInfo(lcViews) << "connection panel: release of input line" << input
                    << "not sent: the live model has no such line";
  } else {
    options.Rules = TTakeRules::Panel;
    result = take_->Release(in->HardwareId, output, userPriority, options);
  }
  // The selections go as with Take.
  if (result != TTakeResult::NotConnected) {
    // An input tile that played no part, because the caller named the input, keeps its selection.
    if (fromInputTile) Deselect(Inputs, SelectedInput, false);
    Deselect(Outputs, SelectedOutput, true);
  }
  return result;
}

// An empty text means both tiles are chosen and the take can go ahead.
QString TConnectionPanel::TakeMissing() const {
  if (SelectedInput < 0 && SelectedOutput < 0)
    return Translate(QStringLiteral("Choose an input and an output first: nothing was taken."));
  if (SelectedInput < 0) return Translate(QStringLiteral("Choose an input too: nothing was taken."));
  if (SelectedOutput < 0) return Translate(QStringLiteral("Choose an output too: nothing was taken."));
  return {};
}

// Has to be asked before Release, which may clear the very selection this looks at.
QString TConnectionPanel::ReleaseMissing() const {
  // An output alone, fed or protected by other than exactly one input,
  // releases nothing without a word. Without an output the release lets go
  // of an input tile it was given: nothing is chosen afterwards, whatever
  // was before, and the line asks for both.
  if (SelectedOutput >= 0) return {};
  return Translate(QStringLiteral("Choose an input and an output first: nothing was released."));
}

// --- tiles ----------------------------------------------------------------------------

TPanelTileWidget::TPanelTileWidget(TConnectionPanel& panel, int index, bool output, QWidget* parent)
    : QWidget(parent), panel_(panel), index_(index), output_(output) {
  setObjectName(output ? QStringLiteral("frOutLine%1").arg(index) : QStringLiteral("frInLine%1").arg(index));
  setCursor(Qt::PointingHandCursor);
  const TPanelTile& t = output ? panel.Outputs[static_cast<size_t>(index)] : panel.Inputs[static_cast<size_t>(index)];
  // Qt gives no mouse events to a disabled widget, so a tile without a live line cannot be
  // clicked.
  setEnabled(t.Known());
  setToolTip(t.Caption);
  resize(125, 70);
}

// Height comes first here, unlike in resize. When less than the minimum is asked for, the sides
// differ: with a minimum width of 100, a present width of 140 and 80 requested, an output tile
// becomes 100 wide and an input tile stays at 140.
void TPanelTileWidget::SizeTo(int h, int w) {
  if (output_) {
    resize(std::max(w, minWidth_), std::max(h, minHeight_));
  } else {
    resize(w >= minWidth_ ? w : width(), h >= minHeight_ ? h : height());
  }
}

void TPanelTileWidget::paintEvent(QPaintEvent*) {
  const TPanelTile& t =
      output_ ? panel_.Outputs[static_cast<size_t>(index_)] : panel_.Inputs[static_cast<size_t>(index_)];
  QPainter p(this);
  // The whole tile is filled first and the inner part painted over it, so what remains visible of
  // this colour is the frame.
  p.fillRect(rect(), t.Selected ? Qt::yellow : Qt::black);
  const QRect inner = rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
  QLinearGradient g(inner.topLeft(), inner.bottomLeft());
  if (!t.Known()) {
    g.setColorAt(0, Qt::darkGray);
    g.setColorAt(1, Qt::gray);
  } else if (output_) {
    g.setColorAt(0, palette().color(QPalette::Highlight));
    g.setColorAt(1, QColor(0, 0, 128));
  } else {
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, QColor(128, 64, 64));
  }
  p.fillRect(inner, g);
  QFont f(QStringLiteral("Tahoma"), 8);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // Output tiles keep the lower part for the connected input. A tile 70 high has 64 inside the
  // frame, so the name gets 36; an input tile gives its name the full height.
  const int nameHeight = output_ ? inner.height() * 36 / 64 : inner.height();
  p.drawText(QRect(inner.left(), inner.top(), inner.width(), nameHeight), Qt::AlignCenter | Qt::TextWordWrap,
             t.Caption);
  if (!output_) return;
  const int y = inner.top() + nameHeight + 5 - kBorder;
  // Leaves room for the padlock on the right. A tile 125 wide has 119 inside, so the label is 94
  // wide, and the padlock starts at 102 and still ends inside the frame. The lower bound of 0 is
  // for very narrow tiles.
  const QRect label(inner.left(), y, std::max(0, inner.width() - kPadlock - 9), 16);
  p.fillRect(label, Qt::white);
  p.setPen(Qt::black);
  p.drawText(label, Qt::AlignCenter, t.InputsText());
  if (t.Padlock()) {
    DrawPadlock(p, QRect(label.right() + 6, y, kPadlock, kPadlock));
  }
}

void TPanelTileWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (output_)
    panel_.ClickOutput(index_);
  else
    panel_.ClickInput(index_);
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so a double
// click toggles the selection once. Only the name part counts: on a tile 70 high, positions above
// 39.
void TPanelTileWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const int nameHeight = (height() - 2 * kBorder) * 36 / 64 + kBorder;
  if (output_ && event->position().y() < nameHeight && NameDoubleClicked) NameDoubleClicked(index_);
}

// --- the window ---------------------------------------------------------------------

TfmLVCConnectionPanel::TfmLVCConnectionPanel(TLvcSession& session, QWidget* parent)
    : QWidget(parent), Panel(session.Live.get(), session.Take.get()), session_(session) {
  setObjectName(QStringLiteral("fmLVCConnectionPanel"));
  setWindowTitle(Translate(QStringLiteral("Connection Panel View")));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  resize(1150, 555);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* title = new QWidget(this);
  title->setObjectName(QStringLiteral("paConnectionView"));
  title->setFixedHeight(40);
  auto* titleLayout = new QHBoxLayout(title);
  auto* caption = new QLabel(Translate(QStringLiteral("Connection Panel View")), title);
  caption->setStyleSheet(QStringLiteral("color: white; font-weight: bold"));
  titleLayout->addWidget(caption);
  // The panel's message line: why the last command was not carried out.
  lbMessage = new QLabel(title);
  lbMessage->setObjectName(QStringLiteral("lbMessage"));
  lbMessage->setStyleSheet(QStringLiteral("color: yellow"));
  lbMessage->setWordWrap(true);
  titleLayout->addWidget(lbMessage, 1);
  auto* tbExit = new QToolButton(title);
  tbExit->setObjectName(QStringLiteral("tbExit"));
  tbExit->setText(Translate(QStringLiteral("Exit")));
  connect(tbExit, &QToolButton::clicked, this, [this] { CloseView(this); });
  titleLayout->addWidget(tbExit);
  layout->addWidget(title);

  auto* controls = new QWidget(this);
  controls->setObjectName(QStringLiteral("pnlControls"));
  controls->setFixedHeight(kControlsHeight);
  // Two rows of buttons beside the connection's type, colour and comment:
  // every caption stays whole in a panel as narrow as its tiles.
  auto* grid = new QGridLayout(controls);
  grid->setContentsMargins(4, 4, 4, 4);
  int placed = 0;
  const auto place = [&](QWidget* w) {
    // Four buttons to a row, in the order of the place calls: the sixth one has placed at 5 and
    // goes to row 1, column 1. Columns 4 and 5 are taken by the type, the colour and the comment.
    grid->addWidget(w, placed / 4, placed % 4);
    ++placed;
  };
  btCustom = new QPushButton(Translate(QStringLiteral("Custom...")), controls);
  btCustom->setObjectName(QStringLiteral("btCustom"));
  auto toggle = [&](const char* name, const char* text) {
    auto* b = new QToolButton(controls);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Translate(QString::fromUtf8(text)));
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    place(b);
    return b;
  };
  place(btCustom);
  ckProtect = toggle("ckProtect", "Protect");
  ckUnprotect = toggle("ckUnprotect", "Unprotect");
  ckOverride = toggle("ckOverride", "Override");
  // Protect and Unprotect exclude each other but may both be off. Only switching on acts, so the
  // answering toggle of the other button ends there.
  connect(ckProtect, &QToolButton::toggled, this, [this](bool on) {
    if (on) ckUnprotect->setChecked(false);
  });
  connect(ckUnprotect, &QToolButton::toggled, this, [this](bool on) {
    if (on) ckProtect->setChecked(false);
  });
  auto button = [&](const char* name, const char* text) {
    auto* b = new QPushButton(Translate(QString::fromUtf8(text)), controls);
    b->setObjectName(QString::fromLatin1(name));
    place(b);
    return b;
  };
  sbLogicLineConnect = button("sbLogicLineConnect", "Take");
  sbLogicLineDisConnect = button("sbLogicLineDisConnect", "Release");
  sbDisconnect = button("sbDisconnect", " Disconnect");
  cbTypeConn = new QComboBox(controls);
  cbTypeConn->setObjectName(QStringLiteral("cbTypeConn"));
  grid->addWidget(cbTypeConn, 0, 4);
  cbColorConn = new QComboBox(controls);
  cbColorConn->setObjectName(QStringLiteral("cbColorConn"));
  FillColourCombo(*cbColorConn);
  grid->addWidget(cbColorConn, 1, 4);
  MemoConn = new QPlainTextEdit(controls);
  MemoConn->setObjectName(QStringLiteral("MemoConn"));
  connect(MemoConn, &QPlainTextEdit::textChanged, this, [this] {
    if (MemoConn->toPlainText().size() > kMaxComment) {
      // Without the blocker, setPlainText would emit textChanged again and re-enter this handler.
      const QSignalBlocker block(MemoConn);
      MemoConn->setPlainText(MemoConn->toPlainText().left(kMaxComment));
    }
  });
  grid->addWidget(MemoConn, 0, 5, 2, 1);
  grid->setColumnStretch(5, 1);
  layout->addWidget(controls);

  // Returns the tab widget; its parent is the pane, whose height resizeEvent sets.
  auto side = [&](const char* name, const char* page, const char* caption, const char* colour) {
    auto* pane = new QWidget(this);
    pane->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(pane);
    h->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QTabWidget(pane);
    tabs->setObjectName(QString::fromLatin1(page));
    tabs->setDocumentMode(true);
    h->addWidget(tabs, 1);
    auto* strip = new QLabel(Translate(QString::fromUtf8(caption)), pane);
    strip->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(QString::fromLatin1(colour)));
    h->addWidget(strip);
    layout->addWidget(pane, 1);
    return tabs;
  };
  PgCntrlInput = side("PnlIn", "PgCntrlInput", "INPUT", "red");
  PgCntrlOutput = side("PnlOut", "PgCntrlOutput", "OUTPUT", "blue");

  popCustom = new QMenu(this);
  QAction* rename = popCustom->addAction(Translate(QStringLiteral("Rename View...")));
  rename->setObjectName(QStringLiteral("RenameView1"));
  rename->setShortcut(QKeySequence(Qt::Key_F2));
  // Adding the action to the window as well lets F2 work while the menu is closed.
  addAction(rename);
  QAction* customize = popCustom->addAction(Translate(QStringLiteral("Customize...")));
  customize->setObjectName(QStringLiteral("Customize1"));
  connect(rename, &QAction::triggered, this, &TfmLVCConnectionPanel::RenameView1Click);
  connect(customize, &QAction::triggered, this, &TfmLVCConnectionPanel::Customize1Click);
  connect(btCustom, &QPushButton::clicked, this, [this] { popCustom->popup(btCustom->mapToGlobal(QPoint(5, 0))); });
  connect(sbLogicLineConnect, &QPushButton::clicked, this, &TfmLVCConnectionPanel::sbLogicLineConnectClick);
  connect(sbLogicLineDisConnect, &QPushButton::clicked, this, &TfmLVCConnectionPanel::sbLogicLineDisConnectClick);
  connect(sbDisconnect, &QPushButton::clicked, this, &TfmLVCConnectionPanel::sbDisconnectClick);

  ShowDisconnectDialog = [this](const TPanelTile& tile, bool allowed, int& input, bool& unprotect) {
    TfmLVCConnDisc dialog(this);
    return dialog.Execute(tile.Entries, allowed, input, unprotect);
  };
  ShowCustomize = [this](TPanelDefinition& definition) {
    return ShowConnPanCustom(session_, definition, UserPriority ? UserPriority() : 1, this);
  };
  // The priority is at least 1: without a live model or a getter it is 1, and a user priority of 0
  // is raised to 1.
  UserPriority = [this] {
    return session_.Live && session_.Live->GetUserPriority ? std::max(session_.Live->GetUserPriority(), 1) : 1;
  };

  Panel.TileChanged = [this](int index, bool output) {
    const QList<TPanelTileWidget*>& tiles = output ? OutputTiles : InputTiles;
    // The bounds check covers panel tiles that have no widget at the moment. The call only
    // schedules a repaint, so several changes in a row can end in one.
    if (index >= 0 && index < tiles.size()) tiles[index]->update();
  };
  if (session_.Live) {
    TLiveEvents& events = session_.Live->Events();
    // The events carry the state or priority between input and output, while the panel takes it
    // last; the lambdas put the order right.
    connect(&events, &TLiveEvents::CrosspointChanged, this,
            [this](int input, int state, int output) { Panel.CrosspointChanged(input, output, state != 0); });
    connect(&events, &TLiveEvents::ProtectChanged, this,
            [this](int input, int priority, int output) { Panel.ProtectChanged(input, output, priority); });
    // What the message line said about the lost link no longer holds.
    connect(&events, &TLiveEvents::LinkEstablished, this, [this] {
      // Compared by its text, so that a message of another kind, such as the one asking for an
      // input, stays.
      if (lbMessage->text() == TLogicTake::NotConnectedText()) lbMessage->clear();
    });
  }
  FillConnectionTypes();
}

// The callback holds a pointer to this window, so it is cut before the members it uses are
// destroyed.
TfmLVCConnectionPanel::~TfmLVCConnectionPanel() { Panel.TileChanged = nullptr; }

// Runs at construction and again for each rebuild, which puts the choice back to the first type.
// Without an engine, or when the query fails before its first row, the list is empty and a take is
// sent with type 0.
void TfmLVCConnectionPanel::FillConnectionTypes() {
  cbTypeConn->clear();
  if (!session_.Engine) return;
  try {
    QSqlQuery q =
        OpenSql(session_.Engine->ConnBook(), QStringLiteral("SELECT IdConnType, Name FROM ConnTypes ORDER BY Name"));
    while (q.next()) cbTypeConn->addItem(q.value(1).toString(), q.value(0).toInt());
  } catch (const EDatabaseError& e) {
    qCWarning(lcViews) << "connection panel: the connection types were not read:" << e.Message();
  }
  if (cbTypeConn->count() > 0) cbTypeConn->setCurrentIndex(0);
}

// The order matters: the tiles are children of the pages, so deleting the pages first would leave
// the lists with dangling pointers. The panel's own tiles go last, as the widgets refer to them by
// index.
void TfmLVCConnectionPanel::ClearPanel() {
  qDeleteAll(InputTiles);
  qDeleteAll(OutputTiles);
  InputTiles.clear();
  OutputTiles.clear();
  // Deleting a page also removes its tab, which is what brings the count down and ends the loop.
  for (QTabWidget* tabs : {PgCntrlInput, PgCntrlOutput})
    while (tabs->count() > 0) delete tabs->widget(0);
  Panel.Clear();
}

void TfmLVCConnectionPanel::BuildTiles() {
  FillConnectionTypes();
  Panel.Build(Definition);
  // 0 stands for tabs as wide as their captions need.
  const int tabWidth = Definition.LayerAutosize() ? 0 : kTabWidth;
  for (QTabWidget* tabs : {PgCntrlInput, PgCntrlOutput})
    tabs->setStyleSheet(tabWidth
                            ? QStringLiteral("QTabBar::tab { width: %1px; height: %2px }").arg(tabWidth).arg(kTabHeight)
                            : QStringLiteral("QTabBar::tab { height: %1px }").arg(kTabHeight));
  const int h = Definition.TileHeight();
  const int w = Definition.TileWidth();
  auto make = [&](const QList<TPanelPage>& pages, QTabWidget* tabs, bool output, QList<TPanelTileWidget*>& into) {
    for (const TPanelPage& page : pages) {
      auto* sheet = new QWidget;
      sheet->setProperty("layer", page.Layer);
      tabs->addTab(sheet, page.Caption);
      for (int index : page.Tiles) {
        auto* tile = new TPanelTileWidget(Panel, index, output, sheet);
        // A child made after its page is on show stays hidden until shown
        // itself: the current page of a visible tab widget is such a page.
        tile->show();
        tile->SetMinimum(h, w);
        tile->SizeTo(h, w);
        const TPanelTile& t =
            output ? Panel.Outputs[static_cast<size_t>(index)] : Panel.Inputs[static_cast<size_t>(index)];
        // Done after the sizing, because the position depends on the tile's real size. Column 3 of
        // row 2 with tiles of 100 by 60 is at 200, 60.
        tile->move((t.Column - 1) * tile->width(), (t.Row - 1) * tile->height());
        // A double click on an output's name only shows its inputs: the dialog is told that no
        // disconnection is allowed, and its answers are dropped.
        if (output)
          tile->NameDoubleClicked = [this](int i) {
            int input = -1;
            bool unprotect = false;
            ShowDisconnectDialog(Panel.Outputs[static_cast<size_t>(i)], false, input, unprotect);
          };
        // The pages and their tiles are walked in the order Build made them, so a widget's place
        // in this list equals its tile index; TileChanged relies on that.
        into << tile;
      }
    }
  };
  make(Panel.InputPages, PgCntrlInput, false, InputTiles);
  make(Panel.OutputPages, PgCntrlOutput, true, OutputTiles);
}

// Crosspoints are loaded after the tiles exist, since they are stored in them. Any selection is
// lost. Updates are held back so that the half-built panel is not painted.
void TfmLVCConnectionPanel::Rebuild() {
  setUpdatesEnabled(false);
  ClearPanel();
  BuildTiles();
  Panel.LoadCrosspoints();
  if (Definition.ButtonAutosize()) ArrangeTiles();
  FitTiles();
  setUpdatesEnabled(true);
}

void TfmLVCConnectionPanel::FitTiles() {
  // Each side holds its tab bar and a row of tiles at least, whatever size
  // the window was given: a fresh panel in a small desk would otherwise
  // give its pages no height at all.
  const int side = Definition.Empty() ? 0 : kTabHeight + std::max(Definition.TileHeight(), 16);
  // With tiles 70 high a side needs 35 for the tabs plus 70, so the minimum is 161 + 2 * 105 =
  // 371. An empty definition needs just the 161.
  setMinimumHeight(kFixedHeights + 2 * side);
  // Inside an MDI area the frame decides the size of this window, so the frame is what has to
  // grow. Neither branch ever shrinks anything.
  if (QWidget* frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
    frame->resize(frame->size().expandedTo(frame->minimumSizeHint()));
  else
    resize(size().expandedTo(minimumSize()));
}

// Rebuilds after a failed read too, so that the tiles match whatever the definition then holds;
// the caller learns of the failure from the result.
bool TfmLVCConnectionPanel::LoadView(const QByteArray& stream) {
  QString error;
  const bool ok = Definition.LoadStream(stream, &error);
  if (!ok) qCWarning(lcViews) << "connection panel: the saved layout was not read:" << error;
  Rebuild();
  return ok;
}

// Spreads the tiles over the available space. Both sides use the cell size measured on the input
// side: a page 200 high with 2 rows and 1000 wide with 8 tiles per row gives cells of 125 by 100.
// The lower bounds of 1 prevent a division by zero for an empty definition.
void TfmLVCConnectionPanel::ArrangeTiles() {
  const int perRow = std::max(Definition.TilesPerRow(), 1);
  const int rows = std::max(Definition.RowCount(), 1);
  const QWidget* first = PgCntrlInput->count() > 0 ? PgCntrlInput->widget(0) : PgCntrlInput;
  const int cellH = first->height() / rows;
  const int cellW = PgCntrlInput->width() / perRow;
  for (const QList<TPanelTileWidget*>* tiles : {&InputTiles, &OutputTiles}) {
    QHash<QWidget*, int> placed;  // tiles already placed on each page
    for (TPanelTileWidget* tile : *tiles) {
      // A page not seen before starts at 0. With 8 per row the tenth tile has n at 9 and goes to
      // the second column of the second row, the same place Build gave it.
      const int n = placed[tile->parentWidget()]++;
      tile->SizeTo(cellH, cellW);
      tile->move((n % perRow) * tile->width(), (n / perRow) * tile->height());
    }
  }
}

void TfmLVCConnectionPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The two sides share the rest equally: at a height of 555 each gets (555 - 161) / 2 = 197. A
  // window lower than the fixed parts gives them 0 instead of a negative height.
  const int side = std::max(0, (height() - kFixedHeights) / 2);
  PgCntrlInput->parentWidget()->setFixedHeight(side);
  PgCntrlOutput->parentWidget()->setFixedHeight(side);
  if (Definition.ButtonAutosize()) ArrangeTiles();
}

TTakeOptions TfmLVCConnectionPanel::Options() const {
  return TTakeOptions{ckProtect->isChecked(), ckUnprotect->isChecked(), ckOverride->isChecked(), TTakeRules::Panel};
}

// For results other than a link that is down the message line is emptied, which also removes the
// message of an earlier press. A refusal gets a warning box instead.
void TfmLVCConnectionPanel::ShowRefusal(TTakeResult result) const {
  // Only the link that is down is said on the message line; the mixing
  // rule ends a take without a word.
  lbMessage->setText(result == TTakeResult::NotConnected && session_.Take ? session_.Take->Reason : QString());
  if (result == TTakeResult::Refused) MessageDlg(TLogicTake::RefusalText(), MsgDlgType::Warning, mbOK);
}

void TfmLVCConnectionPanel::ResetConnectionOptions() {
  if (cbTypeConn->count() > 0) cbTypeConn->setCurrentIndex(0);
  cbColorConn->setCurrentIndex(0);
  MemoConn->clear();
}

void TfmLVCConnectionPanel::sbLogicLineConnectClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The type, colour and comment go back to their first entries however
  // the take ends (without both tiles, refused, failed), except while the
  // link is down: nothing was tried, and what the operator typed and chose
  // stays for the next try.
  struct Restore {
    TfmLVCConnectionPanel* w;
    bool reset = true;
    // Runs on each way out of the click, the early return included, so the wait cursor cannot be
    // left behind.
    ~Restore() {
      if (reset) w->ResetConnectionOptions();
      QApplication::restoreOverrideCursor();
    }
  } restore{this};
  // Take is not reached in this case, so a single selected tile stays selected and the operator
  // only has to add the other one.
  if (const QString missing = Panel.TakeMissing(); !missing.isEmpty()) {
    lbMessage->setText(missing);
    return;
  }
  TCrosspointInfo info;
  info.Colour = cbColorConn->currentData().toUInt();
  info.Comment = MemoConn->toPlainText().left(kMaxComment);
  info.ConnectionType = cbTypeConn->currentIndex() >= 0 ? cbTypeConn->currentData().toInt() : 0;
  info.UserId = session_.Live && session_.Live->GetUserId ? session_.Live->GetUserId() : 0;
  const TTakeResult result = Panel.Take(UserPriority(), Options(), info);
  // Set before the result is shown, and read by the destructor when the method ends.
  restore.reset = result != TTakeResult::NotConnected;
  ShowRefusal(result);
}

void TfmLVCConnectionPanel::sbLogicLineDisConnectClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Read before Release clears the selections; afterwards the text would ask for tiles that had in
  // fact been chosen.
  const QString missing = Panel.ReleaseMissing();
  // With -1 the panel finds the input itself, from the input tile or the output's single entry.
  const TTakeResult result = Panel.Release(-1, UserPriority(), Options());
  QApplication::restoreOverrideCursor();
  if (!missing.isEmpty())
    lbMessage->setText(missing);
  else
    ShowRefusal(result);
}

void TfmLVCConnectionPanel::sbDisconnectClick() {
  // What the line said of an earlier press no longer holds.
  lbMessage->clear();
  if (Panel.SelectedOutput < 0) return;
  const TPanelTile& tile = Panel.Outputs[static_cast<size_t>(Panel.SelectedOutput)];
  // An output with nothing connected or protected has nothing to offer in the dialog.
  if (tile.Entries.isEmpty()) return;
  // With the link down nothing is asked: the line says why.
  if (session_.Live && session_.Live->RefusesCommand("the disconnection of the panel")) {
    lbMessage->setText(TLogicTake::NotConnectedText());
    return;
  }
  int input = -1;
  bool unprotect = false;
  if (!ShowDisconnectDialog(tile, true, input, unprotect)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The dialog's unprotect answer serves as the override as well, and the toggles on the panel are
  // not consulted. As the input is named here, a selected input tile keeps its selection.
  const TTakeResult result =
      Panel.Release(input, UserPriority(), TTakeOptions{false, unprotect, unprotect, TTakeRules::Panel});
  QApplication::restoreOverrideCursor();
  ShowRefusal(result);
}

// The dialog works on the window's own definition; when it is not confirmed, the tiles stay as
// they are.
void TfmLVCConnectionPanel::Customize1Click() {
  if (!ShowCustomize(Definition)) return;
  Rebuild();
}

void TfmLVCConnectionPanel::RenameView1Click() {
  QString name = windowTitle();
  if (!InputQuery(Translate(QStringLiteral("Connection View")), Translate(QStringLiteral("Rename")), name)) return;
  // A name of nothing but spaces is ignored, while an accepted one is used as typed, outer spaces
  // included.
  if (name.trimmed().isEmpty()) return;
  setWindowTitle(name);
  if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->setWindowTitle(name);
}

// --- the kind ---------------------------------------------------------------------------

QWidget* TConnectionPanelKind::Create(TLvcSession& session, const TViewFormOpen&, QWidget* parent) {
  return new TfmLVCConnectionPanel(session, parent);
}

bool TConnectionPanelKind::LoadView(QWidget* window, const TViewForm& row) {
  auto* panel = qobject_cast<TfmLVCConnectionPanel*>(window);
  if (!panel) return false;
  // Counts as loaded: the window stays as it was constructed, without tiles, until it is
  // customized.
  if (row.FieldDefs.isEmpty()) return true;  // a panel saved before it was customised
  return panel->LoadView(row.FieldDefs);
}

// A window of another class leaves the row untouched.
void TConnectionPanelKind::SaveView(QWidget* window, TViewForm& row) {
  if (auto* panel = qobject_cast<TfmLVCConnectionPanel*>(window)) row.FieldDefs = panel->GetViewStream();
}

}  // namespace talmaro
