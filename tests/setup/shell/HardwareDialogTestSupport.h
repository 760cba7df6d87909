#pragma once
// The hardware editor's dialogs on a private installation (HardwareTest):
// frames given with their cluster address, each registered under its
// master.

#include "setup/shell/HardwareTestSupport.h"

namespace talmaro::test {

class HardwareDialogTest : public HardwareTest {
 protected:
  // A frame: its Rack row and the Racks row naming its master (itself
  // unless another is given).
  int AddRack(const QString& name, const QString& cluster = QStringLiteral("10.0.0.1"), int master = 0) {
    ExecSql(K(), QStringLiteral("INSERT INTO Rack (Name, IP1, IP2, ClusterIP, Port1) VALUES (?, ?, ?, ?, 2000)"),
            {name, cluster, QStringLiteral("0.0.0.0"), cluster});
    const int id = SqlValue(K(), QStringLiteral("SELECT MAX(IdRack) FROM Rack")).toInt();
    ExecSql(K(), QStringLiteral("INSERT INTO Racks VALUES (?, ?)"), {master > 0 ? master : id, id});
    return id;
  }
};

}  // namespace talmaro::test
