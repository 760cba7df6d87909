/*
 * Builds the hardware editor: a tab widget whose pages list the frames, boards, lines and other
 * resources of the kernel database, with commands to change them. SystemPages decides the tabs,
 * and a page's Tag selects both how the constructor builds it and what PageChanged reads again. On
 * the first tab data flows one way: LoadFrame reads the frames and settles the current one,
 * OpenBoards reads its boards, OpenLines reads the current board's lines, and dsBoardDataChange
 * sets the board buttons. The frame chosen in lcFrame is the one the commands act on. Commands run
 * a dialog or a statement and then read the affected lists again.
 */
#include "setup/shell/uTalmaroSystem.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>

#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "setup/shell/HardwareDialogs.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uKernelXYPanel.h"
#include "setup/shell/uMatrixRack.h"
#include "setup/shell/uNewBoard.h"
#include "setup/shell/uSynchronizeKernel.h"
#include "ui/ColumnFit.h"
#include "ui/LayoutCheck.h"

namespace talmaro {

// ---- Rules -----------------------------------------------------------------

std::vector<TSystemPage> SystemPages(bool showControlUnits) {
  // The order here is the order of the tabs, while Tag is a key that need not follow it: NTP
  // Server has 0 but stands seventh. Matrices has to stay first, because LoadFrame and PageChanged
  // recognise it by tab index 0.
  std::vector<TSystemPage> pages = {{QStringLiteral("Matrices"), 1},
                                    {QStringLiteral("Physical Lines"), 2},
                                    {QStringLiteral("GPIO"), 3},
                                    {QStringLiteral("System Events"), 5},
                                    {QStringLiteral("XY Panels"), 6},
                                    {QStringLiteral("Ext. Resources"), 7},
                                    {QStringLiteral("NTP Server"), 0},
                                    {QStringLiteral("VCCUs"), 8},
                                    {QStringLiteral("Operator Circuits"), 9},
                                    {QStringLiteral("VoIP"), 10}};
  // Without control units ten pages become seven. The widgets of the three removed pages are then
  // not made, which is why UpdateListButtons tests for its buttons first.
  if (!showControlUnits)
    std::erase_if(pages, [](const TSystemPage& p) { return p.Tag == 8 || p.Tag == 9 || p.Tag == 10; });
  return pages;
}

// Builds the "Extra Info" text. The backup texts come first, but a work mode that is not null
// replaces them: backup slot 3 with a null mode gives "Slot 3", and with mode 1 it gives "Matrix".
QString BoardExtraInfo(bool backup, int backupSlot, const QVariant& workMode) {
  QString text;
  if (backup)
    text = QStringLiteral("Card Backup");
  else if (backupSlot < 1)
    text = QStringLiteral("...");
  else
    text = QStringLiteral("Slot %1").arg(backupSlot);
  // The mode is null when the left join in TBoardListModel::Load finds no QX420 row for the board,
  // or a row without a mode.
  if (!workMode.isNull()) {
    static const char* const modes[] = {"VU Meter", "Matrix", "Process", "Routing", "Backup", "Codecs"};
    const int mode = workMode.toInt();
    // The range test protects the six-entry array: mode 5 gives "Codecs", while 6 or -1 gives
    // "<not setup>".
    text = mode >= 0 && mode <= 5 ? QString::fromLatin1(modes[mode]) : QStringLiteral("<not setup>");
  }
  return text;
}

// Model 0 gives an empty caption; for the others the kernel names the slot.
QString BoardSlotCaption(int rackSlot, int boardModel) {
  return boardModel == 0 ? QString() : TdmKernel::SlotName(rackSlot);
}

// Decides whether "Setup Board Interface" is enabled. The list is explicit, so a new model stays
// disabled until it is added; 10 falls between the two ranges and is refused.
bool HasBoardInterface(int m) {
  return (m >= 1 && m <= 9) || (m >= 11 && m <= 20) || m == 24 || m == 113 || m == 225 || m == 226 || m == 243;
}

// Works the other way round from HasBoardInterface: a model not named here, a new one included,
// can have its backup configured.
bool HasBackupConfig(int m) { return m != 20 && m != 30 && m != 40 && m != 50; }

// At most one of the two buttons is on. With three frames and master 1, frame 1 gets
// ConnectSubFrames and frame 2 gets SetupSubFrameChannels. With no master (-1) any frame gets
// ConnectSubFrames; with a single frame both stay off.
TSubFrameButtons SubFrameButtons(int frameCount, int idRack, int masterRack) {
  TSubFrameButtons b;
  b.ConnectSubFrames = frameCount >= 2 && (idRack == masterRack || masterRack == -1);
  b.SetupSubFrameChannels = frameCount >= 2 && !b.ConnectSubFrames;
  return b;
}

// No last name means an empty table and gives "1". Otherwise "7" or " 7 " gives "8", while an
// empty name or a word gives nullopt, which AddNumbered reports as an error.
std::optional<QString> NextNumberedName(const std::optional<QString>& lastName) {
  if (!lastName) return QStringLiteral("1");
  bool ok = false;
  const qint64 n = lastName->trimmed().toLongLong(&ok);
  // Parsing in 64 bits lets this test see values beyond int, and keeps n + 1 from overflowing.
  // 2147483646 still gives 2147483647; 2147483647 itself is refused.
  if (!ok || n >= std::numeric_limits<int>::max()) return std::nullopt;
  return QString::number(n + 1);
}

// ---- Models ----------------------------------------------------------------

class TBoardListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // The module reads these rows directly. Pointers into them, such as the one CurrentBoard
  // returns, are dead after the next Load or Clear.
  std::vector<TfmTalmaroSystem::TBoardRow> Rows;

  // Fills a local list first and swaps it in at the end, so a query that throws leaves the model
  // as it was; OpenBoards then decides to clear it.
  void Load(const QSqlDatabase& db, int idRack) {
    std::vector<TfmTalmaroSystem::TBoardRow> rows;
    // Left joins keep a board in the list when its model or its QX420 row is missing; its texts
    // are then empty and its work mode null.
    QSqlQuery q =
        OpenSql(db,
                QStringLiteral("SELECT B.IdBoard, B.IdRack, B.RackSlot, B.BoardModel, B.Backup, B.BackupSlot, "
                               "M.Model, M.Description, Q.WorkMode FROM Board B "
                               "LEFT JOIN BoardModel M ON M.IdBoardModel = B.BoardModel "
                               "LEFT JOIN QX420 Q ON Q.IdBoard = B.IdBoard "
                               "WHERE B.IdRack = ? ORDER BY B.RackSlot"),
                {idRack});
    while (q.next()) {
      TfmTalmaroSystem::TBoardRow r;
      r.IdBoard = q.value(0).toInt();
      r.IdRack = q.value(1).toInt();
      r.RackSlot = q.value(2).toInt();
      r.BoardModel = q.value(3).toInt();
      // Any value but 0 counts as true, which covers the -1 used for stored Booleans.
      r.Backup = q.value(4).toInt() != 0;
      r.BackupSlot = q.value(5).toInt();
      r.Model = q.value(6).toString();
      r.Description = q.value(7).toString();
      // Kept as a variant, because BoardExtraInfo must tell a null from mode 0.
      r.WorkMode = q.value(8);
      rows.push_back(std::move(r));
    }
    // The reset makes the grid forget its current row; OpenBoards chooses one again afterwards.
    beginResetModel();
    Rows = std::move(rows);
    endResetModel();
  }
  void Clear() {
    beginResetModel();
    Rows.clear();
    endResetModel();
  }
  // The order matches the captions in headerData. Both the grid and BoardTexts take their texts
  // from here, so they cannot differ.
  static QStringList Texts(const TfmTalmaroSystem::TBoardRow& r) {
    return {BoardSlotCaption(r.RackSlot, r.BoardModel), r.Model, r.Description,
            BoardExtraInfo(r.Backup, r.BackupSlot, r.WorkMode)};
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    // A table has no rows below a cell, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(Rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return Texts(Rows[static_cast<size_t>(index.row())]).value(index.column());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    static const char* const captions[] = {"Slot Num.", "Board Model", "Description", "Extra Info"};
    return section >= 0 && section < 4 ? Translate(QString::fromUtf8(captions[section])) : QVariant();
  }
};

namespace {

// The frame text: Name [ IdHWFrame ] and its addresses; the number gets a
// leading blank unless negative, as the stored texts always had.
const QString kRackDesc = QStringLiteral(
    "COALESCE(bounded(Name, 'Rack', 'NAME'), '') || ' [' || CASE WHEN COALESCE(IdHWFrame, 0) >= 0 THEN ' ' ELSE '' "
    "END || COALESCE(IdHWFrame, 0) || ' ]' || '   Cluster IP= ' || COALESCE(bounded(ClusterIP, 'Rack', 'ClusterIP'), "
    "'') || '   IP1=' || COALESCE(bounded(IP1, 'Rack', 'IP1'), '') || '   IP2=' || "
    "COALESCE(bounded(IP2, 'Rack', 'IP2'), '') || ' Gateway=' || COALESCE(bounded(Gateway, 'Rack', 'Gateway'), '') || "
    "' Mask=' || COALESCE(bounded(IPMask, 'Rack', 'IPMask'), '')");

// These are the column positions in the SELECT of qryRack, built in the constructor. A change to
// that field list has to be made here too. The qryNTP query has an order of its own and does not
// use them.
enum FrameColumn { fcDesc, fcIdRack, fcName, fcClusterIP, fcAddress };

// Shows a data set's columns by name, in the order given, under captions of
// their own; the rest stay hidden. Kept across every reopening.
class TColumnsProxy : public QIdentityProxyModel {
 public:
  TColumnsProxy(QList<QPair<QString, QString>> columns, QObject* parent)
      : QIdentityProxyModel(parent), columns_(std::move(columns)) {}
  // Looks up the caption by field name, so it stays right wherever the query puts the column.
  // Columns outside the list keep the source's header.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      const QString name = SourceName(section);
      for (const auto& c : columns_)
        if (c.first.compare(name, Qt::CaseInsensitive) == 0) return Translate(c.second);
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }
  // A column shown as a tick box (a Boolean stored -1 / 0); ticking it
  // writes the source at once.
  QString CheckColumn;
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(index);
    // Without the editable flag the cell opens no text editor; a click toggles the box instead.
    if (IsCheckColumn(index)) f = (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // A text cut at the column's edge is read whole in its tip.
    if (role == Qt::ToolTipRole && !IsCheckColumn(index)) return QIdentityProxyModel::data(index, Qt::DisplayRole);
    if (IsCheckColumn(index)) {
      if (role == Qt::CheckStateRole)
        return QIdentityProxyModel::data(index, Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
      // Suppresses the number, which would otherwise be drawn beside the box.
      if (role == Qt::DisplayRole) return {};
    }
    return QIdentityProxyModel::data(index, role);
  }
  // Turns a tick into the stored form, -1 or 0, and passes it on as an ordinary edit. The table
  // models used here have the OnFieldChange strategy, so the edit goes to the database at once.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (IsCheckColumn(index) && role == Qt::CheckStateRole)
      return QIdentityProxyModel::setData(index, value.toInt() == Qt::Checked ? -1 : 0, Qt::EditRole);
    return QIdentityProxyModel::setData(index, value, role);
  }
  bool IsCheckColumn(const QModelIndex& index) const {
    // An empty CheckColumn means the grid has no tick box column.
    return index.isValid() && !CheckColumn.isEmpty() &&
           SourceName(index.column()).compare(CheckColumn, Qt::CaseInsensitive) == 0;
  }
  // A query model's header may carry a caption in place of the field name, so the name is taken
  // from its record. Other models are asked for their header.
  QString SourceName(int section) const {
    if (auto* q = qobject_cast<QSqlQueryModel*>(sourceModel())) return q->record().fieldName(section);
    return sourceModel()->headerData(section, Qt::Horizontal, Qt::EditRole).toString();
  }
  // Puts the wanted columns at the front in the listed order and hides the rest. It has to run
  // again after a reset, when the data set may have its columns for the first time.
  void Apply(QTableView* view) const {
    QHeaderView* h = view->horizontalHeader();
    int visual = 0;
    QStringList missing;
    for (const auto& c : columns_) {
      bool found = false;
      for (int col = 0; col < columnCount() && !found; ++col)
        if (SourceName(col).compare(c.first, Qt::CaseInsensitive) == 0) {
          // Moving a section changes only where it is drawn; index(row, column) still counts in
          // query order. The visual position is looked up afresh because earlier moves shift it:
          // in qryXYPanels, Name moves from 1 to 0 and pushes IdKXYPanel to 1, and then IP moves
          // from 2 to 1.
          h->moveSection(h->visualIndex(col), visual++);
          found = true;
        }
      if (!found) missing << c.first;
    }
    // A column its data set does not return would never show: said, not
    // left out in silence (a data set not open yet has no columns at all).
    if (columnCount() > 0 && !missing.isEmpty())
      qCWarning(lcSetup) << "hardware editor: a grid shows fields its query does not return:" << missing;
    for (int col = 0; col < columnCount(); ++col) {
      bool shown = false;
      for (const auto& c : columns_) shown = shown || SourceName(col).compare(c.first, Qt::CaseInsensitive) == 0;
      view->setColumnHidden(col, !shown);
    }
  }

 private:
  QList<QPair<QString, QString>> columns_;
};

QTableView* MakeGrid(QWidget* parent, const char* name) {
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  // Read-only by default; the pages with editable tables set their own triggers afterwards.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  // The row height follows the font: a font 16 pixels high gives rows of 22.
  g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
  g->setWordWrap(false);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// Fits Grid's columns to their captions and rows each time its model is
// read anew or changed; Stretch (a column, or -1) then takes the room left.
// Once the events at hand are handled, so that the rows read and the texts
// set after a reset count too, and a burst of changes fits once.
void FitOnReset(QTableView* grid, const std::function<int()>& stretch) {
  // A single timer does the waiting. Each further signal restarts it, and being the grid's child
  // it goes away with the grid.
  auto* pending = new QTimer(grid);
  pending->setSingleShot(true);
  pending->setInterval(0);
  QObject::connect(pending, &QTimer::timeout, grid, [grid, stretch] { FitColumns(grid, stretch()); });
  // QTimer::start also exists with an interval argument, so the version without one is picked here
  // to be used as a slot.
  const auto later = qOverload<>(&QTimer::start);
  // These connect to the model the grid has now, so setModel must come before FitOnReset.
  QObject::connect(grid->model(), &QAbstractItemModel::modelReset, pending, later);
  QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, pending, later);
  QObject::connect(grid->model(), &QAbstractItemModel::dataChanged, pending, later);
  // The first fit is made directly, since a model attached earlier may already hold its rows.
  FitColumns(grid, stretch());
}

// Puts Model behind Grid through a proxy that shows only Columns (and
// CheckColumn as a tick box); the column named Stretch takes the room the
// others leave.
void ShowColumns(QTableView* grid, QAbstractItemModel* model, QList<QPair<QString, QString>> columns,
                 const QString& stretch, const QString& checkColumn = QString()) {
  // The proxy is the grid's child. A data set that is still closed may be passed in: Apply then
  // finds no columns and runs again at the reset.
  auto* proxy = new TColumnsProxy(std::move(columns), grid);
  proxy->CheckColumn = checkColumn;
  proxy->setSourceModel(model);
  grid->setModel(proxy);
  // Connected after setModel, so the grid and its header have handled the reset before Apply moves
  // and hides sections.
  QObject::connect(proxy, &QAbstractItemModel::modelReset, grid, [proxy, grid] { proxy->Apply(grid); });
  proxy->Apply(grid);
  // The column is looked up by name at each fit, because the data set may have had no columns when
  // the grid was set up.
  FitOnReset(grid, [proxy, stretch] {
    for (int column = 0; column < proxy->columnCount(); ++column)
      if (proxy->SourceName(column).compare(stretch, Qt::CaseInsensitive) == 0) return column;
    return -1;
  });
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(Translate(QString::fromUtf8(caption)), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The buttons of a list page in a row above its grid.
void PutButtonRow(QWidget* page, std::initializer_list<QAbstractButton*> buttons) {
  auto* row = new QHBoxLayout;
  for (QAbstractButton* b : buttons) row->addWidget(b);
  row->addStretch();
  // Needs a page whose layout is a QVBoxLayout, as MakeListPage makes it; position 0 puts the row
  // above the grid.
  static_cast<QVBoxLayout*>(page->layout())->insertLayout(0, row);
}

// Logs the text as well as showing it, so the log keeps errors the user has closed.
void ShowError(const std::exception& e) {
  const auto* db = dynamic_cast<const EDatabaseError*>(&e);
  const QString text = db ? db->Message() : ExceptionText(e);
  qCWarning(lcSetup) << "hardware editor:" << text;
  MessageDlg(text, MsgDlgType::Error, mbOK);
}

// When nothing is current the first row stands in for it, so a command works on a list nobody has
// clicked yet. The result is -1 only without a grid, a model or rows.
int CurrentRow(const QTableView* grid) {
  const QModelIndex i = grid ? grid->currentIndex() : QModelIndex();
  return i.isValid() ? i.row() : (grid && grid->model() && grid->model()->rowCount() > 0 ? 0 : -1);
}

// A list read again after a deletion loses its current row: the row at the
// same place becomes current (the deleted row's successor, the row itself
// when nothing was deleted, the last row after the last).
void KeepRow(QTableView* grid, int row, int column) {
  // With four rows and row 3 deleted, three remain and min(3, 2) makes row 2 current; after
  // deleting row 1, row 1 is the next one. An empty list or a row of -1 changes nothing.
  const int count = grid->model()->rowCount();
  if (count > 0 && row >= 0) grid->setCurrentIndex(grid->model()->index(std::min(row, count - 1), column));
}

}  // namespace

// ---- The module ------------------------------------------------------------

TfmTalmaroSystem::TfmTalmaroSystem(TSetupSession& session, QWidget* parent)
    : TSetupModule(QStringLiteral("fmTalmaroSystem"), Translate(QStringLiteral("Talmaro System")), parent),
      session_(session),
      kernel_(*session.Kernel),
      showControlUnits_(ReadSetting(session.Settings, ini::ShowCU)) {
  // The fields come in the order of FrameColumn. Both lcFrame and grFrames show this data set.
  frames_ = new TKernelDataSet(
      QStringLiteral("qryRack"),
      QStringLiteral("SELECT ") + kRackDesc + QStringLiteral(" AS RackDesc, IdRack, Name, ClusterIP, ") +
          FrameAddressSql(QStringLiteral("Rack")) + QStringLiteral(" AS FrameAddress FROM Rack ORDER BY Name"),
      this);
  racks_ = new TKernelDataSet(QStringLiteral("qryRacks"),
                              QStringLiteral("SELECT IdMasterRack AS Master, IdSlaveRack AS Slave FROM Racks "
                                             "ORDER BY IdMasterRack, IdSlaveRack"),
                              this);
  boards_ = new TBoardListModel(this);
  // The question mark is the board's id, which OpenLines supplies. The HardwareId text is frame,
  // slot and line, for example (1,4,12).
  lines_ = new TKernelDataSet(
      QStringLiteral("qryLines"),
      QStringLiteral("SELECT '(' || B.IdRack || ',' || B.RackSlot || ',' || K.LineNumber || ')' AS HardwareId, "
                     "LS.Description AS LineStyleDesc, IOT.Description AS IOTypeDesc FROM KernelPhysicalLine K "
                     "INNER JOIN Board B ON B.IdBoard = K.IdBoard "
                     "LEFT JOIN LineStyles LS ON LS.IdLineStyle = K.LineStyle "
                     "LEFT JOIN IOTypes IOT ON IOT.IOType = K.IOType WHERE K.IdBoard = ? ORDER BY K.LineNumber"),
      this);
  xyPanels_ = new TKernelDataSet(
      QStringLiteral("qryXYPanels"),
      QStringLiteral("SELECT IdKXYPanel, Name, IP, Mask, Gateway, PanelModel FROM XYPanels ORDER BY IdKXYPanel"), this);
  vccu_ = new TKernelDataSet(QStringLiteral("qryVCCUList"),
                             QStringLiteral("SELECT IdVCCU, Name FROM VCCU ORDER BY IdVCCU"), this);
  voip_ = new TKernelDataSet(QStringLiteral("qryVoipList"),
                             QStringLiteral("SELECT Slot, Channel, Codec, LocalPort, IpIn, PortIn, IpOut, PortOut "
                                            "FROM VOIP ORDER BY Slot, Channel"),
                             this);
  // The cell keeps the stored codec number and only its display text is replaced.
  voip_->SetDisplayText(QStringLiteral("Codec"), [](const QVariant& v) { return TdmKernel::VoipCodecText(v.toInt()); });

  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  pgSystem = new QTabWidget(Body());
  pgSystem->setObjectName(QStringLiteral("pgSystem"));
  layout->addWidget(pgSystem);

  // Builds one tab for each entry that SystemPages returned, in that order.
  for (const TSystemPage& page : SystemPages(showControlUnits_)) {
    QWidget* w = nullptr;
    switch (page.Tag) {
      case 1:
        w = MakeMatricesPage();
        break;
      case 2:
        w = MakeListPage(grPhysicalLines, "grPhysicalLines");
        // This data set belongs to the kernel, as do those of the GPIO and System Events pages. It
        // may still be closed here and is opened further down.
        ShowColumns(grPhysicalLines, kernel_.DataSet(QStringLiteral("qryKernelPhysicalLines")),
                    {{QStringLiteral("HardwareID"), QStringLiteral("Hardware Id.")},
                     {QStringLiteral("LineStyleDesc"), QStringLiteral("Line Style")},
                     {QStringLiteral("IOTypeDesc"), QStringLiteral("IO Type")},
                     {QStringLiteral("BoardModel"), QStringLiteral("Board Model")}},
                    QStringLiteral("LineStyleDesc"));
        break;
      case 3:
        w = MakeListPage(grGPIO, "grGPIO");
        ShowColumns(grGPIO, kernel_.DataSet(QStringLiteral("tblIOResources")),
                    {{QStringLiteral("HardwareId"), QStringLiteral("Hardware Id.")},
                     {QStringLiteral("DescIOTYPE"), QStringLiteral("IO Type")}},
                    QStringLiteral("DescIOTYPE"));
        break;
      case 5:
        w = MakeListPage(grSystemEvents, "grSystemEvents");
        ShowColumns(grSystemEvents, kernel_.DataSet(QStringLiteral("tblSystemEvents")),
                    {{QStringLiteral("IdSystemEvent"), QStringLiteral("IDSYSTEMEVENT")},
                     {QStringLiteral("Name"), QStringLiteral("NAME")},
                     {QStringLiteral("Description"), QStringLiteral("DESCRIPTION")}},
                    QStringLiteral("Description"));
        break;
      case 6: {
        w = MakeListPage(grXYPanels, "grXYPanels");
        ShowColumns(grXYPanels, xyPanels_,
                    {{QStringLiteral("Name"), QStringLiteral("Name")},
                     {QStringLiteral("IP"), QStringLiteral("IP")},
                     {QStringLiteral("Mask"), QStringLiteral("Mask")},
                     {QStringLiteral("Gateway"), QStringLiteral("Gateway")},
                     {QStringLiteral("PanelModel"), QStringLiteral("Panel Model")}},
                    QStringLiteral("Name"));
        btNewXYPanel = PageButton(w, "btNewXYPanel", "New XY Panel", &TfmTalmaroSystem::btNewXYPanelClick);
        btModifyXYPanel = PageButton(w, "btModifyXYPanel", "Modify XY Panel", &TfmTalmaroSystem::btModifyXYPanelClick);
        btDeleteXYPanel = PageButton(w, "btDeleteXYPanel", "Delete XY Panel", &TfmTalmaroSystem::btDeleteXYPanelClick);
        PutButtonRow(w, {btNewXYPanel, btModifyXYPanel, btDeleteXYPanel});
        break;
      }
      case 7: {
        extResources_ = new QSqlTableModel(this, Db());
        extResources_->setTable(QStringLiteral("ExternalResources"));
        // A finished cell edit or a tick is written to the database straight away, so the page
        // needs no save button.
        extResources_->setEditStrategy(QSqlTableModel::OnFieldChange);
        // The sort order takes effect with the next select(), so it is set before it.
        extResources_->setSort(0, Qt::AscendingOrder);
        extResources_->select();
        w = MakeListPage(grExtResources, "grExtResources");
        ShowColumns(grExtResources, extResources_,
                    {{QStringLiteral("Name"), QStringLiteral("Name")},
                     {QStringLiteral("Description"), QStringLiteral("Description")},
                     {QStringLiteral("Active"), QStringLiteral("Active")}},
                    QStringLiteral("Description"), QStringLiteral("Active"));
        // Replaces the read-only triggers from MakeGrid, so that name and description can be typed
        // in place.
        grExtResources->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        // A resource's description is free text of any length, edited in
        // place: it takes the room left and may end elided (its tip shows
        // it whole).
        AllowElided(grExtResources, {extResources_->record().indexOf(QStringLiteral("Description"))});
        break;
      }
      case 0: {
        w = MakeListPage(grNTP, "grNTP");
        auto* ntp = new TKernelDataSet(
            QStringLiteral("qryNTP"),
            QStringLiteral("SELECT ") + kRackDesc +
                QStringLiteral(" AS RackDesc, NTPServerIP, NTPPoolInterval, LocalNTPServer, IdRack FROM Rack "
                               "ORDER BY Name"),
            this);
        ntp->setObjectName(QStringLiteral("qryNTP"));
        // Kept so that PageChanged can read the list again; opening it through Reopen means a
        // failure is logged and the page is still built.
        ntp_ = ntp;
        Reopen(ntp);
        // IdRack is not listed and stays hidden, but btModifyNTPClick reads it from column 4 of
        // this query.
        ShowColumns(grNTP, ntp,
                    {{QStringLiteral("RackDesc"), QStringLiteral("Frame")},
                     {QStringLiteral("NTPServerIP"), QStringLiteral("IP Address NTP Server")},
                     {QStringLiteral("NTPPoolInterval"), QStringLiteral("Pool Interval")},
                     {QStringLiteral("LocalNTPServer"), QStringLiteral("Active")}},
                    QStringLiteral("RackDesc"));
        btModifyNTP = PageButton(w, "btModifyNTP", "Modify Config", &TfmTalmaroSystem::btModifyNTPClick);
        PutButtonRow(w, {btModifyNTP});
        break;
      }
      case 8: {
        w = MakeListPage(grVCCU, "grVCCU");
        ShowColumns(grVCCU, vccu_, {{QStringLiteral("Name"), QStringLiteral("Name")}}, QStringLiteral("Name"));
        btNewVCCU = PageButton(w, "btNewVCCU", "New VCCU", &TfmTalmaroSystem::btNewVCCUClick);
        btDeleteVCCU = PageButton(w, "btDeleteVCCU", "Delete VCCU", &TfmTalmaroSystem::btDeleteVCCUClick);
        PutButtonRow(w, {btNewVCCU, btDeleteVCCU});
        break;
      }
      case 9: {
        // The table model serves for editing in place. Adding and deleting go through SQL beside
        // it, so those commands call select() afterwards.
        monCircuits_ = new QSqlTableModel(this, Db());
        monCircuits_->setTable(QStringLiteral("MonCircuits"));
        monCircuits_->setEditStrategy(QSqlTableModel::OnFieldChange);
        monCircuits_->setSort(0, Qt::AscendingOrder);
        monCircuits_->select();
        w = MakeListPage(grMonCircuits, "grMonCircuits");
        ShowColumns(
            grMonCircuits, monCircuits_,
            {{QStringLiteral("Name"), QStringLiteral("Name")}, {QStringLiteral("SUMBUS"), QStringLiteral("Mixer")}},
            QStringLiteral("Name"), QStringLiteral("SUMBUS"));
        grMonCircuits->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        btNewMonCircuit =
            PageButton(w, "btNewMonCircuit", "New Operator Circuit", &TfmTalmaroSystem::btNewMonCircuitClick);
        btDeleteMonCircuit =
            PageButton(w, "btDeleteMonCircuit", "Delete Operator Circuit", &TfmTalmaroSystem::btDeleteMonCircuitClick);
        PutButtonRow(w, {btNewMonCircuit, btDeleteMonCircuit});
        break;
      }
      case 10: {
        w = MakeListPage(grVoip, "grVoip");
        ShowColumns(grVoip, voip_,
                    {{QStringLiteral("Slot"), QStringLiteral("Slot")},
                     {QStringLiteral("Channel"), QStringLiteral("Channel")},
                     {QStringLiteral("Codec"), QStringLiteral("Audio Mode")},
                     {QStringLiteral("LocalPort"), QStringLiteral("Local Port")},
                     {QStringLiteral("IpIn"), QStringLiteral("Transmiter IP")},
                     {QStringLiteral("PortIn"), QStringLiteral("Transmiter Port")},
                     {QStringLiteral("IpOut"), QStringLiteral("Receptor IP")},
                     {QStringLiteral("PortOut"), QStringLiteral("Receptor Port")}},
                    QStringLiteral("Codec"));
        // Makes a tool button whose hint serves as both its text and its tip, and stores it in the
        // member passed by reference.
        auto tool = [&](QToolButton*& b, const char* name, const char* hint) {
          b = new QToolButton(w);
          b->setObjectName(QString::fromLatin1(name));
          b->setText(Translate(QString::fromUtf8(hint)));
          b->setToolTip(b->text());
        };
        tool(btVoipWizard, "btVoipWizard", "Wizard");
        tool(btVoipAdd, "btVoipAdd", "Add");
        tool(btVoipEdit, "btVoipEdit", "Edit");
        tool(btVoipDelete, "btVoipDelete", "Delete");
        PutButtonRow(w, {btVoipWizard, btVoipAdd, btVoipEdit, btVoipDelete});
        connect(btVoipWizard, &QToolButton::clicked, this, [this] { ShowVoipWizard(session_, this); });
        connect(btVoipAdd, &QToolButton::clicked, this, &TfmTalmaroSystem::btVoipAddClick);
        connect(btVoipEdit, &QToolButton::clicked, this, &TfmTalmaroSystem::btVoipEditClick);
        connect(btVoipDelete, &QToolButton::clicked, this, &TfmTalmaroSystem::btVoipDeleteClick);
        break;
      }
      // A tag without a case would leave w null, and it is used right after the switch, so a new
      // entry in SystemPages needs a case here too.
      default:
        break;
    }
    // PageChanged reads the tag and ShowPage compares the untranslated caption, so neither depends
    // on the language or on the tab's position.
    w->setProperty("tag", page.Tag);
    w->setProperty("caption", page.Caption);
    pgSystem->addTab(w, Translate(page.Caption));
  }

  // The lists of the other pages that need no page entry to be current.
  try {
    // The openings share one try block: the first failure skips the ones after it, and the module
    // is still shown with those lists empty.
    xyPanels_->Open(Db());
    vccu_->Open(Db());
    voip_->Open(Db());
    for (const char* name : {"qryKernelPhysicalLines", "tblIOResources", "tblSystemEvents"}) {
      TKernelDataSet* ds = kernel_.DataSet(QString::fromLatin1(name));
      // The kernel's data sets may already be open for other windows, in which case they are left
      // alone.
      if (!ds->Active()) ds->Open(Db());
    }
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "hardware editor: a list did not open:" << e.Message();
  }

  // Connected after the tabs are in place, because adding the first tab already emits
  // currentChanged.
  connect(pgSystem, &QTabWidget::currentChanged, this, &TfmTalmaroSystem::PageChanged);
  pgSystem->setCurrentIndex(0);
  // The value -2 asks for the frame that is current, or the first one when there is none. This is
  // the first read of frames, boards and lines.
  LoadFrame(-2);
  UpdateFrameButtons();
  UpdateListButtons();
}

// The child widgets are destroyed later, in the base class, when this class's members are already
// gone. Cutting the connections keeps signals sent during that time from reaching its slots.
TfmTalmaroSystem::~TfmTalmaroSystem() {
  if (pgSystem) disconnect(pgSystem, nullptr, this, nullptr);
  if (lcFrame) disconnect(lcFrame, nullptr, this, nullptr);
  if (grBoards && grBoards->selectionModel()) disconnect(grBoards->selectionModel(), nullptr, this, nullptr);
  if (grFrames && grFrames->selectionModel()) disconnect(grFrames->selectionModel(), nullptr, this, nullptr);
}

// From here on a change of tab no longer reads lists or shows errors.
void TfmTalmaroSystem::ModuleClose() {
  if (pgSystem) disconnect(pgSystem, nullptr, this, nullptr);
}

QPushButton* TfmTalmaroSystem::PageButton(QWidget* page, const char* name, const char* caption,
                                          void (TfmTalmaroSystem::*click)()) {
  QPushButton* b = MakeButton(page, name, caption);
  connect(b, &QPushButton::clicked, this, click);
  return b;
}

// Asked of the engine at each use instead of being stored. The two QSqlTableModels differ: they
// keep the connection they were made with.
QSqlDatabase TfmTalmaroSystem::Db() const { return session_.Engine->ConnKernel(); }

// Hands the new grid back through the reference, so the caller can attach a model right after; the
// name becomes its object name.
QWidget* TfmTalmaroSystem::MakeListPage(QTableView*& grid, const char* name) {
  auto* page = new QWidget(pgSystem);
  auto* l = new QVBoxLayout(page);
  grid = MakeGrid(page, name);
  l->addWidget(grid, 1);
  return page;
}

// Creates the widgets and connections of the first tab only; its rows arrive with LoadFrame. The
// grids get their models before their selection models are connected, since setModel replaces the
// selection model.
QWidget* TfmTalmaroSystem::MakeMatricesPage() {
  auto* page = new QWidget(pgSystem);
  auto* l = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  // Push buttons with a menu: they open it on a click and keep room for
  // its arrow beside the text.
  btFrames = new QPushButton(Translate(QStringLiteral("   Frames")), page);
  btFrames->setObjectName(QStringLiteral("btFrames"));
  auto* framesMenu = new QMenu(btFrames);
  acAddFrame = framesMenu->addAction(Translate(QStringLiteral("&Add Frame")));
  acModifyFrame = framesMenu->addAction(Translate(QStringLiteral("&Modify Frame")));
  acDeleteFrame = framesMenu->addAction(Translate(QStringLiteral("&Delete Frame")));
  btFrames->setMenu(framesMenu);
  btBoards = new QPushButton(Translate(QStringLiteral("  Boards")), page);
  btBoards->setObjectName(QStringLiteral("btBoards"));
  auto* boardsMenu = new QMenu(btBoards);
  acAddBoard = boardsMenu->addAction(Translate(QStringLiteral("&Add Board")));
  acSetupBoard = boardsMenu->addAction(Translate(QStringLiteral("&Setup Board Interface")));
  acDeleteBoard = boardsMenu->addAction(Translate(QStringLiteral("&Delete Board")));
  btBoards->setMenu(boardsMenu);
  top->addWidget(btFrames);
  top->addWidget(btBoards);
  top->addWidget(new QLabel(Translate(QStringLiteral("Frame:")), page));
  lcFrame = new QComboBox(page);
  lcFrame->setObjectName(QStringLiteral("lcFrame"));
  // The box and the frames grid share one data set, so a row number means the same frame in both.
  lcFrame->setModel(frames_);
  lcFrame->setModelColumn(fcDesc);
  // A frame's description (its name and every address) may be wider than
  // the window: the box shows its start, the list and the tip all of it.
  lcFrame->view()->setTextElideMode(Qt::ElideNone);
  AllowElided(lcFrame);
  connect(lcFrame, &QComboBox::currentTextChanged, lcFrame, &QWidget::setToolTip);
  lcFrame->setToolTip(lcFrame->currentText());
  top->addWidget(lcFrame, 1);
  l->addLayout(top);

  auto* buttons = new QHBoxLayout;
  btConnectSubFrames = MakeButton(page, "btConnectSubFrames", "Connect Sub Frames");
  btConnectSubFrames->setToolTip(Translate(QStringLiteral("Connect with Satellite Frame")));
  btSubFrameChannels = MakeButton(page, "btSubFrameChannels", "Setup SubFrame Channels");
  btGetBoardList = MakeButton(page, "btGetBoardList", "Get Frame Board List");
  btConfigBackup = MakeButton(page, "btConfigBackup", "Config. Backup");
  for (auto* b : {btConnectSubFrames, btSubFrameChannels, btGetBoardList, btConfigBackup}) buttons->addWidget(b);
  buttons->addStretch();
  l->addLayout(buttons);

  auto* frameRow = new QHBoxLayout;
  grFrames = MakeGrid(page, "grFrames");
  ShowColumns(grFrames, frames_, {{QStringLiteral("RackDesc"), QStringLiteral("Frame")}}, QStringLiteral("RackDesc"));
  grRacks = MakeGrid(page, "grRacks");
  grRacks->setModel(racks_);
  // Column 1, the slave frame, takes the room left over.
  FitOnReset(grRacks, [] { return 1; });
  frameRow->addWidget(grFrames, 3);
  frameRow->addWidget(grRacks, 1);
  l->addLayout(frameRow, 1);
  grBoards = MakeGrid(page, "grBoards");
  grBoards->setModel(boards_);
  // The model's description takes the room; the other columns keep theirs.
  FitOnReset(grBoards, [] { return 2; });
  l->addWidget(grBoards, 2);
  grLines = MakeGrid(page, "grLines");
  ShowColumns(grLines, lines_,
              {{QStringLiteral("HardwareId"), QStringLiteral("Hardware Id.")},
               {QStringLiteral("LineStyleDesc"), QStringLiteral("Line Style")},
               {QStringLiteral("IOTypeDesc"), QStringLiteral("IO Type")}},
              QStringLiteral("LineStyleDesc"));
  l->addWidget(grLines, 2);

  connect(acAddFrame, &QAction::triggered, this, &TfmTalmaroSystem::acAddFrameClick);
  connect(acModifyFrame, &QAction::triggered, this, &TfmTalmaroSystem::acModifyFrameClick);
  connect(acDeleteFrame, &QAction::triggered, this, &TfmTalmaroSystem::acDeleteFrameClick);
  connect(acAddBoard, &QAction::triggered, this, &TfmTalmaroSystem::acAddBoardClick);
  connect(acSetupBoard, &QAction::triggered, this, &TfmTalmaroSystem::acSetupBoardClick);
  connect(acDeleteBoard, &QAction::triggered, this, &TfmTalmaroSystem::acDeleteBoardClick);
  connect(btConnectSubFrames, &QPushButton::clicked, this, &TfmTalmaroSystem::btConnectSubFramesClick);
  connect(btSubFrameChannels, &QPushButton::clicked, this, &TfmTalmaroSystem::btSubFrameChannelsClick);
  connect(btGetBoardList, &QPushButton::clicked, this, &TfmTalmaroSystem::btGetBoardListClick);
  connect(btConfigBackup, &QPushButton::clicked, this, &TfmTalmaroSystem::btConfigBackupClick);
  // activated is sent for a choice by the user, not for setCurrentIndex, so LoadFrame can set the
  // box without starting itself again.
  connect(lcFrame, &QComboBox::activated, this, [this] {
    if (CurrentFrameId() != -1) LoadFrame(CurrentFrameId());
  });
  // The frame chosen in the grid, by mouse or by keyboard, is the lookup's:
  // the frame and board commands act on it.
  connect(grFrames->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (!i.isValid()) return;
    const int id = frames_->index(i.row(), fcIdRack).data().toInt();
    // LoadFrame also sets the grid's current row and so comes back here. The frame is then already
    // the current one, and this test ends the circle.
    if (id != CurrentFrameId()) SelectFrame(id);
  });
  connect(grBoards->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    // OpenBoards sets this flag while it replaces the rows, and reads the lines itself once the
    // row is settled.
    if (loadingBoards_) return;
    OpenLines();
    dsBoardDataChange();
  });
  connect(grBoards, &QTableView::doubleClicked, this, [this] {
    // The double click follows the menu entry, so a model without an interface opens nothing.
    if (acSetupBoard->isEnabled()) acSetupBoardClick();
  });
  return page;
}

// Returns the captions as shown, that is translated; ShowPage expects the untranslated ones.
QStringList TfmTalmaroSystem::PageCaptions() const {
  QStringList out;
  for (int i = 0; i < pgSystem->count(); ++i) out << pgSystem->tabText(i);
  return out;
}

bool TfmTalmaroSystem::ShowPage(const QString& caption) {
  for (int i = 0; i < pgSystem->count(); ++i)
    if (pgSystem->widget(i)->property("caption").toString() == caption) {
      pgSystem->setCurrentIndex(i);
      return true;
    }
  return false;
}

int TfmTalmaroSystem::CurrentFrameId() const {
  const int row = lcFrame->currentIndex();
  // The box's index is checked against the data set, which may be closed or shorter at this
  // moment; outside its rows the answer is -1.
  return row < 0 || row >= frames_->rowCount() ? -1 : frames_->index(row, fcIdRack).data().toInt();
}

int TfmTalmaroSystem::FrameCount() const { return frames_->rowCount(); }
QString TfmTalmaroSystem::FrameText(int row) const { return frames_->index(row, fcDesc).data().toString(); }

// Reads the frames, boards and lines again even when the frame was already current. Returns false,
// with nothing changed, when the frame is not listed.
bool TfmTalmaroSystem::SelectFrame(int idRack) {
  for (int row = 0; row < frames_->rowCount(); ++row)
    if (frames_->index(row, fcIdRack).data().toInt() == idRack) {
      lcFrame->setCurrentIndex(row);
      LoadFrame(idRack);
      return true;
    }
  return false;
}

int TfmTalmaroSystem::BoardCount() const { return static_cast<int>(boards_->Rows.size()); }

// Returns a pointer into the model's rows, or null for an empty list. It holds only until the list
// is next read, so a caller that needs the board after that has to copy it.
const TfmTalmaroSystem::TBoardRow* TfmTalmaroSystem::CurrentBoard() const {
  const int row = CurrentRow(grBoards);
  return row < 0 || row >= BoardCount() ? nullptr : &boards_->Rows[static_cast<size_t>(row)];
}

bool TfmTalmaroSystem::SelectBoard(int rackSlot) {
  for (int row = 0; row < BoardCount(); ++row)
    if (boards_->Rows[static_cast<size_t>(row)].RackSlot == rackSlot) {
      // Making another row current also reads that board's lines, through the grid's connection.
      grBoards->setCurrentIndex(boards_->index(row, 0));
      return true;
    }
  return false;
}

QStringList TfmTalmaroSystem::BoardTexts(int row) const {
  // at() throws for a row outside the list instead of reading past it.
  return TBoardListModel::Texts(boards_->Rows.at(static_cast<size_t>(row)));
}

int TfmTalmaroSystem::LineCount() const { return lines_->rowCount(); }
QString TfmTalmaroSystem::LineText(int row, int column) const { return lines_->index(row, column).data().toString(); }

// Closing empties the data sets, so the current frame's id has to be read before this call if it
// is to be found again.
void TfmTalmaroSystem::RefreshFrames() {
  frames_->Close();
  frames_->Open(Db());
  racks_->Close();
  racks_->Open(Db());
}

// Reads the frames and makes one current: the frame with this id, the current one for -2, or the
// first when the id is -1 or not listed. The boards and lines follow from it.
void TfmTalmaroSystem::LoadFrame(int idRack) {
  // Does nothing while another tab is shown.
  if (pgSystem->currentIndex() != 0) return;
  // Taken before RefreshFrames, which empties the box.
  const int keep = idRack == -2 ? CurrentFrameId() : idRack;
  try {
    // The box is disabled while its rows are replaced; both the normal path and the error path
    // enable it again.
    lcFrame->setEnabled(false);
    RefreshFrames();
    int row = frames_->rowCount() > 0 ? 0 : -1;
    for (int r = 0; r < frames_->rowCount(); ++r)
      if (keep != -1 && frames_->index(r, fcIdRack).data().toInt() == keep) row = r;
    lcFrame->setCurrentIndex(row);
    // The box has to be set before the grid: the grid's handler compares with the box, and in the
    // other order it would call SelectFrame and load a second time.
    if (row >= 0) grFrames->setCurrentIndex(grFrames->model()->index(row, fcDesc));
    lcFrame->setEnabled(true);
    // With no frames the id is -1, which matches no board, so the lists below end up empty.
    OpenBoards(CurrentFrameId());
  } catch (const EDatabaseError& e) {
    // The lists stay as they were.
    lcFrame->setEnabled(true);
    qCWarning(lcSetup) << "hardware editor: the frame was not loaded:" << e.Message();
  }
}

void TfmTalmaroSystem::OpenBoards(int idRack) {
  const TBoardRow* current = CurrentBoard();
  // The id is copied out because Load frees the row that current points to.
  const int keepBoard = current ? current->IdBoard : -1;
  // Holds back the row-change handler, so the lines are read once for the final row and not for
  // rows passed on the way.
  loadingBoards_ = true;
  try {
    boards_->Load(Db(), idRack);
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "hardware editor: the boards of frame" << idRack << "were not read:" << e.Message();
    // Without this, the boards of the frame shown before would stand under the new one.
    boards_->Clear();
  }
  int row = BoardCount() > 0 ? 0 : -1;
  // Finds the same board again by id, so editing it keeps it current. After a change of frame the
  // id is not there, and row 0 stays chosen.
  for (int r = 0; r < BoardCount(); ++r)
    if (boards_->Rows[static_cast<size_t>(r)].IdBoard == keepBoard) row = r;
  if (row >= 0)
    grBoards->setCurrentIndex(boards_->index(row, 0));
  else
    grBoards->setCurrentIndex({});
  loadingBoards_ = false;
  OpenLines();
  dsBoardDataChange();
}

void TfmTalmaroSystem::OpenLines() {
  const TBoardRow* board = CurrentBoard();
  // Closed before the query, so a failed read leaves the grid empty rather than showing another
  // board's lines.
  lines_->Close();
  try {
    // Without a board the id is -1, which leaves the list open but empty.
    lines_->Open(Db(), {board ? board->IdBoard : -1});
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "hardware editor: the board's lines were not read:" << e.Message();
  }
}

// Serves for the first opening and for later reads. An error is logged and not passed on, so the
// caller goes on to its next step.
void TfmTalmaroSystem::Reopen(TKernelDataSet* ds) {
  try {
    if (ds->Active())
      ds->Refresh();
    else
      ds->Open(Db());
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "hardware editor:" << ds->Name() << "was not read:" << e.Message();
  }
}

// These depend on the number of frames alone, so adding or deleting a frame has to be followed by
// this call. The entry for the board interface depends on the board and is set by
// dsBoardDataChange.
void TfmTalmaroSystem::UpdateFrameButtons() {
  const bool any = FrameCount() > 0;
  btGetBoardList->setEnabled(any);
  for (QAction* a : {acModifyFrame, acDeleteFrame, acAddBoard, acDeleteBoard}) a->setEnabled(any);
}

void TfmTalmaroSystem::dsBoardDataChange() {
  // Stays -1 when the read fails, which SubFrameButtons takes as no master: with two or more
  // frames the connect button is then shown.
  int master = -1;
  try {
    master = kernel_.GetMasterRackId();
  } catch (const EDatabaseError& e) {
    qCWarning(lcSetup) << "hardware editor: no master frame read:" << e.Message();
  }
  const TSubFrameButtons sub = SubFrameButtons(FrameCount(), CurrentFrameId(), master);
  // The buttons are shown or hidden instead of greyed, as at most one of them applies to a frame.
  btConnectSubFrames->setVisible(sub.ConnectSubFrames);
  btSubFrameChannels->setVisible(sub.SetupSubFrameChannels);
  const TBoardRow* board = CurrentBoard();
  // Without a board both commands are off, which is the case in an empty frame.
  acSetupBoard->setEnabled(board && HasBoardInterface(board->BoardModel));
  btConfigBackup->setEnabled(board && HasBackupConfig(board->BoardModel));
}

void TfmTalmaroSystem::UpdateListButtons() {
  // btDeleteXYPanel is made together with btModifyXYPanel, so one test covers both. The VCCU and
  // circuit buttons exist only when the control unit pages are shown.
  if (btModifyXYPanel) {
    const bool any = xyPanels_->rowCount() > 0;
    btModifyXYPanel->setEnabled(any);
    btDeleteXYPanel->setEnabled(any);
  }
  if (btDeleteVCCU) btDeleteVCCU->setEnabled(vccu_->rowCount() > 0);
  if (btDeleteMonCircuit) btDeleteMonCircuit->setEnabled(monCircuits_->rowCount() > 0);
}

// Reads again the lists of the GPIO, System Events, XY Panels, NTP and VoIP pages when their tab
// is entered. Matrices, Physical Lines, Ext. Resources and Operator Circuits keep what they last
// read.
void TfmTalmaroSystem::PageChanged(int index) {
  const int tag = pgSystem->widget(index)->property("tag").toInt();
  try {
    switch (tag) {
      case 3:
        kernel_.DataSet(QStringLiteral("tblIOResources"))->Refresh();
        break;
      case 5:
        kernel_.DataSet(QStringLiteral("tblSystemEvents"))->Refresh();
        break;
      case 6:
        RefreshXYPanels();
        break;
      case 0:
        // The frames as they are now: addresses changed and frames added
        // on the other pages are listed at once.
        if (ntp_) Reopen(ntp_);
        break;
      case 8:
        grVCCU->setFocus();
        break;
      case 10:
        Reopen(voip_);
        break;
      default:
        break;
    }
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  // This tests the tab index and not the tag: tab 0 is Matrices, whereas tag 0 is NTP Server.
  if (index == 0) UpdateFrameButtons();
}

// ---- Frames -----------------------------------------------------------------

void TfmTalmaroSystem::acAddFrameClick() {
  std::unique_ptr<TfmRack> dialog(TfmRack::CreateNewFrame(session_, this));
  if (dialog->exec() == QDialog::Accepted) {
    LoadFrame(dialog->IdRack());
  } else if (dialog->IdRack() != -1) {
    // Stored while giving the frame new addresses.
    LoadFrame(dialog->IdRack());
  }
  UpdateFrameButtons();
}

void TfmTalmaroSystem::acModifyFrameClick() {
  if (FrameCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Frame does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int id = CurrentFrameId();
  std::unique_ptr<TfmRack> dialog(TfmRack::CreateForFrame(session_, id, this));
  if (!dialog->FoundFrame) {
    qCWarning(lcSetup) << "hardware editor: frame" << id << "was not found";
    return;
  }
  dialog->exec();
  // Reads again whatever the dialog returned, keeping this frame current by its id.
  LoadFrame(id);
}

void TfmTalmaroSystem::acDeleteFrameClick() {
  if (FrameCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Frame does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Really delete frame?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  try {
    // A failure is shown and ends the command here, with the lists left as they were.
    kernel_.DeleteFrame(CurrentFrameId());
  } catch (const EDatabaseError& e) {
    ShowError(e);
    return;
  }
  // Read here first, so that the count and the id at row 0 on the next line no longer include the
  // deleted frame.
  RefreshFrames();
  LoadFrame(FrameCount() > 0 ? frames_->index(0, fcIdRack).data().toInt() : -1);
  UpdateFrameButtons();
}

// ---- Boards -----------------------------------------------------------------

void TfmTalmaroSystem::acAddBoardClick() {
  if (FrameCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Frame does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  const int id = CurrentFrameId();
  // The physical lines grid is not painted while its data set is closed and read again; updates
  // are switched back on at the end.
  grPhysicalLines->setUpdatesEnabled(false);
  ShowNewBoard(session_, id, this);
  LoadFrame(id);
  try {
    // A new board can bring lines and IO resources with it, so the kernel's shared lists are read
    // again along with this frame's boards.
    kernel_.DataSet(QStringLiteral("tblIOResources"))->Refresh();
    kernel_.RefreshKernelLines();
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  grPhysicalLines->setUpdatesEnabled(true);
}

void TfmTalmaroSystem::acSetupBoardClick() {
  const TBoardRow* board = CurrentBoard();
  if (!board) return;
  // The values are copied before the dialog opens, because board points into the list.
  TBoardToEdit edit;
  edit.IdRack = CurrentFrameId();
  edit.IdBoard = board->IdBoard;
  edit.BoardModel = board->BoardModel;
  edit.BoardText = board->Model + QStringLiteral("-") + board->Description;
  edit.RackSlot = board->RackSlot;
  edit.Backup = board->Backup;
  EditBoardSettings(session_, edit, this);
  // Keeps the same board current by its id, with its texts and buttons brought up to date.
  OpenBoards(CurrentFrameId());
}

void TfmTalmaroSystem::acDeleteBoardClick() {
  const TBoardRow* board = CurrentBoard();
  if (!board) {
    MessageDlg(Translate(QStringLiteral("Board does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Really delete board?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes)
    return;
  // A copy, because the slot and model are still needed after the deletion.
  const TBoardRow gone = *board;
  try {
    // Has to come before the count below, so that the count covers only the remaining cards. With
    // model 19 in slot 4 of two frames, deleting one leaves a count of 1 and the channels stay;
    // deleting the second gives 0 and they go as well.
    kernel_.DeleteBoardData(gone.IdBoard, Db());
    // VoIP channels carry only the slot number: they stay while a VoIP card
    // of another frame still sits in that slot.
    if (gone.BoardModel == 19 &&
        SqlValue(Db(), QStringLiteral("SELECT COUNT(*) FROM Board WHERE BoardModel = 19 AND RackSlot = ?"),
                 {gone.RackSlot})
                .toInt() == 0)
      kernel_.DeleteVoipSlot(gone.RackSlot, Db());
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  // Reads again after an error too, as the board may be gone although the VoIP step failed.
  LoadFrame(CurrentFrameId());
}

void TfmTalmaroSystem::btConnectSubFramesClick() {
  ShowConnectSatellites(session_, this);
  LoadFrame(CurrentFrameId());
}

void TfmTalmaroSystem::btSubFrameChannelsClick() {
  // Here a failed read of the master ends the command, whereas dsBoardDataChange goes on with -1.
  int master = -1;
  try {
    master = kernel_.GetMasterRackId();
  } catch (const EDatabaseError& e) {
    ShowError(e);
    return;
  }
  // The master is read anew for this test, so it does not rely on the button's visibility, which
  // may date from an earlier read.
  if (CurrentFrameId() == master) {
    MessageDlg(Translate(QStringLiteral("This is the MAIN frame. Please select a Subframe.")), MsgDlgType::Error,
               mbCancel);
    return;
  }
  ShowSatelliteChannels(session_, CurrentFrameId(), this);
}

void TfmTalmaroSystem::btGetBoardListClick() {
  if (FrameCount() == 0) {
    MessageDlg(Translate(QStringLiteral("Frame does not exist!")), MsgDlgType::Information, mbOK);
    return;
  }
  // Noted before the exchange, because the tables are reopened by the time this frame is selected
  // again.
  const int id = CurrentFrameId();
  // The frame where it is reached: its cluster address, or its controller's
  // when it has one controller.
  const QString address = frames_->index(lcFrame->currentIndex(), fcAddress).data().toString();
  const quint16 port = static_cast<quint16>(ReadSetting(session_.Settings, ini::SetupPort));
  if (!link_) link_ = std::make_unique<TdmNetwork>(TSetupForm{}, address, "CONFIG", port);
  grPhysicalLines->setUpdatesEnabled(false);
  try {
    // The synchronisation blocks this method until WaitForHardware returns or throws. EAbort ends
    // it without a message.
    TfmSynchronizeKernel sync(session_, *link_, address, this);
    sync.TimeOutMs = BoardListTimeOutMs;
    sync.WaitForHardware();
  } catch (const EDatabaseError& e) {
    ShowError(e);
  } catch (const EAbort&) {
  }
  // Runs after a failed or aborted exchange as well, since some rows may already have been
  // written.
  try {
    kernel_.ReopenKernelTables();
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  grPhysicalLines->setUpdatesEnabled(true);
  LoadFrame(id);
}

void TfmTalmaroSystem::btConfigBackupClick() {
  const TBoardRow* current = CurrentBoard();
  if (!current) return;
  // Copied before the dialogs, since the fields are used after they close.
  const TBoardRow board = *current;
  const int result = ShowBackupCard(session_, board.IdBoard, board.BoardModel, board.BackupSlot, this);
  // A result of -1 ends the command with nothing written and no further question.
  if (result == -1) return;
  if (MessageDlg(Translate(QStringLiteral("Are you sure?")), MsgDlgType::Confirmation, mbYesNo, mbNo) != mrYes) return;
  try {
    // The previous Backup value is passed along with the new result, so the kernel gets both the
    // old state and the chosen one.
    kernel_.SetBoardBackup(board.IdRack, board.RackSlot, board.IdBoard, board.BoardModel, result, board.Backup);
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  OpenBoards(CurrentFrameId());
}

// ---- Other pages ------------------------------------------------------------

void TfmTalmaroSystem::RefreshXYPanels() {
  // The buttons are set after the read, since they depend on the number of rows.
  Reopen(xyPanels_);
  UpdateListButtons();
}

void TfmTalmaroSystem::btNewXYPanelClick() {
  // The id -1 stands for a panel that does not exist yet.
  ShowKernelXYPanel(session_, -1, this);
  RefreshXYPanels();
}

void TfmTalmaroSystem::btModifyXYPanelClick() {
  const int row = CurrentRow(grXYPanels);
  if (row < 0) return;
  // Column 0 of the data set is the hidden IdKXYPanel.
  ShowKernelXYPanel(session_, xyPanels_->index(row, 0).data().toInt(), this);
  RefreshXYPanels();
  // The list is ordered by id, so editing a panel's other fields leaves it in the same row. Column
  // 1 is the name, a visible cell.
  grXYPanels->setCurrentIndex(grXYPanels->model()->index(row, 1));
}

void TfmTalmaroSystem::btDeleteXYPanelClick() {
  const int row = CurrentRow(grXYPanels);
  if (row < 0) return;
  if (MessageDlg(Translate(QStringLiteral("Really delete selected XY Panel?")), MsgDlgType::Warning, mbYesNoCancel,
                 mbNo) != mrYes)
    return;
  try {
    // Deletes by the row's id, which is read before the list is refreshed.
    ExecSql(Db(), QStringLiteral("DELETE FROM XYPanels WHERE IdKXYPanel = ?"), {xyPanels_->index(row, 0).data()});
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
  RefreshXYPanels();
  // Puts the selection on the panel that moved up, or on the same one if the deletion failed.
  KeepRow(grXYPanels, row, 1);
}

void TfmTalmaroSystem::btModifyNTPClick() {
  try {
    // Counts the frames in the database, not in the grid, which may be out of date.
    if (SqlValue(Db(), QStringLiteral("SELECT COUNT(*) FROM Rack")).toInt() == 0) return;
  } catch (const EDatabaseError& e) {
    ShowError(e);
    return;
  }
  auto* ntp = grNTP->model();
  const int row = CurrentRow(grNTP);
  // Column 4 of qryNTP is IdRack. With no rows the index is invalid and the command ends here.
  const QModelIndex id = ntp->index(row, 4);
  if (!id.isValid()) return;
  ShowRackNTPConfig(session_, id.data().toInt(), this);
  // The grid's model is the proxy from ShowColumns, so the data set to read again is its source.
  if (auto* proxy = qobject_cast<QIdentityProxyModel*>(ntp))
    if (auto* ds = dynamic_cast<TKernelDataSet*>(proxy->sourceModel())) Reopen(ds);
  // The list is ordered by frame name, so a changed NTP setting leaves the frame at the same row.
  grNTP->setCurrentIndex(ntp->index(row, 0));
}

void TfmTalmaroSystem::AddNumbered(const QString& table) {
  // Table and key names go into the text because SQL parameters can stand only for values. The
  // callers pass fixed names.
  const QString key = table == QLatin1String("VCCU") ? QStringLiteral("IdVCCU") : QStringLiteral("IdCircuit");
  try {
    // Takes the name of the row with the highest key, not the highest number among the names. If
    // that row is called "4", the new one becomes "5", even when an older row has a larger name.
    QSqlQuery q = OpenSql(Db(), QStringLiteral("SELECT Name FROM %1 ORDER BY %2 DESC LIMIT 1").arg(table, key));
    std::optional<QString> last;
    if (q.next()) last = q.value(0).toString();
    // Ends the read before the insert runs on the same connection.
    q.finish();
    const std::optional<QString> name = NextNumberedName(last);
    // A last name that cannot be counted up is shown in the message and nothing is inserted.
    if (!name) {
      MessageDlg(Translate(QStringLiteral("'%1' is not a valid integer value")).arg(last.value_or(QString())),
                 MsgDlgType::Error, mbOK);
      return;
    }
    if (table == QLatin1String("VCCU"))
      ExecSql(Db(), QStringLiteral("INSERT INTO VCCU (Name) VALUES (?)"), {*name});
    else
      ExecSql(Db(), QStringLiteral("INSERT INTO MonCircuits (Name, AUDIO, SUMBUS) VALUES (?, 0, 0)"), {*name});
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
}

void TfmTalmaroSystem::DeleteLastNumbered(const QString& table, const QString& key) {
  try {
    // Deletes the row with the highest key, whatever row is selected: of keys 1, 2 and 5 it
    // removes 5. In an empty table MAX is null, which equals nothing, so no row is touched.
    ExecSql(Db(), QStringLiteral("DELETE FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)").arg(table, key));
  } catch (const EDatabaseError& e) {
    ShowError(e);
  }
}

void TfmTalmaroSystem::btNewVCCUClick() {
  AddNumbered(QStringLiteral("VCCU"));
  // AddNumbered writes past the data set, so the list is read again before the delete button is
  // judged by its row count.
  Reopen(vccu_);
  UpdateListButtons();
}

void TfmTalmaroSystem::btDeleteVCCUClick() {
  DeleteLastNumbered(QStringLiteral("VCCU"), QStringLiteral("IdVCCU"));
  Reopen(vccu_);
  UpdateListButtons();
}

void TfmTalmaroSystem::btNewMonCircuitClick() {
  AddNumbered(QStringLiteral("MonCircuits"));
  // The insert bypassed the table model, which shows it only after select().
  monCircuits_->select();
  UpdateListButtons();
}

// Like the VCCU page, this removes the circuit with the highest key and not the selected one.
void TfmTalmaroSystem::btDeleteMonCircuitClick() {
  DeleteLastNumbered(QStringLiteral("MonCircuits"), QStringLiteral("IdCircuit"));
  monCircuits_->select();
  UpdateListButtons();
}

// Returns -1 for an empty list, which the edit and delete commands answer with a message.
int TfmTalmaroSystem::CurrentVoipRow() const { return voip_->rowCount() == 0 ? -1 : CurrentRow(grVoip); }

void TfmTalmaroSystem::btVoipAddClick() {
  // Slot 0 and channel 0 are passed where an edit passes the row's own. The list is read again
  // whatever the dialog returned.
  ShowVoipChannel(session_, 0, 0, this);
  Reopen(voip_);
}

void TfmTalmaroSystem::btVoipEditClick() {
  const int row = CurrentVoipRow();
  if (row < 0) {
    MessageDlg(Translate(QStringLiteral("Don`t exist data")), MsgDlgType::Warning, mbOK);
    return;
  }
  // Slot and channel, columns 0 and 1 of the query, identify the channel. The list is read again
  // only when the dialog reports true.
  if (ShowVoipChannel(session_, voip_->index(row, 0).data().toInt(), voip_->index(row, 1).data().toInt(), this)) {
    Reopen(voip_);
    grVoip->setCurrentIndex(grVoip->model()->index(row, 0));
  }
}

void TfmTalmaroSystem::btVoipDeleteClick() {
  const int row = CurrentVoipRow();
  if (row < 0) {
    MessageDlg(Translate(QStringLiteral("Don`t exist data")), MsgDlgType::Warning, mbOK);
    return;
  }
  if (MessageDlg(Translate(QStringLiteral("Are you sure to delete the selected item?")), MsgDlgType::Warning, mbYesNo,
                 mbNo) == mrYes) {
    try {
      // The channel is deleted by slot and channel, both read from the row before the list is
      // reopened.
      kernel_.DeleteVoipChannel(voip_->index(row, 0).data().toInt(), voip_->index(row, 1).data().toInt());
    } catch (const EDatabaseError& e) {
      ShowError(e);
    }
  }
  Reopen(voip_);
  // Also runs when the question was answered with No; the list was read again all the same, and
  // the same row becomes current.
  KeepRow(grVoip, row, 0);
}

// Registers the maker in the session, so the main window can open the editor through the session
// without naming this class.
void InstallSystemEditor(TSetupSession& session) {
  session.CreateSystemEditor = [](TSetupSession& s) -> TSetupModule* {
    // The constructor takes a reference to the kernel, so it must not run without one. The caller
    // gets a null pointer in that case and has to expect it.
    if (!s.Kernel) {
      qCWarning(lcSetup) << "no kernel: no hardware editor";
      return nullptr;
    }
    return new TfmTalmaroSystem(s);
  };
}

}  // namespace talmaro
