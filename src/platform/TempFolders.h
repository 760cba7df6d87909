#pragma once
// The programs' folders in the temporary folder. A task that packs, fetches
// or compares files for a while (the packed databases of a send, the
// frame's files a save compares or purges, the controller's logs) works in
// a folder of its own there, "<program>-XXXXXX" (mode 0700), removed when
// the task ends. A program that is killed cannot remove it, so each folder
// holds a lock, the file ".held", locked for as long as its program works
// in it; every start of a program removes the folders of its name that
// belong to the same user and that no running program holds.

#include <sys/types.h>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

namespace talmaro {

class THeldTempFolder {
 public:
  // A new folder in the temporary folder, named after the program, held
  // while the object lives; IsValid() tells whether it was made.
  THeldTempFolder();
  // Removes the folder and everything in it, then lets go of its lock.
  ~THeldTempFolder();
  THeldTempFolder(const THeldTempFolder&) = delete;
  THeldTempFolder& operator=(const THeldTempFolder&) = delete;

  bool IsValid() const { return lock_ >= 0; }
  QString Path() const { return dir_.path(); }
  // Path() followed by "/" and Name.
  QString FilePath(const QString& name) const { return dir_.filePath(name); }
  // Why the folder or its lock could not be made.
  QString ErrorString() const { return error_; }

  // The lock file inside each folder.
  static QString LockName() { return QStringLiteral(".held"); }
  // "<Program>-XXXXXX" in the temporary folder.
  static QString NameTemplate(const QString& program = QCoreApplication::applicationName());

 private:
  QTemporaryDir dir_;
  int lock_ = -1;
  QString error_;
};

// Removes the folders "<Program>-XXXXXX" of the temporary folder that belong
// to this user, hold their lock file and are held by no running program:
// what a program killed in the middle of a task left behind. A folder
// without the lock file (one being made, or not made by these programs) is
// left alone. Answers how many were removed (each one logged).
int RemoveTempLeftovers(const QString& program = QCoreApplication::applicationName());
// The same for the folders of the account Owner (the others', a folder of
// this account among them, are left alone): what the start-up runs with
// this process's own account, and what shows the check of the owner
// without a second account.
int RemoveTempLeftovers(const QString& program, uid_t owner);

}  // namespace talmaro
