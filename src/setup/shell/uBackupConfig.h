#pragma once
// The backup utility ("Talmaro Configuration Backup Utility"): the module
// that the tree's "Backup" node opens. It lists the backups of the
// program's "Backup/" folder and makes, restores, copies, deletes and
// renames them.

#include <QString>
#include <functional>

#include "setup/shell/SetupModule.h"

class QStandardItemModel;
class QTableView;
class QToolButton;

namespace talmaro {

class TSetupSession;

// The list's size column: the number below 1024 bytes, else the size in
// KB rounded to the nearest whole number (halves to the even one), with
// thousands separators, followed by " KB".
QString BackupSizeText(qint64 size);

class TfmBackupConfig : public TSetupModule {
  Q_OBJECT
 public:
  explicit TfmBackupConfig(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmBackupConfig() override;

  QString BackupFolder;
  QString DataFolder;

  // The file dialogs, replaceable by tests: the archive to restore from
  // (empty: cancelled), and the copy's target for a preset name (empty:
  // cancelled).
  std::function<QString()> ChooseRestoreFile;
  std::function<QString(const QString& preset)> ChooseCopyTarget;

  QTableView* Grid = nullptr;
  QToolButton* btBackup = nullptr;
  QToolButton* btRestore = nullptr;
  QToolButton* btCopy = nullptr;
  QToolButton* btDel = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Restore Backup From Other..."
  QToolButton* btRename = nullptr;

  // The rows: file name, time, size in bytes.
  int RowCount() const;
  QString FileNameAt(int row) const;
  QString SizeTextAt(int row) const;
  QString SelectedFile() const;
  bool SelectFile(const QString& name);

  void RefreshList();
  void btBackupClick();
  void btRestoreClick();
  void SpeedButton1Click();
  void btCopyClick();
  void btDelClick();
  void btRenameClick();
  void dsFilesDataChange();

 private:
  // The outcome of a restore; a failure says why on the line below the
  // message.
  void AfterRestore(bool ok, const QString& why);

  TSetupSession& session_;
  QStandardItemModel* files_ = nullptr;
};

}  // namespace talmaro
