// The live model built from a real kernel and book (made from the
// templates and upgraded, the kernel attached to the book's connection).

#include <gtest/gtest.h>

#include <QSqlQuery>

#include "control/core/LiveModelTestSupport.h"
#include "control/core/LiveStationTestSupport.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"
#include "support/db/DatabaseTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// The kernel and book helpers of the live station tests.
class LiveModelFromBook : public LiveBook {};

}  // namespace

TEST_F(LiveModelFromBook, LinesLayersMultiplexersGpioAndAlarms) {
  // One frame, master of itself, with an analogue card, a controller card
  // (GPI and GPO) and a multiplexer card with a data input and an audio
  // output.
  AddFrameWithCards();

  const int micIn = PhysicLine(QStringLiteral("Mic"), KernelLine(analogue, 1), 1);
  const int spkOut = PhysicLine(QStringLiteral("Spk"), KernelLine(analogue, 5), 2);
  const int confIn = PhysicLine(QStringLiteral("ConfIn"), KernelLine(analogue, 2), 1);
  const int confOut = PhysicLine(QStringLiteral("ConfOut"), KernelLine(analogue, 6), 2);
  const int dataIn = PhysicLine(QStringLiteral("Data"), KernelLine(mpx, 1), 1, 0, 384, 1);
  const int mpxOut = PhysicLine(QStringLiteral("MpxOut"), KernelLine(mpx, 2), 2, 2, 3, 5);
  LogicLine(1, 1, 1, false, 1, QVariant(), QStringLiteral("Mic"));
  LogicLine(2, 2, 1, true, 2, QVariant(), QStringLiteral("Spk"));
  LogicLine(3, 4, 3, false, 3, 4, QStringLiteral("Conf"));
  LogicLine(4, 9, 1, false, 5, QVariant(), QStringLiteral("Test"));
  LogicLine(5, 1, 1, false, 6, QVariant(), QStringLiteral("Data"));
  LogicLine(6, 2, 1, false, 7, QVariant(), QStringLiteral("Mpx"));
  LogicLine(7, 1, 1, false, 8, QVariant(), QStringLiteral("Internal"));
  Layer(1, 0, micIn, 10, 10);
  Layer(2, 0, spkOut, 20, 20);
  Layer(3, 0, confIn, 11, 41);
  Layer(3, 1, confOut, 21, 42);
  Layer(4, 0, micIn, 99, 10);  // a test line: its input position
  Layer(5, 0, dataIn, 30, 30);
  Layer(6, 0, mpxOut, 40, 40);
  Layer(7, 0, QVariant(), 2, 2);
  Layer(7, 1, micIn, QVariant(), 12);  // no TDM position: not loaded
  // An audio-presence alarm on the microphone line (threshold 05).
  B(QStringLiteral(
      "INSERT INTO AlarmFunctions (IdEventSourceType, Name, EventData, IdHwEvent) VALUES (11, 'Silence', "
      "'050001', 1)"));

  TdmLVCStatus model(Book(), &inst.Kernel());
  ASSERT_TRUE(model.DataModuleCreate());
  EXPECT_EQ(model.MasterFrameId(), 1);

  // Lines and sides.
  TLVCLogicItem* mic = model.GetLogicItem(1, true);
  ASSERT_NE(mic, nullptr);
  EXPECT_EQ(mic->Alias, "Mic-a");
  TLVCPhysicItem* micItem = model.GetPhysicItem(10);
  ASSERT_NE(micItem, nullptr);
  EXPECT_EQ(micItem->Name, "Mic");
  EXPECT_EQ(micItem->IdBoard, analogue);
  EXPECT_TRUE(micItem->DoAudioProcess);
  EXPECT_EQ(micItem->Users.Count(), 2);  // the microphone and the test line
  EXPECT_EQ(model.GetLogicItem(2, false)->Alias, "Spk-alias");
  EXPECT_TRUE(model.GetLogicItem(2, false)->AllowMixing);
  EXPECT_NE(model.GetLogicItem(4, true), nullptr);                                  // conference input by IdHwLogicIO
  EXPECT_NE(model.GetLogicItem(3, false), nullptr);                                 // and output by IdHwLogicLine
  EXPECT_EQ(model.GetLogicItem(5, true)->CurrentLayers.GetPhysicItem(0), micItem);  // test line
  TLVCLogicItem* internal = model.GetLogicItem(8, true);
  ASSERT_NE(internal, nullptr);
  EXPECT_EQ(internal->CurrentLayers.Count(), 1);  // the layer without a TDM position is left out
  EXPECT_EQ(internal->CurrentLayers.GetPhysicItem(0)->Name, "INTERNAL RESOURCE");

  // The multiplexer card with its two lines, working and edit copies.
  TLVCBoardMPXItem* board = model.FindBoardMpxItem(mpx, false);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->RackSlot, 5);
  EXPECT_EQ(board->Model, "QX415");
  ASSERT_EQ(board->Lines.Count(), 2);
  EXPECT_EQ(board->GetHexText(), QByteArray("04"
                                            "0100280523"
                                            "02001D0103"
                                            "02001E0103"));
  EXPECT_EQ(model.FindBoardMpxItem(mpx, true)->Lines.Count(), 2);
  EXPECT_TRUE(model.GetPhysicItem(30)->DataLine);
  EXPECT_TRUE(model.FindPhysicItemByTdm(40, false, false)->MultiplexLine);

  // GPI and GPO registers of the controller card; audio-presence bits.
  TGPXList gpo, gpi;
  ASSERT_TRUE(model.LoadGpioCards(gpo, gpi));
  EXPECT_EQ(gpi.Count(), 7);  // the controller card as the kernel upgrade leaves it
  EXPECT_EQ(gpo.Count(), 4);
  EXPECT_NE(gpi.Find(1, 7), nullptr);
  EXPECT_NE(gpo.Find(1, 4), nullptr);
  EXPECT_EQ(gpo.Find(1, 5), nullptr);
  TModulationLineList presence;
  ASSERT_TRUE(model.LoadModulationLines(presence));
  ASSERT_EQ(presence.Count(), 1);
  EXPECT_EQ(presence.FindByBit(3, 1, 1), presence.Items(0));

  // A take applied locally reaches the book's status table.
  model.ApplyCrosspointRecords(model.BuildCrosspointRecords(1, 2, true));
  ASSERT_NE(model.CrossPoints().Find(1, 2), nullptr);
  EXPECT_EQ(StatusRow(Book(), 1, 2), "-1/-1/-1");
  model.SetCrosspointInfo(10, 20, 3, 4, 5, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)), QStringLiteral("c'1"));
  EXPECT_EQ(SqlValue(Book(), QStringLiteral("SELECT Comment FROM StatusConnections")).toString(), "c'1");
}
