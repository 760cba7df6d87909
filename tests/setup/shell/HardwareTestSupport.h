#pragma once
// A setup session on a private kernel made from the template, for the
// hardware editor and its dialogs: frames and boards laid out through the
// kernel module, and rows read back as short texts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSqlDatabase>
#include <QTimer>
#include <functional>
#include <memory>

#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/shell/SetupSession.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TestUtil.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {

class HardwareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.Engine = std::make_unique<TdmSQLEngine>();
    ASSERT_NO_THROW(session.Engine->OpenKernel());
    session.Kernel = std::make_unique<TdmKernel>(session.Engine.get());
  }

  QSqlDatabase K() { return session.Engine->ConnKernel(); }
  TdmKernel& Kernel() { return *session.Kernel; }

  // A frame row with its addresses; Master links it (-1: none, 0: itself).
  int AddFrame(const QString& name, const QString& cluster = QStringLiteral("0.0.0.0"), int master = -1,
               const QString& ip1 = QString()) {
    ExecSql(K(),
            QStringLiteral("INSERT INTO Rack (Name, IP1, IP2, ClusterIP, Gateway, IPMask, Port1, Portvu1) "
                           "VALUES (?, ?, '0.0.0.0', ?, '0.0.0.0', '255.255.0.0', 2000, 2004)"),
            {name, ip1.isEmpty() ? QStringLiteral("10.0.0.%1").arg(++frames_) : ip1, cluster});
    const int id = SqlValue(K(), QStringLiteral("SELECT MAX(IdRack) FROM Rack")).toInt();
    ExecSql(K(), QStringLiteral("UPDATE Rack SET IdHWFrame = IdRack WHERE IdRack = ?"), {id});
    if (master != -1) ExecSql(K(), QStringLiteral("INSERT INTO Racks VALUES (?, ?)"), {master == 0 ? id : master, id});
    return id;
  }
  int AddBoard(int idRack, int rackSlot, int model) { return Kernel().AddBoard(idRack, rackSlot, model); }
  QString Rows(const QString& sql, const QVariantList& values = {}) { return QueryRows(K(), sql, values); }
  int Count(const QString& sql, const QVariantList& values = {}) { return SqlValue(K(), sql, values).toInt(); }

  Installation inst{true};
  TSetupSession session;

 private:
  int frames_ = 0;
};

}  // namespace talmaro::test
