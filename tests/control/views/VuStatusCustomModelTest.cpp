// The rules of the view customisation: the view rows unpacked and packed
// back, new panels' ids and names, texts cut to 20 characters, deleting a
// panel with its items, duplicates ignored, and moving rows.

#include <gtest/gtest.h>

#include "control/views/VuStatusCustomModel.h"

namespace talmaro::test {
namespace {

TVuViewRow Header() { return {1, 12, 10, 1, 0, 0x112233, "Tahoma", "Verdana", "", 0}; }

// A view of a status panel with two items and a VU panel with two lines.
TVuViewRows SampleView() {
  return {
      Header(),
      {2, 1, 0, 0, 1, 0, "Alarms", "above", "", 0},
      {3, 1, 2, 4, 3, 0, "Door", "", "", 2},       // GPI board 4 port 3, 2 minutes
      {4, 1, 3, 77, 0, 0, "Program", "", "", 15},  // modulation of line 77
      {5, 2, 0, 0, 2, 3, "Meters", "top", "bottom", 0},
      {6, 2, 0, 1, 10, 0, "Mic", "", "", 0},
      {7, 2, 0, 2, 11, 0, "CD", "", "", 20},
  };
}

TEST(VuStatusCustomModel, UnpacksAndPacksTheRowsUnchanged) {
  TVuStatusCustomModel model;
  model.LoadFromView(SampleView());
  EXPECT_EQ(model.TitleSize, 12);
  EXPECT_EQ(model.ItemSize, 10);
  EXPECT_TRUE(model.TitleBold);
  EXPECT_FALSE(model.ItemBold);
  EXPECT_EQ(model.StatusColour, 0x112233);
  EXPECT_EQ(model.TitleFont, "Tahoma");
  EXPECT_EQ(model.ItemFont, "Verdana");
  EXPECT_EQ(model.FontColour, 0);
  ASSERT_EQ(model.Panels().size(), 2u);
  EXPECT_EQ(model.Panels()[1].VUType, 3);
  ASSERT_EQ(model.StatusOf(1).size(), 2u);
  EXPECT_EQ(model.StatusOf(1)[1].RackSlot, 77);
  ASSERT_EQ(model.LinesOf(2).size(), 2u);
  EXPECT_EQ(model.LinesOf(2)[1].Level, 2);
  EXPECT_EQ(model.LinesOf(2)[1].OffSet, 20);
  EXPECT_TRUE(model.LinesOf(1).empty()) << "lists show only their panel's rows";

  TVuViewRows saved = model.SaveToView();
  EXPECT_EQ(saved, SampleView());
}

TEST(VuStatusCustomModel, NewViewAndPanelNames) {
  TVuStatusCustomModel model;
  model.LoadFromView({});
  EXPECT_EQ(model.NewPanelName(), "PANEL 1");
  model.AddPanel(model.NewPanelName(), 0, "t", "ignored for a status panel", 2);
  model.AddPanel(model.NewPanelName(), 1, "t", "u", 2);
  EXPECT_EQ(model.Panels()[0].pnlName, "PANEL 1");
  EXPECT_EQ(model.Panels()[0].VUType, 0);
  EXPECT_EQ(model.Panels()[1].pnlName, "PANEL 2");
  EXPECT_EQ(model.Panels()[1].PnlType, 2);
  EXPECT_EQ(model.Panels()[1].VUType, 3);
  model.DeletePanel(1);
  EXPECT_EQ(model.NewPanelName(), "PANEL 3") << "the last panel's id + 1";

  // The designed settings of a new view go into its header.
  const TVuViewRow header = model.SaveToView().first();
  EXPECT_EQ(header, (TVuViewRow{1, 16, 14, 0, 0, 0x3E3E3E, "Arial Black", "Arial Black", "", 1}));
}

TEST(VuStatusCustomModel, TextsAreCutTo20Characters) {
  TVuStatusCustomModel model;
  const QString thirty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  model.AddPanel(thirty, 1, thirty, thirty, 0);
  model.EditPanel(1, thirty, thirty, thirty, 1);
  model.AddLines(1, {5}, [&](int) { return thirty; });
  const TVuViewRows rows = model.SaveToView();
  ASSERT_EQ(rows.size(), 3);
  for (const QString& text : {rows[1].Field7, rows[1].Field8, rows[1].Field9, rows[2].Field7})
    EXPECT_EQ(text, thirty.left(20));
  EXPECT_EQ(rows[1].Field6, 2) << "the VU size is edited for a VU panel";
}

TEST(VuStatusCustomModel, DeletingAPanelTakesItsItems) {
  TVuStatusCustomModel model;
  model.LoadFromView(SampleView());
  model.DeletePanel(2);
  TVuViewRows rows = model.SaveToView();
  ASSERT_EQ(rows.size(), 4);
  for (const TVuViewRow& r : rows) EXPECT_FALSE(r.IsVuItem());
  model.DeletePanel(1);
  EXPECT_EQ(model.SaveToView().size(), 1) << "the header alone";
  model.DeletePanel(42);  // unknown: nothing
}

TEST(VuStatusCustomModel, DuplicatesAreIgnored) {
  TVuStatusCustomModel model;
  model.LoadFromView(SampleView());
  struct Case {
    int type, slot, port;
    bool added;
  };
  const Case cases[] = {
      {2, 4, 3, false},   // the GPI already there
      {1, 4, 3, true},    // a GPO at the same place is another item
      {2, 4, 4, true},    // another port
      {3, 77, 5, false},  // the modulation of the same line, whatever the port
      {3, 78, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(model.AddStatus(1, c.type, c.slot, c.port, "x", 15), c.added) << c.type << c.slot << c.port;
  EXPECT_EQ(model.StatusOf(1).size(), 5u);
  // A new item goes after the loaded ones (which keep their row numbers).
  EXPECT_EQ(model.StatusOf(1)[2].IdType, 1);

  model.AddLines(2, {11, 12, 12}, [](int id) { return QStringLiteral("L%1").arg(id); });
  const auto lines = model.LinesOf(2);
  ASSERT_EQ(lines.size(), 3u) << "a line already in the panel is not added again";
  EXPECT_EQ(lines[2].Name, "L12");
  EXPECT_EQ(lines[2].Level, 1);
  // The same line may sit in another panel.
  model.AddLines(1, {11}, {});
  EXPECT_EQ(model.LinesOf(1).size(), 1u);
}

TEST(VuStatusCustomModel, MovingRows) {
  TVuStatusCustomModel model;
  model.LoadFromView(SampleView());
  auto names = [&] {
    QStringList out;
    for (const auto& l : model.LinesOf(2)) out << l.Name;
    return out;
  };
  struct Step {
    int index;
    bool up;
    QStringList expected;
  };
  const Step steps[] = {
      {0, true, {"Mic", "CD"}},                                                       // up from the first: nothing
      {1, false, {"Mic", "CD"}},                                                      // down from the last: nothing
      {0, false, {"CD", "Mic"}}, {1, true, {"Mic", "CD"}}, {5, true, {"Mic", "CD"}},  // out of range
  };
  for (const Step& s : steps) {
    model.MoveLine(2, s.index, s.up);
    EXPECT_EQ(names(), s.expected) << s.index << s.up;
  }
  model.MoveLine(9, 0, false);  // an empty list
  model.MoveStatus(1, 0, false);
  EXPECT_EQ(model.StatusOf(1)[0].Name, "Program");
  // Saved in the order shown.
  EXPECT_EQ(model.SaveToView()[2].Field7, "Program");
}

TEST(VuStatusCustomModel, EditingItems) {
  TVuStatusCustomModel model;
  model.LoadFromView(SampleView());
  ASSERT_TRUE(model.AddStatus(1, 1, 3, 2, "Light", 0));
  const int gpo = model.StatusOf(1).back().Pos;
  model.EditStatus(1, gpo, "Red light", 9);
  EXPECT_EQ(model.StatusOf(1).back().AlarmTime, 0) << "a GPO has no alarm";
  model.EditStatus(1, 3, "Door 2", 9);
  EXPECT_EQ(model.StatusOf(1)[0].AlarmTime, 9);
  model.EditLine(2, 7, "CD 2", 1, -5);
  EXPECT_EQ(model.LinesOf(2)[1].OffSet, -5);
  model.DeleteLine(2, 6);
  model.DeleteStatus(1, 4);
  EXPECT_EQ(model.LinesOf(2).size(), 1u);
  EXPECT_EQ(model.StatusOf(1).size(), 2u);
}

TEST(VuStatusCustomModel, SavedStatusPanelWithTwoItems) {
  TVuStatusCustomModel model;
  model.AddPanel(model.NewPanelName(), 0, "", "", 0);
  model.AddStatus(1, 1, 3, 2, "GPO", 0);
  model.AddStatus(1, 2, 3, 2, "GPI", 15);
  const TVuViewRows rows = model.SaveToView();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows[1], (TVuViewRow{2, 1, 0, 0, 1, 0, "PANEL 1", "", "", 0}));
  EXPECT_EQ(rows[2], (TVuViewRow{3, 1, 1, 3, 2, 0, "GPO", "", "", 0}));
  EXPECT_EQ(rows[3], (TVuViewRow{4, 1, 2, 3, 2, 0, "GPI", "", "", 15}));
}

}  // namespace
}  // namespace talmaro::test
