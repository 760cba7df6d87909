/*
 * Checks TLayer, a record of line numbers and positions, and TLayerList, which owns its layers
 * through unique_ptr. Layers are handed to the list by Add, leave it by Delete, Extract or Clear,
 * and are duplicated with CreateCopy when a second list needs them. LayerListHasKernelLine is
 * tested as a search over such a list.
 */
#include <gtest/gtest.h>

#include "common/Layers.h"

using namespace talmaro;

namespace {

std::unique_ptr<TLayer> MakeLayer(int inKernel, int outKernel) {
  return std::make_unique<TLayer>(11, 12, 13, 14, inKernel, outKernel, false);
}

}  // namespace

TEST(Layers, ConstructionStoresTheSevenValues) {
  const TLayer l(101, 202, 7, 9, 31, 32, true);
  EXPECT_EQ(l.InputPhysicLine, 101);
  EXPECT_EQ(l.OutputPhysicLine, 202);
  EXPECT_EQ(l.InputTdmPos, 7);
  EXPECT_EQ(l.OutputTdmPos, 9);
  EXPECT_EQ(l.InputKernelLine, 31);
  EXPECT_EQ(l.OutputKernelLine, 32);
  EXPECT_TRUE(l.Swapped);
  // The constructor takes no value for these four fields; -1 and false are their starting state.
  EXPECT_EQ(l.InputLayer, -1);
  EXPECT_EQ(l.OutputLayer, -1);
  EXPECT_EQ(l.Protect, -1);
  EXPECT_FALSE(l.Connect);
}

TEST(Layers, CopyIsEqualAndIndependent) {
  auto source = std::make_unique<TLayer>(1, 2, 3, 4, 5, 6, true);
  // These four fields are set by hand because the constructor does not cover them, so a copy made
  // from its seven arguments alone would fail here.
  source->InputLayer = 2;
  source->OutputLayer = 3;
  source->Protect = 5;
  source->Connect = true;
  auto copy = TLayer::CreateCopy(*source);
  source.reset();  // freeing the source leaves the copy intact
  EXPECT_EQ(copy->InputLayer, 2);
  EXPECT_EQ(copy->OutputLayer, 3);
  EXPECT_EQ(copy->InputPhysicLine, 1);
  EXPECT_EQ(copy->OutputPhysicLine, 2);
  EXPECT_EQ(copy->InputTdmPos, 3);
  EXPECT_EQ(copy->OutputTdmPos, 4);
  EXPECT_EQ(copy->InputKernelLine, 5);
  EXPECT_EQ(copy->OutputKernelLine, 6);
  EXPECT_TRUE(copy->Connect);
  EXPECT_EQ(copy->Protect, 5);
  EXPECT_TRUE(copy->Swapped);
}

TEST(Layers, ListKeepsInsertionOrderAndOwnsItsItems) {
  // Whether every layer is freed is shown by the leak checker of the
  // sanitizer build; here the order and the removal operations.
  TLayerList list;
  EXPECT_TRUE(list.IsEmpty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Add(MakeLayer(i, 100 + i)), i);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list[2]->OutputKernelLine, 102);

  list.Delete(1);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(1)->OutputKernelLine, 102);

  // Extract passes ownership to the caller, so the layer stays usable after it has left the list.
  auto taken = list.Extract(0);
  EXPECT_EQ(taken->OutputKernelLine, 100);
  EXPECT_EQ(list.Count(), 2);

  // Moving layers into another list: copies, then the source list goes.
  TLayerList target;
  {
    TLayerList source;
    source.Add(MakeLayer(1, 501));
    source.Add(MakeLayer(2, 502));
    for (const auto& l : source) target.Add(TLayer::CreateCopy(*l));
  }
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target[1]->OutputKernelLine, 502);

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(Layers, HasKernelLineLooksAtTheOutputSideOnly) {
  TLayerList empty;
  EXPECT_FALSE(LayerListHasKernelLine(empty, 0));
  EXPECT_FALSE(LayerListHasKernelLine(empty, -1));

  TLayerList list;
  // Input 7 and output 9 differ, so a search that also looked at the input side would wrongly find
  // 7.
  list.Add(MakeLayer(7, 9));
  EXPECT_FALSE(LayerListHasKernelLine(list, 7));
  EXPECT_TRUE(LayerListHasKernelLine(list, 9));

  list.Add(MakeLayer(9, 12));
  EXPECT_TRUE(LayerListHasKernelLine(list, 12));
  EXPECT_FALSE(LayerListHasKernelLine(list, 10));
}
