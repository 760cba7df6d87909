/*
 * Turns the log of GPIO changes kept on a frame into a named list, shown in a table and exportable
 * as a workbook. A refresh optionally downloads the file into the local data folder, rebuilds the
 * name lookup from the book and then parses the local file, with the reader fetching names through
 * a callback. The table model and the export both work on the rows held by the log object, so the
 * model has to be reset after each load attempt.
 */
#include "control/views/uLVCGPIOsLog.h"

#include <xlsxwriter.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include "common/FieldDefsStream.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "control/core/udmSQLEngineLVC.h"
#include "control/views/KeepAliveHold.h"
#include "control/views/LvcSession.h"
#include "control/views/ViewFrame.h"
#include "control/views/ViewsLog.h"
#include "database/udmSQLEngine.h"
#include "platform/DialogService.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"
#include "ui/ColumnFit.h"

namespace talmaro {

namespace {

constexpr int kVuStatusStyle = 10;  // "VU Meters and Status"

int IntOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

}  // namespace

TLVCGpioLog::TLVCGpioLog(TLvcSession& session) : session_(session) {
  DataFolder = TdmSQLEngine::MatrixDir();
  // Both engines are optional: without them the host and port keep their defaults.
  if (session.Engine) Host = session.Engine->ControllerHost;
  if (session.EngineLVC) FtpPort = session.EngineLVC->FtpPort;
  // The callback captures this object's address, so the object must stay in place for as long as
  // the reader can ask for names.
  reader_.Name = [this](int slot, int port, int type) { return Name(slot, port, type); };
}

// The first name stored for a slot, port and type wins and later ones are ignored, so the order of
// calls sets the precedence. Names are cut to 20 characters.
void TLVCGpioLog::AddName(int slot, int port, int type, const QString& name) {
  const quint32 key = NameKey(slot, port, type);
  if (!names_.contains(key)) names_.insert(key, name.left(20));
}

QString TLVCGpioLog::Name(int slot, int port, int type) const { return names_.value(NameKey(slot, port, type)); }

// Fills the lookup from two sources in order of precedence: the items of the saved views first,
// then the book's logic IO names, which only fill the gaps that are left.
void TLVCGpioLog::BuildNames() {
  names_.clear();
  // Without an engine this is an invalid connection, which reports itself as not open, so both
  // cases leave the lookup empty.
  const QSqlDatabase book = session_.Engine ? session_.Engine->ConnBook() : QSqlDatabase();
  if (!book.isOpen()) return;
  QSqlQuery views(book);
  views.setForwardOnly(true);
  // The order matters because the first name is kept: if two views name the same IO, the one with
  // the lower IdForm decides.
  views.prepare(QStringLiteral("SELECT FieldDefs FROM VIEWFORMS WHERE IdFormStyle = ? ORDER BY IdForm"));
  views.addBindValue(kVuStatusStyle);
  if (views.exec()) {
    while (views.next()) {
      const QByteArray stream = views.value(0).toByteArray();
      if (stream.isEmpty()) continue;
      QList<TFieldTable> tables;
      QString error;
      if (!TFieldDefsStream::Read(stream, tables, &error)) {
        qCWarning(lcViews) << "GPIO log: a saved window's lines cannot be read:" << error;
        // A damaged stream costs only its own view's names; the loop goes on with the next view.
        continue;
      }
      for (const TFieldTable& table : tables) {
        const auto f3 = table.Columns.indexOf(QStringLiteral("Field3"));
        const auto f4 = table.Columns.indexOf(QStringLiteral("Field4"));
        const auto f5 = table.Columns.indexOf(QStringLiteral("Field5"));
        const auto f7 = table.Columns.indexOf(QStringLiteral("Field7"));
        // A stream can hold several tables, and only one with all four fields can describe an IO.
        // indexOf gives -1 for an absent column, which must not reach the row access below.
        if (f3 < 0 || f4 < 0 || f5 < 0 || f7 < 0) continue;
        for (const QVariantList& row : table.Rows) {
          // A row shorter than the column list could be indexed past its end.
          if (row.size() < table.Columns.size()) continue;
          const int kind = IntOf(row[f3]);
          const int slot = IntOf(row[f4]);
          // IntOf turns null into 0, so this also drops rows whose slot or kind was never set.
          if (slot == 0 || kind == 0) continue;
          // The view's kind and the IO type count differently: kind 1, an output, is IO type 2.
          // Storing the kind unchanged would file the name under the wrong direction.
          AddName(slot, IntOf(row[f5]), kind == 1 ? 2 : 1, row[f7].toString());
        }
      }
    }
  } else {
    qCWarning(lcViews) << "GPIO log: the saved windows cannot be read:" << views.lastError().text();
  }

  QSqlQuery ios(book);
  ios.setForwardOnly(true);
  if (ios.exec(QStringLiteral("SELECT R.Name, K.IONumber, K.IOType, B.RackSlot FROM LogicIOResources R "
                              "INNER JOIN IOResources K ON K.IdIOResource = R.IdIOResource "
                              "INNER JOIN Board B ON B.IdBoard = K.IdBoard"))) {
    while (ios.next()) {
      const int number = IntOf(ios.value(1));
      const int type = IntOf(ios.value(2));
      // The slot decides how many inputs are subtracted from an output's number: output 6 on slot
      // 3 is port 2 (6 - 4), output 9 on slot 22 is also port 2 (9 - 7). Inputs keep their number.
      const int slot = IntOf(ios.value(3));
      // GPO ports follow the card's inputs.
      const int port = type == 2 ? number - (slot <= 21 ? 4 : 7) : number;
      AddName(slot, port, type, ios.value(0).toString());
    }
  } else {
    qCWarning(lcViews) << "GPIO log: the book's GPIO resources cannot be read:" << ios.lastError().text();
  }
}

bool TLVCGpioLog::ReloadGpioLog() {
  const QString name = QString::fromLatin1(FileName);
  // Stays true when the local copy is chosen, so that only the file check further down decides.
  bool found = true;
  // One question: Yes fetches the frame's file, No reads the local copy,
  // Cancel leaves the list as it is.
  const int answer = MessageDlg(Translate(QStringLiteral("Really download GPIOs Log from frame?")),
                                MsgDlgType::Confirmation, mbYesNoCancel, mbNo);
  if (answer != mrYes && answer != mrNo) return false;
  if (answer == mrYes) {
    // Scoped to this block, so the hold covers the connection and the transfer and also ends on
    // the early return.
    TKeepAliveHold hold(session_.Link.get());
    const std::unique_ptr<TdmFTP> connection = OpenFrameFolder(Host, FtpPort, TdmSQLEngineLVC::RemoteFolder());
    TdmFTP& ftp = *connection;
    if (!ftp.Connected()) {
      // Said as it is: the log may well be there. The list stays as it was.
      qCWarning(lcViews) << "GPIO log: the frame cannot be reached:" << ftp.LastError();
      MessageDlg(Translate(QStringLiteral("The frame cannot be reached: the GPIOs Log was not downloaded.")) +
                     QLatin1Char('\n') + ftp.LastError(),
                 MsgDlgType::Error, mbOK);
      return false;
    }
    found = ftp.RemoteFileExists(name);
    if (found && !ftp.DownloadFile(DataFolder, name))
      qCWarning(lcViews) << "GPIO log: the download failed:" << ftp.LastError();
    ftp.SetConnected(false);
  }
  // If the frame has no log, an older local copy is deliberately passed over, not shown as if it
  // were current.
  if (!found || !QFile::exists(QDir(DataFolder).filePath(name))) {
    MessageDlg(Translate(QStringLiteral("GPIOs Log does not exist.")), MsgDlgType::Information, mbOK);
    return false;
  }
  return LoadGpioLog();
}

bool TLVCGpioLog::LoadGpioLog() {
  // Must come before the read, since the reader takes its names from this lookup.
  BuildNames();
  const QString name = QString::fromLatin1(FileName);
  QFile file(QDir(DataFolder).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) {
    // Unlike a cancelled refresh, a file that cannot be opened empties the list.
    reader_.Rows.clear();
    MessageDlg(Translate(QStringLiteral("GPIOs Log does not exist.")), MsgDlgType::Information, mbOK);
    return false;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = reader_.Read(file.readAll(), name);
  // Override cursors stack, so each set needs its restore; doing it here gives the error message a
  // normal cursor.
  QApplication::restoreOverrideCursor();
  if (!ok) MessageDlg(reader_.Error(), MsgDlgType::Error, mbOK);
  return ok;
}

QString TLVCGpioLog::ProposedName(const QDateTime& now, const QString& name) {
  QString file = name;
  // "GPIOs.xls" becomes "GPIOs.xlsx", matching the format really written; a name already ending in
  // .xlsx is left alone.
  if (file.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) file += QLatin1Char('x');
  return now.toString(QStringLiteral("ddMMyyyy hhmmss ")) + file;
}

bool TLVCGpioLog::ExportXlsx(const QString& path) const {
  lxw_workbook_options options = {};
  // In this mode a row is flushed once a later one is begun, so cells must be written row by row
  // from the top.
  options.constant_memory = LXW_TRUE;
  const QByteArray file = QFile::encodeName(path);
  lxw_workbook* book = workbook_new_opt(file.constData(), &options);
  if (!book) {
    qCWarning(lcViews) << "GPIO log: the workbook cannot be made:" << path;
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  lxw_format* stamp = workbook_add_format(book);
  // Without a number format the cell would show the date as a bare serial number.
  format_set_num_format(stamp, "dd/mm/yyyy hh:mm:ss");
  const char* headers[] = {"DateTime", "Slot", "Port", "GP", "Active", "Name"};
  for (lxw_col_t c = 0; c < 6; ++c)
    worksheet_write_string(sheet, 0, c, Translate(QString::fromUtf8(headers[c])).toUtf8().constData(), bold);
  worksheet_set_column(sheet, 0, 0, 20, nullptr);
  worksheet_set_column(sheet, 5, 5, 24, nullptr);
  lxw_row_t r = 1;
  for (const TGpioLogRow& row : reader_.Rows) {
    const QDate d = row.DateTime.date();
    const QTime t = row.DateTime.time();
    lxw_datetime when = {d.year(), d.month(), d.day(), t.hour(), t.minute(), static_cast<double>(t.second())};
    worksheet_write_datetime(sheet, r, 0, &when, stamp);
    worksheet_write_number(sheet, r, 1, row.Slot, nullptr);
    worksheet_write_number(sheet, r, 2, row.Port, nullptr);
    // The library expects UTF-8, so the Latin-1 conversion holds only while the type texts are
    // plain ASCII.
    worksheet_write_string(sheet, r, 3, GpioTypeText(row.Type).toLatin1().constData(), nullptr);
    worksheet_write_boolean(sheet, r, 4, row.Active ? 1 : 0, nullptr);
    worksheet_write_string(sheet, r, 5, row.Name.toUtf8().constData(), nullptr);
    ++r;
  }
  // The file is written here, so a bad path or full disk shows up only now. The call also frees
  // the workbook, which must not be used afterwards.
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR) {
    qCWarning(lcViews) << "GPIO log: the workbook cannot be written:" << path << lxw_strerror(error);
    return false;
  }
  return true;
}

// --- the grid ---------------------------------------------------------------------------

TGpioLogModel::TGpioLogModel(const TLVCGpioLog& log, QObject* parent) : QAbstractTableModel(parent), log_(log) {}

void TGpioLogModel::Reload() {
  // The model keeps no copy of the rows; an empty reset is enough to make the view ask for counts
  // and cells again.
  beginResetModel();
  endResetModel();
}

int TGpioLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(log_.Rows().size());
}

int TGpioLogModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant TGpioLogModel::data(const QModelIndex& index, int role) const {
  // Checked against the live list, which can shrink before the view is reset: a failed load clears
  // the rows and then shows a message, during which the grid may repaint.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TGpioLogRow& r = log_.Rows()[static_cast<size_t>(index.row())];
  // The active state is drawn as a check box, which is why the same column returns no display text
  // below.
  if (index.column() == 4 && role == Qt::CheckStateRole) return r.Active ? Qt::Checked : Qt::Unchecked;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0:
      return r.DateTime.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case 1:
      return r.Slot;
    case 2:
      return r.Port;
    case 3:
      return GpioTypeText(r.Type);
    case 4:
      return {};
    default:
      return r.Name;
  }
}

QVariant TGpioLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Same order as the cases in data() and the columns of the export; a change to one needs the
  // others.
  static const char* const headers[] = {"DateTime", "Slot", "Port", "GP", "Active", "Name"};
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 6) return {};
  return Translate(QString::fromUtf8(headers[section]));
}

// --- the window -------------------------------------------------------------------------

TfmLVCGPIOsLog::TfmLVCGPIOsLog(TLvcSession& session, QWidget* parent) : QWidget(parent), Log(session) {
  setObjectName(QStringLiteral("fmLVCGPIOsLog"));
  setWindowTitle(Translate(QStringLiteral("GPIOs Log")));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  btRefresh = bar->addAction(Translate(QStringLiteral("Load Log List")));
  SpeedButton1 = bar->addAction(Translate(QStringLiteral("Export to XLS")));
  bar->addSeparator();
  tbExit = bar->addAction(Translate(QStringLiteral("Close")));
  layout->addWidget(bar);
  model_ = new TGpioLogModel(Log, this);
  cxGrid1 = new QTableView(this);
  cxGrid1->setModel(model_);
  cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  cxGrid1->verticalHeader()->hide();
  cxGrid1->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(cxGrid1, 1);
  // Every column as wide as its caption, the window wide enough for them.
  FitColumns(cxGrid1, 5);
  WidenForColumns(*this, cxGrid1);

  AskSaveName = [this](const QString& proposed) {
    return QFileDialog::getSaveFileName(this, Translate(QStringLiteral("Export to XLS")), proposed,
                                        QStringLiteral("Excel (*.xlsx)"));
  };
  OpenFile = [](const QString& path) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
      qCWarning(lcViews) << "GPIO log: no program opens" << path;
  };
  connect(btRefresh, &QAction::triggered, this, [this] { btRefreshClick(); });
  connect(SpeedButton1, &QAction::triggered, this, [this] { ExportGrid(QStringLiteral("GPIOs.xls")); });
  connect(tbExit, &QAction::triggered, this, [this] { CloseView(this); });
}

void TfmLVCGPIOsLog::btRefreshClick() {
  Log.ReloadGpioLog();
  // Runs whatever the outcome, because a failed load may have changed the rows too.
  model_->Reload();
  FitColumns(cxGrid1, 5);
}

void TfmLVCGPIOsLog::ExportGrid(const QString& name) {
  const QString proposed = TLVCGpioLog::ProposedName(QDateTime::currentDateTime(), name);
  const QString path = AskSaveName ? AskSaveName(proposed) : QString();
  // An empty path means the user cancelled or no name prompt is set.
  if (path.isEmpty()) return;
  if (!Log.ExportXlsx(path)) {
    MessageDlg(Translate(QStringLiteral("Cannot write the file")) + QStringLiteral(" ") + path, MsgDlgType::Error,
               mbOK);
    return;
  }
  if (OpenFile) OpenFile(path);
}

}  // namespace talmaro
