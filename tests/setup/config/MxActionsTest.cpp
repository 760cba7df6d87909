/*
 * Builds action lists in memory and compares the configuration lines they write with exact text.
 * The helpers make the salvos, macro steps and actions that the first test strings together; a
 * later test builds the logic variant, whose layout differs. An action's kind and its variant part
 * are set separately, so each test must keep them in step, except where a mismatch is the point.
 * Small GPI, GPO and action name lists close the set, covering numbering, file names and
 * separators inside names.
 */
#include "setup/config/MxActions.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TMxSalvoData Salvo(std::initializer_list<TMxActionCrossPoint> xps) {
  TMxSalvoData s;
  s.assign(xps);
  return s;
}

TMxMacroItem CallStep(int action) {
  TMxMacroItem m;
  m.Kind = 1;
  m.Action.ActionNumber = action;
  return m;
}

TMxMacroItem SalvoStep(TMxSalvoData s) {
  TMxMacroItem m;
  m.Kind = 0;
  m.Salvo = std::move(s);
  return m;
}

// The part is moved into the list's own element, and the returned reference points at that
// element. No number is passed, because the line number comes from the position in the list.
TMxAction& AddAction(TMxActionList& l, int kind, TMxActionPart part, int idObject = 0, int type = 0, int phase = 0) {
  TMxAction& a = l.Add();
  a.Kind = kind;
  a.Part = std::move(part);
  a.IdObject = idObject;
  a.ObjectType = type;
  a.Phase = phase;
  return a;
}

TEST(MxActionList, ActionsOfTwoSalvosAndMacros) {
  TMxActionList l;
  // Salvo 7: take and release.
  AddAction(l, 1, Salvo({TMxActionCrossPoint(3, 4, 0, 1, 1), TMxActionCrossPoint(5, 6, 2, 3, 1)}), 7, 1, 0);
  // The same two crosspoints as the take, with the last value 0 and phase 1. A crosspoint is
  // written third, fourth, first, second, fifth value, so (5, 6, 2, 3, 0) becomes 2#3#5#6#0.
  AddAction(l, 1, Salvo({TMxActionCrossPoint(3, 4, 0, 1, 0), TMxActionCrossPoint(5, 6, 2, 3, 0)}), 7, 1, 1);
  // Salvo 8 with no crosspoints.
  AddAction(l, 1, TMxSalvoData{}, 8, 1, 0);
  // An empty salvo still ends in a separator after its kind, as in 4#1#.
  AddAction(l, 1, TMxSalvoData{}, 8, 1, 1);
  // Calls only: a single 1 is written ahead of the numbers, giving 1#5#6#9 after the kind.
  TMxMacroData calls;
  calls.push_back(CallStep(5));
  calls.push_back(CallStep(6));
  calls.push_back(CallStep(9));
  AddAction(l, 2, calls, 20, 2);
  TMxMacroData oneSalvo;
  oneSalvo.push_back(SalvoStep(Salvo({TMxActionCrossPoint(1, 2, 0, 0, 1)})));
  AddAction(l, 2, oneSalvo, 21, 2);
  // Each salvo step writes a 0 before its crosspoints, while the call between them adds just its
  // 3, without a 1 in front.
  TMxMacroData mixed;
  mixed.push_back(SalvoStep(Salvo({TMxActionCrossPoint(1, 2, 0, 0, 1)})));
  mixed.push_back(CallStep(3));
  mixed.push_back(SalvoStep(Salvo({TMxActionCrossPoint(7, 8, 4, 5, 0)})));
  AddAction(l, 2, mixed, 22, 2);
  TMxGPOData gpo;
  gpo.IdHwFrame = 1;
  gpo.GPONumber = 4;
  gpo.ActivationMode = 0;
  gpo.Duration = 500;
  gpo.State = 1;
  // This id must not reach the file: the line ends with the state, after duration 500.
  gpo.IdLogicIOResource = 999;
  AddAction(l, 0, gpo, 30, 3);
  AddAction(l, 0, std::monostate{});
  EXPECT_EQ(l.GetLines(), (QStringList{
                              "1#1#0#1#3#4#1#2#3#5#6#1",
                              "2#1#0#1#3#4#0#2#3#5#6#0",
                              "3#1#",
                              "4#1#",
                              "5#2#1#5#6#9",
                              "6#2#0#0#0#1#2#1",
                              "7#2#0#0#0#1#2#1#3#0#4#5#7#8#0",
                              "8#0#1#4#0#500#1",
                              "9#0#",
                          }));
  // Results are one-based positions. Objects 7 has two phases, and the search without a phase
  // returns the first of them.
  EXPECT_EQ(l.IndexOfObject(7, 1), 1);
  EXPECT_EQ(l.IndexOfObjectPhase(7, 1, 1), 2);
  EXPECT_EQ(l.IndexOfObject(7, 2), -1);
  // Macro 20 is in the list, but with phase 0, so asking for phase 1 finds nothing.
  EXPECT_EQ(l.IndexOfObjectPhase(20, 2, 1), -1);
}

TEST(MxLogicActionList, Lines) {
  TMxLogicActionList l;
  // Unlike the list above, the line starts with the action's own number, so the second entry
  // writes 5, and crosspoint values keep their given order.
  TMxLogicAction& salvo = l.Add();
  salvo.ActionNumber = 1;
  salvo.Kind = 1;
  TMxLogicSalvoData s;
  s.push_back(TMxLogicActionCrossPoint(0, 1, 1, 2));
  s.push_back(TMxLogicActionCrossPoint(2, 3, 0, 0));
  salvo.Part = s;
  TMxLogicAction& macro = l.Add();
  macro.ActionNumber = 5;
  macro.Kind = 2;
  TMxLogicMacroData m;
  for (int n : {5, 6, 9}) {
    TMxLogicMacroItem step;
    step.Kind = 1;
    step.Action.ActionNumber = n;
    m.push_back(step);
  }
  // Kind stays at its default, which is written as 0. Here every step carries its kind, so the
  // three calls read 1#5#1#6#1#9.
  TMxLogicMacroItem salvoStep;
  salvoStep.Salvo.push_back(TMxLogicActionCrossPoint(4, 4, 2, 1));
  m.push_back(salvoStep);
  macro.Part = m;
  TMxLogicAction& gpo = l.Add();
  gpo.ActionNumber = 8;
  gpo.Kind = 0;
  EXPECT_EQ(l.GetLines(), (QStringList{"1#1#0#1#1#2#2#3#0#0", "5#2#1#5#1#6#1#9#0#4#4#2#1", "8#0"}));
}

TEST(MxLogicActionList, OnlySalvosAndMacrosWriteTheirPart) {
  TMxLogicSalvoData salvo;
  salvo.push_back(TMxLogicActionCrossPoint(0, 1, 1, 0));
  TMxLogicMacroData macro;
  TMxLogicMacroItem call;
  call.Kind = 1;
  call.Action.ActionNumber = 4;
  macro.push_back(call);
  // The part has the action's own variant type, so a case can pair a kind with a part that does
  // not belong to it. An empty salvo or macro keeps the trailing separator; other kinds end right
  // after the kind.
  struct Case {
    int kind;
    decltype(TMxLogicAction::Part) part;
    const char* expected;
  } cases[] = {
      {1, salvo, "3#1#0#1#1#0"},
      {1, TMxLogicSalvoData{}, "3#1#"},
      {2, macro, "3#2#1#4"},
      {2, TMxLogicMacroData{}, "3#2#"},
      // Any other kind carries no part, whatever it holds.
      {0, salvo, "3#0"},
      {0, macro, "3#0"},
      {3, salvo, "3#3"},
      {3, macro, "3#3"},
  };
  for (const Case& c : cases) {
    TMxLogicActionList l;
    TMxLogicAction& a = l.Add();
    a.ActionNumber = 3;
    a.Kind = c.kind;
    a.Part = c.part;
    EXPECT_EQ(l.GetLines(), QStringList{QString::fromLatin1(c.expected)}) << c.expected;
  }
}

TEST(MxGPLists, Lines) {
  TMxGPIList gpi;
  auto in = std::make_unique<TMxGPI>();
  in->Pin = 3;
  in->Card = 10;
  gpi.Add(std::move(in));
  TMxGPOList gpo;
  for (int pin : {0, 7}) {
    auto out = std::make_unique<TMxGPO>();
    out->Pin = pin;
    out->Card = 29;
    gpo.Add(std::move(out));
  }
  // Position, pin and card, then a last field the test leaves unset; a GPO line has no such field.
  EXPECT_EQ(gpi.GetLines(), QStringList{"1#3#10#0"});
  EXPECT_EQ(gpo.GetLines(), (QStringList{"1#0#29", "2#7#29"}));
  EXPECT_EQ(gpi.FileName(), QStringLiteral("gpi.cfg"));
  EXPECT_EQ(gpo.FileName(), QStringLiteral("gpo.cfg"));
}

TEST(MXActionNameList, NameCannotShiftFields) {
  TMXActionNameList l;
  // A separator in the name is dropped, or the flag behind it would move one field along. Number
  // -1 gives an empty field.
  l.Add(std::make_unique<TMXActionName>(TMXActionName{true, 4, QStringLiteral("News #1")}));
  l.Add(std::make_unique<TMXActionName>(TMXActionName{false, -1, QStringLiteral("Spare")}));
  EXPECT_EQ(l.GetLines(), (QStringList{"4#News 1#1", "#Spare#0"}));
}

}  // namespace
}  // namespace talmaro
