// The views of a book: the layer pairing views by routing mode, the input,
// output and connection views the upgrade keeps current, and the temporary
// views over the attached kernel.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include "database/SqlHelpers.h"
#include "support/db/DatabaseTestSupport.h"

namespace talmaro::test {
namespace {

// Both paths are resolved to their canonical form first, so two spellings of one file compare
// equal. An empty a is false before anything is resolved. b should name an existing file, because
// canonicalFilePath gives an empty string for a missing one.
bool SameFileForTest(const QString& a, const QString& b) {
  return !a.isEmpty() && QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

class BookViews : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
    const QSqlDatabase k = inst.Engine().ConnKernel();
    ExecSql(k, QStringLiteral("INSERT INTO Board (IdBoard, IdRack, RackSlot, BoardModel) VALUES (1, 2, 5, 15)"));
    ExecSql(k, QStringLiteral("INSERT INTO KernelPhysicalLine (IdKernelPhysicalLine, IdBoard, LineNumber, LineStyle, "
                              "IOType) VALUES (1, 1, 7, 5, 1), (2, 99, 3, 1, 2)"));
    const QSqlDatabase b = Book();
    ExecSql(b, QStringLiteral("INSERT INTO SignalTypes (IdSignalType, Name, DoAudioProcess) VALUES (1, 'Audio', -1)"));
    ExecSql(b, QStringLiteral("INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType, "
                              "Frequency, BitRate) VALUES (1, 1, 1, 'p1', 1, 2, 1), (2, 1, NULL, 'p2', 1, NULL, NULL), "
                              "(3, 1, NULL, 'p3', 2, NULL, NULL), (4, 1, NULL, 'p4', 2, NULL, NULL), "
                              "(5, 1, NULL, 'p5', 2, NULL, NULL)"));
    // L1 input (hardware id 10), L2 output (20), L3 input/output (output 30,
    // input 31), L4 summing bus (output 40, input 41) with an internal layer.
    ExecSql(b,
            QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, Alias, LevelGain, "
                           "IdRoutingMode, AllowMixing, IdHwLogicLine, IdHwLogicIO, IdAccessProfile) VALUES "
                           "(1, 1, 'L1', 'in', 24, 1, 0, 10, NULL, 0), (2, 2, 'L2', 'out', 24, NULL, 0, 20, NULL, 0), "
                           "(3, 3, 'L3', 'io', 24, 2, -1, 30, 31, 0), (4, 8, 'L4', 'bus', 24, 2, -1, 40, 41, 0)"));
    // The layer numbers are chosen to overlap only in part: L1 has 1 and 2, L2 has 1 and 3, L3 has
    // 1, and L4 has only 2. L1 and L2 therefore share layer 1 alone, and L4 shares none with L2.
    // The expected strings in the tests are worked out from these rows.
    ExecSql(b, QStringLiteral("INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
                              "(1, 1, 1, 101, NULL), (1, 2, 2, 102, NULL), (2, 1, 3, 201, NULL), (2, 3, 4, 203, NULL), "
                              "(3, 1, 5, 301, 311), (4, 2, NULL, NULL, NULL)"));
  }
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  // The layer pairs (input layer, output layer) a view gives for two lines.
  QString Pairs(const char* view, int input, int output) {
    // The view name is put into the text because SQL cannot bind a table name, while the two line
    // ids are bound. There is no ORDER BY, so the expected strings also depend on the order in
    // which the view yields its rows. No matching row gives an empty string.
    QSqlQuery q = OpenSql(Book(),
                          QStringLiteral("SELECT InputCrossLayer, OutputCrossLayer FROM %1 WHERE InputIdLogicLine = ? "
                                         "AND OutputIdLogicLine = ?")
                              .arg(QString::fromUtf8(view)),
                          {input, output});
    QStringList pairs;
    while (q.next()) pairs << q.value(0).toString() + QLatin1Char('-') + q.value(1).toString();
    return pairs.join(QLatin1Char(' '));
  }
  // Callers fold several rows into one string with group_concat, so a single value can stand for a
  // whole result.
  QString Text(const QString& sql) { return SqlValue(Book(), sql).toString(); }
  Installation inst;
};

TEST_F(BookViews, PairingByRoutingMode) {
  // The two strings are the pairs expected from the two views for the same lines, written as input
  // layer, dash, output layer. An empty string means the view must give no row.
  struct Case {
    int input, output;
    const char* useLayer;
    const char* sumOrDist;
  } cases[] = {
      {1, 2, "1-1", "1-1 2-1 2-3 1-3"},  // equal layers; the rest distributed
      {1, 3, "1-1", "1-1 2-1"},          // input layer 2 reaches every output layer
      {4, 2, "", "2-1 2-3"},             // a layer without physical line
      {3, 2, "1-1", "1-1 1-3"},          // an input/output line as input
      {2, 1, "", ""},                    // an output line is no input
      {1, 1, "", ""},                    // an input line is no output
  };
  for (const Case& c : cases) {
    // Here only equal layer numbers pair up: L1 to L2 gives 1-1, and L4 to L2 gives nothing
    // because layer 2 meets only 1 and 3.
    EXPECT_EQ(Pairs("vBook_CrossLayerUseLayer", c.input, c.output), QString::fromUtf8(c.useLayer))
        << c.input << " -> " << c.output;
    // Here each input layer meets each output layer, so L1 to L2 gives 2 x 2 = 4 pairs, the equal
    // one included.
    EXPECT_EQ(Pairs("vBook_CrossLayerSumOrDist", c.input, c.output), QString::fromUtf8(c.sumOrDist))
        << c.input << " -> " << c.output;
  }
}

TEST_F(BookViews, PairRowsCarryBothSides) {
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT * FROM vBook_CrossLayerSumOrDist WHERE InputIdHwLogicLine = 31 "
                                               "AND OutputIdHwLogicLine = 20 ORDER BY OutputCrossLayer"));
  ASSERT_TRUE(q.next());
  const QSqlRecord r = q.record();
  ASSERT_EQ(r.count(), 23);
  // Reads from the row q stands on, so q must not move between the checks. A wrong column name
  // gives an empty string, which matches none of the expected values.
  const auto v = [&](const char* column) { return q.value(QString::fromUtf8(column)).toString(); };
  EXPECT_EQ(v("InputIdPhysicLine"), QStringLiteral("5"));
  EXPECT_EQ(v("InputTDMPos"), QStringLiteral("301"));
  EXPECT_EQ(v("InputTdmInPos"), QStringLiteral("311"));
  EXPECT_EQ(v("InputIOType"), QStringLiteral("2"));
  EXPECT_EQ(v("InputIdRoutingMode"), QStringLiteral("2"));
  EXPECT_EQ(v("InputLogicLineType"), QStringLiteral("3"));
  EXPECT_EQ(v("InputAllowMixing"), QStringLiteral("-1"));
  EXPECT_EQ(v("OutputIdPhysicLine"), QStringLiteral("3"));
  EXPECT_EQ(v("OutputTDMPos"), QStringLiteral("201"));
  EXPECT_EQ(v("OutputIdSignalType"), QStringLiteral("1"));
  EXPECT_EQ(v("OutputAllowMixing"), QStringLiteral("0"));
  // A layer without a physical line gives null physical columns.
  QSqlQuery internal = OpenSql(Book(), QStringLiteral("SELECT InputIdPhysicLine, InputIOType, InputIdHwLogicLine FROM "
                                                      "vBook_CrossLayerSumOrDist WHERE InputIdLogicLine = 4"));
  ASSERT_TRUE(internal.next());
  // Tested with isNull, since a null turned into text would look the same as an empty string.
  EXPECT_TRUE(internal.value(0).isNull());
  EXPECT_TRUE(internal.value(1).isNull());
  // The hardware id comes from the logic line, not the layer, so it is there even without a
  // physical line.
  EXPECT_EQ(internal.value(2).toInt(), 41);
}

TEST_F(BookViews, InputAndOutputLayers) {
  // Each piece is hardware id, layer and physical line. L3 and L4 appear under their input ids 31
  // and 41, and L2 is absent because it is an output only.
  EXPECT_EQ(
      Text(QStringLiteral("SELECT group_concat(r, ' ') FROM (SELECT InputIdHwLogicLine || ':' || InputCrossLayer || "
                          "':' || ifnull(InputIdPhysicLine, '-') AS r FROM vBook_CrossLayerInput ORDER BY 1)")),
      QStringLiteral("10:1:1 10:2:2 31:1:5 41:2:-"));
  // The same lines now appear under their output ids 30 and 40, and L1 is the one left out.
  EXPECT_EQ(
      Text(QStringLiteral("SELECT group_concat(r, ' ') FROM (SELECT OutputIdHwLogicLine || ':' || OutputCrossLayer || "
                          "':' || ifnull(OutputIdPhysicLine, '-') AS r FROM vBook_CrossLayerOutput ORDER BY 1)")),
      QStringLiteral("20:1:3 20:3:4 30:1:5 40:2:-"));
}

TEST_F(BookViews, ConnectionsShowConnectedAndProtectedPairs) {
  // The first pair is connected, the second is not connected but has protect priority 2, and the
  // third is neither. The third must be missing from the result.
  ExecSql(Book(), QStringLiteral("INSERT INTO StatusConnections (InputLine, OutputLine, Connected, ConnectPriority, "
                                 "ProtectPriority, IdColor, Comment) VALUES (10, 20, -1, 3, -1, 255, 'on air'), "
                                 "(31, 20, 0, -1, 2, NULL, NULL), (10, 30, 0, -1, -1, NULL, NULL)"));
  QSqlQuery q = OpenSql(Book(), QStringLiteral("SELECT InputName, OutputName, Direction, InputIdHwLogicLine, "
                                               "InputDescLineType, ProtectPriority, Comment FROM vBook_Connections "
                                               "ORDER BY IdConnection"));
  QStringList rows;
  while (q.next()) {
    QStringList v;
    // Nulls are spelled out so that a missing comment differs from an empty one. The bound 7 has
    // to match the number of columns selected above.
    for (int i = 0; i < 7; ++i) v << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
    rows << v.join(QLatin1Char(','));
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("L1,L2,1,10,Input,-1,on air"),
                               QStringLiteral("L3,L2,0,31,Input/Output,2,NULL")}));
}

TEST_F(BookViews, KernelViewsReadTheAttachedKernel) {
  EXPECT_EQ(Text(QStringLiteral("SELECT group_concat(r, ' ') FROM (SELECT IdKernelPhysicalLine || ':' || "
                                "ifnull(IdRack, '-') || ',' || ifnull(RackSlot, '-') || ',' || LineNumber || ',' || "
                                "IdBoard || ',' || ifnull(BoardModel, '-') || ',' || LineStyle AS r FROM "
                                "vKernel_FullLineId ORDER BY 1)")),
            QStringLiteral("1:2,5,7,1,15,5 2:-,-,3,99,-,1"));
  EXPECT_EQ(
      Text(QStringLiteral("SELECT IdLogicLine || ',' || CrossLayer || ',' || IdBoard || ',' || LineNumber || ',' || "
                          "Frequency || ',' || BitRate FROM vBook_LogicLineMpxEncoding")),
      QStringLiteral("1,1,1,7,2,1"));
}

// Reopened with the kernel elsewhere, the book follows the kernel in use.
TEST_F(BookViews, BookFollowsTheKernelInUse) {
  // Read while the book is still open, so that the same book can be opened again below.
  const int id = inst.Engine().OpenBookId;
  inst.Engine().OpenBook(-1);
  const QString other = inst.Folder() + QStringLiteral("/elsewhere/Kernel.zdb");
  // The folder has to exist first, as QFile::copy does not create it.
  QDir().mkpath(inst.Folder() + QStringLiteral("/elsewhere"));
  ASSERT_TRUE(QFile::copy(inst.KernelPath(), other));
  // Only the copy gets slot 9, while the first kernel keeps 5. The value read at the end therefore
  // tells which of the two files the view reads.
  ExecOnFile(other, {QStringLiteral("UPDATE Board SET RackSlot = 9 WHERE IdBoard = 1")});
  // Set before the book is reopened, because the test expects that opening to attach the new file.
  inst.Engine().SetKernelFile(other);
  inst.Engine().OpenBook(id);
  ASSERT_TRUE(inst.Engine().BookConnected()) << id;
  EXPECT_TRUE(SameFileForTest(inst.Engine().AttachedKernelFile(), other))
      << inst.Engine().AttachedKernelFile().toStdString();
  EXPECT_EQ(Text(QStringLiteral("SELECT RackSlot FROM vKernel_FullLineId WHERE IdKernelPhysicalLine = 1")),
            QStringLiteral("9"));
  // Linking again changes nothing.
  inst.Kernel().RelinkKernelTables();
  inst.Kernel().CreateMissingKernelLinks();
  EXPECT_TRUE(SameFileForTest(inst.Engine().AttachedKernelFile(), other));
}

}  // namespace
}  // namespace talmaro::test
