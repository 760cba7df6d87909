#pragma once
// The demo data folder for the programs' window tests (suites that link
// talmaro_demodata): made once by the build and copied into each test's
// private program folder; the scripted answers of
// the logon dialog; and the fixture of a program's main window on such a
// folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "database_ui/uLogin.h"
#include "demodata/DemoData.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

inline QString BinDir() { return qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/"); }

// The demo data folder, made once by the build with the demo data builder
// ("tests/demo/matrix" of the build folder): tests copy it, never change it.
// Building it in every test process cost seconds a test.
inline QString DemoMatrix() {
  const QString folder = qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/tests/demo/matrix");
  if (!QFileInfo::exists(folder + QStringLiteral("/Kernel.zdb"))) {
    ADD_FAILURE() << "the demo data folder " << folder.toStdString()
                  << " is missing: build the target talmaro_test_demo_folder";
    return QString();
  }
  return folder;
}

// Copies every file of a folder tree; false at the first failure.
inline bool CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = to + file.mid(from.size());
    QDir().mkpath(QFileInfo(target).path());
    if (!QFile::copy(file, target)) return false;
  }
  return true;
}

// Answers the next logon dialog with that user and password, or cancels it.
inline void AnswerLogonDialog(const QString& user, const QString& password) {
  OnNextModal([=](QWidget* w) {
    auto* dialog = qobject_cast<TfmLogon*>(w);
    ASSERT_TRUE(dialog);
    dialog->edUser->setText(user);
    dialog->edPassword->setText(password);
    dialog->bbOk->click();
  });
}
inline void CancelLogonDialog() {
  OnNextModal([](QWidget* w) {
    auto* dialog = qobject_cast<TfmLogon*>(w);
    ASSERT_TRUE(dialog);
    dialog->SpeedButton2->click();
  });
}

// A program's main window (TWindow) on a private program folder: a copy of
// the demo data folder in "matrix/", the program's path set to the folder,
// and the settings mirror emptied before and after. The window a test makes
// is closed and freed at its end; the program's end is counted in
// Terminations instead of quitting the test run.
template <class TWindow>
class DemoProgramTest : public ::testing::Test {
 public:
  explicit DemoProgramTest(QString programName) : programName_(std::move(programName)) {}

  void SetUp() override {
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(program.path(), programName_);
    const QString demo = DemoMatrix();
    ASSERT_FALSE(demo.isEmpty());
    ASSERT_TRUE(CopyFolder(demo, Matrix()));
  }
  void TearDown() override {
    Close();
    scope_.reset();
    QDir(MirrorFolder()).removeRecursively();
    if (!overlongAllowed_) ExpectTextsFitTheirFields(Matrix());
  }
  // When the test ends, the data folder's kernel and books hold no text
  // longer than its field (what the programs wrote fits what they read
  // back), unless the test put such texts there on purpose and says so here.
  void AllowTextsLongerThanTheirFields() { overlongAllowed_ = true; }

  QString Matrix() const { return program.path() + QStringLiteral("/matrix"); }
  QString KernelFile() const { return Matrix() + QStringLiteral("/Kernel.zdb"); }
  void Kernel(const QStringList& statements) { ExecOnFile(KernelFile(), statements); }

  // Closes and frees the window, as the program's end does.
  void Close() {
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
  }

  // Answers the next logon dialog with that user and password.
  static void AnswerLogon(const QString& user, const QString& password) { AnswerLogonDialog(user, password); }

  // The message boxes shown so far.
  std::vector<ShownDialog> Messages() const {
    std::vector<ShownDialog> out;
    for (const ShownDialog& d : Script().shown)
      if (d.kind == ShownDialog::Message) out.push_back(d);
    return out;
  }

  TempDir program;
  std::unique_ptr<ProgramPathScope> scope_;
  QPointer<TWindow> window;
  int terminations = 0;

 private:
  QString programName_;
  bool overlongAllowed_ = false;
};

}  // namespace talmaro::test
