#pragma once
// The hardware editor's dialogs on a private installation: a kernel made
// from the template, the session's engine and kernel module on it, frames
// and cards laid out by the test, and a modal dialog driven while it shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>

#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/shell/SetupSession.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

class HardwareDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Engine = std::make_unique<TdmSQLEngine>();
    ASSERT_NO_THROW(session.Engine->OpenKernel());
    session.Kernel = std::make_unique<TdmKernel>(session.Engine.get());
  }

  QSqlDatabase K() { return session.Engine->ConnKernel(); }
  // A frame: its Rack row and the Racks row naming its master (itself
  // unless another is given).
  int AddRack(const QString& name, const QString& cluster = QStringLiteral("10.0.0.1"), int master = 0) {
    ExecSql(K(), QStringLiteral("INSERT INTO Rack (Name, IP1, IP2, ClusterIP, Port1) VALUES (?, ?, ?, ?, 2000)"),
            {name, cluster, QStringLiteral("0.0.0.0"), cluster});
    const int id = SqlValue(K(), QStringLiteral("SELECT MAX(IdRack) FROM Rack")).toInt();
    ExecSql(K(), QStringLiteral("INSERT INTO Racks VALUES (?, ?)"), {master > 0 ? master : id, id});
    return id;
  }
  int AddBoard(int idRack, int slot, int model) { return session.Kernel->AddBoard(idRack, slot, model); }
  QString Rows(const QString& sql, const QVariantList& values = {}) { return QueryRows(K(), sql, values); }

  Installation inst{true};
  TSetupSession session;
};

}  // namespace talmaro::test
