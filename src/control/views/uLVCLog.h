#pragma once
// The viewer of the frame controller's event logs ("Log View"). The
// controller writes one binary file per day into its folder "/fs/log"; the
// viewer fetches them by FTP into the station's log folder, lists the days
// their names give, decodes the ticked days into a table of events with
// their detail lines (named from the book and the live model), and prints
// them or saves them as text.
//
// The frame's files are not trusted: a download replaces the local copy
// only once it is whole, a day loads only the files whose names give that
// day, the files are decoded from copies in a private temporary folder,
// and a damaged file is reported with the rows read until then kept. The
// rules live in TLVCLogReader, which a test drives without the window.

#include <QAbstractItemModel>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "control/core/EventLogFile.h"
#include "control/views/ViewFormKind.h"
#include "database/SqlHelpers.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QPagedPaintDevice;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace talmaro {

class TLvcSession;
class TdmLVCStatus;
class TdmNetwork;
class TdmSecurity;

class TLVCLogReader {
 public:
  // The book and the live model name the lines, users, alarms, GPOs and
  // actions; any of them may be missing (the names then fall back).
  TLVCLogReader(TLvcSession& session);
  ~TLVCLogReader();
  TLVCLogReader(const TLVCLogReader&) = delete;
  TLVCLogReader& operator=(const TLVCLogReader&) = delete;

  // The station's log folder (created when missing), the frame and whether
  // the station works offline (no FTP then).
  QString LogFolder;
  QString Host;
  int FtpPort = 21;
  bool Offline = false;

  // Fetches the frame's log files (online), then lists the days of the
  // local folder's "*.log" files. FTP failures are shown and do not stop it.
  void LoadLogList();
  // Lists the days of the local folder's "*.log" files, newest name last.
  void ReadLocalList();
  // The days listed, as "dd/mm/yyyy", each once, in the order of the files.
  QStringList DateTexts() const;
  const QList<QDate>& Dates() const { return dates_; }
  // The local files whose names give that day, sorted by name.
  QStringList FilesOf(const QDate& day) const { return files_.value(day); }

  // Decodes the files of those days (copied into a private temporary
  // folder first). False when a file could not be read or is damaged; the
  // message has been shown and the rows read until then stay.
  bool LoadDays(const QList<QDate>& days);

  // The events and their detail lines as read (in key order).
  const std::vector<TMemLogRow>& Log() const { return decoder_.Log; }
  const std::vector<TMemLogDetailRow>& Details() const { return decoder_.Details; }
  // The detail rows of an event (indexes into Details()).
  const std::vector<int>& DetailsOf(int key) const;
  bool Empty() const { return decoder_.Log.empty(); }

  // One line per event (Date, Time, EventType, UserName, SourceAddress
  // joined by tabs), each followed by a tab and each of its detail lines.
  QStringList ExportLines() const;
  // Writes ExportLines to a text file; false (and shown) when it cannot.
  bool SaveLog(const QString& path) const;

  // Progress of the file being decoded or exported, in percent, and the
  // message shown with it.
  std::function<void(const QString& message, int percent)> OnProgress;

  // The book's log settings (SystemLog): Active and Data.
  bool LogActive = false;
  QString LogData;

 private:
  void IndexDetails();
  bool LookUpAction(int id, const QDateTime& when, QString& type, QString& name);
  // The action history's statement, prepared again on each opening of the
  // book (the window outlives a book connected again); false when the
  // history cannot be read.
  bool PrepareHistory();

  TLvcSession& session_;
  TEventLogDecoder decoder_;
  QList<QDate> dates_;
  QMap<QDate, QStringList> files_;
  QHash<int, std::vector<int>> detailsByKey_;
  // Names read once per window.
  QHash<int, QString> alarms_, gpos_, users_;
  struct Action {
    QString Type, Name;
  };
  QHash<int, Action> actions_;
  QSqlDatabase book_;
  QSqlQuery history_;  // the action history, prepared once per opening
  TConnectionMark historyOn_;
  bool historyReady_ = false;
};

// Draws the events and their detail lines on pages (the printed log).
class TLogReport {
 public:
  explicit TLogReport(const TLVCLogReader& reader) : reader_(reader) {}
  // Lays out and paints every page on the device; false when it cannot be
  // painted.
  bool Print(QPagedPaintDevice& device) const;
  bool PrintToPdf(const QString& fileName) const;

 private:
  const TLVCLogReader& reader_;
};

// The grid: events sorted by date and time, newest first, each with its
// detail lines as children.
class TLogGridModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TLogGridModel(const TLVCLogReader& reader, QObject* parent = nullptr);
  void Reload();
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const TLVCLogReader& reader_;
  std::vector<int> order_;  // grid row -> index into the events
};

class TfmLVCLog : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCLog(TLvcSession& session, QWidget* parent = nullptr);
  ~TfmLVCLog() override;

  // Reads the list of days (the first activation does it 300 ms later).
  void LoadLogList();
  // Loads the ticked days.
  void btLogClick();
  // "Print Log": the preview of the printed log for the operator.
  void tbPrintClick();
  // "Save Log": asks for a file name and writes the text.
  void tbSaveClick();
  // Ticks the days given as "dd/mm/yyyy".
  void TickDates(const QStringList& dates);

  TLVCLogReader Reader;
  // Asks for the file to save to (a proposed name in); empty: cancelled.
  // Tests replace it.
  std::function<QString()> AskSaveName;
  // Shows the printed log to the operator; tests replace it.
  std::function<void(const TLogReport& report)> ShowPreview;

  QListWidget* cbLogs = nullptr;
  QPushButton* btLog = nullptr;
  QPushButton* btRefresh = nullptr;
  QLabel* lbSelected = nullptr;
  QCheckBox* chkLogActive = nullptr;
  QPlainTextEdit* mmLogData = nullptr;
  QLabel* paWait = nullptr;
  QWidget* panProgress = nullptr;
  QLabel* lbMsg = nullptr;
  QProgressBar* pb = nullptr;
  QTreeView* cxgLog = nullptr;
  QAction* tbPrint = nullptr;
  QAction* tbSave = nullptr;
  QAction* tbClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Hold(bool on);

  TLvcSession& session_;
  TLogGridModel* model_ = nullptr;
  bool activated_ = false;
};

// The log viewer as a kind of the main window's child windows (style 4).
class TLogViewKind : public TViewFormKind {
 public:
  int Style() const override { return 4; }
  QString Name() const override { return QStringLiteral("fmLVCLog"); }
  QWidget* Create(TLvcSession& session, const TViewFormOpen& open, QWidget* parent) override;
};

}  // namespace talmaro
