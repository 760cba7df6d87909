// The board model table and the model tests both programs share.

#include <gtest/gtest.h>

#include <set>

#include "common/CardModels.h"

using namespace talmaro;

// Compares the model table with a full list in both directions, so adding, dropping or renumbering
// a model means changing this list as well.
TEST(CardModels, EveryModelWithItsTableGroupAndPlace) {
  struct Case {
    int model;
    const char* table;
    TCardDataClass dataClass;
    int tdmGroup;
    TCardPlace place;
  };
  using D = TCardDataClass;
  using P = TCardPlace;
  // The settings table does not determine the data class: models 8, 9 and 10 share QX401 with
  // model 1 but use QX408_409, and models 6 and 20 name a table while having no data class.
  const Case cases[] = {
      {1, "QX401", D::QX401, 1, P::Rear},       {2, "QX402", D::QX402, 1, P::Rear},
      {3, "QX403", D::QX403, 1, P::Rear},       {4, "QX401", D::QX401, 1, P::Rear},
      {5, "QX401", D::QX401, 1, P::Rear},       {6, "QX402", D::None, 1, P::Rear},
      {7, "QX402", D::QX402, 1, P::Rear},       {8, "QX401", D::QX408_409, 1, P::Rear},
      {9, "QX401", D::QX408_409, 1, P::Rear},   {10, "QX401", D::QX408_409, 0, P::Rear},
      {11, "QXMADI", D::QX411_12, 3, P::Rear},  {12, "QXMADI", D::QX411_12, 3, P::Rear},
      {13, "QX413", D::QX413, 3, P::Rear},      {14, "QX414", D::QX414, 0, P::Rear},
      {15, "QX415", D::QX415, 3, P::Rear},      {16, "QX416", D::QX416, 4, P::Rear},
      {17, "QX417", D::QX417, 2, P::Rear},      {18, "QX418", D::QX418, 0, P::Rear},
      {19, "QX419", D::QX419, 5, P::Rear},      {20, "QX420", D::None, 0, P::Front},
      {21, "", D::None, 0, P::Front},           {22, "", D::None, 0, P::Front},
      {23, "", D::None, 0, P::Front},           {24, "QX414", D::QX414, 0, P::Rear},
      {30, "", D::None, 0, P::FixedSlot},       {31, "", D::None, 0, P::FixedSlot},
      {50, "", D::None, 0, P::FixedSlot},       {113, "QXRVLN", D::QXRVLN, 3, P::Rear},
      {225, "QXMADI", D::QX411_12, 3, P::Rear}, {226, "QXMADI", D::QX411_12, 3, P::Rear},
      {243, "QX403", D::QX403, 1, P::Rear},
  };
  std::set<int> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const TCardModel* m = FindCardModel(c.model);
    // Has to stop the test on a missing model, because the pointer is dereferenced right after.
    ASSERT_NE(m, nullptr);
    // Compares characters, not pointers. A model without a table must hold an empty string, since
    // a null pointer would not match.
    EXPECT_STREQ(m->SettingsTable, c.table);
    EXPECT_EQ(m->DataClass, c.dataClass);
    EXPECT_EQ(m->TdmGroup, c.tdmGroup);
    EXPECT_EQ(CardTdmGroup(c.model), c.tdmGroup);
    EXPECT_EQ(m->Place, c.place);
    seen.insert(c.model);
  }
  // The table holds exactly these models.
  EXPECT_EQ(CardModels().size(), seen.size());
  for (const TCardModel& m : CardModels()) EXPECT_TRUE(seen.count(m.Model)) << m.Model;
  // Mostly the direct neighbours of the known numbers, such as 112 and 114 around 113, where a
  // lookup by range would wrongly succeed.
  for (int unknown : {0, 25, 29, 32, 49, 51, 112, 114, 224, 227, 242, 244, -1})
    EXPECT_EQ(FindCardModel(unknown), nullptr) << unknown;
  // An unknown model gives group 0, the same as known models such as 10 or 14, so 0 does not tell
  // whether a model exists.
  EXPECT_EQ(CardTdmGroup(99), 0);
}

// The lookups here are dereferenced without a null check, so the models named must stay in the
// table.
TEST(CardModels, FixedSlotsListingAndLineRows) {
  EXPECT_EQ(FindCardModel(30)->FixedSlot, 42);
  EXPECT_EQ(FindCardModel(50)->FixedSlot, 44);
  EXPECT_TRUE(FindCardModel(18)->NeverListed);
  EXPECT_TRUE(FindCardModel(31)->NeverListed);
  EXPECT_TRUE(FindCardModel(17)->ListedOnlyWithCU);
  EXPECT_TRUE(FindCardModel(10)->NoBoardListPart);
  // Which lines of a card have a per-line settings row.
  struct Case {
    int model;
    bool inputs, outputs, forceFrequency;
  };
  // Inputs and outputs are independent: model 4 has rows for inputs only, model 5 for outputs
  // only, and 11 and 113 for neither. Among these models only 7 forces the frequency.
  for (const Case& c :
       {Case{1, true, true, false}, Case{2, true, true, false}, Case{3, true, true, false}, Case{4, true, false, false},
        Case{5, false, true, false}, Case{6, true, false, false}, Case{7, false, true, true},
        Case{8, true, true, false}, Case{9, true, true, false}, Case{10, false, true, false},
        Case{243, true, false, false}, Case{11, false, false, false}, Case{113, false, false, false}}) {
    const TCardModel* m = FindCardModel(c.model);
    EXPECT_EQ(m->PerLineInputs, c.inputs) << c.model;
    EXPECT_EQ(m->PerLineOutputs, c.outputs) << c.model;
    EXPECT_EQ(m->ForceFrequency, c.forceFrequency) << c.model;
  }
  // The router card's rows are the hardware editor's; other one-row cards
  // get theirs when added.
  EXPECT_FALSE(FindCardModel(113)->RowOnAdd);
  for (int model : {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 225, 226})
    EXPECT_TRUE(FindCardModel(model)->RowOnAdd) << model;
}

TEST(CardModels, MicAndMadiModels) {
  // Sweeps the whole range instead of samples, so a number accepted by mistake is caught. Models
  // 12 and 226 count two interfaces, 11 and 225 one, and the rest 0.
  for (int model = -1; model <= 300; ++model) {
    EXPECT_EQ(IsMicBoardModel(model), model == 3 || model == 243) << model;
    const bool madi = model == 11 || model == 12 || model == 225 || model == 226;
    EXPECT_EQ(IsMadiBoardModel(model), madi) << model;
    EXPECT_EQ(MadiInterfaceCount(model), madi ? (model == 12 || model == 226 ? 2 : 1) : 0) << model;
  }
}

// A board counts here only if its model is 20 to 23 and its GPI, GPO, input and output counts are
// all zero. Models 19 and 24 test the limits, and the last rows raise one count at a time.
TEST(CardModels, FrontCardsAreModels20To23WithoutIO) {
  struct Case {
    int model, gpi, gpo, in, out;
    bool front;
  };
  const Case cases[] = {
      {20, 0, 0, 0, 0, true},
      {21, 0, 0, 0, 0, true},
      {22, 0, 0, 0, 0, true},
      {23, 0, 0, 0, 0, true},
      {19, 0, 0, 0, 0, false},
      {24, 0, 0, 0, 0, false},
      {20, 2, 0, 0, 0, false},  // a DSP card row with GPIs is not a
                                // front card
      {20, 0, 1, 0, 0, false},
      {21, 0, 0, 1, 0, false},
      {22, 0, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    // Every row gets the same two texts, so the outcome can depend only on the number and the
    // counts.
    TBoardInfo info(c.model, QStringLiteral("QX420"), QStringLiteral("DSP Card."));
    info.NumGPI = c.gpi;
    info.NumGPO = c.gpo;
    info.NumInputs = c.in;
    info.NumOutputs = c.out;
    EXPECT_EQ(IsKind20To23Board(info), c.front) << c.model << " " << c.gpi << c.gpo << c.in << c.out;
  }
  // The model text is kept as given, slash included, and the slot count starts at 0.
  const TBoardInfo info(20, QStringLiteral("QX420/QX421"), QStringLiteral("DSP Card."));
  EXPECT_EQ(info.Model, QStringLiteral("QX420/QX421"));
  EXPECT_EQ(info.Description, QStringLiteral("DSP Card."));
  EXPECT_EQ(info.NumSlots, 0);
}
