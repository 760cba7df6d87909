/*
 * Adds multiplex and Ethernet cards with data lines, a transport card with crosspoints, a local
 * panel and frame time settings to a test configuration. BuildCrosspointFrame puts them together:
 * BuildStandard runs first because later steps look up lines by name that none of them add, and
 * the transport card must exist before crosspoints refer to its lines. Board and rack rows are
 * written through ExecK; line, crosspoint and panel rows go through ExecB.
 */
#include <gtest/gtest.h>

#include "database/udmKernel.h"
#include "support/db/ConfigFixture.h"
#include "support/db/SecurityTestSupport.h"

namespace talmaro::test {

// Both boards are added before the QX415 row is updated, since that row stores the Ethernet card's
// id as its link. maxBitRate goes to both cards, while bitRate goes to each of the four data
// lines.
ConfigFixture::TDataLines ConfigFixture::AddMultiplexLink(int mpxSlot, int ethSlot, int maxBitRate, int bitRate) {
  const int mpx = AddBoard(mpxSlot, 15);
  const int eth = AddBoard(ethSlot, 16);
  inst.Kernel().SetQX416MaxBitRate(eth, maxBitRate);
  ExecK(QStringLiteral("UPDATE QX415 SET QX416Link = ?, MaxBitRate = ? WHERE IdBoard = ?"), {eth, maxBitRate, mpx});
  inst.Kernel().ResizeQX415Lines(mpx, 2, 2, maxBitRate);
  // The E1/T1 card's data lines are its lines 129 (in) and 130 (out), the
  // Ethernet card's its first data line of each side.
  auto dataLine = [&](int idBoard, int io, const QString& name) {
    // The number counts within one side of the card, so the multiplex card's data line is the
    // third input and also the third output.
    const int nth = idBoard == mpx ? 3 : 1;
    const int physic = AddPhysicLine(idBoard, io, nth, name);
    ExecB(QStringLiteral("UPDATE PhysicLines SET BitRate = ? WHERE IdPhysicLine = ?"), {bitRate, physic});
    return AddLogicLine(name, io, {physic});
  };
  TDataLines d;
  d.MpxIn = dataLine(mpx, 1, QStringLiteral("E1 Data In"));
  d.MpxOut = dataLine(mpx, 2, QStringLiteral("E1 Data Out"));
  d.EthIn = dataLine(eth, 1, QStringLiteral("IP Data In"));
  d.EthOut = dataLine(eth, 2, QStringLiteral("IP Data Out"));
  return d;
}

// The line names are fixed, so a second card in the same configuration would repeat them and
// PhysicLineNamed could no longer tell the two cards apart.
int ConfigFixture::AddTransportCard(int slot, int channels) {
  const int id = AddBoard(slot, 13);
  inst.Kernel().ResizeQX413Lines(id, channels);
  ExecK(QStringLiteral("UPDATE QX413 SET Channels = ? WHERE IdBoard = ?"), {channels, id});
  AddPhysicLine(id, 1, 1, QStringLiteral("Link In 1"));
  AddPhysicLine(id, 2, 1, QStringLiteral("Link Out 1"));
  return id;
}

void ConfigFixture::AddTransportCrosspoint(int transLine, int normalLine, bool io, const QVariant& tdmIO) {
  ExecB(QStringLiteral("INSERT INTO TransportCrosspoints (NormalLine, TransLine, IO, TDMIO) VALUES (?, ?, ?, ?)"),
        {normalLine, transLine, SqlBool(io), tdmIO});
}

// A missing name fails the test but does not stop it: the invalid value converts to 0, and callers
// carry on with that id.
int ConfigFixture::PhysicLineNamed(const QString& name) {
  const QVariant id = ValueB(QStringLiteral("SELECT IdPhysicLine FROM PhysicLines WHERE Name = ?"), {name});
  EXPECT_TRUE(id.isValid()) << "no physical line " << name.toStdString();
  return id.toInt();
}

void ConfigFixture::AddLocalPanel() {
  ExecB(QStringLiteral("INSERT INTO LocalPanel (Name) VALUES ('Desk')"));
  // The highest id is taken to be the panel just inserted, so no other insert may come between the
  // two statements.
  const int panel = ValueB(QStringLiteral("SELECT MAX(IdLocalPanel) FROM LocalPanel")).toInt();
  const int profile = AddProfile(inst.Engine().ConnKernel(), false, 7);
  // Listed by name: "alarm" before "Start", whatever the case.
  ExecB(QStringLiteral("INSERT INTO LPanelMacros (IdLocalPanel, IdAccessProfile, Name, IdAction, ConflictAction) "
                       "VALUES (?, ?, 'Start', 1, 2)"),
        {panel, profile});
  // Inserted second on purpose for the ordering: insertion order and a case-sensitive comparison
  // ('S' is 83, 'a' is 97) would both put "Start" first.
  ExecB(QStringLiteral("INSERT INTO LPanelMacros (IdLocalPanel, IdAccessProfile, Name, IdAction, ConflictAction) "
                       "VALUES (?, NULL, 'alarm#1', 1, 0)"),
        {panel});
}

void ConfigFixture::SetFrameTimeAndMulticast(int idTimeZone) {
  ExecK(QStringLiteral("UPDATE Rack SET NTPServerIP = '192.0.2.10', NTPPoolInterval = 60, LocalNTPServer = -1, "
                       "IdTimeZone = ?, McIP = '239.1.2.3', McPort = 5004 WHERE IdRack = ?"),
        {idTimeZone, idRack});
}

void ConfigFixture::BuildCrosspointFrame() {
  BuildStandard();
  const TDataLines data = AddMultiplexLink(4, 5, 384, 384);
  (void)data;
  const int qx = AddTransportCard(6, 4);
  (void)qx;
  // Channel 1 receives the analogue card's first output; channel 1 sends
  // the digital card's output 3, with a stored TDM IO; a logic output rides
  // the QX413's output too.
  AddTransportCrosspoint(PhysicLineNamed(QStringLiteral("Link In 1")), PhysicLineNamed(QStringLiteral("ANA OUT 1")),
                         false);
  AddTransportCrosspoint(PhysicLineNamed(QStringLiteral("Link Out 1")), PhysicLineNamed(QStringLiteral("DIG OUT 3")),
                         false, 3);
  AddTransportCrosspoint(PhysicLineNamed(QStringLiteral("Link Out 1")), monitor, true);
  AddLocalPanel();
  SetFrameTimeAndMulticast(262);
  ExecB(QStringLiteral("INSERT INTO CrossPointsCheck (InputLine, OutputLine, ConnectValue, ProtectValue, Gain, "
                       "InvertPhase, Name, Alias) VALUES (?, ?, -1, -3, 20, -1, 'Late', 'Late')"),
        {playout, transmitter});
}

}  // namespace talmaro::test
