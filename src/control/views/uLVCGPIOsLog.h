#pragma once
// The GPIO log ("GPIOs Log"): the frame controller's file of GPI and GPO
// changes, downloaded by FTP into the station's data folder, listed with
// the names the operator's saved "VU Meters and Status" windows and the
// book give the ports, and exported as a spreadsheet workbook. The rules
// live in TLVCGpioLog, which a test drives without the window.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QWidget>
#include <functional>

#include "control/core/GpioLogFile.h"
#include "control/views/SideWindows.h"

class QAction;
class QTableView;

namespace talmaro {

class TLvcSession;

class TLVCGpioLog {
 public:
  static constexpr const char* FileName = "log_gpios.dat";

  explicit TLVCGpioLog(TLvcSession& session);

  // The station's data folder, the frame and its FTP port.
  QString DataFolder;
  QString Host;
  int FtpPort = 21;

  // Asks once whether to download the frame's file (Yes: fetched into the
  // data folder; No: the local copy; Cancel: nothing), then loads it;
  // "GPIOs Log does not exist." when there is none. False when nothing was
  // loaded.
  bool ReloadGpioLog();
  // Loads the local file; false (shown) when it is damaged, with the rows
  // before the damage kept.
  bool LoadGpioLog();
  // The port names: the saved windows first, then the book's resources;
  // the first name of a (slot, port, type) wins.
  void BuildNames();
  // The name of (slot from 1, port from 1, 1 GPI / 2 GPO); empty when none.
  QString Name(int slot, int port, int type) const;

  const std::vector<TGpioLogRow>& Rows() const { return reader_.Rows; }

  // "ddmmyyyy hhmmss " + Name with ".xlsx" in place of ".xls".
  static QString ProposedName(const QDateTime& now, const QString& name);
  // Writes the rows as a workbook; false (logged) when it cannot.
  bool ExportXlsx(const QString& path) const;

 private:
  static quint32 NameKey(int slot, int port, int type) {
    return (static_cast<quint32>(slot & 0xFFF) << 20) | (static_cast<quint32>(port & 0xFFFF) << 4) |
           static_cast<quint32>(type & 0xF);
  }
  void AddName(int slot, int port, int type, const QString& name);

  TLvcSession& session_;
  TGpioLogReader reader_;
  QHash<quint32, QString> names_;
};

class TGpioLogModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TGpioLogModel(const TLVCGpioLog& log, QObject* parent = nullptr);
  void Reload();
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const TLVCGpioLog& log_;
};

class TfmLVCGPIOsLog : public QWidget {
  Q_OBJECT
 public:
  explicit TfmLVCGPIOsLog(TLvcSession& session, QWidget* parent = nullptr);

  // "Load Log List": the log is reloaded after its one question.
  void btRefreshClick();
  // "Export to XLS": asks where (proposing the dated name), writes the
  // workbook and opens it with the desktop's spreadsheet program.
  void ExportGrid(const QString& name);

  TLVCGpioLog Log;
  // The file to export to, the proposed path in; empty: cancelled.
  std::function<QString(const QString& proposed)> AskSaveName;
  // Opens the written workbook; tests replace it.
  std::function<void(const QString& path)> OpenFile;

  QAction* btRefresh = nullptr;
  QAction* SpeedButton1 = nullptr;
  QAction* tbExit = nullptr;
  QTableView* cxGrid1 = nullptr;

 private:
  TGpioLogModel* model_ = nullptr;
};

}  // namespace talmaro
