// The editor's frame (opening, page choice, result, closing), the line card
// pages and the DSP card page.

#include "setup/shell/uCardSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/DspLimits.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlChange.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "ui/TitleFit.h"

namespace talmaro {

namespace {

// The pages of the window, which takes the size of the page shown: the
// others (a page with wrapped notes among them) ask for no room.
class TPageStack final : public QStackedWidget {
 public:
  explicit TPageStack(QWidget* parent) : QStackedWidget(parent) {
    // The size hints below follow the current page, so a page change has to make the surrounding
    // layout ask for them again; otherwise it could keep the room of the page shown before.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
  }
  QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint(); }
  QSize minimumSizeHint() const override {
    return currentWidget() ? currentWidget()->minimumSizeHint() : QStackedWidget::minimumSizeHint();
  }
  // Only the current page decides whether height depends on width, so wrapped labels on a hidden
  // page have no influence. An empty stack answers false.
  bool hasHeightForWidth() const override { return currentWidget() && currentWidget()->hasHeightForWidth(); }
  int heightForWidth(int width) const override {
    return currentWidget() ? currentWidget()->heightForWidth(width) : QStackedWidget::heightForWidth(width);
  }
};

// A scroll area that asks for the whole of its page: the window shows the
// page whole where the screen has room, and scrolls it where not. A page
// that grows while the window is open (a line's editor shown under its
// list) grows the window with it, as far as the screen allows.
class TPageScrollArea final : public QScrollArea {
 public:
  explicit TPageScrollArea(QWidget* parent) : QScrollArea(parent) {
    // The page is stretched to the viewport and so follows the window's width. That is why the
    // horizontal bar can be off: minimumSizeHint keeps the area at least as wide as the page.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  void SetPages(QWidget* pages) {
    setWidget(pages);
    // A page whose content changes size posts a LayoutRequest to this widget. Watching for it is
    // how the area learns that the window may have to grow.
    pages->installEventFilter(this);
  }
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    // A page with wrapped notes is as high as it is at its own width.
    QSize page = widget()->sizeHint();
    // For example, a page hinting 400 x 300 whose wrapped labels need 340 at width 400 is asked
    // for as 400 x 340.
    if (widget()->hasHeightForWidth()) page.setHeight(widget()->heightForWidth(page.width()));
    return page + QSize(2 * frameWidth(), 2 * frameWidth());
  }
  QSize minimumSizeHint() const override {
    if (!widget()) return QScrollArea::minimumSizeHint();
    // As wide as the page, with room for the scroll bar; as low as a few
    // lines.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With a font height of 16 the minimum height is 8 * 16 = 128 pixels, however tall the page
    // is; the rest is reached by scrolling.
    return {widget()->minimumSizeHint().width() + bar + 2 * frameWidth(), 8 * fontMetrics().height()};
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // growPending_ folds a burst of layout requests into one queued GrowWindow call. The event is
    // still handed to the base class below, so normal layout handling goes on.
    if (watched == widget() && event->type() == QEvent::LayoutRequest && !growPending_) {
      // The pages' own layout answers the request first: the window grows
      // once it has.
      growPending_ = true;
      QMetaObject::invokeMethod(
          this, [this] { GrowWindow(); }, Qt::QueuedConnection);
    }
    return QScrollArea::eventFilter(watched, event);
  }

 private:
  // A window open on the screen grows where it stands, inside the screen
  // (one about to open takes its page's size as it opens: ui/TitleFit.h).
  void GrowWindow() {
    // Cleared before any resizing, so that a layout request caused by the growth itself can queue
    // another pass. That pass ends at the size comparison below once nothing more is wanted.
    growPending_ = false;
    QWidget* window = this->window();
    if (!window->isVisible()) return;
    const QSize before = window->size();
    // The cached hints are dropped and the window's layout is run again first, so that the
    // sizeHint read next belongs to the page as it is now.
    updateGeometry();
    if (window->layout()) window->layout()->activate();
    // Joining the hint with the present size means the hint never asks for less than the window
    // has: at 600 x 500 with a hint of 500 x 700 it asks for 600 x 700, which is then limited to
    // the screen.
    const QSize wanted = SizeInsideScreen(*window, window->sizeHint().expandedTo(window->size()));
    if (wanted == before) return;
    // Wider, it grows to both sides, its middle kept over what it stands on.
    const QRect grown(window->geometry().topLeft() - QPoint((wanted.width() - before.width()) / 2, 0), wanted);
    // Growing from 600 to 700 wide moves the left edge 50 pixels to the left, while the top edge
    // stays. FitInsideScreen then deals with a window that this move has put over the screen's
    // edge.
    window->setGeometry(grown);
    FitInsideScreen(*window);
  }

  bool growPending_ = false;
};

QString Tr(const char* text) { return Translate(QString::fromUtf8(text)); }

// A NULL column converts to 0 and so reads "No".
QString YesNo(const QVariant& v) { return v.toInt() != 0 ? Tr("Yes") : Tr("No"); }

}  // namespace

// ---- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QGridLayout(this);
  // Division rounded up: 5 items in 2 columns give (5 + 2 - 1) / 2 = 3 rows. A column count below
  // 1 is treated as 1.
  const int rows = static_cast<int>((items.size() + std::max(columns, 1) - 1) / std::max(columns, 1));
  for (qsizetype i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // The button's id is its position in the item list; ItemIndex, SetItemIndex and Item all rely
    // on this.
    buttons_->addButton(button, static_cast<int>(i));
    // Items run down each column first: with 3 rows, item 4 lands in row 4 % 3 = 1, column 4 / 3 =
    // 1.
    layout->addWidget(button, static_cast<int>(i) % std::max(rows, 1), static_cast<int>(i) / std::max(rows, 1));
  }
  // idClicked comes from a click, not from setChecked, so filling the group through SetItemIndex
  // does not set off Clicked.
  connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
}

// Gives -1 when no button is checked; callers test for a negative index.
int TRadioGroup::ItemIndex() const { return buttons_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // An index without a button, such as -1, yields null here and falls through to clearing the
  // whole group.
  if (QAbstractButton* button = buttons_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item chosen.
  buttons_->setExclusive(false);
  // An exclusive group does not let its checked button be unchecked, so the buttons are cleared
  // while exclusivity is off, and it is switched back on straight afterwards.
  for (QAbstractButton* b : buttons_->buttons()) b->setChecked(false);
  buttons_->setExclusive(true);
}

// Null for an index that has no item.
QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(buttons_->button(index)); }

int TRadioGroup::Count() const { return static_cast<int>(buttons_->buttons().size()); }

// ---- creation --------------------------------------------------------------

TfmSpecialBoards* TfmSpecialBoards::CreateForBoard(TSetupSession& session, QWidget* owner, int idBoard, int boardModel,
                                                   const QString& boardText, int rackSlot) {
  // Opened by board alone: the rack id is 0, and fromFrame is false, which also goes into the
  // choice of page in OpenPage.
  return new TfmSpecialBoards(session, owner, 0, idBoard, boardModel, boardText, rackSlot, false, false);
}

TfmSpecialBoards* TfmSpecialBoards::CreateForFrameBoard(TSetupSession& session, QWidget* owner, int idRack, int idBoard,
                                                        int boardModel, const QString& boardText, int rackSlot,
                                                        bool backup) {
  return new TfmSpecialBoards(session, owner, idRack, idBoard, boardModel, boardText, rackSlot, backup, true);
}

// Every page is built whatever the model, then OpenPage picks one and reads only that page's data.
// Database errors while opening are shown by Guard and do not leave the constructor, so a caller
// learns of a failed read through HasPage.
TfmSpecialBoards::TfmSpecialBoards(TSetupSession& session, QWidget* owner, int idRack, int idBoard, int boardModel,
                                   const QString& boardText, int rackSlot, bool backup, bool fromFrame)
    : QDialog(owner),
      session_(session),
      idRack_(idRack),
      idBoard_(idBoard),
      boardModel_(boardModel),
      rackSlot_(rackSlot),
      boardText_(boardText),
      backup_(backup),
      fromFrame_(fromFrame),
      row_(QString(), {QStringLiteral("IdBoard")}),
      lineRow_(QString(), {QStringLiteral("IdBoard"), QStringLiteral("LineNumber")}) {
  setObjectName(QStringLiteral("fmSpecialBoards"));
  setWindowTitle(Tr("Setup Board"));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  lbBoard = new QLabel(Tr("Board %1").arg(boardText), this);
  lbFrame = new QLabel(this);
  sbClose = new QToolButton(this);
  sbClose->setText(Tr("Close"));
  connect(sbClose, &QToolButton::clicked, this, &QDialog::close);
  header->addWidget(lbBoard);
  header->addWidget(lbFrame);
  header->addStretch();
  header->addWidget(sbClose);
  layout->addLayout(header);
  // The pages scroll where a page is taller than the screen leaves room for.
  auto* scroll = new TPageScrollArea(this);
  // The stack has to exist before the first AddPage and before the Build calls, which use it as
  // the parent of their pages.
  pcBoards = new TPageStack(scroll);
  scroll->SetPages(pcBoards);
  layout->addWidget(scroll);
  // The bare form of a model without a page.
  AddPage(TBoardPage::None, new QWidget(pcBoards));

  BuildLinePages();
  BuildDspPage();
  BuildMadiPages();
  BuildNetPages();

  // The transport router options only where the control units are shown.
  const bool cu = ReadSetting(session_.Settings, ini::ShowCU);
  // These controls can only be touched after the Build calls above.
  for (QWidget* w : {static_cast<QWidget*>(cbTransportRouter), static_cast<QWidget*>(lbTransportRouter),
                     static_cast<QWidget*>(cbTransportRouter413), static_cast<QWidget*>(lbTransportRouter413)})
    w->setVisible(cu);

  if (fromFrame) {
    // Gain is hidden for these models when opened from a frame. ConfigureLineGrid makes the same
    // test for the list's Gain column, so the two conditions have to change together. The hidden
    // spin box is still filled and written back with the line.
    if (boardModel == 8 || boardModel == 9 || boardModel == 10) {
      lbGainQX401->hide();
      seGainQX401->hide();
    }
    // BuildDspPage leaves the Processes choice hidden; only an editor opened from a frame offers
    // it.
    btProcesses->show();
    lbProcesses->show();
  }

  // The inner handler records that there is no page and rethrows, so that the outer Guard still
  // logs and shows the error.
  Guard([&] {
    try {
      OpenPage(fromFrame);
    } catch (const EDatabaseError&) {
      // A page that could not be read is not offered.
      hasPage_ = false;
      throw;
    }
  });
  // What the form does as it is made.
  changed_ = false;
  // Guarded separately, so a page that failed to open does not prevent this step. It runs for
  // every model and may load the session's DSP limits as a side effect.
  Guard([&] { ShowVUCapacity(); });
  FitToPage();
}

void TfmSpecialBoards::FitToPage() {
  // The window takes the size of the page shown, not of the largest page,
  // and no more than the screen.
  for (QWidget* page : pages_)
    if (page)
      page->setSizePolicy(page == pcBoards->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                          page == pcBoards->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // The new size policies only count in sizeHint once the layout has been activated, so this comes
  // before the resize.
  if (layout()) layout()->activate();
  resize(SizeInsideScreen(*this, sizeHint()));
}

void TfmSpecialBoards::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, as when a minimised window is restored.
  // Skipping it keeps the size the user gave the window.
  if (!event->spontaneous()) FitToPage();
}

TfmSpecialBoards::~TfmSpecialBoards() {
  // The children's signals must not reach a half-destroyed editor.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void TfmSpecialBoards::AddPage(TBoardPage page, QWidget* widget) {
  // The table is sized by QX420, which must therefore stay the highest page value; a higher one
  // would index past the end. Values never added remain null: FitToPage skips them, but OpenPage
  // and FillBound use their entry without a check.
  if (pages_.empty()) pages_.assign(static_cast<size_t>(TBoardPage::QX420) + 1, nullptr);
  pages_[static_cast<size_t>(page)] = widget;
  pcBoards->addWidget(widget);
}

QSpinBox* TfmSpecialBoards::Spin(QWidget* parent, int min, int max, int step, bool buttonsOnly) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(min, max);
  spin->setSingleStep(step);
  // A read-only line edit blocks typing, while the arrows still step the value.
  if (buttonsOnly)
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setReadOnly(true);
  return spin;
}

// Creates the two buttons and hands them out through the references. Nothing is connected here,
// and the returned layout has no parent yet, so the caller must do both.
QHBoxLayout* TfmSpecialBoards::OkCancel(QPushButton*& ok, QPushButton*& cancel, QWidget* parent) {
  auto* buttons = new QHBoxLayout;
  ok = new QPushButton(Tr("OK"), parent);
  cancel = new QPushButton(Tr("Cancel"), parent);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  return buttons;
}

// The check box and the spin box go back through the references, unconnected and without values;
// binding and filling them is up to the caller.
QGroupBox* TfmSpecialBoards::AutoBackupGroup(QCheckBox*& enabled, QSpinBox*& partner, const QString& partnerCaption,
                                             QWidget* parent) {
  auto* group = new QGroupBox(Tr(" Autobackup"), parent);
  auto* form = new QFormLayout(group);
  enabled = new QCheckBox(Tr("Enabled"), group);
  partner = Spin(group, 1, 21);
  form->addRow(enabled);
  form->addRow(partnerCaption, partner);
  return group;
}

QSpinBox* TfmSpecialBoards::BoundSpin(QSpinBox* spin, const QString& column) {
  // Setting the value while a page is being filled also emits valueChanged; filling_ keeps that
  // from being recorded as an edit. Unlike Bound, this does not register the control, so FillBound
  // will not load it and its value must be set elsewhere.
  connect(spin, &QSpinBox::valueChanged, this, [this, column](int value) {
    if (!filling_) row_.Set(column, value);
  });
  return spin;
}

QSqlDatabase TfmSpecialBoards::Kernel() const { return session_.Engine->ConnKernel(); }

// Runs a handler and turns a database error into a log entry and a message box. The handler stops
// where it threw and whatever it had already set stays set; other exception types pass through.
void TfmSpecialBoards::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "card settings of board" << idBoard_ << "not read or written:" << e.Message();
    MessageDlg(e.Message(), MsgDlgType::Error, mbOK);
  }
}

QCheckBox* TfmSpecialBoards::Bound(QCheckBox* box, const QString& column) {
  // Registered for FillBound, which loads the box from the row. The connection below covers the
  // other direction: a toggle changes the row in memory, not the database.
  bound_.emplace_back(box, column);
  connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
    if (!filling_) row_.SetBool(column, on);
  });
  return box;
}

void TfmSpecialBoards::FillBound() {
  filling_ = true;
  // bound_ holds boxes of several pages, but row_ belongs to the current page's table alone. The
  // ancestor test keeps columns of other tables from being asked of it.
  for (const auto& [box, column] : bound_)
    if (pages_[static_cast<size_t>(page_)]->isAncestorOf(box)) box->setChecked(row_.Bool(column));
  filling_ = false;
}

// Picks the page from the model and takes one of four routes: nothing to load for the bare form, a
// line list, the DSP work mode or router list, or a single row per board loaded into row_ and
// copied into the controls.
void TfmSpecialBoards::OpenPage(bool fromFrame) {
  page_ = BoardPageOf(boardModel_, fromFrame);
  pcBoards->setCurrentWidget(pages_[static_cast<size_t>(page_)]);
  if (page_ == TBoardPage::None) return;

  // The dereference below relies on IsLinePage being true only for pages that CurrentLinePage
  // knows; for any other page that returns null.
  if (IsLinePage(page_)) {
    OpenLinePage(*CurrentLinePage());
    return;
  }
  // The DSP page has no row to edit: its mode is read here and written directly by its buttons.
  if (page_ == TBoardPage::QX420) {
    lbFrame->clear();
    ShowDspWorkMode();
    return;
  }
  lbFrame->hide();
  sbClose->setVisible(page_ == TBoardPage::QXRVLN);
  if (page_ == TBoardPage::QXRVLN) {
    OpenRouterList();
    return;
  }
  // The constructor made row_ without a table name; the real table is known only now that the page
  // is chosen.
  row_ = TCardRow(BoardPageTable(page_), {QStringLiteral("IdBoard")});
  if (!row_.Load(Kernel(), {idBoard_})) {
    hasPage_ = false;
    return;
  }
  FillBound();
  // FillBound has just reset filling_, so it is raised again for the page's own loader, whose
  // setValue and setChecked calls would otherwise count as edits.
  filling_ = true;
  switch (page_) {
    case TBoardPage::Madi:
      LoadMadiPage();
      break;
    case TBoardPage::QX413:
      LoadQX413Page();
      break;
    case TBoardPage::QX414:
      LoadQX414Page();
      break;
    case TBoardPage::QX415:
      LoadQX415Page();
      break;
    case TBoardPage::QX416:
      LoadQX416Page();
      break;
    case TBoardPage::QX417:
      LoadQX417Page();
      break;
    case TBoardPage::QX418:
      LoadQX418Page();
      break;
    case TBoardPage::QX419:
      LoadQX419Page();
      break;
    default:
      break;
  }
  filling_ = false;
  // Reached only by the single-row pages; the others have returned by now and leave the title
  // alone here.
  setWindowTitle(SetupBoardCaption(rackSlot_, boardText_));
}

// Close, Escape and the close button of the window all end here. The code passed in is ignored:
// the result depends on changed_ alone, and edits not yet posted are dropped.
void TfmSpecialBoards::done(int) {
  row_.Cancel();
  lineRow_.Cancel();
  if (lineList_) lineList_->Close();
  QDialog::done(changed_ ? Accepted : Rejected);
}

// Drops the pending row edit, then leaves by way of done, so the dialog still reports Accepted if
// something was saved earlier.
void TfmSpecialBoards::CancelRowAndClose() {
  row_.Cancel();
  close();
}

// ---- line pages --------------------------------------------------------------

TfmSpecialBoards::TLinePage* TfmSpecialBoards::CurrentLinePage() {
  switch (page_) {
    case TBoardPage::QX401:
      return &qx401_;
    case TBoardPage::QX402:
      return &qx402_;
    case TBoardPage::QX403:
      return &qx403_;
    default:
      return nullptr;
  }
}

// Builds what the three line cards share: the list, its edit button and a panel hidden until a
// line is edited. The click handlers keep a reference to the page, so it must be a member that
// lives as long as the editor, never a temporary.
QWidget* TfmSpecialBoards::LinePageWidget(TLinePage& page) {
  auto* w = new QWidget(pcBoards);
  auto* layout = new QVBoxLayout(w);
  page.Grid = new QTableView(w);
  page.Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  page.Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  page.Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  page.Grid->verticalHeader()->hide();
  layout->addWidget(page.Grid);
  page.Edit = new QPushButton(Tr("Edit Line"), w);
  layout->addWidget(page.Edit);
  page.Panel = new QWidget(w);
  auto* form = new QFormLayout(page.Panel);
  page.LineNumber = new QLabel(page.Panel);
  page.Style = new QLabel(page.Panel);
  form->addRow(Tr("Line Number:"), page.LineNumber);
  form->addRow(Tr("Line Style:"), page.Style);
  layout->addWidget(page.Panel);
  page.Panel->hide();
  auto* buttons = new QHBoxLayout;
  page.Ok = new QPushButton(Tr("OK"), page.Panel);
  page.Cancel = new QPushButton(Tr("Cancel"), page.Panel);
  buttons->addWidget(page.Ok);
  buttons->addWidget(page.Cancel);
  // Line number and style take form rows 0 and 1, and the buttons follow last. The cards insert
  // their own controls from row 2 on, which pushes the buttons down.
  form->addRow(buttons);
  connect(page.Edit, &QPushButton::clicked, this, [this, &page] { Guard([&] { LineEdit(page); }); });
  connect(page.Ok, &QPushButton::clicked, this, [this, &page] { Guard([&] { LineOk(page); }); });
  connect(page.Cancel, &QPushButton::clicked, this, [this, &page] { LineCancel(page); });
  return w;
}

void TfmSpecialBoards::BuildLinePages() {
  auto addPage = [this](TBoardPage page, QWidget* w) { AddPage(page, w); };

  // QX401
  qx401_.Page = TBoardPage::QX401;
  QWidget* w = LinePageWidget(qx401_);
  // These members are second names for the widgets just made, not widgets of their own.
  gdQX401 = qx401_.Grid;
  sbEditQX401 = qx401_.Edit;
  pnEditQX401 = qx401_.Panel;
  lbLineQX401 = qx401_.LineNumber;
  lbStyleQX401 = qx401_.Style;
  biOkQX401 = qx401_.Ok;
  biCancelQX401 = qx401_.Cancel;
  auto* form = static_cast<QFormLayout*>(pnEditQX401->layout());
  lbGainQX401 = new QLabel(Tr("Gain:"), pnEditQX401);
  seGainQX401 = new QSpinBox(pnEditQX401);
  // A spin box clamps what it is given, so both the value shown by Fill and the one stored by
  // Write lie between -12 and 12.
  seGainQX401->setRange(-12, 12);
  cbPhaseQX401 = new QCheckBox(Tr("Invert Phase"), pnEditQX401);
  form->insertRow(2, lbGainQX401, seGainQX401);
  form->insertRow(3, cbPhaseQX401);
  // Called by LineEdit once lineRow_ is loaded; Write is its counterpart in LineOk, just before
  // the row is posted.
  qx401_.Fill = [this] {
    cbPhaseQX401->setChecked(lineRow_.Bool(QStringLiteral("Phase")));
    seGainQX401->setValue(lineRow_.Int(QStringLiteral("Gain")));
    if (seGainQX401->isVisible()) seGainQX401->setFocus();
  };
  qx401_.Write = [this] {
    lineRow_.SetBool(QStringLiteral("Phase"), cbPhaseQX401->isChecked());
    lineRow_.Set(QStringLiteral("Gain"), seGainQX401->value());
  };
  addPage(TBoardPage::QX401, w);

  // QX402
  qx402_.Page = TBoardPage::QX402;
  w = LinePageWidget(qx402_);
  gdQX402 = qx402_.Grid;
  sbEditQX402 = qx402_.Edit;
  pnEditQX402 = qx402_.Panel;
  lbLineQX402 = qx402_.LineNumber;
  lbStyleQX402 = qx402_.Style;
  biOkQX402 = qx402_.Ok;
  biCancelQX402 = qx402_.Cancel;
  form = static_cast<QFormLayout*>(pnEditQX402->layout());
  cbPhaseQX402 = new QCheckBox(Tr("Invert Phase"), pnEditQX402);
  rgFrequency = new TRadioGroup(Tr("Sampling Frequency"),
                                {Tr("48 kHz (default)"), Tr("32 kHz"), Tr("44,1 kHz"), Tr("96 kHz")}, pnEditQX402);
  rgFrequency->setToolTip(Tr("Output sampling frequency. Note that it applies for stereo pairs."));
  form->insertRow(2, cbPhaseQX402);
  form->insertRow(3, rgFrequency);
  qx402_.Fill = [this] {
    cbPhaseQX402->setChecked(lineRow_.Bool(QStringLiteral("Phase")));
    // lineIOType_ was set by LineEdit from the selected list row. Only type 2 lines show the
    // frequency; a NULL frequency leaves all four choices unchecked.
    const bool output = lineIOType_ == 2;
    rgFrequency->setVisible(output);
    if (output)
      rgFrequency->SetItemIndex(
          lineRow_.Value(QStringLiteral("Frequency")).isNull() ? -1 : lineRow_.Int(QStringLiteral("Frequency")));
  };
  // The frequency is deliberately absent from this row write; AfterPost stores it through
  // SetFrequency.
  qx402_.Write = [this] { lineRow_.SetBool(QStringLiteral("Phase"), cbPhaseQX402->isChecked()); };
  qx402_.AfterPost = [this] {
    // Runs between the post and the commit in LineOk. It is skipped when Fill has hidden the group
    // or no choice is checked, so an unset frequency is not overwritten. Choosing "32 kHz" passes
    // index 1.
    if (!rgFrequency->isHidden() && rgFrequency->ItemIndex() >= 0)
      SetFrequency(Kernel(), idBoard_, lineRow_.Int(QStringLiteral("LineNumber")), rgFrequency->ItemIndex());
  };
  addPage(TBoardPage::QX402, w);

  // QX403
  qx403_.Page = TBoardPage::QX403;
  w = LinePageWidget(qx403_);
  gdQX403 = qx403_.Grid;
  sbEditQX403 = qx403_.Edit;
  pnEditQX403 = qx403_.Panel;
  lbLineQX403 = qx403_.LineNumber;
  lbStyleQX403 = qx403_.Style;
  btOkQX403 = qx403_.Ok;
  btCancelQX403 = qx403_.Cancel;
  form = static_cast<QFormLayout*>(pnEditQX403->layout());
  seGainQX403 = new QSpinBox(pnEditQX403);
  seGainQX403->setRange(-12, 12);
  cbPhaseQX403 = new QCheckBox(Tr("Invert Phase"), pnEditQX403);
  cbPhantom = new QCheckBox(Tr("Phantom"), pnEditQX403);
  rgMicType =
      new TRadioGroup(QString(), {Tr("Line"), Tr("Micro Low Sensitivity"), Tr("Micro High Sensitivity")}, pnEditQX403);
  form->insertRow(2, Tr("Gain:"), seGainQX403);
  form->insertRow(3, cbPhaseQX403);
  form->insertRow(4, cbPhantom);
  form->insertRow(5, rgMicType);
  // "Phantom" writes straight into the line's row.
  connect(cbPhantom, &QCheckBox::toggled, this, [this](bool on) {
    // The change reaches the database only when LineOk posts the row, and LineCancel drops it.
    // Write therefore has no need to handle this column.
    if (!filling_) lineRow_.SetBool(QStringLiteral("Phantom"), on);
  });
  qx403_.Fill = [this] {
    cbPhaseQX403->setChecked(lineRow_.Bool(QStringLiteral("Phase")));
    seGainQX403->setValue(lineRow_.Int(QStringLiteral("Gain")));
    cbPhantom->setChecked(lineRow_.Bool(QStringLiteral("Phantom")));
    // Only type 1 lines offer phantom power, microphone type and an adjustable gain. For other
    // lines the controls are hidden or disabled but still filled, because Write stores gain and
    // microphone type in either case.
    const bool input = lineIOType_ == 1;
    cbPhantom->setVisible(input);
    rgMicType->setVisible(input);
    seGainQX403->setEnabled(input);
    rgMicType->SetItemIndex(lineRow_.Int(QStringLiteral("MicType")));
  };
  qx403_.Write = [this] {
    // A stored type with no matching item leaves the group unchecked; its index of -1 is then
    // written as 0, "Line". IsMic is derived from the same number, so the two columns agree.
    const int micType = rgMicType->ItemIndex() < 0 ? 0 : rgMicType->ItemIndex();
    lineRow_.SetBool(QStringLiteral("Phase"), cbPhaseQX403->isChecked());
    lineRow_.Set(QStringLiteral("Gain"), seGainQX403->value());
    lineRow_.SetBool(QStringLiteral("IsMic"), IsMicType(micType));
    lineRow_.Set(QStringLiteral("MicType"), micType);
  };
  addPage(TBoardPage::QX403, w);
}

void TfmSpecialBoards::ConfigureLineGrid(TLinePage& page) {
  TKernelDataSet& list = *lineList_;
  page.Grid->setModel(&list);
  const auto show = [&](const QString& column, const QString& title) {
    const int c = list.record().indexOf(column);
    // A column missing from this card's query is passed over, which lets one function serve all
    // three lists.
    if (c < 0) return;
    page.Grid->setColumnHidden(c, false);
    list.setHeaderData(c, Qt::Horizontal, title);
  };
  // Everything is hidden first, so a column added to a query stays out of sight until it is named
  // here. The order on screen is that of the query, not of these calls.
  for (int c = 0; c < list.columnCount(); ++c) page.Grid->setColumnHidden(c, true);
  show(QStringLiteral("LineNumber"), page.Page == TBoardPage::QX403 ? Tr("Line Num.") : Tr("Line Number"));
  show(QStringLiteral("LineTypeDesc"), Tr("Line Type"));
  show(QStringLiteral("IOTypeDesc"), Tr("I/O Type"));
  if (page.Page != TBoardPage::QX402) show(QStringLiteral("Gain"), Tr("Gain"));
  if (page.Page == TBoardPage::QX402) show(QStringLiteral("Frequency"), Tr("Sampling Frequency"));
  if (page.Page == TBoardPage::QX403) {
    show(QStringLiteral("Phantom"), Tr("Phantom"));
    show(QStringLiteral("MicLine"), Tr("MIC/LINE"));
  }
  show(QStringLiteral("Phase"), Tr("Inv. Phase"));
  // The gain column stays hidden on the cards without gain.
  if (page.Page == TBoardPage::QX401 && fromFrame_ && (boardModel_ == 8 || boardModel_ == 9 || boardModel_ == 10))
    page.Grid->setColumnHidden(list.record().indexOf(QStringLiteral("Gain")), true);
  page.Grid->resizeColumnsToContents();
}

void TfmSpecialBoards::OpenLinePage(TLinePage& page) {
  // The grid uses this object as its model without owning it; lineList_ keeps it alive.
  lineList_ = std::make_unique<TKernelDataSet>(QStringLiteral("qryLines"), LineListSql(page.Page));
  lineList_->SetDisplayText(QStringLiteral("Gain"),
                            [](const QVariant& v) { return QStringLiteral("%1 db").arg(v.toInt()); });
  lineList_->SetDisplayText(QStringLiteral("Phase"), YesNo);
  lineList_->SetDisplayText(QStringLiteral("Phantom"), YesNo);
  lineList_->SetDisplayText(QStringLiteral("Frequency"), [](const QVariant& v) { return FrequencyText(v); });
  lineList_->Open(Kernel(), {idBoard_});
  // A board without lines counts as having no page, and EditBoardSettings then does not show the
  // dialog.
  hasPage_ = lineList_->rowCount() > 0;
  lineRow_ = TCardRow(BoardPageTable(page.Page), {QStringLiteral("IdBoard"), QStringLiteral("LineNumber")});
  ConfigureLineGrid(page);
  if (hasPage_) {
    const QSqlRecord first = lineList_->record(0);
    lbFrame->setText(Tr("Frame: %1 Frame Slot: %2")
                         .arg(first.value(QStringLiteral("IdRack")).toInt())
                         .arg(first.value(QStringLiteral("RackSlot")).toInt()));
    // Gives the list a current row, so that the edit button has a line to work on straight away.
    page.Grid->selectRow(0);
  }
  sbClose->show();
}

void TfmSpecialBoards::LineEdit(TLinePage& page) {
  if (!lineList_ || lineList_->rowCount() == 0) return;
  // Without a current row the first line is edited.
  const int r = page.Grid->currentIndex().isValid() ? page.Grid->currentIndex().row() : 0;
  const QSqlRecord line = lineList_->record(r);
  // The line is read afresh from its table by board and line number, not taken from the list. If
  // it can no longer be loaded, the panel stays closed.
  if (!lineRow_.Load(Kernel(), {idBoard_, line.value(QStringLiteral("LineNumber"))})) return;
  lineIOType_ = line.value(QStringLiteral("IOType")).toInt();
  page.LineNumber->setText(line.value(QStringLiteral("LineNumber")).toString());
  // Button and list are locked while the panel is open, so the selection cannot leave the loaded
  // line. LineOk depends on this when it restores the row.
  page.Edit->setEnabled(false);
  page.Grid->setEnabled(false);
  page.Style->setText(line.value(QStringLiteral("LineTypeDesc")).toString());
  page.Panel->show();
  // Filled once shown: the gain edit takes the focus only when visible.
  filling_ = true;
  page.Fill();
  filling_ = false;
}

void TfmSpecialBoards::LineOk(TLinePage& page) {
  // Without a row being edited there is nothing to post.
  if (!lineRow_.Editing()) return;
  page.Write();
  // Noted before the refresh, so the same row can be selected again afterwards.
  const int r = page.Grid->currentIndex().row();
  {
    // The row and the card's extra write share one change. If either throws, Commit is not
    // reached, and neither are the lines below: the panel stays open and changed_ is not set.
    TSqlChange change(Kernel());
    lineRow_.Post(Kernel());
    if (page.AfterPost) page.AfterPost();
    change.Commit();
  }
  page.Grid->setEnabled(false);
  lineList_->Refresh();
  // Titles and hidden columns are applied again to the refreshed list.
  ConfigureLineGrid(page);
  page.Grid->selectRow(r);
  page.Grid->setEnabled(true);
  page.Edit->setEnabled(true);
  page.Panel->hide();
  changed_ = true;
}

void TfmSpecialBoards::LineCancel(TLinePage& page) {
  lineRow_.Cancel();
  page.Grid->setEnabled(true);
  page.Edit->setEnabled(true);
  page.Panel->hide();
}

// ---- DSP card ------------------------------------------------------------------

void TfmSpecialBoards::BuildDspPage() {
  auto* w = new QWidget(pcBoards);
  auto* layout = new QGridLayout(w);
  auto* current = new QHBoxLayout;
  current->addWidget(new QLabel(Tr("This DSP board is currently being used for"), w));
  lbWorkMode = new QLabel(w);
  current->addWidget(lbWorkMode);
  current->addStretch();
  layout->addLayout(current, 0, 0, 1, 2);
  int row = 1;
  // Adds one button with its explanation at the next free grid row and returns both, as the
  // Processes pair has to be hidden and shown together.
  const auto add = [&](const char* caption, const char* text) {
    auto* button = new QPushButton(Tr(caption), w);
    auto* label = new QLabel(Tr(text), w);
    label->setWordWrap(true);
    layout->addWidget(button, row, 0);
    layout->addWidget(label, row, 1);
    ++row;
    return std::pair{button, label};
  };
  btBackUP = add("Set this board for Backup",
                 "This DSP will take control of the operations that another broken or removed DSP board was doing.")
                 .first;
  ColorSpeedButton2 =
      add("Set this board for standard use", "This board will be used for any purpose related to system needs.").first;
  btVU = add("Set this board for VU Meter", "This DSP Board will be used for VU Meter.").first;
  lbVUCapacity = new QLabel(w);
  lbVUCapacity->setWordWrap(true);
  // Takes a whole row under the VU button: the buttons use rows 1 to 3, this text row 4, Codecs
  // row 5 and Processes row 6.
  layout->addWidget(lbVUCapacity, row++, 0, 1, 2);
  btCodec = add("Set this board for Codecs", "This DSP Board will be used for Codecs.").first;
  std::tie(btProcesses, lbProcesses) =
      add("Set this board for Processes", "This DSP Board will be used for Processes.");
  btProcesses->hide();
  lbProcesses->hide();
  // The row is now 7, which is empty and takes up the spare height, keeping the buttons together
  // at the top.
  layout->setRowStretch(row, 1);

  // The number beside each button is the value handed to SetDspWorkMode. ShowVUCapacity counts
  // boards in mode 0, so the VU button's number and that count must stay the same.
  const std::pair<QPushButton*, int> modes[] = {
      {btBackUP, 4}, {ColorSpeedButton2, -1}, {btVU, 0}, {btCodec, 5}, {btProcesses, 2}};
  for (const auto& entry : modes) {
    const int mode = entry.second;
    connect(entry.first, &QPushButton::clicked, this, [this, mode] { Guard([&] { SetDspWorkModeClick(mode); }); });
  }
  AddPage(TBoardPage::QX420, w);
}

void TfmSpecialBoards::SetDspWorkModeClick(int mode) {
  changed_ = true;
  // Written at once, since this page has no OK or Cancel. The text is then read back from the
  // database, and the capacity is counted again because this board may have entered or left mode
  // 0.
  SetDspWorkMode(Kernel(), idBoard_, mode);
  ShowDspWorkMode();
  ShowVUCapacity();
}

void TfmSpecialBoards::ShowDspWorkMode() { lbWorkMode->setText(DspWorkModeText(GetDspWorkMode(Kernel(), idBoard_))); }

void TfmSpecialBoards::ShowVUCapacity() {
  TDspLimits& limits = session_.DspLimits;
  // A maximum of 0 is taken as not loaded yet. The reference points into the session, so the
  // limits read here serve the editors opened later as well.
  if (limits.MaxVumeter == 0) limits = LoadDspLimits(false);
  const int n = CountDspBoardsInMode(Kernel(), 0);
  lbVUCapacity->setText(VuCapacityText(n, limits.MaxVumeter, limits.MaxOutputsByDSPVumeter));
}

// ---- entry points ----------------------------------------------------------------

bool EditBoardSettings(TSetupSession& session, const TBoardToEdit& board, QWidget* parent) {
  // The form is owned here despite having a parent; it is destroyed on return, which also removes
  // it from the parent's children.
  std::unique_ptr<TfmSpecialBoards> form(TfmSpecialBoards::CreateForFrameBoard(
      session, parent, board.IdRack, board.IdBoard, board.BoardModel, board.BoardText, board.RackSlot, board.Backup));
  // A board whose page is absent or could not be read reports no change, without the dialog being
  // shown.
  if (!form->HasPage()) return false;
  return form->exec() == QDialog::Accepted;
}

bool ShowSpecialBoards(TSetupSession& session, int idBoard, int boardModel, const QString& boardText, int rackSlot,
                       QWidget* parent) {
  std::unique_ptr<TfmSpecialBoards> form(
      TfmSpecialBoards::CreateForBoard(session, parent, idBoard, boardModel, boardText, rackSlot));
  // HasPage is not consulted on this route, so a model without a page opens the bare form.
  return form->exec() == QDialog::Accepted;
}

}  // namespace talmaro
