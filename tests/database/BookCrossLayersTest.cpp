// Cross layers: the physical crosspoints behind a logical crosspoint, by
// routing mode, for conference lines, with the signal-type and mixing
// limits; salvo expansion; and the pairing views against the pairing rule.

#include <QSqlQuery>
#include <set>

#include "support/db/BookTestSupport.h"

namespace talmaro::test {
namespace {

struct LayerText {
  int inPhys, outPhys, inTdm, outTdm, inLayer, outLayer;
  bool swapped;
  bool operator==(const LayerText&) const = default;
};

// A null list comes out empty, just like a list without layers. The tests treat the two as
// different results, so they check the pointer before they compare.
std::vector<LayerText> Texts(const TLayerList* list) {
  std::vector<LayerText> out;
  if (!list) return out;
  for (const auto& l : *list)
    out.push_back({l->InputPhysicLine, l->OutputPhysicLine, l->InputTdmPos, l->OutputTdmPos, l->InputLayer,
                   l->OutputLayer, l->Swapped});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayerText. Without it a failed comparison would print raw bytes.
void PrintTo(const LayerText& t, std::ostream* os) {
  *os << "{" << t.inPhys << "->" << t.outPhys << " tdm " << t.inTdm << "->" << t.outTdm << " layers " << t.inLayer
      << "/" << t.outLayer << (t.swapped ? " swapped" : "") << "}";
}

// Lines for each routing case. Every position in PLLayers is different, so the positions in a
// result tell which layer rows it was made from.
class CrossLayers : public BookModuleTest {
 protected:
  void SetUp() override {
    BookModuleTest::SetUp();
    Exec("INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Audio'), (2, 'Data')");
    // Physical lines: Id, signal, kernel line, IOType.
    Exec(
        "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) VALUES "
        "(1, 1, 1, 'p1', 1), (2, 1, 2, 'p2', 1), (3, 1, 3, 'p3', 2), (4, 1, 4, 'p4', 2), "
        "(11, 1, 11, 'p11', 1), (12, 1, 12, 'p12', 1), (13, 1, 13, 'p13', 2), (14, 1, 14, 'p14', 2), "
        "(21, 1, 21, 'p21', 1), (22, 1, 22, 'p22', 2), (23, 1, 23, 'p23', 1), (24, 1, 24, 'p24', 2), "
        "(31, 1, 31, 'p31', 1), (32, 1, 32, 'p32', 1), (33, 1, 33, 'p33', 2), (34, 2, 34, 'p34', 2)");
    // Logic lines: Id, type, mode, mixing, hardware ids.
    Exec(
        "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, IdHwLogicLine, "
        "IdHwLogicIO) VALUES "
        "(1, 1, 'In1', 1, 0, 101, NULL), (2, 2, 'Out2', NULL, 0, 102, NULL), (5, 2, 'Out5', NULL, 0, 105, NULL), "
        "(10, 1, 'In10', 3, 0, 110, NULL), (11, 2, 'Out11', NULL, 0, 111, NULL), "
        "(12, 1, 'In12', 3, 0, 112, NULL), (13, 2, 'Out13', NULL, 0, 113, NULL), "
        "(20, 4, 'Conf20', NULL, 0, 120, 220), (21, 4, 'Conf21', NULL, 0, 121, 221), "
        "(30, 1, 'In30', 2, 0, 130, NULL), (31, 2, 'Out31', NULL, 0, 131, NULL), (32, 2, 'Out32', NULL, -1, 132, "
        "NULL), "
        "(33, 2, 'Out33', NULL, 0, 133, NULL), (40, 8, 'Bus40', 1, 0, 140, 240)");
    Exec(
        "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES "
        "(1, 1, 1, 1001, NULL), (1, 2, 2, 1002, NULL), (2, 1, 3, 2001, NULL), (2, 3, 4, 2003, NULL), "
        "(5, 5, 4, 5005, NULL), "
        "(10, 1, 11, 1101, NULL), (10, 2, 12, 1102, NULL), (11, 1, 13, 1103, NULL), (11, 2, 14, 1104, NULL), "
        "(12, 1, 11, 1201, NULL), (13, 1, 13, 1301, NULL), "
        "(20, 1, 21, 2101, NULL), (20, 2, 22, 2102, NULL), (21, 1, 23, 2103, NULL), (21, 2, 24, 2104, NULL), "
        "(30, 1, 31, 3001, NULL), (30, 2, 32, 3002, NULL), (31, 1, 33, 3101, NULL), (32, 1, 33, 3201, NULL), "
        "(33, 1, 34, 3301, NULL), (40, 1, NULL, 4001, 4011)");
  }
};

TEST_F(CrossLayers, UseLayerPairsEqualLayersAndMissingPairsGiveNull) {
  // The flag tells how the number is read: false takes it as IdLogicLine, true as a hardware id,
  // so 1 and 101 both mean In1.
  EXPECT_EQ(book->GetCrossLayerView(1, false), "vBook_CrossLayerUseLayer");
  EXPECT_EQ(book->GetCrossLayerView(101, true), "vBook_CrossLayerUseLayer");
  EXPECT_EQ(book->GetCrossLayerView(30, false), "vBook_CrossLayerSumOrDist");
  // Routing mode 3 is paired without a view, so the name is empty. An unknown line gives the same
  // empty name, which callers cannot tell apart from mode 3 by this result alone.
  EXPECT_EQ(book->GetCrossLayerView(10, false), "");
  EXPECT_EQ(book->GetCrossLayerView(999, false), "");
  // Input layers 1 and 2 meet output layers 1 and 3; layer 1 is the one number on both sides, so
  // one pair is left.
  auto list = book->GetCrossLayers(1, 2, 3, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()), (std::vector<LayerText>{{1, 3, 1001, 2001, 1, 1, false}}));
  EXPECT_TRUE(list->Items(0)->Connect);
  // Protect and Connect are handed through from the call's last two arguments; they are not read
  // from the lines.
  EXPECT_EQ(list->Items(0)->Protect, 3);
  EXPECT_EQ(list->Items(0)->InputKernelLine, 1);
  EXPECT_EQ(list->Items(0)->OutputKernelLine, 3);
  // No common layer: the view has no row for the pair.
  EXPECT_EQ(book->GetCrossLayers(1, 5, 0, true), nullptr);
  // Lines that do not exist.
  EXPECT_EQ(book->GetCrossLayers(998, 999, 0, true), nullptr);
}

TEST_F(CrossLayers, CrossedLayersPairTwoByTwo) {
  // Input layer 2 goes to output layer 1, then input layer 1 to output layer 2. The order matters
  // here, since the vectors are compared element by element.
  auto list = book->GetCrossLayers(10, 11, 0, false);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()),
            (std::vector<LayerText>{{12, 13, 1102, 1103, 2, 1, false}, {11, 14, 1101, 1104, 1, 2, false}}));
  // The call passed Protect 0 together with Connect false, and each layer then carries -1 instead
  // of 0.
  EXPECT_EQ(list->Items(0)->Protect, -1);
  EXPECT_FALSE(list->Items(0)->Connect);
  // One layer each: no pair.
  EXPECT_EQ(book->GetCrossLayers(12, 13, 0, true), nullptr);
}

TEST_F(CrossLayers, ConferenceLinesPairCrosswise) {
  auto list = book->GetCrossLayers(20, 21, 0, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()),
            (std::vector<LayerText>{{21, 24, 2101, 2104, 1, 2, false}, {23, 22, 2103, 2102, 1, 2, false}}));
  // CrossLayerRows holds the pair rows of the search just made, so they are checked before the
  // next look-up.
  for (const TCrossLayerRow& r : book->CrossLayerRows()) {
    EXPECT_EQ(r.Input.IOType, 1);
    EXPECT_EQ(r.Output.IOType, 2);
  }
  // By hardware id in the operator program: conference lines are named by
  // IdHwLogicIO as inputs and IdHwLogicLine as outputs.
  auto lvc = book->GetCrossLayersByHwId(220, 121, 0, true);
  ASSERT_NE(lvc, nullptr);
  EXPECT_EQ(lvc->Count(), 2);
  EXPECT_EQ(lvc->Items(0)->Protect, 0);
}

TEST_F(CrossLayers, ConferenceInputTowardsPlainOutputUsesEqualLayers) {
  auto list = book->GetCrossLayers(20, 2, 0, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()), (std::vector<LayerText>{{21, 3, 2101, 2001, 1, 1, false}}));
}

TEST_F(CrossLayers, SignalTypesAndMixingLimitTheLayers) {
  // Different non-zero signal types: the row gives no layer (an empty list).
  auto other = book->GetCrossLayers(30, 33, 0, true);
  // A pair row was found but dropped by the limit, so the list exists and is empty. A null list
  // means that there was no pair at all.
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->Count(), 0);
  // Sum or distribute: both input layers reach output layer 1 on the same
  // kernel line; without mixing only the first gives a layer.
  auto noMix = book->GetCrossLayers(30, 31, 0, true);
  ASSERT_NE(noMix, nullptr);
  EXPECT_EQ(Texts(noMix.get()), (std::vector<LayerText>{{31, 33, 3001, 3101, 1, 1, false}}));
  // In30 has AllowMixing 0 in both calls; it is the -1 of Out32 that lets both input layers
  // through.
  auto mix = book->GetCrossLayers(30, 32, 0, true);
  ASSERT_NE(mix, nullptr);
  EXPECT_EQ(mix->Count(), 2);
  // The operator program's rule: without mixing, pairs of different layer
  // numbers give no layer.
  auto lvc = book->GetCrossLayersByHwId(130, 131, 1, true);
  // Of the pairs 1 to 1 and 2 to 1, the second has different numbers and is dropped, which leaves
  // one layer.
  ASSERT_NE(lvc, nullptr);
  EXPECT_EQ(lvc->Count(), 1);
  EXPECT_EQ(lvc->Items(0)->Protect, 1);
}

TEST_F(CrossLayers, LayerWithoutPhysicalLineUsesItsPositions) {
  auto list = book->GetCrossLayers(40, 2, 0, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()), (std::vector<LayerText>{{0, 3, 4011, 2001, 1, 1, false}}));
  // The look-up by hardware id marks the same missing physical line with -1, so code that tests
  // for it has to know which of the two calls made the list.
  auto lvc = book->GetCrossLayersByHwId(240, 102, 0, true);
  ASSERT_NE(lvc, nullptr);
  ASSERT_EQ(lvc->Count(), 1);
  EXPECT_EQ(lvc->Items(0)->InputPhysicLine, -1);
}

TEST_F(CrossLayers, OutputTowardsInputIsSwapped) {
  // An input/output line whose layer is an output physical line routed to
  // an input line's layer: the sides are exchanged.
  Exec(
      "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, IdHwLogicLine, "
      "IdHwLogicIO) "
      "VALUES (50, 3, 'IO50', 1, 0, 150, 250), (51, 3, 'IO51', 1, 0, 151, 251)");
  Exec(
      "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos, TdmInPos) VALUES (50, 1, 3, 5001, 0), "
      "(51, 1, 1, 5101, 0)");
  auto list = book->GetCrossLayers(50, 51, 0, true);
  ASSERT_NE(list, nullptr);
  // Input type 3 keeps its sides in the setup program.
  EXPECT_EQ(Texts(list.get()), (std::vector<LayerText>{{3, 1, 5001, 5101, 1, 1, false}}));
  Exec("UPDATE LogicLines SET IdLogicLineType = 1 WHERE IdLogicLine = 50");
  list = book->GetCrossLayers(50, 51, 0, true);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Texts(list.get()), (std::vector<LayerText>{{1, 3, 5101, 5001, 1, 1, true}}));
}

TEST_F(CrossLayers, SalvoExpandsEveryRowWithLayers) {
  Exec("INSERT INTO Salvos (IdSalvo, Name) VALUES (1, 'S1')");
  Exec(
      "INSERT INTO SalvosContent (IdSalvo, InputLine, OutputLine, Connect, Protect, [Order]) VALUES "
      "(1, 1, 2, 0, 1, 1), (1, 12, 13, 0, 0, 2), (1, 10, 11, -1, 0, 3)");
  // Three content rows give 1 + 0 + 2 layers: 1 to 2 has one common layer, 12 to 13 has no crossed
  // pair and adds nothing, and 10 to 11 gives two.
  auto list = book->LoadSalvoContent(1);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  // The stored Connect runs the other way round: 0 in SalvosContent comes out as true, and the -1
  // of the third row as false.
  EXPECT_TRUE(list->Items(0)->Connect);
  EXPECT_EQ(list->Items(0)->Protect, 1);
  EXPECT_FALSE(list->Items(1)->Connect);
  EXPECT_EQ(list->Items(1)->InputPhysicLine, 12);
  // A salvo without content gives null, not an empty list.
  EXPECT_EQ(book->LoadSalvoContent(2), nullptr);
}

// Every pair of lines whose input pairs through a view: the module's pair
// rows are the view's rows, column by column and in order, by logic line id
// and by hardware id.
TEST_F(CrossLayers, PairRowsAreTheViewRows) {
  // Writes a module row as the text of the view's 23 columns, in their order: 12 for the input, 11
  // for the output, which has no routing mode. A new column in the view has to be added here at
  // the same place.
  auto rowText = [](const TCrossLayerRow& r) {
    auto n = [](bool isNull, int v) { return isNull ? QStringLiteral("null") : QString::number(v); };
    return QStringList{QString::number(r.Input.IdHwLogicLine),
                       n(r.Input.IdPhysicLineNull, r.Input.IdPhysicLine),
                       QString::number(r.Input.TDMPos),
                       QString::number(r.Input.CrossLayer),
                       QString::number(r.Input.IdSignalType),
                       QString::number(r.Input.IdRoutingMode),
                       n(r.Input.IOTypeNull, r.Input.IOType),
                       QString::number(r.Input.TdmInPos),
                       QString::number(r.Input.KernelLine),
                       QString::number(r.Input.IdLogicLine),
                       QString::number(r.Input.LogicLineType),
                       QString::number(r.Input.AllowMixing ? -1 : 0),
                       QString::number(r.Output.IdHwLogicLine),
                       n(r.Output.IdPhysicLineNull, r.Output.IdPhysicLine),
                       QString::number(r.Output.TDMPos),
                       QString::number(r.Output.CrossLayer),
                       QString::number(r.Output.IdSignalType),
                       n(r.Output.IOTypeNull, r.Output.IOType),
                       QString::number(r.Output.TdmInPos),
                       QString::number(r.Output.KernelLine),
                       QString::number(r.Output.IdLogicLine),
                       QString::number(r.Output.LogicLineType),
                       QString::number(r.Output.AllowMixing ? -1 : 0)}
        .join(',');
  };
  // View and column names are put into the text, because SQL parameters can stand for values only;
  // the two ids are bound. Rows stay in the order the view returns them, so the comparison covers
  // order too.
  auto viewRows = [&](const QString& view, const char* inColumn, const char* outColumn, int in, int out) {
    QStringList rows;
    QSqlQuery q = OpenSql(
        Book(), QStringLiteral("SELECT * FROM %1 WHERE %2 = ? AND %3 = ?").arg(view, inColumn, outColumn), {in, out});
    while (q.next()) {
      QStringList cols;
      for (int c = 0; c < 23; ++c) {
        const QVariant v = q.value(c);
        // Columns 1, 6, 13 and 17 are the physical line and IOType of each side. The module row
        // keeps null apart from 0 just for these, so a null elsewhere is written as 0 to match.
        const bool physOrIo = c == 1 || c == 6 || c == 13 || c == 17;
        cols << (v.isNull() ? (physOrIo ? QStringLiteral("null") : QStringLiteral("0")) : QString::number(v.toInt()));
      }
      rows << cols.join(',');
    }
    return rows;
  };
  std::vector<std::pair<int, int>> lines;  // id, hardware id as input
  // As an input, a line of type 1 or 9 is named by IdHwLogicLine, the others by IdHwLogicIO. As an
  // output every line goes by IdHwLogicLine, hence the separate map.
  QSqlQuery q =
      OpenSql(Book(),
              "SELECT IdLogicLine, CASE WHEN IdLogicLineType IN (1, 9) THEN IdHwLogicLine ELSE IdHwLogicIO END, "
              "IdHwLogicLine FROM LogicLines");
  std::map<int, int> outHw;
  while (q.next()) {
    lines.emplace_back(q.value(0).toInt(), q.value(1).toInt());
    outHw[q.value(0).toInt()] = q.value(2).toInt();
  }
  int compared = 0;
  for (const auto& [in, inHw] : lines)
    for (const auto& [out, unused] : lines) {
      QString view = book->GetCrossLayerView(in, false);
      // Mirrors the exception for a conference input towards a plain output, which uses equal
      // layers although its own line type would choose otherwise.
      if (book->GetLogicLineType(in) == 4 && book->GetLogicLineType(out) != 4) view = "vBook_CrossLayerUseLayer";
      if (view.isEmpty()) continue;
      QStringList mine;
      // If nothing is found the list stays empty, and the view must then have no row either. The
      // rows are copied before the second search by hardware id.
      if (book->FindCrossLayers(in, out, false))
        for (const TCrossLayerRow& r : book->CrossLayerRows()) mine << rowText(r);
      EXPECT_EQ(mine, viewRows(view, "InputIdLogicLine", "OutputIdLogicLine", in, out)) << in << " -> " << out;
      QStringList byHw;
      if (book->FindCrossLayers(inHw, outHw[out], true))
        for (const TCrossLayerRow& r : book->CrossLayerRows()) byHw << rowText(r);
      EXPECT_EQ(byHw, viewRows(view, "InputIdHwLogicLine", "OutputIdHwLogicLine", inHw, outHw[out]))
          << in << " -> " << out;
      if (!mine.isEmpty()) ++compared;
    }
  // Two empty lists compare equal, so without this count the test could pass with no pair ever
  // compared.
  EXPECT_GT(compared, 5);
}

TEST_F(CrossLayers, LineTypes) {
  EXPECT_EQ(book->GetLogicLineType(20), 4);
  // A line that does not exist has type 0 and raises no error.
  EXPECT_EQ(book->GetLogicLineType(999), 0);
}

// The pairing views against the pairing rule of the live model, on lines
// with every set of layers 1 to 4: mode 1 pairs equal layers; mode 2 pairs
// equal layers and a layer whose number the other side lacks with every
// layer of the other side. The module's lists hold the same pairs.
class PairingViews : public BookModuleTest {};

TEST_F(PairingViews, AgreeWithTheRuleForEveryLayerSet) {
  Exec("INSERT INTO SignalTypes (IdSignalType, Name) VALUES (1, 'Audio')");
  QSqlDatabase db = Book();
  // One transaction around the 45 lines and their 96 layers, so that SQLite does not commit after
  // every insert.
  ExecSql(db, "BEGIN");
  int phys = 1;
  std::map<int, std::set<int>> layers;
  // Bit n - 1 of the mask stands for layer n: mask 5 is binary 0101, layers 1 and 3. Mask 0, a
  // line without layers, is left out.
  for (int mask = 1; mask < 16; ++mask)
    for (int side = 0; side < 2; ++side)
      for (int mode = 1; mode <= 2; ++mode) {
        // Mask 5 gives input 51 for mode 1, input 52 for mode 2 and output 56. The look-ups below
        // rebuild the ids by the same sum.
        const int id = mask * 10 + side * 5 + mode;  // inputs end in 1/2, outputs in 6/7
        // Outputs carry no routing mode, so one output for each mask is enough.
        if (side == 1 && mode == 2) continue;
        // Mixing is allowed on every line; otherwise the module would drop pairs that the view
        // still has, and the two could not be compared.
        ExecSql(
            db,
            "INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name, IdRoutingMode, AllowMixing, IdHwLogicLine) "
            "VALUES (?, ?, ?, ?, -1, ?)",
            {id, side == 0 ? 1 : 2, QStringLiteral("L%1").arg(id), side == 0 ? QVariant(mode) : QVariant(), id});
        for (int layer = 1; layer <= 4; ++layer)
          if (mask & (1 << (layer - 1))) {
            // Each layer gets a physical and kernel line of its own, all of one signal type, with
            // IOType matching its side. That way no limit and no swap changes the pairs.
            ExecSql(db,
                    "INSERT INTO PhysicLines (IdPhysicLine, IdSignalType, IdKernelLine, Name, IOType) VALUES (?, 1, ?, "
                    "'p', ?)",
                    {phys, phys, side == 0 ? 1 : 2});
            ExecSql(db, "INSERT INTO PLLayers (IdLogicLine, CrossLayer, IdPhysicLine, TdmPos) VALUES (?, ?, ?, ?)",
                    {id, layer, phys, phys});
            ++phys;
            layers[id].insert(layer);
          }
      }
  ExecSql(db, "COMMIT");
  for (int inMask = 1; inMask < 16; ++inMask)
    for (int mode = 1; mode <= 2; ++mode)
      for (int outMask = 1; outMask < 16; ++outMask) {
        const int in = inMask * 10 + mode;
        const int out = outMask * 10 + 6;
        // Input layers 1 and 2 with output layers 1 and 3 in mode 2: 1-1 is equal, 2 is missing in
        // the output and gives 2-1 and 2-3, and 3 is missing in the input and gives 1-3 and 2-3.
        // In mode 1 just 1-1 remains.
        std::set<std::pair<int, int>> expected;
        for (int a : layers[in])
          for (int b : layers[out])
            if (a == b || (mode == 2 && (!layers[out].count(a) || !layers[in].count(b)))) expected.insert({a, b});
        std::set<std::pair<int, int>> fromView;
        QSqlQuery q =
            OpenSql(db,
                    QStringLiteral("SELECT InputCrossLayer, OutputCrossLayer FROM %1 WHERE InputIdLogicLine = ? "
                                   "AND OutputIdLogicLine = ?")
                        .arg(mode == 1 ? "vBook_CrossLayerUseLayer" : "vBook_CrossLayerSumOrDist"),
                    {in, out});
        while (q.next()) fromView.insert({q.value(0).toInt(), q.value(1).toInt()});
        EXPECT_EQ(fromView, expected) << "input " << in << " output " << out;
        // A null list leaves the set empty, which is right where the rule expects no pair, as for
        // layer 1 against layer 2 in mode 1.
        std::set<std::pair<int, int>> fromModule;
        if (auto list = book->GetCrossLayers(in, out, 0, true))
          for (const auto& l : *list) fromModule.insert({l->InputLayer, l->OutputLayer});
        EXPECT_EQ(fromModule, expected) << "input " << in << " output " << out;
      }
}

}  // namespace
}  // namespace talmaro::test
