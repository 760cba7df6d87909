/*
 * Lists the backup files of BackupFolder in a table and makes, restores, copies, deletes and
 * renames them from the buttons. The table is a snapshot: RefreshList reads the folder anew after
 * a backup, deletion or rename succeeds, and the slots take their file from the current row
 * through SelectedFile. MakeBackup and RestoreBackup work on the data folder, and ReopenDatabases
 * follows both, whether they succeed or not. Paths are built as BackupFolder + name, so
 * BackupFolder has to end in a separator.
 */
#include "setup/shell/uBackupConfig.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "common/udmResources.h"
#include "platform/DialogService.h"
#include "platform/PrivateFiles.h"
#include "platform/ProgramPaths.h"
#include "setup/shell/SetupLog.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uDMBackup.h"
#include "ui/ColumnFit.h"

namespace talmaro {

// Sizes from 1024 bytes up are shown in whole KB: 1023 gives "1023", 1536 (1.5) gives "2 KB", and
// 2560 (2.5) also gives "2 KB" in the default rounding mode.
QString BackupSizeText(qint64 size) {
  if (size < 1024) return QString::number(size);
  // Halves go to the even neighbour.
  const double kb = std::nearbyint(static_cast<double>(size) / 1024.0);
  return QLocale().toString(static_cast<qint64>(kb)) + QStringLiteral(" KB");
}

namespace {
// The order has to match the header labels and the items RefreshList appends.
enum { colFilename, colTime, colSize };
constexpr int SizeRole = Qt::UserRole + 1;

// The utility's own message, and on the line below why it failed (the
// operation's error, already in the user's language) when there is one.
QString WithCause(const QString& message, const QString& why) {
  return why.isEmpty() ? message : message + QLatin1Char('\n') + why;
}
}  // namespace

TfmBackupConfig::TfmBackupConfig(TSetupSession& session, QWidget* parent)
    : TSetupModule(QStringLiteral("fmBackupConfig"), QStringLiteral("Talmaro Configuration Backup Utility"), parent),
      BackupFolder(TdmBackup::ProgramBackupFolder()),
      DataFolder(TdmBackup::ProgramDataFolder()),
      session_(session) {
  // Captures this, so the dialog starts in the folder BackupFolder names at the click, not the one
  // it names now.
  ChooseRestoreFile = [this] {
    return QFileDialog::getOpenFileName(this, Translate(QStringLiteral("Select Backup File")), BackupFolder,
                                        QStringLiteral("Backup Files (*.Talmaro)"));
  };
  ChooseCopyTarget = [this](const QString& preset) {
    return QFileDialog::getSaveFileName(this, QString(), preset, QStringLiteral("Backup Files (*.Talmaro)"));
  };
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QToolBar(Body());
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto button = [&](const char* name, const char* caption) {
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(Translate(QString::fromUtf8(caption)));
    bar->addWidget(b);
    return b;
  };
  btBackup = button("btBackup", "Backup Now");
  btRestore = button("btRestore", "Restore Backup");
  btCopy = button("btCopy", "Copy to other location");
  btDel = button("btDel", "Delete Selected Backup");
  SpeedButton1 = button("SpeedButton1", "Restore Backup From Other...");
  btRename = button("btRename", "Rename Selected Backup");
  layout->addWidget(bar);
  files_ = new QStandardItemModel(0, 3, this);
  files_->setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Time"), QStringLiteral("Size")});
  Grid = new QTableView(Body());
  Grid->setObjectName(QStringLiteral("cxGrid1"));
  Grid->setModel(files_);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  layout->addWidget(Grid, 1);

  connect(btBackup, &QToolButton::clicked, this, &TfmBackupConfig::btBackupClick);
  connect(btRestore, &QToolButton::clicked, this, &TfmBackupConfig::btRestoreClick);
  connect(btCopy, &QToolButton::clicked, this, &TfmBackupConfig::btCopyClick);
  connect(btDel, &QToolButton::clicked, this, &TfmBackupConfig::btDelClick);
  connect(SpeedButton1, &QToolButton::clicked, this, &TfmBackupConfig::SpeedButton1Click);
  connect(btRename, &QToolButton::clicked, this, &TfmBackupConfig::btRenameClick);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfmBackupConfig::dsFilesDataChange);

  // The backups hold copies of the databases: their folder is the user's
  // alone, as the data folder is.
  if (!MakePrivateFolder(BackupFolder)) qCWarning(lcSetup) << "the backup folder" << BackupFolder << "was not made";
  RefreshList();
}

TfmBackupConfig::~TfmBackupConfig() = default;

int TfmBackupConfig::RowCount() const { return files_->rowCount(); }
// Row has to be from 0 to RowCount() - 1, since item() returns null beyond that.
QString TfmBackupConfig::FileNameAt(int row) const { return files_->item(row, colFilename)->text(); }
QString TfmBackupConfig::SizeTextAt(int row) const { return files_->item(row, colSize)->text(); }

// Empty when no row is current, which the button slots take as nothing to do.
QString TfmBackupConfig::SelectedFile() const {
  const QModelIndex current = Grid->currentIndex();
  return current.isValid() ? FileNameAt(current.row()) : QString();
}

// Looks for the exact name, case included. When it is absent the current row stays as it was and
// the result is false.
bool TfmBackupConfig::SelectFile(const QString& name) {
  for (int row = 0; row < RowCount(); ++row) {
    if (FileNameAt(row) == name) {
      Grid->setCurrentIndex(files_->index(row, colFilename));
      return true;
    }
  }
  return false;
}

void TfmBackupConfig::RefreshList() {
  Grid->setUpdatesEnabled(false);
  // removeRows keeps the column headers, which clear() would drop.
  files_->removeRows(0, files_->rowCount());
  const QFileInfoList found = QDir(BackupFolder).entryInfoList({QStringLiteral("*.Talmaro")}, QDir::Files, QDir::Name);
  for (const QFileInfo& f : found) {
    auto* size = new QStandardItem(BackupSizeText(f.size()));
    size->setData(f.size(), SizeRole);
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    files_->appendRow({new QStandardItem(f.fileName()),
                       new QStandardItem(QLocale().toString(f.lastModified(), QLocale::ShortFormat)), size});
  }
  // Time and size as wide as their texts; the file's name takes the rest.
  FitColumns(Grid, colFilename);
  Grid->setUpdatesEnabled(true);
  // A refresh goes back to the first row; a caller that wants another file current calls
  // SelectFile afterwards.
  if (RowCount() > 0) Grid->setCurrentIndex(files_->index(0, colFilename));
  // Called directly because no row change is signalled when the list was empty and still is, as
  // with a new folder.
  dsFilesDataChange();
}

void TfmBackupConfig::dsFilesDataChange() {
  const bool any = RowCount() > 0;
  // btBackup and SpeedButton1 are left out: they need no listed file.
  for (QToolButton* b : {btRestore, btCopy, btDel, btRename}) b->setEnabled(any);
}

void TfmBackupConfig::btBackupClick() {
  // Stays disabled until the message box below is answered, so the button can't start a second
  // backup meanwhile.
  btBackup->setEnabled(false);
  QString why;
  // An invalid time means failure, with the reason in why. A valid one also yields the new file's
  // name, by which it is then selected.
  const QDateTime made = MakeBackup(session_, DataFolder, BackupFolder, &why);
  // The databases are opened again for the program's windows.
  TdmBackup(session_).ReopenDatabases();
  if (made.isValid()) {
    RefreshList();
    SelectFile(TdmBackup::BackupName(made));
    MessageDlg(Translate(QStringLiteral("Backup done sucessfully")), MsgDlgType::Information, mbOK);
  } else {
    MessageDlg(WithCause(Translate(QStringLiteral("Can´t do backup now.")), why), MsgDlgType::Error, mbCancel);
  }
  btBackup->setEnabled(true);
}

// Both restore slots end here. The databases are opened again after a failed restore too.
void TfmBackupConfig::AfterRestore(bool ok, const QString& why) {
  if (ok)
    MessageDlg(Translate(QStringLiteral("Restore done sucessfully")), MsgDlgType::Information, mbOK);
  else
    MessageDlg(WithCause(Translate(QStringLiteral("Can´t restore backup now")), why), MsgDlgType::Error, mbOK);
  TdmBackup(session_).ReopenDatabases();
}

void TfmBackupConfig::btRestoreClick() {
  const QString file = SelectedFile();
  if (file.isEmpty()) return;
  // No is the default button, and every answer but Yes leaves the configuration alone.
  if (MessageDlg(Translate(QStringLiteral("Restore current configuration from selected backup?")), MsgDlgType::Warning,
                 mbYesNoCancel, mbNo) != mrYes)
    return;
  QString why;
  const bool ok = RestoreBackup(session_, file, DataFolder, BackupFolder, &why);
  AfterRestore(ok, why);
}

void TfmBackupConfig::SpeedButton1Click() {
  const QString chosen = ChooseRestoreFile ? ChooseRestoreFile() : QString();
  if (chosen.isEmpty()) return;
  const QFileInfo info(chosen);
  QString why;
  // RestoreBackup takes name and folder separately: "/media/stick/old.Talmaro" becomes
  // "old.Talmaro" and "/media/stick/". The slash is added because absolutePath() returns such a
  // folder without one.
  const bool ok = RestoreBackup(session_, info.fileName(), DataFolder, info.absolutePath() + QLatin1Char('/'), &why);
  AfterRestore(ok, why);
}

void TfmBackupConfig::btCopyClick() {
  const QString file = SelectedFile();
  if (file.isEmpty() || !ChooseCopyTarget) return;
  QString target = ChooseCopyTarget(BackupFolder + file);
  if (target.isEmpty()) return;
  // A typed "old" becomes "old.Talmaro", while "old.v2" already has a suffix and stays as it is.
  if (QFileInfo(target).suffix().isEmpty()) target += QStringLiteral(".Talmaro");
  const QString source = BackupFolder + file;
  // Choosing the source itself counts as copied. Going on would remove the target, and with it the
  // backup.
  bool ok = QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
  if (!ok) {
    // Copied beside the target and renamed over it.
    const QString temp = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a ".part" file left from before would make it fail.
    QFile::remove(temp);
    ok = QFile::copy(source, temp);
    if (ok) {
      // QFile::rename does not overwrite an existing file either. The old target goes only once
      // the copy is complete.
      QFile::remove(target);
      ok = QFile::rename(temp, target);
    }
    if (!ok) QFile::remove(temp);
  }
  if (ok)
    MessageDlg(Translate(QStringLiteral("Backup File copied sucessfully.")), MsgDlgType::Information, mbOK);
  else
    MessageDlg(Translate(QStringLiteral("Error copying Backup File")), MsgDlgType::Error, mbOK);
}

void TfmBackupConfig::btDelClick() {
  const QString file = SelectedFile();
  if (file.isEmpty()) return;
  if (MessageDlg(Translate(QStringLiteral("Really Delete Selected Backup File?")), MsgDlgType::Warning, mbYesNoCancel,
                 mbNo) != mrYes)
    return;
  // Only a real deletion reads the list again; the first remaining row then becomes current.
  if (QFile::remove(BackupFolder + file)) {
    RefreshList();
    MessageDlg(Translate(QStringLiteral("Backup file deleted sucessfully")), MsgDlgType::Information, mbOK);
  } else {
    MessageDlg(Translate(QStringLiteral("Can´t delete backup file")), MsgDlgType::Error, mbOK);
  }
}

void TfmBackupConfig::btRenameClick() {
  const QString file = SelectedFile();
  if (file.isEmpty()) return;
  QString entered = file;
  if (!InputQuery(QStringLiteral("Enter New Name"), QStringLiteral("New Backup Name:"), entered)) return;
  if (entered.trimmed().isEmpty() || entered == file) return;
  // Only the file name counts; its extension is always ".Talmaro".
  const QString name = QFileInfo(ChangeFileExt(entered.trimmed(), QStringLiteral(".Talmaro"))).fileName();
  // Compared again in its final form: for "a.Talmaro" an entered "a" becomes the same name, and
  // nothing is left to do. A typed path loses its folders, so "x/b" becomes "b.Talmaro".
  if (name == file) return;
  // Another backup of that name is not replaced; it leads to the same message as a failed rename.
  if (!QFileInfo::exists(BackupFolder + name) && QFile::rename(BackupFolder + file, BackupFolder + name)) {
    RefreshList();
    SelectFile(name);
    MessageDlg(Translate(QStringLiteral("Rename done sucessfully")), MsgDlgType::Information, mbOK);
  } else {
    MessageDlg(Translate(QStringLiteral("Can´t rename")), MsgDlgType::Error, mbOK);
  }
}

}  // namespace talmaro
