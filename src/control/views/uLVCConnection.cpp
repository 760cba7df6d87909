#include "control/views/uLVCConnection.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPixmap>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/FieldDefsStream.h"
#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "control/core/udmLVCStatus.h"
#include "control/views/ConnectionColours.h"
#include "control/views/GridPictures.h"
#include "control/views/LineEditors.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "control/views/uLVCPhysicalConnection.h"
#include "control/views/udmLVCDatabase.h"
#include "database/SecurityObjects.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

constexpr int kShowAllPriority = 31;
constexpr int kFollowUpMs = 300;
const QString kGridName = QStringLiteral("cxgConnView");

int OrMinusOne(const QVariant& v) { return v.isNull() ? -1 : v.toInt(); }

// A translated text with two "%s" places, filled in order.
QString WithPair(const char* text, const QString& a, const QString& b) {
  QString t = Translate(QString::fromUtf8(text));
  const qsizetype first = t.indexOf(QStringLiteral("%s"));
  if (first >= 0) t.replace(first, 2, QStringLiteral("%1"));
  const qsizetype second = t.indexOf(QStringLiteral("%s"));
  if (second >= 0) t.replace(second, 2, QStringLiteral("%2"));
  return t.arg(a, b);
}

// The visible columns: header, the row's text, and its picture (null for
// a column of text).
struct TColumn {
  const char* Header;
  QString (*Text)(const TConnectionRow&);
  QVariant (*Picture)(const TConnectionRow&) = nullptr;
};
QString NoText(const TConnectionRow&) { return {}; }
const TColumn kColumns[] = {
    {"Processed", NoText,
     [](const TConnectionRow& r) { return r.Processed ? QVariant(ProcessedPicture()) : QVariant(); }},
    {"Color", NoText,
     [](const TConnectionRow& r) { return QVariant(ColourBox(ConnectionColour(quint32(r.IdColor)))); }},
    {"Input Name", [](const TConnectionRow& r) { return r.InputName; }},
    {"Input Description", [](const TConnectionRow& r) { return r.InputAlias; }},
    {"Input Line Type", [](const TConnectionRow& r) { return r.InputDescLineType; }},
    {"Connected", NoText,
     [](const TConnectionRow& r) { return QVariant(ConnectedPicture(r.Direction == QStringLiteral("1"))); }},
    {"Protected", NoText,
     [](const TConnectionRow& r) { return r.Protected ? QVariant(PadlockPicture()) : QVariant(); }},
    {"Output Name", [](const TConnectionRow& r) { return r.OutputName; }},
    {"Output Description", [](const TConnectionRow& r) { return r.OutputAlias; }},
    {"Output Line Type", [](const TConnectionRow& r) { return r.OutputDescLineType; }},
    {"C. Pri.", [](const TConnectionRow& r) { return QString::number(r.ConnectPriority); }},
    {"P. Pri.", [](const TConnectionRow& r) { return QString::number(r.ProtectPriority); }},
    {"Users", [](const TConnectionRow& r) { return r.Users; }},
    {"Date-Time", [](const TConnectionRow& r) { return r.DateTimeInfo; }},
    {"Type", [](const TConnectionRow& r) { return r.Type; }},
    {"Comment", [](const TConnectionRow& r) { return r.Comment; }},
};
constexpr int kConnectPriorityColumn = 10;
constexpr int kProtectPriorityColumn = 11;

}  // namespace

// --- the rows -------------------------------------------------------------------

TConnectionList::TConnectionList(QSqlDatabase book, TdmLVCStatus* live, int userPriority,
                                 std::function<bool(int)> profileAllowed)
    : PriorityFilter(userPriority),
      book_(std::move(book)),
      live_(live),
      userPriority_(userPriority),
      profileAllowed_(std::move(profileAllowed)) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  // From 1, so that a list made at once is due for its first refresh.
  Clock = [timer] { return timer->elapsed() + 1'000'000; };
  tiAuto.setSingleShot(true);
  tiAuto.setInterval(kFollowUpMs);
  QObject::connect(&tiAuto, &QTimer::timeout, &tiAuto, [this] { tiAutoTimer(); });
}

void TConnectionList::TogglePriorityFilter() {
  PriorityFilter = PriorityFilter == kShowAllPriority ? userPriority_ : kShowAllPriority;
  RefreshConnections();
}

bool TConnectionList::RefreshConnections() {
  // A refresh asked for while one runs (a change that came meanwhile) is
  // left to the follow-up, which reads the table after it.
  if (refreshing_) {
    tiAuto.start();
    return true;
  }
  refreshing_ = true;
  const auto done = qScopeGuard([this] { refreshing_ = false; });
  int keepIn = -1, keepOut = -1;
  if (Current >= 0 && Current < static_cast<int>(Rows.size())) {
    keepIn = Rows[static_cast<size_t>(Current)].InputLine;
    keepOut = Rows[static_cast<size_t>(Current)].OutputLine;
  }
  Rows.clear();
  Current = -1;
  // The statement is prepared once for each opening of the book: planning
  // the view's joins costs about as much as reading a few hundred of its
  // rows, and a reply of the controller is read at every refresh.
  if (!query_ || queryOn_.Changed(book_)) {
    query_ = std::make_unique<QSqlQuery>(book_);
    query_->setForwardOnly(true);
    queryOn_.Mark(book_);
    if (!query_->prepare(QStringLiteral("SELECT c.*, u.UserName AS Users, t.Name AS Type FROM vBook_Connections c "
                                        "LEFT JOIN Users u ON u.IdUser = c.IdUser "
                                        "LEFT JOIN ConnTypes t ON t.IdConnType = c.IdConnType "
                                        "WHERE COALESCE(c.ConnectPriority, -1) <= ?"))) {
      qCWarning(lcViews) << "connections list not read:" << query_->lastError().text();
      query_.reset();
      if (Refreshed) Refreshed();
      return false;
    }
  }
  QSqlQuery& q = *query_;
  // Once read (or refused), the statement is reset, so that it holds the
  // book for no one between refreshes.
  const auto reset = qScopeGuard([&q] { q.finish(); });
  q.bindValue(0, PriorityFilter);
  if (!q.exec()) {
    qCWarning(lcViews) << "connections list not read:" << q.lastError().text();
    if (Refreshed) Refreshed();
    return false;
  }
  const QSqlRecord rec = q.record();
  auto at = [&](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
  const int cols[] = {at("InputName"),
                      at("InputAlias"),
                      at("InputDescLineType"),
                      at("Direction"),
                      at("OutputName"),
                      at("OutputAlias"),
                      at("OutputDescLineType"),
                      at("InputLine"),
                      at("OutputLine"),
                      at("IdConnection"),
                      at("InputLogicLineType"),
                      at("OutputLogicLineType"),
                      at("ProtectPriority"),
                      at("ConnectPriority"),
                      at("InputIdHwLogicLine"),
                      at("OutputIdHwLogicLine"),
                      at("IdColor"),
                      at("IdUser"),
                      at("IdConnType"),
                      at("DateTimeInfo"),
                      at("Comment"),
                      at("InputProfile"),
                      at("OutputProfile"),
                      at("Users"),
                      at("Type")};
  while (q.next()) {
    auto v = [&](int i) { return q.value(cols[i]); };
    TConnectionRow r;
    r.InputProfile = v(21).toInt();
    r.OutputProfile = v(22).toInt();
    if (profileAllowed_ && !(profileAllowed_(r.InputProfile) && profileAllowed_(r.OutputProfile))) continue;
    r.InputName = v(0).toString();
    r.InputAlias = v(1).toString();
    r.InputDescLineType = v(2).toString();
    r.Direction = v(3).toString();
    r.OutputName = v(4).toString();
    r.OutputAlias = v(5).toString();
    r.OutputDescLineType = v(6).toString();
    r.InputLine = v(7).toInt();
    r.OutputLine = v(8).toInt();
    r.IdConnection = v(9).toInt();
    r.InputLogicLineType = v(10).toInt();
    r.OutputLogicLineType = v(11).toInt();
    r.ProtectNull = v(12).isNull();
    r.ProtectPriority = OrMinusOne(v(12));
    r.ConnectPriority = OrMinusOne(v(13));
    r.InputIdHwLogicLine = v(14).toInt();
    r.OutputIdHwLogicLine = v(15).toInt();
    r.IdColor = v(16).toInt();
    r.IdUser = v(17).toInt();
    r.IdConnType = v(18).toInt();
    r.DateTimeInfo = v(19).toString();
    r.Comment = v(20).toString();
    r.Users = v(23).toString();
    r.Type = v(24).toString();
    r.Protected = r.ProtectPriority != -1;
    Rows.push_back(std::move(r));
  }
  RefreshProcessed();
  if (!Rows.empty()) {
    Current = 0;
    auto same = [&](const TConnectionRow& r) { return r.InputLine == keepIn && r.OutputLine == keepOut; };
    auto sameInput = [&](const TConnectionRow& r) { return r.InputLine == keepIn; };
    auto it = std::find_if(Rows.begin(), Rows.end(), same);
    if (it == Rows.end()) it = std::find_if(Rows.begin(), Rows.end(), sameInput);
    if (it != Rows.end()) Current = static_cast<int>(it - Rows.begin());
  }
  if (Refreshed) Refreshed();
  return true;
}

void TConnectionList::RefreshProcessed() {
  for (TConnectionRow& r : Rows) {
    r.Processed = false;
    const TLVCLogicItem* in = live_ ? live_->GetLogicItem(r.InputIdHwLogicLine, true) : nullptr;
    if (!in) continue;
    for (int i = 0; i < in->CurrentLayers.Count() && !r.Processed; ++i) {
      const TLVCPhysicItem* p = in->CurrentLayers.GetPhysicItem(i);
      r.Processed = p && p->ProcessActive && p->DSPStream && p->DSPStream->HasActiveProcess();
    }
  }
}

void TConnectionList::RequestRefresh() {
  // Each change of a reply asks; the reply is read when it is all applied.
  if (live_ && live_->ApplyingChanges()) {
    owed_ = true;
    return;
  }
  const qint64 now = Clock();
  if (!refreshing_ && now - LastRefresh > Interval) {
    tiAuto.stop();
    LastRefresh = now;
    RefreshConnections();
  } else {
    tiAuto.start();
  }
}

void TConnectionList::RefreshIfDue() {
  const qint64 now = Clock();
  if (now - LastRefresh <= Interval) return;
  LastRefresh = now;
  RefreshConnections();
}

void TConnectionList::tiAutoTimer() {
  tiAuto.stop();
  LastRefresh = Clock();
  RefreshConnections();
}

void TConnectionList::ChangesApplied() {
  if (!owed_) return;
  owed_ = false;
  RequestRefresh();
}

bool TConnectionList::CanSelect(int row) const {
  if (row < 0 || row >= static_cast<int>(Rows.size())) return false;
  const TConnectionRow& r = Rows[static_cast<size_t>(row)];
  if (r.ProtectPriority >= 0) return userPriority_ >= r.ProtectPriority;
  return userPriority_ >= r.ConnectPriority;
}

QString TConnectionList::DisconnectQuestion(const QList<int>& rows) const {
  if (rows.isEmpty()) return {};
  if (rows.size() > 1) return Translate(QStringLiteral("Disconnect All Selected Crosspoints?"));
  const TConnectionRow& r = Rows[static_cast<size_t>(rows.front())];
  return WithPair("Disconnect < %s => %s > ?", r.InputName, r.OutputName);
}

QString TConnectionList::ProtectQuestion(const QList<int>& rows) const {
  if (rows.isEmpty()) return {};
  if (rows.size() > 1) return Translate(QStringLiteral("Change Protection of All Selected Crosspoints?"));
  const TConnectionRow& r = Rows[static_cast<size_t>(rows.front())];
  return WithPair("Change Protection < %s => %s > ?", r.InputName, r.OutputName);
}

QList<QByteArray> TConnectionList::DisconnectRecords(const QList<int>& rows) const {
  QList<QByteArray> out;
  if (!live_) return out;
  for (int at : rows) {
    if (at < 0 || at >= static_cast<int>(Rows.size())) continue;
    const TConnectionRow& r = Rows[static_cast<size_t>(at)];
    if (r.ProtectPriority != -1 || r.ConnectPriority > userPriority_) continue;
    out << live_->BuildCrosspointRecords(r.InputLine, r.OutputLine, false);
  }
  return out;
}

QByteArray TConnectionList::ProtectRecords(const QList<int>& rows) const {
  QByteArray out;
  for (int at : rows) {
    if (at < 0 || at >= static_cast<int>(Rows.size())) continue;
    const TConnectionRow& r = Rows[static_cast<size_t>(at)];
    int priority;
    if (r.ProtectPriority == -1)
      priority = userPriority_;
    else if (userPriority_ >= r.ProtectPriority)
      priority = 0;
    else
      continue;
    AppendHexTo(out, r.InputLine, 4);
    AppendHexTo(out, r.OutputLine, 4);
    AppendHexTo(out, priority, 2);
  }
  return out;
}

TDspMenuState TConnectionList::DspMenu(int row) const {
  TDspMenuState s;
  if (row < 0 || row >= static_cast<int>(Rows.size()) || !live_) return s;
  const TLVCLogicItem* in = live_->GetLogicItem(Rows[static_cast<size_t>(row)].InputIdHwLogicLine, true);
  if (!in) return s;
  for (int i = 0; i < in->CurrentLayers.Count(); ++i) {
    const TLVCPhysicItem* p = in->CurrentLayers.GetPhysicItem(i);
    if (p && p->ProcessActive && p->DSPStream) CheckDspMenu(s, *p->DSPStream);
  }
  ShowDspMenuFor(s, in->IsTestLine(), in->IsMultiplexLine(), in->IsDataLine());
  return s;
}

std::pair<int, int> TConnectionList::PhysicalPair(int row) const {
  const TConnectionRow& r = Rows[static_cast<size_t>(row)];
  const TLVCLogicItem* in = live_ ? live_->GetLogicItem(r.InputLine, true) : nullptr;
  const TLVCLogicItem* out = live_ ? live_->GetLogicItem(r.OutputLine, false) : nullptr;
  if (in && out && in->LogicLineType == 4 && out->LogicLineType == 4) return {out->PartnerId, in->PartnerId};
  return {r.InputLine, r.OutputLine};
}

// --- the grid -------------------------------------------------------------------

class TfmLVCConnection::TModel : public QAbstractTableModel {
 public:
  TModel(TConnectionList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(list_.Rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(std::size(kColumns));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TConnectionRow& r = list_.Rows[static_cast<size_t>(index.row())];
    const TColumn& c = kColumns[index.column()];
    if (role == Qt::DisplayRole) return c.Text(r);
    if (role == Qt::DecorationRole && c.Picture) return c.Picture(r);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (list_.CanSelect(index.row())) f |= Qt::ItemIsSelectable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    return Translate(QString::fromUtf8(kColumns[section].Header));
  }
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  TConnectionList& list_;
};

// --- the window ------------------------------------------------------------------

namespace {

int UserPriorityOf(TLvcSession& s) {
  return s.Live && s.Live->GetUserPriority ? std::max(s.Live->GetUserPriority(), 1) : 1;
}

std::function<bool(int)> ProfilesOf(TLvcSession& s) {
  TdmSecurity* security = s.Security.get();
  if (!security) return nullptr;
  return [security](int profile) {
    return security->AllowedProfiles && security->AllowedProfiles->FindProfile(profile) >= 0;
  };
}

}  // namespace

TfmLVCConnection::TfmLVCConnection(TLvcSession& session, QWidget* parent)
    : TfmLVCConnection(session, session.Engine ? session.Engine->ConnBook() : QSqlDatabase(), parent) {}

TfmLVCConnection::TfmLVCConnection(TLvcSession& session, QSqlDatabase book, QWidget* parent)
    : QWidget(parent),
      List(std::move(book), session.Live.get(), UserPriorityOf(session), ProfilesOf(session)),
      session_(session) {
  setObjectName(QStringLiteral("fmLVCConnection"));
  setWindowTitle(Translate(QStringLiteral("Connection View List")));
  List.Interval = ReadSetting(session.Settings, ini::ConnectionInterval);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tbMain = new QToolBar(this);
  tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout->addWidget(tbMain);
  tbPriority = new QToolButton(this);
  tbPriority->setObjectName(QStringLiteral("tbPriority"));
  tbPriority->setText(Translate(QStringLiteral("Priority")));
  tbPriority->setCheckable(true);
  QAction* priorityAction = tbMain->addWidget(tbPriority);
  priorityAction->setVisible(UserPriorityOf(session) < kShowAllPriority);
  connect(tbPriority, &QToolButton::clicked, this, [this] { List.TogglePriorityFilter(); });
  actDisconnect = tbMain->addAction(Translate(QStringLiteral("Disconnect")), this, &TfmLVCConnection::miClearClick);
  actDisconnect->setObjectName(QStringLiteral("actDisconnect"));
  actProtect = tbMain->addAction(Translate(QStringLiteral("Protect")), this, &TfmLVCConnection::miProtectClick);
  actProtect->setObjectName(QStringLiteral("actProtect"));
  popGain = new QMenu(this);
  popGain->addAction(Translate(QStringLiteral("Input Gain")), this, [this] { Gain(0); });
  popGain->addAction(Translate(QStringLiteral("Cross Gain")), this, [this] { Gain(1); });
  popGain->addAction(Translate(QStringLiteral("Output Gain")), this, [this] { Gain(2); });
  auto* tbGain = new QToolButton(this);
  tbGain->setText(Translate(QStringLiteral("Gain")));
  tbGain->setMenu(popGain);
  tbGain->setPopupMode(QToolButton::InstantPopup);
  tbMain->addWidget(tbGain);
  popDSP = MakeDspMenu(this, [this](int tag) { onDSPClick(tag); });
  connect(popDSP, &QMenu::aboutToShow, this, &TfmLVCConnection::popDSPPopup);
  auto* tbDSPFunc = new QToolButton(this);
  tbDSPFunc->setObjectName(QStringLiteral("tbDSPFunc"));
  tbDSPFunc->setText(Translate(QStringLiteral("DSP")));
  tbDSPFunc->setMenu(popDSP);
  tbDSPFunc->setPopupMode(QToolButton::InstantPopup);
  tbMain->addWidget(tbDSPFunc);
  tbMain->addAction(Translate(QStringLiteral("Details")), this, &TfmLVCConnection::PhysicConnections);
  MarkViewTakesRights(this);
  MarkViewCloseControl(tbMain->addAction(Translate(QStringLiteral("Exit")), this, [this] { CloseView(this); }));

  model_ = new TModel(List, this);
  cxgConnView = new QTableView(this);
  cxgConnView->setObjectName(kGridName);
  cxgConnView->setModel(model_);
  cxgConnView->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxgConnView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  cxgConnView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgConnView->verticalHeader()->hide();
  cxgConnView->setColumnHidden(kConnectPriorityColumn, true);
  cxgConnView->setColumnHidden(kProtectPriorityColumn, true);
  layout->addWidget(cxgConnView, 1);
  connect(cxgConnView, &QTableView::doubleClicked, this, &TfmLVCConnection::PhysicConnections);
  // The crosspoint a refresh keeps current is the one the operator last chose.
  connect(cxgConnView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) List.Current = current.row();
          });

  PopupMenu = new QMenu(this);
  PopupMenu->addAction(actDisconnect);
  PopupMenu->addAction(actProtect);
  PopupMenu->addAction(Translate(QStringLiteral("View Physical Connections")), this,
                       &TfmLVCConnection::PhysicConnections);
  PopupMenu->addSeparator();
  PopupMenu->addAction(Translate(QStringLiteral("Rename View")), this, &TfmLVCConnection::MiRenameClick);
  miEditView =
      PopupMenu->addAction(Translate(QStringLiteral("Edit View Columns")), this, &TfmLVCConnection::pmEditViewClick);
  miEditView->setCheckable(true);
  cxgConnView->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(cxgConnView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    actProtect->setCheckable(true);
    const int row = cxgConnView->currentIndex().row();
    actProtect->setChecked(row >= 0 && row < static_cast<int>(List.Rows.size()) &&
                           !List.Rows[static_cast<size_t>(row)].ProtectNull &&
                           List.Rows[static_cast<size_t>(row)].ProtectPriority >= 0);
    PopupMenu->popup(cxgConnView->viewport()->mapToGlobal(at));
  });

  List.Refreshed = [this] {
    const QSignalBlocker block(cxgConnView->selectionModel());
    model_->Reload();
    if (List.Current >= 0) cxgConnView->setCurrentIndex(model_->index(List.Current, 2));
    if (Physical) Physical->RefreshView();
  };
  ShowPhysical = [this](int input, int output) {
    TfmLVCPhysicalConnection window(List.Book(), session_.Live.get(), input, output, this);
    window.Editors = Editors;
    Physical = &window;
    window.exec();
    Physical = nullptr;
  };
  Editors = LineEditorsOf(session_, this);
  if (session.Live) {
    TLiveEvents& events = session.Live->Events();
    auto request = [this] { List.RequestRefresh(); };
    connect(&events, &TLiveEvents::CrosspointChanged, this, request);
    connect(&events, &TLiveEvents::ProtectChanged, this, request);
    connect(&events, &TLiveEvents::ConnectPriorityChanged, this, request);
    connect(&events, &TLiveEvents::InputGainChanged, this, request);
    connect(&events, &TLiveEvents::OutputGainChanged, this, request);
    connect(&events, &TLiveEvents::CrosspointGainChanged, this, request);
    connect(&events, &TLiveEvents::LogicDspChanged, this, request);
    connect(&events, &TLiveEvents::StatusTableRewritten, this, request);
    connect(&events, &TLiveEvents::ChangesApplied, this, [this] { List.ChangesApplied(); });
  }
  List.LastRefresh = List.Clock();
  List.RefreshConnections();
  // Each column as wide as its header and the rows need (the programs'
  // style bounds a long comment, the last column), also as rows arrive or
  // change at each refresh and as the operator scrolls to them (only the
  // rows in sight are measured, so that a refresh of a long list stays
  // cheap); and the window as wide as the columns so that a new list shows
  // its outputs; the desk bounds it.
  FitColumns(cxgConnView);
  KeepColumnsFitted(cxgConnView);
  resize(std::max(900, ColumnsWidth(cxgConnView)), 400);
}

TfmLVCConnection::~TfmLVCConnection() { List.Refreshed = nullptr; }

QList<int> TfmLVCConnection::SelectedRows() const {
  QList<int> rows;
  for (const QModelIndex& i : cxgConnView->selectionModel()->selectedRows()) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TfmLVCConnection::miClearClick() {
  const QList<int> rows = SelectedRows();
  if (List.Rows.empty() || rows.isEmpty()) return;
  // With the link down nothing is asked: the status bar says why.
  if (session_.Live && session_.Live->RefusesCommand("the disconnection of the connections list")) return;
  if (MessageDlg(List.DisconnectQuestion(rows), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes) return;
  const QList<QByteArray> records = List.DisconnectRecords(rows);
  if (session_.Live && !records.isEmpty()) session_.Live->SendCrosspoints(records);
  cxgConnView->clearSelection();
}

void TfmLVCConnection::miProtectClick() {
  const QList<int> rows = SelectedRows();
  if (List.Rows.empty() || rows.isEmpty()) return;
  if (session_.Live && session_.Live->RefusesCommand("the protection of the connections list")) return;
  if (MessageDlg(List.ProtectQuestion(rows), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes) return;
  const QByteArray records = List.ProtectRecords(rows);
  if (session_.Live && !records.isEmpty()) session_.Live->SendProtections(records);
  cxgConnView->clearSelection();
}

void TfmLVCConnection::PhysicConnections() {
  const int row = cxgConnView->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(List.Rows.size())) return;
  const auto [input, output] = List.PhysicalPair(row);
  ShowPhysical(input, output);
}

void TfmLVCConnection::Gain(int which) {
  const int row = cxgConnView->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(List.Rows.size())) return;
  const TConnectionRow& r = List.Rows[static_cast<size_t>(row)];
  const int input = which == 2 ? -1 : r.InputLine;
  const int output = which == 0 ? -1 : r.OutputLine;
  if (Editors.ShowGainControl)
    Editors.ShowGainControl(input, output);
  else
    qCInfo(lcViews) << "no gain editor is bound; gain of" << input << "->" << output << "not opened";
}

void TfmLVCConnection::onDSPClick(int tag) {
  const int row = cxgConnView->currentIndex().row();
  if (row < 0 || row >= static_cast<int>(List.Rows.size())) return;
  const int line = List.Rows[static_cast<size_t>(row)].InputIdHwLogicLine;
  if (Editors.EditDsp)
    Editors.EditDsp(tag, line, -1);
  else
    qCInfo(lcViews) << "no DSP editor is bound; editor" << tag << "of line" << line << "not opened";
}

void TfmLVCConnection::popDSPPopup() { ApplyDspMenu(popDSP, List.DspMenu(cxgConnView->currentIndex().row())); }

void TfmLVCConnection::MiRenameClick() {
  QString name = windowTitle();
  if (!InputQuery(Translate(QStringLiteral("Connection View")), Translate(QStringLiteral("Rename")), name)) return;
  setWindowTitle(name);
  if (parentWidget() && parentWidget()->inherits("QMdiSubWindow")) parentWidget()->setWindowTitle(name);
}

void TfmLVCConnection::pmEditViewClick() {
  const bool on = !cxgConnView->horizontalHeader()->sectionsMovable();
  cxgConnView->horizontalHeader()->setSectionsMovable(on);
  miEditView->setChecked(on);
}

QByteArray TfmLVCConnection::GetViewStream() const {
  TFieldTable t;
  t.Name = kGridName;
  t.Columns = {QStringLiteral("Column"), QStringLiteral("Position"), QStringLiteral("Width"),
               QStringLiteral("Visible")};
  const QHeaderView* h = cxgConnView->horizontalHeader();
  for (int c = 0; c < h->count(); ++c)
    t.Rows << QVariantList{QString::fromLatin1(kColumns[c].Header), qint64(h->visualIndex(c)),
                           qint64(h->sectionSize(c)), !h->isSectionHidden(c)};
  return TFieldDefsStream::Write({t});
}

bool TfmLVCConnection::LoadView(const QByteArray& stream) {
  QList<TFieldTable> tables;
  QString error;
  const TFieldTable* t = nullptr;
  if (TFieldDefsStream::Read(stream, tables, &error)) t = TFieldDefsStream::Find(tables, kGridName);
  List.RefreshConnections();
  if (!t || t->Columns.size() < 4) {
    qCWarning(lcViews) << "connections list: the saved layout was not read:" << (t ? QStringLiteral("short") : error);
    return false;
  }
  QHeaderView* h = cxgConnView->horizontalHeader();
  for (const QVariantList& row : t->Rows) {
    if (row.size() < 4) continue;
    const QString name = row[0].toString();
    const auto it = std::find_if(std::begin(kColumns), std::end(kColumns),
                                 [&](const TColumn& c) { return name == QString::fromLatin1(c.Header); });
    if (it == std::end(kColumns)) continue;
    const int c = static_cast<int>(it - std::begin(kColumns));
    if (row[2].toInt() > 0) h->resizeSection(c, row[2].toInt());
    h->setSectionHidden(c, !row[3].toBool());
    const int to = row[1].toInt();
    if (to >= 0 && to < h->count()) h->moveSection(h->visualIndex(c), to);
  }
  // A column saved narrower than its rows now need grows to them.
  KeepColumnsFitted(cxgConnView);
  return true;
}

// --- the kind ------------------------------------------------------------------

QWidget* TConnectionListKind::Create(TLvcSession& session, const TViewFormOpen&, QWidget* parent) {
  return new TfmLVCConnection(session, parent);
}

bool TConnectionListKind::LoadView(QWidget* window, const TViewForm& row) {
  auto* list = qobject_cast<TfmLVCConnection*>(window);
  if (!list) return false;
  if (row.FieldDefs.isEmpty()) return true;
  return list->LoadView(row.FieldDefs);
}

void TConnectionListKind::SaveView(QWidget* window, TViewForm& row) {
  if (auto* list = qobject_cast<TfmLVCConnection*>(window)) row.FieldDefs = list->GetViewStream();
}

void TConnectionListKind::Notify(QWidget* window, const TViewNotice& notice) {
  auto* list = qobject_cast<TfmLVCConnection*>(window);
  if (!list) return;
  switch (notice.What) {
    case TViewNotice::ResetConnectionViews:
      list->List.RefreshIfDue();
      break;
    case TViewNotice::RefreshConnectionViews:
      list->List.RequestRefresh();
      break;
    default:
      // Crosspoint, priority, protection and DSP changes reach the window
      // through the live model's events, which it follows itself.
      break;
  }
}

}  // namespace talmaro
