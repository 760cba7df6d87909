/*
 * Answers questions about a board model from one constant table ordered by model number.
 * FindCardModel searches the table, and the MADI interface count and TDM group are read from the
 * row it finds, with 0 for an unknown model. The microphone and MADI tests and the front card test
 * name their model numbers themselves and do not look at the table. A new model may therefore need
 * a change in both places. Nothing here is modified at run time, so calls may come in any order.
 */
#include "common/CardModels.h"

#include <algorithm>
#include <array>

namespace talmaro {

namespace {

using P = TCardPlace;
using D = TCardDataClass;

// Columns: model, settings table, rows per input / per output line, forced
// frequency, default row on add, data class, no board-list part, TDM group,
// place, fixed slot, never listed, listed only with [SHOW] CU, MADI
// interfaces.
constexpr std::array<TCardModel, 31> kModels = {{
    {1, "QX401", true, true, false, false, D::QX401, false, 1, P::Rear, 0, false, false, 0},
    {2, "QX402", true, true, false, false, D::QX402, false, 1, P::Rear, 0, false, false, 0},
    {3, "QX403", true, true, false, false, D::QX403, false, 1, P::Rear, 0, false, false, 0},
    {4, "QX401", true, false, false, false, D::QX401, false, 1, P::Rear, 0, false, false, 0},
    {5, "QX401", false, true, false, false, D::QX401, false, 1, P::Rear, 0, false, false, 0},
    {6, "QX402", true, false, false, false, D::None, false, 1, P::Rear, 0, false, false, 0},
    {7, "QX402", false, true, true, false, D::QX402, false, 1, P::Rear, 0, false, false, 0},
    {8, "QX401", true, true, false, false, D::QX408_409, false, 1, P::Rear, 0, false, false, 0},
    {9, "QX401", true, true, false, false, D::QX408_409, false, 1, P::Rear, 0, false, false, 0},
    {10, "QX401", false, true, false, false, D::QX408_409, true, 0, P::Rear, 0, false, false, 0},
    {11, "QXMADI", false, false, false, true, D::QX411_12, false, 3, P::Rear, 0, false, false, 1},
    {12, "QXMADI", false, false, false, true, D::QX411_12, false, 3, P::Rear, 0, false, false, 2},
    {13, "QX413", false, false, false, true, D::QX413, false, 3, P::Rear, 0, false, false, 0},
    {14, "QX414", false, false, false, true, D::QX414, false, 0, P::Rear, 0, false, false, 0},
    {15, "QX415", false, false, false, true, D::QX415, false, 3, P::Rear, 0, false, false, 0},
    {16, "QX416", false, false, false, true, D::QX416, false, 4, P::Rear, 0, false, false, 0},
    {17, "QX417", false, false, false, true, D::QX417, false, 2, P::Rear, 0, false, true, 0},
    {18, "QX418", false, false, false, true, D::QX418, false, 0, P::Rear, 0, true, false, 0},
    {19, "QX419", false, false, false, true, D::QX419, false, 5, P::Rear, 0, false, false, 0},
    {20, "QX420", false, false, false, true, D::None, false, 0, P::Front, 0, false, false, 0},
    {21, "", false, false, false, false, D::None, false, 0, P::Front, 0, false, false, 0},
    {22, "", false, false, false, false, D::None, false, 0, P::Front, 0, false, false, 0},
    {23, "", false, false, false, false, D::None, false, 0, P::Front, 0, false, false, 0},
    {24, "QX414", false, false, false, true, D::QX414, false, 0, P::Rear, 0, false, false, 0},
    {30, "", false, false, false, false, D::None, false, 0, P::FixedSlot, 42, false, false, 0},
    // The controller card of a slave frame sits where model 30 does.
    {31, "", false, false, false, false, D::None, false, 0, P::FixedSlot, 42, true, false, 0},
    {50, "", false, false, false, false, D::None, false, 0, P::FixedSlot, 44, false, false, 0},
    {113, "QXRVLN", false, false, false, false, D::QXRVLN, false, 3, P::Rear, 0, false, false, 0},
    {225, "QXMADI", false, false, false, true, D::QX411_12, false, 3, P::Rear, 0, false, false, 1},
    {226, "QXMADI", false, false, false, true, D::QX411_12, false, 3, P::Rear, 0, false, false, 2},
    {243, "QX403", true, false, false, false, D::QX403, false, 1, P::Rear, 0, false, false, 0},
}};

// The binary search in FindCardModel works only on ascending numbers, so a row put in the wrong
// place stops the build. The check also catches an array size larger than the number of rows: the
// spare rows at the end would have Model 0, which is below 243. Equal numbers pass, and the search
// would then find the first of them.
static_assert(std::is_sorted(kModels.begin(), kModels.end(),
                             [](const TCardModel& a, const TCardModel& b) { return a.Model < b.Model; }));

}  // namespace

// The span points at the static table, so it stays valid for the whole run and can be kept.
std::span<const TCardModel> CardModels() { return kModels; }

// The caller must test for nullptr but never frees the result, which points into the static table.
const TCardModel* FindCardModel(int model) {
  // The search stops at the first row whose number is not below the model, which need not be a
  // match: 25 stops at row 30 and 300 at the end. Hence both tests below, with the end test first
  // because the end must not be dereferenced.
  const auto it =
      std::lower_bound(kModels.begin(), kModels.end(), model, [](const TCardModel& m, int id) { return m.Model < id; });
  return it != kModels.end() && it->Model == model ? &*it : nullptr;
}

// These are the two models whose rows use the QX403 data class; keep the list in step with the
// table.
bool IsMicBoardModel(int model) { return model == 3 || model == 243; }

// The same four models have a nonzero MadiInterfaces in the table, so a new MADI card must be
// added in both places.
bool IsMadiBoardModel(int model) { return model == 11 || model == 12 || model == 225 || model == 226; }

// A result of 0 does not tell an unknown model from a card without MADI.
int MadiInterfaceCount(int model) {
  const TCardModel* m = FindCardModel(model);
  return m ? m->MadiInterfaces : 0;
}

// Models 14 and 18 are known yet have group 0, so 0 does not prove that a model is unknown.
int CardTdmGroup(int model) {
  const TCardModel* m = FindCardModel(model);
  return m ? m->TdmGroup : 0;
}

// The model number alone is not enough: a model 20 entry with one GPI is refused. The counts start
// at 0 in a new entry, so fill them in before asking.
bool IsKind20To23Board(const TBoardInfo& info) {
  return info.NumGPI == 0 && info.NumGPO == 0 && info.NumInputs == 0 && info.NumOutputs == 0 &&
         info.IdBoardModel >= 20 && info.IdBoardModel <= 23;
}

}  // namespace talmaro
