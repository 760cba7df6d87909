/*
 * Shows the live alarm table sorted by event type and passes the operator's enable, disable,
 * resume and pause requests to the controller. The list holds just an order of indexes into the
 * live table, so texts, images and button states are read from the live row at the moment they are
 * asked for. A change in the table comes in through AlarmChanged, which rebuilds the order, and
 * the Changed callback then redraws the grid and the detail card. A switch goes the other way: the
 * button acts on the current row, and after a Yes the live row is altered, the command is sent and
 * Changed fires.
 */
#include "control/views/uLVCAlarm.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// The question of each switch, by its state byte.
constexpr const char* kQuestions[] = {"Enable alarm?", "Disable alarm?", "Resume alarm?", "Pause alarm?"};

// The small pictures of the grid's image columns, drawn once.
QIcon ImageIcon(int image) {
  // The position in this table is the value of TLVCAlarmList::Image, from imDisabled (0, grey) to
  // imAlarmOn (4, red), so both must keep the same order.
  static const QColor colours[] = {QColor(160, 160, 160), QColor(0, 160, 0), QColor(0, 120, 220), QColor(230, 170, 0),
                                   QColor(220, 0, 0)};
  static QIcon icons[5];
  // imNone is -1 and ends here: a null icon leaves the cell without a picture.
  if (image < 0 || image > 4) return {};
  // Drawn at first use and not at program start, because a QPixmap needs the running GUI
  // application.
  if (icons[image].isNull()) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[image]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 12, 12);
    icons[image] = QIcon(pixmap);
  }
  return icons[image];
}

}  // namespace

// --- the list ---------------------------------------------------------------------------

TLVCAlarmList::TLVCAlarmList(TdmLVCStatus* live, TdmNetwork* link) : live_(live), link_(link) { Reload(); }

// Clearing first means that a list without a live model ends up empty. The sort is stable, so
// alarms of the same event type keep their order in the table: rows typed A, B, A give the order
// 1, 0, 2.
void TLVCAlarmList::Reload() {
  order_.clear();
  if (live_) {
    const auto& rows = live_->memAlarms.Rows;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) order_.push_back(i);
    std::stable_sort(order_.begin(), order_.end(), [&rows](int a, int b) {
      return rows[static_cast<size_t>(a)].EventType > rows[static_cast<size_t>(b)].EventType;
    });
  }
  // The constructor also comes through here, before anyone could set Changed, so the first load
  // notifies nobody and the window has to show the rows itself.
  if (Changed) Changed();
}

// Two checks are needed: the grid row against the order, then the stored index against the live
// table, which may have shrunk since the last Reload. The pointer leads into the table's own
// vector and is good only until its rows change.
const TAlarmRow* TLVCAlarmList::Row(int row) const {
  if (!live_ || row < 0 || row >= Count()) return nullptr;
  const auto index = static_cast<size_t>(order_[static_cast<size_t>(row)]);
  if (index >= live_->memAlarms.Rows.size()) return nullptr;
  return &live_->memAlarms.Rows[index];
}

// Casting const away is sound here because live_ points to a model that is not const; the const
// comes from Row's signature alone.
TAlarmRow* TLVCAlarmList::MutableRow(int row) { return const_cast<TAlarmRow*>(Row(row)); }

// A linear search from the top, so if two rows carried the same event the upper one in the grid
// would be returned.
int TLVCAlarmList::RowOfEvent(int hwEvent) const {
  for (int row = 0; row < Count(); ++row)
    if (Row(row)->IdHwEvent == hwEvent) return row;
  return -1;
}

QString TLVCAlarmList::Text(int row, int column) const {
  const TAlarmRow* r = Row(row);
  if (!r) return {};
  switch (column) {
    case colName:
      return r->AlarmName;
    case colAlias:
      return r->AlarmAlias;
    case colEvent:
      return r->SystemEventDesc;
    case colEventType:
      return r->EventType;
    case colEnabled:
      return r->IsEnabled ? Translate(QStringLiteral("Enabled")) : Translate(QStringLiteral("Disabled"));
    case colStatus:
      // The conditions 0, 1 and 3 have a caption; another value, 2 included, shows an empty text.
      switch (r->AlarmCondition) {
        case 0:
          return Translate(QStringLiteral("Off"));
        case 1:
          return Translate(QStringLiteral("Running"));
        case 3:
          return Translate(QStringLiteral("Paused"));
        default:
          return {};
      }
    case colAlarmOn:
      return r->AlarmON ? Translate(QStringLiteral("Alarm ON")) : QString();
    default:
      return {};
  }
}

TLVCAlarmList::Image TLVCAlarmList::CellImage(int row, int column) const {
  const TAlarmRow* r = Row(row);
  if (!r) return imNone;
  switch (column) {
    case colEnabled:
      return r->IsEnabled ? imEnabled : imDisabled;
    case colStatus:
      // Off (0) and Running (1) share one picture, so the text of the cell, which the grid gives
      // as a tooltip, is what tells them apart.
      switch (r->AlarmCondition) {
        case 0:
        case 1:
          return imRunning;
        case 3:
          return imPaused;
        default:
          return imNone;
      }
    case colAlarmOn:
      return r->AlarmON ? imAlarmOn : imNone;
    default:
      return imNone;
  }
}

bool TLVCAlarmList::AlarmOnStyle(int row) const {
  const TAlarmRow* r = Row(row);
  return r && r->AlarmON;
}

// A disabled alarm offers Enable alone. For an enabled one Resume follows the paused condition
// while Pause follows AlarmON, so the two do not depend on each other: condition 3 with AlarmON
// false gives Disable and Resume.
TLVCAlarmList::Buttons TLVCAlarmList::ButtonsFor(int row) const {
  const TAlarmRow* r = Row(row);
  Buttons b;
  if (!r) return b;
  if (r->IsEnabled) {
    b.Disable = true;
    b.Resume = r->AlarmCondition == 3;
    b.Pause = r->AlarmON;
  } else {
    b.Enable = true;
  }
  return b;
}

// The checks run from cheap to intrusive: the row must exist and the link must not refuse before
// the operator is asked. True means that the row was changed, not that the controller received the
// command; a failed send is only logged.
bool TLVCAlarmList::Apply(int row, Switch what) {
  TAlarmRow* r = MutableRow(row);
  if (!r) return false;
  // With the link down the alarm keeps its state and nothing is asked.
  if (link_ && link_->RefusesCommand("the alarm switch")) return false;
  // The switch value is the index into kQuestions, so swPause (3) asks "Pause alarm?". An answer
  // other than Yes leaves the row untouched.
  if (MessageDlg(Translate(QString::fromUtf8(kQuestions[what])), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return false;
  // The live row is changed at once, without waiting for the controller's reply. Resume and Pause
  // write 1 and 3, the same conditions that Text, CellImage and ButtonsFor read, so a paused alarm
  // offers Resume at the next redraw.
  switch (what) {
    case swEnable:
      r->IsEnabled = true;
      break;
    case swDisable:
      r->IsEnabled = false;
      break;
    case swResume:
      r->AlarmCondition = 1;
      break;
    case swPause:
      r->AlarmCondition = 3;
      break;
  }
  const int hwEvent = r->IdHwEvent;
  if (!link_ || !link_->SendAlarmStatus(hwEvent, what))
    qCWarning(lcViews) << "the alarm switch of event" << hwEvent << "was not sent: the controller is not connected";
  // The order is not rebuilt here: a switch leaves EventType alone, so the sort still holds.
  if (Changed) Changed();
  return true;
}

// --- the grid ---------------------------------------------------------------------------

TAlarmGridModel::TAlarmGridModel(TLVCAlarmList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

// A full reset makes the view forget its current cell and selection; ShowRows puts the current row
// back afterwards.
void TAlarmGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

// A table has no child rows, so a valid parent must answer 0 here and in columnCount.
int TAlarmGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.Count(); }

int TAlarmGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : TLVCAlarmList::ColumnCount;
}

QVariant TAlarmGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row();
  const int column = index.column();
  // The columns from colEnabled to the end (4, 5 and 6) show a picture in place of their text,
  // which moves to the tooltip. A new text column therefore has to stand before colEnabled in the
  // enum.
  const bool imageColumn = column >= TLVCAlarmList::colEnabled;
  switch (role) {
    case Qt::DisplayRole:
      return imageColumn ? QVariant() : QVariant(list_.Text(row, column));
    case Qt::ToolTipRole:
      return list_.Text(row, column);
    case Qt::DecorationRole:
      return imageColumn ? QVariant(ImageIcon(list_.CellImage(row, column))) : QVariant();
    case Qt::BackgroundRole:
      if (column == TLVCAlarmList::colAlarmOn) return list_.AlarmOnStyle(row) ? QColor(Qt::red) : QColor(Qt::white);
      return {};
    case Qt::ForegroundRole:
      if (column == TLVCAlarmList::colAlarmOn) return list_.AlarmOnStyle(row) ? QColor(Qt::white) : QColor(Qt::black);
      return {};
    default:
      return {};
  }
}

QVariant TAlarmGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The captions stand in the order of the Column enum, and the check against ColumnCount keeps
  // the index inside this array.
  static const char* const headers[] = {"Alarm Name", "Alarm Alias", "Event",   "Event Type",
                                        "Enabled",    "Status",      "Alarm ON"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= TLVCAlarmList::ColumnCount)
    return {};
  return Translate(QString::fromUtf8(headers[section]));
}

// --- the window -------------------------------------------------------------------------

TfmLVCAlarm::TfmLVCAlarm(TLvcSession& session, QWidget* parent)
    : QWidget(parent), List(session.Live.get(), session.Link.get()) {
  setObjectName(QStringLiteral("fmLVCAlarm"));
  setWindowTitle(Translate(QStringLiteral("Alarm Status View")));
  auto* layout = new QVBoxLayout(this);
  tbMain = new QToolBar(this);
  btEnable = tbMain->addAction(Translate(QStringLiteral("Enable")));
  btEnable->setObjectName(QStringLiteral("btEnable"));
  btDisable = tbMain->addAction(Translate(QStringLiteral("Disable")));
  btDisable->setObjectName(QStringLiteral("btDisable"));
  btResume = tbMain->addAction(Translate(QStringLiteral("Resume")));
  btResume->setObjectName(QStringLiteral("btResume"));
  btPause = tbMain->addAction(Translate(QStringLiteral("Pause")));
  btPause->setObjectName(QStringLiteral("btPause"));
  tbMain->addSeparator();
  tbClose = tbMain->addAction(Translate(QStringLiteral("Close")));
  MarkViewTakesRights(this);
  MarkViewCloseControl(tbClose);
  tbClose->setObjectName(QStringLiteral("tbClose"));
  layout->addWidget(tbMain);

  model_ = new TAlarmGridModel(List, this);
  cxgAlarms = new QTableView(this);
  cxgAlarms->setObjectName(QStringLiteral("cxgAlarms"));
  cxgAlarms->setModel(model_);
  cxgAlarms->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgAlarms->setSelectionMode(QAbstractItemView::SingleSelection);
  cxgAlarms->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgAlarms->verticalHeader()->hide();
  cxgAlarms->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(cxgAlarms, 1);

  // The detail card of the current alarm.
  auto* card = new QFormLayout;
  lbInitDelay = new QLabel(this);
  lbEndDelay = new QLabel(this);
  lbMacroOn = new QLabel(this);
  lbMacroOff = new QLabel(this);
  mmAlarmData = new QPlainTextEdit(this);
  mmAlarmData->setReadOnly(true);
  mmAlarmData->setMaximumHeight(80);
  card->addRow(Translate(QStringLiteral("Init. Delay")), lbInitDelay);
  card->addRow(Translate(QStringLiteral("End Delay")), lbEndDelay);
  card->addRow(Translate(QStringLiteral("Macro ON")), lbMacroOn);
  card->addRow(Translate(QStringLiteral("Macro OFF")), lbMacroOff);
  card->addRow(Translate(QStringLiteral("Alarm Data")), mmAlarmData);
  layout->addLayout(card);

  connect(btEnable, &QAction::triggered, this, [this] { Switch(TLVCAlarmList::swEnable); });
  connect(btDisable, &QAction::triggered, this, [this] { Switch(TLVCAlarmList::swDisable); });
  connect(btResume, &QAction::triggered, this, [this] { Switch(TLVCAlarmList::swResume); });
  connect(btPause, &QAction::triggered, this, [this] { Switch(TLVCAlarmList::swPause); });
  connect(tbClose, &QAction::triggered, this, [this] { CloseView(this); });
  // The selection model exists only once setModel has run, and a later setModel would bring a new
  // one without this connection.
  connect(cxgAlarms->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { dsAlarmsDataChange(); });
  if (session.Live) connect(&session.Live->Events(), &TLiveEvents::AlarmChanged, this, [this] { List.Reload(); });
  // Set once the grid, buttons and labels exist, because ShowRows touches them. The list was
  // already filled in the initialiser, hence the direct call that follows.
  List.Changed = [this] { ShowRows(); };
  ShowRows();
  // The window opens wide enough for every column of the list.
  WidenForColumns(*this, cxgAlarms);
}

// Without a current cell the first row counts as current, so the buttons and the card have an
// alarm to show; -1 is left for an empty list.
int TfmLVCAlarm::CurrentRow() const {
  const QModelIndex current = cxgAlarms->currentIndex();
  return current.isValid() ? current.row() : (List.Count() > 0 ? 0 : -1);
}

void TfmLVCAlarm::SetCurrentRow(int row) {
  if (row >= 0 && row < List.Count()) cxgAlarms->setCurrentIndex(model_->index(row, 0));
  // Called directly because choosing the row that is already current emits no currentRowChanged. A
  // row outside the list leaves the current one as it is.
  dsAlarmsDataChange();
}

void TfmLVCAlarm::ShowRows() {
  // The current alarm stays current when the rows are read anew.
  const QModelIndex current = cxgAlarms->currentIndex();
  // Copied before the rows are set again, since dsAlarmsDataChange overwrites currentEvent_. The
  // event identifies the alarm even when the new sort moves it to another row.
  const int currentEvent = currentEvent_;
  model_->Reload();
  FitColumns(cxgAlarms);
  int row = List.RowOfEvent(currentEvent);
  // The alarm is gone, so the nearest old position is taken: old row 4 with 3 rows left gives
  // min(4, 2) = 2. With no current cell the start is 0, and an empty list gives -1, which selects
  // nothing.
  if (row < 0) row = std::min(std::max(current.row(), 0), List.Count() - 1);
  if (row >= 0) cxgAlarms->setCurrentIndex(model_->index(row, 0));
  dsAlarmsDataChange();
}

// Without a row the four buttons go off, the card is emptied and currentEvent_ returns to -1, so
// nothing of the former alarm stays visible.
void TfmLVCAlarm::dsAlarmsDataChange() {
  const int row = CurrentRow();
  const TLVCAlarmList::Buttons b = List.ButtonsFor(row);
  btEnable->setEnabled(b.Enable);
  btDisable->setEnabled(b.Disable);
  btResume->setEnabled(b.Resume);
  btPause->setEnabled(b.Pause);
  const TAlarmRow* r = List.Row(row);
  currentEvent_ = r ? r->IdHwEvent : -1;
  lbInitDelay->setText(r ? QString::number(r->InitDelay) : QString());
  lbEndDelay->setText(r ? QString::number(r->EndDelay) : QString());
  lbMacroOn->setText(r ? r->MacroONName : QString());
  lbMacroOff->setText(r ? r->MacroOFFName : QString());
  mmAlarmData->setPlainText(r ? r->AlarmData : QString());
}

void TfmLVCAlarm::Switch(TLVCAlarmList::Switch what) { List.Apply(CurrentRow(), what); }

QWidget* TAlarmViewKind::Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) {
  (void)open;
  return new TfmLVCAlarm(session, parent);
}

}  // namespace talmaro
