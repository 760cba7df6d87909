// The board list, the logic line lists and the card data of a send handed
// to the switching database module on a real (embedded) Firebird database:
// what lands is what the writers hand over, and a frame sent twice is stored
// once.

#include <memory>

#include "database/udmJQD.h"
#include "setup/config/BackListSupport.h"
#include "setup/config/MxHardware.h"
#include "setup/config/MxLogicLines.h"
#include "support/JQDRecorder.h"
#include "support/db/SwitchingTestSupport.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

// A main frame with a card of every family that has rows, a DSP card and a
// local panel module (no Boards row), and a satellite with a MADI card.
struct TSend {
  TMxBackList backs;
  TMxLInputList inputs;
  TMxLOutputList outputs;
  TMxLCrossPointList crosspoints;
  TMxRemoteList remotes;

  TSend() {
    TQX401Data q401;
    q401.InputGains = {12, 0};
    q401.OutputGains = {24};
    TQX402Data q402;
    q402.Frequencies = {0, 3};
    TQX403Data q403;
    q403.Gains = {40, 8};
    q403.Lines = {1, 2};
    q403.Phantoms = {1, 0};
    TQX413Data q413;
    q413.Channels = 30;
    q413.TransportMode = true;
    TQX415Data q415;
    q415.InChannels = 30;
    q415.OutChannels = 31;
    q415.Fibre = true;
    q415.Link = 1;
    q415.Distance = 4;
    TQX416Data q416;
    q416.SetMac(QStringLiteral("1A2B3C"));
    q416.Mchash = QStringLiteral("00FF");
    q416.Arp = true;
    TQX417Data q417;
    q417.CU1Enabled = true;
    q417.Messages = 12;
    TQX411_12Data madi;
    madi.Channels1 = 56;
    madi.SatAddress1 = QStringLiteral("10.0.0.2");
    madi.Offset1 = 64;
    TQXRVLNData rvln;
    rvln.SetValue(2, 16);
    rvln.SetAddress(2, QStringLiteral("10.9.9.9"));
    AddBack(backs, 0, 1, 0, q401);
    AddBack(backs, 1, 2, 8, q402);
    AddBack(backs, 2, 3, 16, q403);
    AddBack(backs, 3, 13, 24, q413);
    AddBack(backs, 4, 15, 32, q415);
    AddBack(backs, 5, 16, 40, q416);
    AddBack(backs, 6, 17, 48, q417);
    AddBack(backs, 7, 12, 56, madi);
    AddBack(backs, 8, 113, 64, rvln);
    AddBack(backs, 9, 20, 72);
    AddBack(backs, 10, 50, 80);
    AddBack(backs, 11, 243, 88, q403);  // card rows without a Boards row

    TMxLInput& a = inputs.Add();
    a.Name = QStringLiteral("Mic#1 d'Or");
    a.IdRoutingMode = 3;
    a.Layers.push_back(TMxPLayer(4, 1, 3, true, 1));
    a.Layers.push_back(TMxPLayer(7, 2, 0, false, 2));
    TMxLInput& b = inputs.Add();
    b.Name = QStringLiteral("Régie");
    b.IdRoutingMode = 1;
    TMxLOutput& o = outputs.Add();
    o.Name = QStringLiteral("PGM, left");
    o.Layers.push_back(TMxPLayer(9, 1, 2, false, 2));
    crosspoints.Add(std::make_unique<TMxLCrossPoint>(1, 1, 0, 0, -1, -1));
    crosspoints.Add(std::make_unique<TMxLCrossPoint>(2, 1, 0, 0, -1, -1));

    TQX411_12Data satMadi;
    satMadi.Channels2 = 64;
    AddBack(remotes, 0, 11, 0, satMadi);
    AddBack(remotes, 1, 1, 8, q401);
  }

  void MainRows(IJQDExport& j) const {
    backs.SaveToJQD(j);
    inputs.SaveToJQD(j);
    outputs.SaveToJQD(j);
    crosspoints.SaveToJQD(j);
  }

  // The whole send into the switching database, committed.
  void Export() const {
    TdmJQD jqd;
    jqd.OpenFrame(QStringLiteral("10.0.0.1"), QStringLiteral("Main"));
    MainRows(jqd);
    jqd.OpenFrame(QStringLiteral("10.0.0.2"), QStringLiteral("Satellite"));
    remotes.SaveToJQD(jqd);
    jqd.Commit();
  }
};

// The recorder's rows as the database keeps them: sorted, one a line, without the
// Boards rows of the models the module leaves out.
QString Stored(const test::JQDRecorder& recorder) {
  QStringList rows;
  for (const QString& row : recorder.rows) {
    if (row.startsWith(QLatin1String("Boards("))) {
      const int card = row.section(QLatin1Char(','), 1, 1).trimmed().toInt();
      if (card >= 20 && card != 113) continue;
    }
    rows << row;
  }
  return test::SortedLines(rows);
}

TEST(SwitchingDatabaseExport, WritersRowsLandAsHandedOver) {
  test::SwitchingDatabase db;
  ASSERT_FALSE(db.Path().isEmpty());
  db.WriteSettings(db.Path());
  test::ProgramPathScope scope(db.Folder(), QStringLiteral("TalmaroSetup"));

  const TSend send;
  test::JQDRecorder mainRows;
  send.MainRows(mainRows);
  test::JQDRecorder satelliteRows;
  send.remotes.SaveToJQD(satelliteRows);
  ASSERT_TRUE(mainRows.rows.contains(QStringLiteral("Boards(9, 20, 72)"))) << "the writers hand every board over";

  send.Export();
  EXPECT_EQ(db.FrameRows(1), Stored(mainRows));
  EXPECT_EQ(db.FrameRows(2), Stored(satelliteRows));
  const QString once = db.Dump();

  // The same send again replaces both frames' rows: one copy.
  send.Export();
  EXPECT_EQ(db.Dump(), once);
  EXPECT_EQ(db.Rows(QStringLiteral("SELECT IDFRAME, IP, NAME FROM FRAMES ORDER BY 1")),
            QStringLiteral("1,10.0.0.1,Main;2,10.0.0.2,Satellite"));
}

}  // namespace
}  // namespace talmaro
