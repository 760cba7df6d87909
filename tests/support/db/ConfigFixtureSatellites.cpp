#include <gtest/gtest.h>

#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "support/db/ConfigFixture.h"

namespace talmaro::test {

int ConfigFixture::AddSatelliteBoard(int slot, int model) {
  const int id = inst.Kernel().AddBoard(satRack, slot, model);
  EXPECT_GT(id, 0) << "model " << model;
  satBoards[slot] = id;
  return id;
}

void ConfigFixture::BuildSatelliteFrame(int mode, bool sendReturn) {
  BuildStandard();
  TdmKernel& kernel = inst.Kernel();

  // The main frame's end of the links, with lines the satellite's gains
  // come from: interface 1 from line 1, interface 2 from line 65 (inputs)
  // and 193 (outputs).
  masterMadi = AddBoard(4, 12);
  // Its outputs need a second routing card.
  AddBoard(5, 20);
  const int in1 = AddPhysicLine(masterMadi, 1, 1, QStringLiteral("MADI IN 1"), 10);
  const int in2 = AddPhysicLine(masterMadi, 1, 2, QStringLiteral("MADI IN 2"), 40);
  const int in65 = AddPhysicLine(masterMadi, 1, 65, QStringLiteral("MADI IN 65"), 5);
  const int out1 = AddPhysicLine(masterMadi, 2, 1, QStringLiteral("MADI OUT 1"), 20);
  const int out65 = AddPhysicLine(masterMadi, 2, 65, QStringLiteral("MADI OUT 65"), 30);
  AddLogicLine(QStringLiteral("Remote 1"), 1, {in1});
  AddLogicLine(QStringLiteral("Remote 2"), 1, {in2});
  AddLogicLine(QStringLiteral("Remote 65"), 1, {in65});
  AddLogicLine(QStringLiteral("To Remote"), 2, {out1});
  AddLogicLine(QStringLiteral("To Rem 65"), 2, {out65});

  ExecK(
      QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, Portvu1) "
                     "VALUES ('Remote', 'Remote', '10.0.0.7', '10.0.0.8', '0.0.0.0', '0.0.0.0', '0.0.0.0', "
                     "'255.255.0.0', 2000, 2004)"));
  satRack = SqlValue(inst.Engine().ConnKernel(), QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
  ExecK(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {idRack, satRack});

  const int satMadi = AddSatelliteBoard(1, 12);
  AddSatelliteBoard(2, 3);
  AddSatelliteBoard(3, 2);
  AddSatelliteBoard(5, 11);
  const int backup = AddSatelliteBoard(6, 1);
  ExecK(QStringLiteral("UPDATE Board SET Backup = -1 WHERE IdBoard = ?"), {backup});
  const int spare = AddSatelliteBoard(19, 20);
  ExecK(QStringLiteral("UPDATE QX420 SET WorkMode = 4 WHERE IdBoard = ?"), {spare});
  AddSatelliteBoard(20, 20);
  const int gpio = AddSatelliteBoard(42, 30);

  // Both links of the main card end on the satellite card, interface 1 on
  // its interface 1 and interface 2 on its interface 2.
  kernel.SetMadiSatellite(masterMadi, satMadi, 1, true);
  kernel.SetMadiSatellite(masterMadi, satMadi, 2, false);
  ExecK(QStringLiteral("UPDATE QXMADI SET SynchPriority = 1 WHERE IdBoard = ?"), {satMadi});
  if (mode == 1)
    kernel.SetFrameTransportMode(satRack);
  else
    kernel.SetFrameSatelliteMode(satRack, sendReturn);

  // One GPO of the satellite in use; its GPIs are all listed.
  AddLogicIO(QStringLiteral("Remote lamp"), IOResource(gpio, 2, 1), QVariant(), 1, 0, 0, 0);
}

}  // namespace talmaro::test
