/*
 * Shows the frame's event logs: the files are downloaded into a local folder, grouped by day,
 * decoded for the ticked days, then listed, saved as text or printed. The reader holds the data.
 * LoadLogList fills the day list, LoadDays decodes the chosen days into events and details, and
 * DetailsOf joins the two by key. The grid model and the printed report read straight from the
 * reader and copy no rows, so the model has to be reloaded after each load. The window drives this
 * order and receives progress through a callback set on the reader.
 */
#include "control/views/uLVCLog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSqlError>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "database/udmSQLEngine.h"
#include "database/udmSecurity.h"
#include "platform/DialogService.h"
#include "platform/TempFolders.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

// Used both to write the day texts of the list and to parse them back in btLogClick, so a change
// here affects both directions together. The export, the printout and the grid use it too.
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");

// The first IPv4 address of this computer, a loopback one only when there
// is no other.
QString OwnAddress() {
  QString loopback;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    if (!a.isLoopback()) return a.toString();
    if (loopback.isEmpty()) loopback = a.toString();
  }
  // Empty when the computer has no IPv4 address at all.
  return loopback;
}

// Runs a query of the book; an empty result when there is none or it fails
// (logged).
QSqlQuery BookQuery(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  // The results are walked once from first to last, so the driver need not cache rows for going
  // back.
  q.setForwardOnly(true);
  // With a closed book the query is not executed and stays inactive. That is why the callers test
  // isActive() before next().
  if (db.isOpen() && !q.exec(sql)) qCWarning(lcViews) << "log viewer:" << sql << q.lastError().text();
  return q;
}

}  // namespace

// --- the reader -------------------------------------------------------------------------

TLVCLogReader::TLVCLogReader(TLvcSession& session) : session_(session) {
  // Everything here tolerates a missing session part: without an engine or a book the defaults
  // stay and the name tables remain empty. A folder that cannot be made is logged and the
  // construction goes on.
  LogFolder = TdmSQLEngineLVC::LogFolder();
  if (!QDir().mkpath(LogFolder)) qCWarning(lcViews) << "the log folder cannot be made:" << LogFolder;
  if (session.Engine) {
    Host = session.Engine->ControllerHost;
    Offline = session.Engine->Offline;
  }
  if (session.EngineLVC) FtpPort = session.EngineLVC->FtpPort;

  // A default QSqlDatabase is not open, so without an engine BookQuery hands back inactive queries
  // and the loops below do not run.
  const QSqlDatabase book = session.Engine ? session.Engine->ConnBook() : QSqlDatabase();
  // The first row of an id wins. Null ids are skipped because toInt() would turn them into 0 and
  // give that id a false name.
  for (QSqlQuery q = BookQuery(book, QStringLiteral("SELECT IdHwEvent, Name FROM AlarmFunctions"));
       q.isActive() && q.next();)
    if (!q.value(0).isNull() && !alarms_.contains(q.value(0).toInt()))
      alarms_.insert(q.value(0).toInt(), q.value(1).toString());
  for (QSqlQuery q = BookQuery(book, QStringLiteral("SELECT Name, IdHwGPO FROM LogicIOResources"));
       q.isActive() && q.next();)
    if (!q.value(1).isNull() && !gpos_.contains(q.value(1).toInt()))
      gpos_.insert(q.value(1).toInt(), q.value(0).toString());
  // First come, first kept: the macros are added before the salvos, so an id used by both is shown
  // as the macro. Within one salvo row, the take id goes in before the release id.
  const auto addAction = [this](const QVariant& id, const QString& type, const QString& name) {
    if (!id.isNull() && !actions_.contains(id.toInt())) actions_.insert(id.toInt(), {type, name});
  };
  for (QSqlQuery q = BookQuery(book, QStringLiteral("SELECT Name, IdHwAction FROM Macros")); q.isActive() && q.next();)
    addAction(q.value(1), QStringLiteral("MACRO"), q.value(0).toString());
  for (QSqlQuery q = BookQuery(book, QStringLiteral("SELECT Name, IdHwActionTake, IdHwActionRelease FROM Salvos"));
       q.isActive() && q.next();) {
    addAction(q.value(1), QStringLiteral("SALVO TAKE"), q.value(0).toString());
    addAction(q.value(2), QStringLiteral("SALVO RELEASE"), q.value(0).toString());
  }
  // One row is read; without it LogActive and LogData keep the values they had.
  if (QSqlQuery q = BookQuery(book, QStringLiteral("SELECT Active, Data FROM SystemLog")); q.isActive() && q.next()) {
    LogActive = q.value(0).toInt() != 0;
    LogData = q.value(1).toString();
  }
  // PrepareHistory works on book_, so the member has to be set first.
  book_ = book;
  PrepareHistory();

  TEventLogNames& names = decoder_.Names;
  // The two line-name callbacks keep this raw pointer, taken once here. The object in session.Live
  // must therefore stay alive for as long as the decoder may ask for names.
  TdmLVCStatus* live = session.Live.get();
  names.PhysicLine = [live](int tdm, bool isInput) {
    QString text;
    if (live) live->GetPhysicLineName(tdm, isInput, text);
    return text;
  };
  names.LogicLine = [live](int hwId, bool isInput) {
    QString text;
    if (live) live->GetLogicLineName(hwId, isInput, text);
    return text;
  };
  // Names are cached by id, and an empty answer is cached as well, so an unknown user met in
  // thousands of events is looked up once.
  names.UserName = [this](int id) {
    auto it = users_.constFind(id);
    if (it != users_.constEnd()) return *it;
    const QString name = session_.Security ? session_.Security->GetHwUserName(id) : QString();
    users_.insert(id, name);
    return name;
  };
  names.AlarmName = [this](int id) { return alarms_.value(id); };
  names.GpoName = [this](int id) { return gpos_.value(id); };
  names.Action = [this](int id, const QDateTime& when, QString& type, QString& name) {
    return LookUpAction(id, when, type, name);
  };
  decoder_.AddressPrefix = SourceAddressPrefix(OwnAddress());
}

TLVCLogReader::~TLVCLogReader() = default;

// Gives the state of the prepared history query and prepares it anew when historyOn_ reports a
// change of the book. The flag is cleared before the connection is tested, so a closed book cannot
// leave a true from an earlier connection behind.
bool TLVCLogReader::PrepareHistory() {
  if (!historyOn_.Changed(book_)) return historyReady_;
  historyOn_.Mark(book_);
  historyReady_ = false;
  if (!book_.isOpen()) return false;
  history_ = QSqlQuery(book_);
  history_.setForwardOnly(true);
  historyReady_ =
      history_.prepare(QStringLiteral("SELECT ActType, Name, IdHwAction FROM ActionHistory WHERE IdHwAction = ? AND "
                                      "? BETWEEN FromDate AND ToDate"));
  if (!historyReady_)
    qCWarning(lcViews) << "log viewer: the action history cannot be read:" << history_.lastError().text();
  return historyReady_;
}

// Finds the name an action had at the time of the event. The history is asked first, since an id
// may have been given to another action later; the tables read at construction serve as the
// fallback. False leaves type and name as the caller passed them.
bool TLVCLogReader::LookUpAction(int id, const QDateTime& when, QString& type, QString& name) {
  if (PrepareHistory()) {
    history_.bindValue(0, id);
    // Year first and zero padded, so that texts in this form sort in order of time: 5 March 2024,
    // 14:07:09 becomes "2024-03-05 14:07:09". BETWEEN includes both ends of the period.
    history_.bindValue(1, when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (history_.exec() && history_.next()) {
      type = history_.value(0).toString();
      name = history_.value(1).toString();
      // Finished after the values are read, because finish() drops the result. It also frees the
      // statement for the next event without preparing it again.
      history_.finish();
      return true;
    }
    history_.finish();
  }
  const auto it = actions_.constFind(id);
  if (it == actions_.constEnd()) return false;
  type = it->Type;
  name = it->Name;
  return true;
}

// Brings the local folder up to date unless offline, then lists it. A failed connection or
// download is shown but does not end the method, so the days already on disk can still be chosen.
void TLVCLogReader::LoadLogList() {
  if (Offline) {
    qCInfo(lcViews) << "log viewer: offline, the local log folder is listed";
  } else {
    // The wait cursor covers the connecting alone and is restored before a message box can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(Host, FtpPort, framefolder::Log);
    QApplication::restoreOverrideCursor();
    TdmFTP& ftp = *connection;
    // FTP's text mode may rewrite line-end bytes, which would damage files that are decoded byte
    // by byte.
    ftp.BinaryTransfer = true;
    if (!ftp.Connected()) {
      MessageDlg(ftp.LastError(), MsgDlgType::Error, mbOK);
    } else {
      ftp.OnTransfer = [this](int percent) {
        // The empty message tells the window to keep its label and move the bar alone.
        if (OnProgress) OnProgress(QString(), percent);
      };
      // Each file replaces its local copy only once it is whole.
      if (!ftp.DownloadFiles(LogFolder, QString(), QString())) MessageDlg(ftp.LastError(), MsgDlgType::Error, mbOK);
      ftp.SetConnected(false);
    }
  }
  ReadLocalList();
}

// Groups the files by the day that EventLogFileDate reads from the name; a name without a valid
// day is left out. Two files of one day give one entry in dates_ and two names in files_. The days
// follow the order of the file names, as no sort by date is done.
void TLVCLogReader::ReadLocalList() {
  dates_.clear();
  files_.clear();
  const QStringList names = QDir(LogFolder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
  for (const QString& name : names) {
    const QDate day = EventLogFileDate(name);
    if (!day.isValid()) continue;
    if (!files_.contains(day)) dates_ << day;
    files_[day] << name;
  }
}

QStringList TLVCLogReader::DateTexts() const {
  QStringList out;
  for (const QDate& d : dates_) out << d.toString(kDateFormat);
  return out;
}

// Replaces the loaded log with that of the given days. The old rows are dropped first, so an empty
// list of days leaves an empty log. The first file that fails ends the whole load with false, yet
// the rows decoded before it stay and are indexed, so a caller should refresh its display in both
// cases.
bool TLVCLogReader::LoadDays(const QList<QDate>& days) {
  decoder_.Clear();
  detailsByKey_.clear();
  THeldTempFolder temp;
  if (!temp.IsValid()) {
    MessageDlg(Translate(QStringLiteral("Cannot make a temporary folder")), MsgDlgType::Error, mbOK);
    return false;
  }
  bool ok = true;
  for (const QDate& day : days) {
    for (const QString& name : files_.value(day)) {
      if (OnProgress) OnProgress(Translate(QStringLiteral("Copying Log Files ..")), 0);
      // The decoding works on a copy, so the file in the log folder is not held open meanwhile.
      const QString copy = temp.FilePath(name);
      if (!QFile::copy(QDir(LogFolder).filePath(name), copy)) {
        MessageDlg(Translate(QStringLiteral("Cannot copy the log file")) + QStringLiteral(" ") + name,
                   MsgDlgType::Error, mbOK);
        ok = false;
        break;
      }
      QFile file(copy);
      if (!file.open(QIODevice::ReadOnly)) {
        MessageDlg(Translate(QStringLiteral("Cannot read the log file")) + QStringLiteral(" ") + name,
                   MsgDlgType::Error, mbOK);
        ok = false;
        break;
      }
      const QByteArray bytes = file.readAll();
      const QString message = Translate(QStringLiteral("Loading Log Data ..."));
      // Set anew for each file, as the callback refers to this round's message. The total is
      // tested because an empty file would divide by zero; 512 of 2048 bytes gives 512 * 100 /
      // 2048 = 25.
      decoder_.OnProgress = [&](qint64 done, qint64 total) {
        if (OnProgress && total > 0) OnProgress(message, static_cast<int>(done * 100 / total));
      };
      if (!decoder_.Decode(bytes, day, name)) {
        MessageDlg(decoder_.Error(), MsgDlgType::Error, mbOK);
        ok = false;
        break;
      }
    }
    // The breaks above leave the inner loop only; this one stops the remaining days.
    if (!ok) break;
  }
  // The callback refers to locals of the loop that are gone by now, so it must not stay in the
  // decoder.
  decoder_.OnProgress = nullptr;
  IndexDetails();
  return ok;
}

// Maps each event key to the positions of its details, in their decoded order. Details with the
// keys 7, 7, 9 give 7: {0, 1} and 9: {2}. These are positions in decoder_.Details, so the index
// must be rebuilt whenever that list changes.
void TLVCLogReader::IndexDetails() {
  detailsByKey_.clear();
  for (int i = 0; i < static_cast<int>(decoder_.Details.size()); ++i)
    detailsByKey_[decoder_.Details[static_cast<size_t>(i)].Key].push_back(i);
}

// An event without details gets a shared empty list, so callers need no test. The reference points
// into the index and must not be kept across another LoadDays.
const std::vector<int>& TLVCLogReader::DetailsOf(int key) const {
  static const std::vector<int> none;
  const auto it = detailsByKey_.constFind(key);
  return it == detailsByKey_.constEnd() ? none : *it;
}

// Writes one tab-separated line per event, followed by its details, in decoded order and not in
// the grid's newest-first order.
QStringList TLVCLogReader::ExportLines() const {
  QStringList lines;
  const QChar tab = QLatin1Char('\t');
  const int count = static_cast<int>(decoder_.Log.size());
  for (int i = 0; i < count; ++i) {
    const TMemLogRow& r = decoder_.Log[static_cast<size_t>(i)];
    lines << r.Date.toString(kDateFormat) + tab + r.Time.toString(kTimeFormat) + tab + r.EventType + tab + r.UserName +
                 tab + r.SourceAddress;
    // The leading tab leaves the first column empty, which sets a detail apart from an event.
    for (int d : DetailsOf(r.Key)) lines << tab + decoder_.Details[static_cast<size_t>(d)].DetailData;
    // Reported every 256 events to keep the cost low: with 1000 events the bar gets 0, 25, 51 and
    // 76.
    if (OnProgress && count > 0 && i % 256 == 0)
      OnProgress(Translate(QStringLiteral("Exporting Log ..")), i * 100 / count);
  }
  return lines;
}

// QSaveFile writes to a temporary file and puts it in place at commit(), so an existing file
// survives a failed save. A failed write makes commit() return false, which is why the single
// writes are not checked. Failure is both logged and shown.
bool TLVCLogReader::SaveLog(const QString& path) const {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    for (const QString& line : ExportLines()) file.write((line + QLatin1Char('\n')).toUtf8());
    if (file.commit()) return true;
  }
  qCWarning(lcViews) << "the log cannot be saved to" << path << file.errorString();
  MessageDlg(Translate(QStringLiteral("Cannot write the file")) + QStringLiteral(" ") + path, MsgDlgType::Error, mbOK);
  return false;
}

// --- the printed log --------------------------------------------------------------------

bool TLogReport::Print(QPagedPaintDevice& device) const {
  QPainter painter;
  if (!painter.begin(&device)) {
    qCWarning(lcViews) << "the log cannot be printed: the device does not paint";
    return false;
  }
  QFont font(QStringLiteral("Sans Serif"), 9);
  painter.setFont(font);
  const QRect page = painter.viewport();
  const int line = painter.fontMetrics().height();
  const int indent = painter.fontMetrics().horizontalAdvance(QStringLiteral("MMMM"));
  int y = 0;
  int pageNumber = 1;
  // Draws the page title and sets y to the first row's baseline, with one blank line between. The
  // plain font is put back because the details rely on it.
  const auto header = [&] {
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(0, line,
                     Translate(QStringLiteral("Log View")) + QStringLiteral("  -  ") +
                         Translate(QStringLiteral("Page")) + QStringLiteral(" ") + QString::number(pageNumber));
    painter.setFont(font);
    y = 3 * line;
  };
  // Called before each row and detail, so an event's details may run on to the next page. With a
  // line of 40 and a page height of 3320, a row at y = 3280 still fits, while one at 3320 starts a
  // new page.
  const auto newLineRoom = [&] {
    if (y + line > page.height()) {
      device.newPage();
      ++pageNumber;
      header();
    }
  };
  header();
  for (const TMemLogRow& r : reader_.Log()) {
    newLineRoom();
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(0, y,
                     r.Date.toString(kDateFormat) + QStringLiteral("  ") + r.Time.toString(kTimeFormat) +
                         QStringLiteral("  ") + r.EventType + QStringLiteral("  ") + r.UserName + QStringLiteral("  ") +
                         r.SourceAddress);
    painter.setFont(font);
    y += line;
    for (int d : reader_.DetailsOf(r.Key)) {
      newLineRoom();
      painter.drawText(indent, y, reader_.Details()[static_cast<size_t>(d)].DetailData);
      y += line;
    }
  }
  return painter.end();
}

// Page size and resolution have to be set before Print begins painting, since the layout is
// measured from them.
bool TLogReport::PrintToPdf(const QString& fileName) const {
  QPdfWriter writer(fileName);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(300);
  return Print(writer);
}

// --- the grid ---------------------------------------------------------------------------

namespace {
// Internal id of an event row. A detail row carries its event's row number instead, which as a
// non-negative int cannot reach this value.
constexpr quintptr kTop = ~quintptr(0);
// The order is shared with the header texts in headerData and the cases in data; a new column has
// to be added in all three.
enum { colDate, colTime, colEvent, colUser, colSource, LogColumnCount };
}  // namespace

TLogGridModel::TLogGridModel(const TLVCLogReader& reader, QObject* parent)
    : QAbstractItemModel(parent), reader_(reader) {}

// Sorts positions instead of the rows themselves, newest first. Events of the same second keep
// their decoded order: the times 10:00:00, 10:00:05, 10:00:00 of one day give order_ = 1, 0, 2. It
// has to run after every LoadDays, because the old positions would point into a replaced log.
void TLogGridModel::Reload() {
  beginResetModel();
  order_.clear();
  const auto& log = reader_.Log();
  order_.reserve(log.size());
  for (int i = 0; i < static_cast<int>(log.size()); ++i) order_.push_back(i);
  std::stable_sort(order_.begin(), order_.end(), [&log](int a, int b) {
    const TMemLogRow& x = log[static_cast<size_t>(a)];
    const TMemLogRow& y = log[static_cast<size_t>(b)];
    if (x.Date != y.Date) return x.Date > y.Date;
    return x.Time > y.Time;
  });
  endResetModel();
}

// Builds a two-level tree: events at the top, details below them, nothing deeper. The third detail
// of the event in grid row 5 gets row 2 and internal id 5.
QModelIndex TLogGridModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount(parent)) return {};
  if (!parent.isValid()) return row < static_cast<int>(order_.size()) ? createIndex(row, column, kTop) : QModelIndex();
  if (parent.internalId() != kTop) return {};
  return row < rowCount(parent) ? createIndex(row, column, static_cast<quintptr>(parent.row())) : QModelIndex();
}

// The internal id of a detail is its event's row, so the parent is rebuilt without any search.
// Column 0 is used because that is where rowCount allows children.
QModelIndex TLogGridModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kTop) return {};
  return createIndex(static_cast<int>(child.internalId()), 0, kTop);
}

int TLogGridModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(order_.size());
  // Details have no children, and an event has them under its first column alone, as Qt's tree
  // views expect.
  if (parent.internalId() != kTop || parent.column() != 0) return 0;
  const TMemLogRow& r = reader_.Log()[static_cast<size_t>(order_[static_cast<size_t>(parent.row())])];
  return static_cast<int>(reader_.DetailsOf(r.Key).size());
}

int TLogGridModel::columnCount(const QModelIndex& parent) const {
  (void)parent;
  return LogColumnCount;
}

QVariant TLogGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  // From the detail back to its text: the internal id gives the event's grid row, order_ its log
  // position, Key the list of details, and the index's own row the entry in that list.
  if (index.internalId() != kTop) {
    if (index.column() != 0) return {};
    const TMemLogRow& r = reader_.Log()[static_cast<size_t>(order_[index.internalId()])];
    const int d = reader_.DetailsOf(r.Key)[static_cast<size_t>(index.row())];
    return reader_.Details()[static_cast<size_t>(d)].DetailData;
  }
  const TMemLogRow& r = reader_.Log()[static_cast<size_t>(order_[static_cast<size_t>(index.row())])];
  switch (index.column()) {
    case colDate:
      return r.Date.toString(kDateFormat);
    case colTime:
      return r.Time.toString(kTimeFormat);
    case colEvent:
      return r.EventType;
    case colUser:
      return r.UserName;
    default:
      return r.SourceAddress;
  }
}

QVariant TLogGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char* const headers[] = {"Date", "Time", "Event", "User Name", "Source Address"};
  // The section is checked before it is used as a position in the array.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= LogColumnCount) return {};
  return Translate(QString::fromUtf8(headers[section]));
}

// --- the window -------------------------------------------------------------------------

TfmLVCLog::TfmLVCLog(TLvcSession& session, QWidget* parent) : QWidget(parent), Reader(session), session_(session) {
  setObjectName(QStringLiteral("fmLVCLog"));
  setWindowTitle(Translate(QStringLiteral("Log View")));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  tbPrint = bar->addAction(Translate(QStringLiteral("Print Log")));
  tbSave = bar->addAction(Translate(QStringLiteral("Save Log")));
  tbSave->setToolTip(Translate(QStringLiteral("Save Log To File")));
  bar->addSeparator();
  tbClose = bar->addAction(Translate(QStringLiteral("Close")));
  MarkViewTakesRights(this);
  MarkViewCloseControl(tbClose);
  layout->addWidget(bar);

  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Translate(QStringLiteral("Available Logs:")), this));
  cbLogs = new QListWidget(this);
  cbLogs->setMaximumHeight(110);
  left->addWidget(cbLogs);
  auto* ticks = new QHBoxLayout;
  auto* selectAll = new QPushButton(Translate(QStringLiteral("&Select all")), this);
  auto* deselectAll = new QPushButton(Translate(QStringLiteral("&Deselect all")), this);
  auto* invertAll = new QPushButton(Translate(QStringLiteral("&Invert all")), this);
  ticks->addWidget(selectAll);
  ticks->addWidget(deselectAll);
  ticks->addWidget(invertAll);
  left->addLayout(ticks);
  top->addLayout(left, 1);
  auto* middle = new QVBoxLayout;
  btLog = new QPushButton(Translate(QStringLiteral("Load Log")), this);
  btRefresh = new QPushButton(Translate(QStringLiteral("Refresh Log List")), this);
  lbSelected = new QLabel(this);
  lbSelected->setWordWrap(true);
  middle->addWidget(btLog);
  middle->addWidget(btRefresh);
  middle->addWidget(lbSelected);
  middle->addStretch(1);
  top->addLayout(middle, 1);
  auto* right = new QVBoxLayout;
  chkLogActive = new QCheckBox(Translate(QStringLiteral("Log Active")), this);
  // Disabled because it shows the book's setting and is not meant to be changed here.
  chkLogActive->setEnabled(false);
  chkLogActive->setChecked(Reader.LogActive);
  mmLogData = new QPlainTextEdit(this);
  mmLogData->setReadOnly(true);
  mmLogData->setMaximumHeight(110);
  mmLogData->setPlainText(Reader.LogData);
  right->addWidget(chkLogActive);
  right->addWidget(mmLogData);
  top->addLayout(right, 1);
  layout->addLayout(top);

  paWait = new QLabel(Translate(QStringLiteral("Please wait..")) + QLatin1Char('\n') +
                          Translate(QStringLiteral("Reading log files from frame!")),
                      this);
  paWait->setAlignment(Qt::AlignCenter);
  // In the grid's place until the list of logs has been read.
  layout->addWidget(paWait, 1);
  model_ = new TLogGridModel(Reader, this);
  cxgLog = new QTreeView(this);
  cxgLog->setModel(model_);
  // Spares the view from measuring every row, which matters with long logs.
  cxgLog->setUniformRowHeights(true);
  cxgLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxgLog->setHidden(true);
  // A detail line is one text under its event: it runs across every
  // column, not cut short in the "Date" column.
  connect(cxgLog, &QTreeView::expanded, this, [this](const QModelIndex& event) {
    for (int row = 0; row < model_->rowCount(event); ++row) cxgLog->setFirstColumnSpanned(row, event, true);
  });
  layout->addWidget(cxgLog, 1);
  panProgress = new QWidget(this);
  auto* progress = new QHBoxLayout(panProgress);
  lbMsg = new QLabel(panProgress);
  pb = new QProgressBar(panProgress);
  pb->setRange(0, 100);
  progress->addWidget(lbMsg);
  progress->addWidget(pb, 1);
  panProgress->setHidden(true);
  layout->addWidget(panProgress);

  // An empty message keeps the current label, as the download reports percentages without a text.
  Reader.OnProgress = [this](const QString& message, int percent) {
    if (!message.isEmpty()) lbMsg->setText(message);
    pb->setValue(percent);
  };
  // Held as a function, like ShowPreview below, so that the dialog can be replaced; an empty path
  // means cancelled.
  AskSaveName = [this] {
    return QFileDialog::getSaveFileName(this, Translate(QStringLiteral("Save Log")), QString(),
                                        QStringLiteral("Text (*.txt);;All (*)"));
  };
  ShowPreview = [this](const TLogReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview may ask for painting more than once, for instance after a change of page setup.
    // Capturing the report by reference holds because exec() does not return until the dialog is
    // closed.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&report](QPrinter* p) { report.Print(*p); });
    preview.exec();
  };
  // 0 ticks all, 1 clears all, 2 inverts. The connections below copy the lambda, which holds
  // nothing but this, so it outlives the constructor.
  const auto tickAll = [this](int how) {
    for (int i = 0; i < cbLogs->count(); ++i) {
      QListWidgetItem* item = cbLogs->item(i);
      const bool on = how == 0 ? true : how == 1 ? false : item->checkState() != Qt::Checked;
      item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
  };
  connect(selectAll, &QPushButton::clicked, this, [tickAll] { tickAll(0); });
  connect(deselectAll, &QPushButton::clicked, this, [tickAll] { tickAll(1); });
  connect(invertAll, &QPushButton::clicked, this, [tickAll] { tickAll(2); });
  connect(btLog, &QPushButton::clicked, this, [this] { btLogClick(); });
  connect(btRefresh, &QPushButton::clicked, this, [this] { LoadLogList(); });
  connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
  connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
  connect(tbClose, &QAction::triggered, this, [this] { CloseView(this); });
  // Room for the grid of events, hidden until a log is loaded.
  resize(820, 560);
}

TfmLVCLog::~TfmLVCLog() = default;

// A window can get several show events, so the flag limits the automatic load to the first. The
// load runs in the window's own thread and blocks it; the short delay gives the waiting text time
// to be painted. With this as the timer's context, a window destroyed sooner gets no call.
void TfmLVCLog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  QTimer::singleShot(300, this, [this] { LoadLogList(); });
}

// Does nothing without a link. Each Hold(true) needs its Hold(false), so the methods below make
// their early returns before taking the hold.
void TfmLVCLog::Hold(bool on) {
  if (session_.Link) session_.Link->SetKeepAliveHold(on);
}

// Fills the list anew with every day unticked, so an earlier choice is lost on refresh. The button
// is off meanwhile to keep a second load from starting. At the end the grid takes the place of the
// waiting text, even when the download failed.
void TfmLVCLog::LoadLogList() {
  cbLogs->clear();
  btRefresh->setEnabled(false);
  Hold(true);
  Reader.LoadLogList();
  for (const QString& text : Reader.DateTexts()) {
    auto* item = new QListWidgetItem(text, cbLogs);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  Hold(false);
  btRefresh->setEnabled(true);
  paWait->setHidden(true);
  cxgLog->setHidden(false);
}

// Expects texts in the list's own dd/MM/yyyy form. Days not named are unticked, and a text that is
// not in the list has no effect.
void TfmLVCLog::TickDates(const QStringList& dates) {
  for (int i = 0; i < cbLogs->count(); ++i)
    cbLogs->item(i)->setCheckState(dates.contains(cbLogs->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
}

// Loads the ticked days and shows the result. With nothing ticked the grid is emptied, since
// LoadDays clears the old log first.
void TfmLVCLog::btLogClick() {
  btLog->setEnabled(false);
  btLog->setText(Translate(QStringLiteral("Loading...")));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Hold(true);
  lbMsg->clear();
  pb->setValue(0);
  panProgress->setHidden(false);
  QList<QDate> days;
  QStringList texts;
  for (int i = 0; i < cbLogs->count(); ++i)
    if (cbLogs->item(i)->checkState() == Qt::Checked) {
      texts << cbLogs->item(i)->text();
      // Parsed with the format that made the text; an invalid date would match no entry in files_
      // and load nothing.
      days << QDate::fromString(cbLogs->item(i)->text(), kDateFormat);
    }
  lbSelected->setText(texts.join(QStringLiteral(", ")));
  QApplication::restoreOverrideCursor();
  // The result is not needed here: LoadDays has shown the error itself, and the rows read before
  // it are still displayed.
  Reader.LoadDays(days);
  // Must come directly after the load, as the model's positions refer to the log just replaced,
  // and before the columns are fitted to the new texts.
  model_->Reload();
  // Each column as wide as its texts; the event's text takes the room left.
  FitColumns(cxgLog, colEvent);
  btLog->setText(Translate(QStringLiteral("Load Log")));
  btLog->setEnabled(true);
  Hold(false);
}

void TfmLVCLog::tbPrintClick() {
  if (Reader.Empty()) return;
  Hold(true);
  // The report reads from Reader and lives until ShowPreview returns, so a replacement for that
  // function must not keep it.
  TLogReport report(Reader);
  if (ShowPreview) ShowPreview(report);
  Hold(false);
}

void TfmLVCLog::tbSaveClick() {
  if (Reader.Empty()) return;
  // The path is asked for before the hold is taken, so cancelling leaves nothing to undo.
  const QString path = AskSaveName ? AskSaveName() : QString();
  if (path.isEmpty()) return;
  Hold(true);
  Reader.SaveLog(path);
  Hold(false);
}

// Makes the window of this kind; a parent, when given, owns it by Qt's rules.
QWidget* TLogViewKind::Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) {
  (void)open;
  return new TfmLVCLog(session, parent);
}

}  // namespace talmaro
