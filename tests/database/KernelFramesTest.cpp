// Frames: the master frame with its address and port, deleting frames, and
// the satellite modes of the MADI cards that link frames.

#include "database/SqlHelpers.h"
#include "support/LogCapture.h"
#include "support/db/KernelTestSupport.h"

namespace talmaro::test {
namespace {

// Checks how frames are tied together by the RACKS link rows and by the satellite links between
// MADI cards. A frame linked to itself is a master, and the lookups of its id, name, address and
// port give an answer only when there is exactly one. The deletion tests start from a shared set
// of three frames and compare tables or whole dumps to show what goes, what stays and what a
// refused or failed deletion leaves alone. The mode tests follow one frame from no links, through
// both modes and mixed ones, to removed links.
class KernelFrames : public KernelTest {};

// A frame without any link row is not a master, even when it is the only frame. The lookups then
// answer with -1, an empty text or 0 and do not throw.
TEST_F(KernelFrames, NoMaster) {
  AddRack(QStringLiteral("Alone"));
  EXPECT_EQ(kernel().GetMasterRackId(), -1);
  EXPECT_EQ(kernel().GetMasterRackIP(), QString());
  EXPECT_EQ(kernel().GetMasterRackName(), QString());
  EXPECT_EQ(kernel().GetMasterRackPort(), 0);
}

TEST_F(KernelFrames, OneMaster) {
  const int master = AddRack(QStringLiteral("Studio"), QStringLiteral("10.0.0.5"), QStringLiteral("0.0.0.0"), 2100);
  const int slave = AddRack(QStringLiteral("Annex"), QStringLiteral("10.0.0.6"));
  // The row linking the frame to itself marks the master. The second row only attaches the slave
  // and must not count as another master.
  LinkRack(master, master);
  LinkRack(master, slave);
  EXPECT_EQ(kernel().GetMasterRackId(), master);
  // A cluster address of "0.0.0.0" means none: the frame is reached at IP1.
  EXPECT_EQ(kernel().GetMasterRackIP(), QStringLiteral("10.0.0.5"));
  EXPECT_EQ(kernel().GetMasterRackName(), QStringLiteral("Studio"));
  EXPECT_EQ(kernel().GetMasterRackPort(), 2100);
  Exec(QStringLiteral("UPDATE Rack SET ClusterIP = '' WHERE IdRack = ?"), {master});
  EXPECT_EQ(kernel().GetMasterRackIP(), QStringLiteral("10.0.0.5"));
  Exec(QStringLiteral("UPDATE Rack SET ClusterIP = NULL WHERE IdRack = ?"), {master});
  EXPECT_EQ(kernel().GetMasterRackIP(), QStringLiteral("10.0.0.5"));
  Exec(QStringLiteral("UPDATE Rack SET ClusterIP = '10.1.1.1' WHERE IdRack = ?"), {master});
  EXPECT_EQ(kernel().GetMasterRackIP(), QStringLiteral("10.1.1.1"));
  // The port still comes out as 2100 although the address now differs from IP1.
  EXPECT_EQ(kernel().GetMasterRackPort(), 2100) << "found by its cluster address";
}

// The address a frame is reached at, in code and in a statement alike:
// its cluster address, or IP1 when it has none.
TEST_F(KernelFrames, FrameAddressInCodeAndInSql) {
  const struct {
    const char* name;
    // A QVariant, so that NULL and an empty text reach the database as different values. The code
    // side sees both as an empty string, because toString() of a null variant is empty.
    QVariant cluster;
    const char* address;
  } cases[] = {
      {"Cluster", QStringLiteral("10.1.1.1"), "10.1.1.1"},
      {"None", QStringLiteral("0.0.0.0"), "10.0.0.5"},
      {"Empty", QStringLiteral(""), "10.0.0.5"},
      {"Null", QVariant(), "10.0.0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int id = AddRack(QString::fromLatin1(c.name), QStringLiteral("10.0.0.5"));
    Exec(QStringLiteral("UPDATE Rack SET ClusterIP = ? WHERE IdRack = ?"), {c.cluster, id});
    // The rule exists twice, once as a function and once as an SQL expression. Both are held to
    // the same expected address, so a change to one without the other fails here.
    EXPECT_EQ(FrameAddress(QStringLiteral("10.0.0.5"), c.cluster.toString()), QString::fromLatin1(c.address));
    // The argument is the alias of the Rack table in the statement that the expression is put
    // into, so it must match the R in the FROM part.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ") + FrameAddressSql(QStringLiteral("R")) +
                       QStringLiteral(" FROM Rack R WHERE IdRack = ?"),
                   {id}),
              QString::fromLatin1(c.address));
  }
}

TEST_F(KernelFrames, TwoMasters) {
  const int a = AddRack(QStringLiteral("A"), QStringLiteral("10.0.0.1"));
  const int b = AddRack(QStringLiteral("B"), QStringLiteral("10.0.0.2"));
  LinkRack(a, a);
  LinkRack(b, b);
  // Two frames linked to themselves leave the master open, and the lookups answer as if there were
  // none instead of picking one.
  EXPECT_EQ(kernel().GetMasterRackId(), -1);
  EXPECT_EQ(kernel().GetMasterRackIP(), QString());
  EXPECT_EQ(kernel().GetMasterRackName(), QString());
  // Choosing one makes it the master of every link.
  kernel().SetMasterRack(b);
  // Both rows now name b as master. That includes the row of a, which was its own master before
  // and has become a slave.
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM RACKS ORDER BY 2")),
            QStringLiteral("%1,%2;%1,%1").arg(b).arg(a));
  EXPECT_EQ(kernel().GetMasterRackId(), b);
  EXPECT_EQ(kernel().GetMasterRackIP(), QStringLiteral("10.0.0.2"));
}

TEST_F(KernelFrames, PortByAddress) {
  // No frame has this address yet, which gives 0.
  EXPECT_EQ(kernel().GetRackPortByIP(QStringLiteral("10.0.0.9")), 0);
  AddRack(QStringLiteral("A"), QStringLiteral("10.0.0.9"), QString(), 2300);
  EXPECT_EQ(kernel().GetRackPortByIP(QStringLiteral("10.0.0.9")), 2300);
  // Two frames at one address (one by IP1, one by its cluster address).
  AddRack(QStringLiteral("B"), QStringLiteral("10.0.0.10"), QStringLiteral("10.0.0.9"), 2400);
  // The address now fits A by IP1 and B by its cluster address. The answer is neither 2300 nor
  // 2400 but 2000, so a caller can't take it for the port of one of the two.
  EXPECT_EQ(kernel().GetRackPortByIP(QStringLiteral("10.0.0.9")), 2000);
  // An address with a quote is a value, not SQL.
  EXPECT_EQ(kernel().GetRackPortByIP(QStringLiteral("1' OR '1'='1")), 0);
}

class KernelFrameDeletion : public KernelTest {
 protected:
  // Set anew in SetUp for each test. The frame "other" is a master without slaves and serves as
  // the bystander that a deletion must not touch.
  int master = 0, slave = 0, other = 0;
  int masterMadi = 0, slaveMadi = 0;
  void SetUp() override {
    KernelTest::SetUp();
    master = AddRack(QStringLiteral("Main"));
    slave = AddRack(QStringLiteral("Satellite"), QStringLiteral("10.0.0.2"));
    other = AddRack(QStringLiteral("Other"), QStringLiteral("10.0.0.3"));
    LinkRack(master, master);
    LinkRack(master, slave);
    LinkRack(other, other);
    // The boards must exist before SetMadiSatellite can name them. Main and Satellite get two
    // boards each and Other gets one, the counts that the tests compare with.
    masterMadi = kernel().AddBoard(master, 1, 12);
    kernel().AddBoard(master, 2, 3);
    slaveMadi = kernel().AddBoard(slave, 1, 11);
    kernel().AddBoard(slave, 2, 9);
    kernel().AddBoard(other, 1, 16);
    // Puts the slave's board into the first satellite link of the master's card. This single link
    // is what a deletion of either frame has to deal with.
    kernel().SetMadiSatellite(masterMadi, slaveMadi, 1, true);
    // One row for the slave and one for the bystander, so that a deletion which clears too much or
    // too little shows.
    Exec(QStringLiteral("INSERT INTO DSPFunctions (IdRack, IdDSPType) VALUES (?, 1), (?, 2)"), {slave, other});
  }
};

TEST_F(KernelFrameDeletion, SlaveFrameTakesItsBoardsAlong) {
  kernel().DeleteFrame(slave);
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Rack WHERE IdRack = ?"), {slave}).toInt(), 0);
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdRack = ?"), {slave}).toInt(), 0);
  // Looks for lines whose board is gone. Counting them over the whole table also finds leftovers
  // that no longer lead back to the deleted frame.
  EXPECT_EQ(
      Value(QStringLiteral("SELECT count(*) FROM KernelPhysicalLine WHERE IdBoard NOT IN (SELECT IdBoard FROM Board)"))
          .toInt(),
      0);
  EXPECT_EQ(
      Value(QStringLiteral("SELECT count(*) FROM QXMADI WHERE IdBoard NOT IN (SELECT IdBoard FROM Board)")).toInt(), 0);
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdRack FROM DSPFunctions")), QString::number(other));
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM RACKS ORDER BY 1, 2")),
            QStringLiteral("%1,%1;%2,%2").arg(master).arg(other));
  // The master's link to the deleted satellite board is cut.
  EXPECT_TRUE(Value(QStringLiteral("SELECT idSatBoard1 FROM QXMADI WHERE IdBoard = ?"), {masterMadi}).isNull());
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdRack = ?"), {master}).toInt(), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdRack = ?"), {other}).toInt(), 1);
}

// A master whose slave hangs on one link releases it (the slave becomes its
// own master) and is deleted.
TEST_F(KernelFrameDeletion, MasterReleasesASlaveOnOneLink) {
  kernel().DeleteFrame(master);
  // The slave's row has changed from (master, slave) to (slave, slave), and the master's own row
  // is gone.
  EXPECT_EQ(Rows(QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM RACKS ORDER BY 1, 2")),
            QStringLiteral("%1,%1;%2,%2").arg(slave).arg(other));
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdRack = ?"), {master}).toInt(), 0);
  EXPECT_EQ(Value(QStringLiteral("SELECT count(*) FROM Board WHERE IdRack = ?"), {slave}).toInt(), 2);
}

// A slave reached through two links stays attached: deleting its master is
// refused and changes nothing, not even the release of other slaves.
TEST_F(KernelFrameDeletion, MasterOfATwiceLinkedSlaveIsRefused) {
  // A second slave without any satellite link, one that could be released. It gives the refused
  // deletion something it might already have changed.
  const int second = AddRack(QStringLiteral("Second"), QStringLiteral("10.0.0.4"));
  LinkRack(master, second);
  // The last argument chooses the link: true fills idSatBoard1 and false idSatBoard2. Both links
  // of the master's card now name the same satellite board.
  kernel().SetMadiSatellite(masterMadi, slaveMadi, 2, false);
  // The call above stored interface 2. With 1 here, both links lead to interface 1 of the board,
  // which is of a model with a single interface.
  Exec(QStringLiteral("UPDATE QXMADI SET idInterSatBoard2 = 1 WHERE IdBoard = ?"), {masterMadi});
  // The marked dictionary puts "T:" before a translated text, so the check below also shows that
  // the message went through translation.
  InstallMarkedDictionary({QStringLiteral("Cannot delete Frame Master!")});
  const QString before = Dump();
  try {
    kernel().DeleteFrame(master);
    // Reached only when no exception came. Without it the test would pass over a deletion that
    // went through.
    ADD_FAILURE() << "not refused";
  } catch (const EKernelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("T:Cannot delete Frame Master!"));
  }
  EXPECT_EQ(Dump(), before);
}

TEST_F(KernelFrameDeletion, AFailureLeavesTheFrameWhole) {
  const QString before = Dump();
  // RAISE(ABORT) undoes the failing statement but leaves an open transaction standing. Whatever
  // DeleteFrame removed before it must therefore be rolled back by the code, or the dumps differ.
  Exec(QStringLiteral("CREATE TRIGGER keep_rack BEFORE DELETE ON Rack BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  EXPECT_THROW(kernel().DeleteFrame(slave), EDatabaseError);
  Exec(QStringLiteral("DROP TRIGGER keep_rack"));
  EXPECT_EQ(Dump(), before);
}

TEST_F(KernelFrameDeletion, DetachingSwallowsErrors) {
  Exec(QStringLiteral("CREATE TRIGGER keep_links BEFORE UPDATE ON RACKS BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  const QString before = Dump();
  // Must exist before the call, or the warning is missed. The number of warnings is asserted
  // before the first one is read, since indexing an empty list is not allowed.
  test::LogCapture log;
  EXPECT_NO_THROW(kernel().DetachSlaveFrame(master, slave));
  EXPECT_EQ(Dump(), before);
  // Swallowed, but told.
  ASSERT_EQ(log.Warnings("talmaro.db").size(), 1);
  EXPECT_TRUE(log.Warnings("talmaro.db")[0].contains(QStringLiteral("locked")));
}

TEST_F(KernelFrames, SatelliteModes) {
  const int master = AddRack(QStringLiteral("Main"));
  const int slave = AddRack(QStringLiteral("Satellite"));
  const int m1 = kernel().AddBoard(master, 1, 12);
  const int s1 = kernel().AddBoard(slave, 1, 11);
  const int s2 = kernel().AddBoard(slave, 2, 226);
  // A board of the same model as s1 in the same frame. It shows that the mode calls go by the
  // links and not by the frame or the model.
  const int plain = kernel().AddBoard(slave, 3, 11);  // not named by a link
  // 0 stands for no common mode. Without linked boards there is also nothing to decide, so the
  // frame does not count as undecided.
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 0) << "no satellite boards";
  EXPECT_FALSE(kernel().FrameModeUndecided(slave));
  kernel().SetMadiSatellite(m1, s1, 1, true);
  kernel().SetMadiSatellite(m1, s2, 2, false);
  EXPECT_EQ(Rows(QStringLiteral("SELECT idSatBoard1, idInterSatBoard1, idSatBoard2, idInterSatBoard2 FROM QXMADI "
                                "WHERE IdBoard = ?"),
                 {m1}),
            QStringLiteral("%1,1,%2,2").arg(s1).arg(s2));
  EXPECT_TRUE(kernel().FrameModeUndecided(slave)) << "neither mode set";
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 0);

  const QString modes = QStringLiteral(
      "SELECT IdBoard, SendReturn, SatelliteMode, TransportMode FROM QXMADI "
      "WHERE IdBoard IN (?, ?, ?) ORDER BY 1");
  // Sets SatelliteMode and clears TransportMode on the linked boards. The argument ends up in
  // SendReturn only, as the call with false shows further down.
  kernel().SetFrameSatelliteMode(slave, true);
  EXPECT_EQ(Rows(modes, {s1, s2, plain}), QStringLiteral("%1,-1,-1,0;%2,-1,-1,0;%3,0,0,0").arg(s1).arg(s2).arg(plain));
  // 2 means that every linked board is in satellite mode, and 1, further down, that every one is
  // in transport mode.
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 2);
  EXPECT_FALSE(kernel().FrameModeUndecided(slave));
  kernel().SetFrameSatelliteMode(slave, false);
  EXPECT_EQ(Rows(modes, {s1, s2, plain}), QStringLiteral("%1,0,-1,0;%2,0,-1,0;%3,0,0,0").arg(s1).arg(s2).arg(plain));
  kernel().SetFrameTransportMode(slave);
  EXPECT_EQ(Rows(modes, {s1, s2, plain}), QStringLiteral("%1,0,0,-1;%2,0,0,-1;%3,0,0,0").arg(s1).arg(s2).arg(plain));
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 1);
  // Mixed modes, and a board with both set.
  Exec(QStringLiteral("UPDATE QXMADI SET TransportMode = 0, SatelliteMode = 1 WHERE IdBoard = ?"), {s2});
  // One board is in transport mode and the other in satellite mode, so there is no common mode.
  // Each still has exactly one set, so the frame is not undecided.
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 0);
  EXPECT_FALSE(kernel().FrameModeUndecided(slave)) << "a stored 1 reads as set";
  Exec(QStringLiteral("UPDATE QXMADI SET TransportMode = -1 WHERE IdBoard = ?"), {s2});
  // A board with both modes set is as undecided as one with neither.
  EXPECT_TRUE(kernel().FrameModeUndecided(slave));
  // The master frame's own card is not a satellite board.
  EXPECT_EQ(kernel().GetFrameMadiModes(master), 0);
  // Removing the links.
  kernel().SetMadiSatellite(m1, -1, 0, true);
  kernel().SetMadiSatellite(m1, -1, 0, false);
  EXPECT_EQ(Rows(QStringLiteral("SELECT idSatBoard1, idSatBoard2 FROM QXMADI WHERE IdBoard = ?"), {m1}),
            QStringLiteral("null,null"));
  EXPECT_EQ(kernel().GetFrameMadiModes(slave), 0);
}

}  // namespace
}  // namespace talmaro::test
