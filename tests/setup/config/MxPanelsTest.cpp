/*
 * Checks the lines written for panel groups, users, panels, panel pages and per-user assignments.
 * Entries are filled in through Add, and GetLines must return fields joined by '#', with that
 * character stripped from group names, user names and passwords.
 */
#include "setup/config/MxPanels.h"

#include <gtest/gtest.h>

namespace talmaro {
namespace {

TEST(MxPanelLists, GroupsUsersAndPanels) {
  TMxPGroupList groups;
  groups.Add(std::make_unique<TMxPGroup>(TMxPGroup{10, QStringLiteral("Ops#A"), 1}));
  groups.Add(std::make_unique<TMxPGroup>(TMxPGroup{11, QStringLiteral("News"), 2}));
  // The line starts with the group's third value; the first, 10 and 11 here, is not written.
  EXPECT_EQ(groups.GetLines(), (QStringList{"1#OpsA", "2#News"}));

  TMxUserList users;
  TMxUser& a = users.Add();
  a.UserName = QStringLiteral("anna");
  a.OperatePriority = 0;
  a.GroupNumber = 2;
  a.Password = QStringLiteral("s3cret");
  TMxUser& b = users.Add();
  b.UserName = QStringLiteral("bo#b");
  b.OperatePriority = 1;
  b.Password = QStringLiteral("pa#ss");
  EXPECT_EQ(users.GetLines(), (QStringList{"1#anna#0#2#s3cret", "2#bob#1#0#pass"}));

  TMxXYPanelList panels;
  TMxXYPanel& p1 = panels.Add();
  p1.Name = QStringLiteral("Desk");
  p1.FrameName = QStringLiteral("Main");
  p1.IP = QStringLiteral("10.0.0.50");
  p1.Mask = QStringLiteral("255.0.0.0");
  p1.Users.Items = {1, -1, 2};
  TMxXYPanel& p2 = panels.Add();
  p2.Name = QStringLiteral("Rack");
  p2.FrameName = QStringLiteral("Main");
  p2.IP = QStringLiteral("10.0.0.51");
  p2.Users.Items = {-1, 2};
  // Between two numbers -1 becomes x, but the second list, which starts with -1, comes out empty
  // although 2 follows. The mask is not part of the line.
  EXPECT_EQ(panels.GetLines(), (QStringList{"1#Desk#Main#10.0.0.50#1,x,2", "2#Rack#Main#10.0.0.51#"}));
}

TEST(MxPPageList, KeysAndTypes) {
  TMxPPageList pages;
  TMxPPage& p = pages.Add();
  p.PanelNumber = 1;
  p.UserNumber = 0;
  p.idPanelPageType = 3;
  for (int k = 0; k < TMxPPage::kKeys; ++k) p.SetKey(k, 0, 0);
  p.SetKey(0, 1, 7);   // salvo take action 7
  p.SetKey(1, 2, -1);  // macro without action
  p.SetKey(2, 3, 0);   // first logic input
  p.SetKey(12, 3, 5);  // out of range
  // Twelve values come first, then twelve types. Type 0 is written as 255 and value -1 as x. Keys
  // run from 0 to 11, so the call for key 12 leaves no trace.
  EXPECT_EQ(pages.GetLines(), QStringList{"1#0#3#7,x,0,0,0,0,0,0,0,0,0,0#1,255,3,255,255,255,255,255,255,255,255,255"});
}

TEST(MxUserIOLists, SecondValueOnlyForSalvos) {
  TMxPUserSalvoList salvos;
  salvos.Add(std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{1, 2, 5, 6}));
  TMxPUserMacroList macros;
  macros.Add(std::make_unique<TMxPanelUserIO>(TMxPanelUserIO{1, 2, 9, -1}));
  EXPECT_EQ(salvos.GetLines(), QStringList{"1#2#5#6"});
  // The macro's fourth value is dropped altogether, without a trailing '#'.
  EXPECT_EQ(macros.GetLines(), QStringList{"1#2#9"});
  EXPECT_EQ(TMxPUserInputList().FileName(), QStringLiteral("puserinputs.cfg"));
  EXPECT_EQ(TMxPUserOutputList().FileName(), QStringLiteral("puseroutputs.cfg"));
  EXPECT_EQ(macros.FileName(), QStringLiteral("pusermacros.cfg"));
  EXPECT_EQ(salvos.FileName(), QStringLiteral("pusersalvos.cfg"));
}

}  // namespace
}  // namespace talmaro
