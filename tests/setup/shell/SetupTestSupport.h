#pragma once
// TalmaroSetup's main window on a private program folder: a copy of the
// demo data folder (built once per test run) in "matrix/", the program's
// settings, and the window made with the test's command line. The
// program's end is counted instead of quitting the test run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include <QLineEdit>
#include <QPushButton>

#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "database_ui/uLogin.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/uMainSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/DemoFolder.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

// The administrator of every kernel made from the template: "Admin", no
// password, member of group 1.
inline const QString kAdmin = QStringLiteral("Admin");

// The main window's tree below the root as "text(image)" lines, children
// indented.
inline QStringList TreeLines(const TfmMainSetup& window) {
  QStringList out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out << QString(depth * 2, QLatin1Char(' ')) + item->text(0) +
               QStringLiteral("(%1)").arg(item->data(0, TfmMainSetup::ImageRole).toInt());
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
  };
  QTreeWidgetItem* root = window.Root();
  for (int i = 0; i < root->childCount(); ++i) walk(root->child(i), 0);
  return out;
}

class SetupTest : public DemoProgramTest<TfmMainSetup> {
 public:
  SetupTest() : DemoProgramTest(QStringLiteral("TalmaroSetup")) {}
  void TearDown() override {
    Close();
    session.reset();
    DemoProgramTest::TearDown();
  }

  // The session and the window made with these parameters (after the
  // program's name), as the program makes them.
  TfmMainSetup* Make(const QStringList& parameters) {
    session = std::make_unique<TSetupSession>();
    session->Engine = std::make_unique<TdmSQLEngine>();
    if (prepareSession) prepareSession(*session);
    TMainSetupOptions options;
    options.CommandLine = TSetupCommandLine::Parse(QStringList{QStringLiteral("TalmaroSetup")} + parameters);
    options.RequestTerminate = [this] { ++terminations; };
    options.BusyWaitMs = 0;
    window = new TfmMainSetup(*session, options);
    return window;
  }
  // Made and started as on its first showing.
  TfmMainSetup* Start(const QStringList& parameters = {QStringLiteral("1"), kAdmin, QStringLiteral("EMPTY")}) {
    Make(parameters);
    if (window && !window->TerminateRequested() && !window->Closed()) {
      window->show();
      window->FormActivate();
    }
    return window;
  }
  // The tree below the root as "text(image)" lines, children indented.
  QStringList Tree() const { return TreeLines(*window); }

  std::unique_ptr<TSetupSession> session;
  std::function<void(TSetupSession&)> prepareSession;
};

}  // namespace talmaro::test
