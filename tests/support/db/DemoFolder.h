#pragma once
// The demo data folder for the programs' window tests (suites that link
// talmaro_demodata): built once per test run with the demo data builder and
// copied into each test's private program folder; and the scripted answers
// of the logon dialog.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "database/uLogin.h"
#include "demodata/DemoData.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

inline QString BinDir() { return qEnvironmentVariable("TALMARO_BINARY_DIR") + QStringLiteral("/bin/"); }

// The demo data folder, built on first use and kept for the test run.
inline QString DemoMatrix() {
  static QTemporaryDir dir;
  static const bool built = [] {
    TDemoDataOptions options;
    options.Folder = dir.path() + QStringLiteral("/matrix");
    options.TemplateFolder = BinDir() + QStringLiteral("matrix/Empty/");
    TDemoDataBuilder builder(options);
    const bool ok = builder.Build();
    EXPECT_TRUE(ok) << builder.ErrorText().toStdString();
    return ok;
  }();
  return built ? dir.path() + QStringLiteral("/matrix") : QString();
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

}  // namespace talmaro::test
