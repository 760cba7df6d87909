// The entries the operator's action rights enable: nothing before a logon,
// everything for an empty granted list, otherwise by the table, with the
// rules that join two rights and the VU entries that a high-speed router
// matrix never offers.

#include <gtest/gtest.h>

#include "control/lvc/LVCActionRights.h"
#include "database/SecurityObjects.h"

namespace talmaro::test {
namespace {

TUserAction Granted(std::initializer_list<int> actions) {
  TUserAction rights;
  for (int id : actions) rights.Granted.AddSorted(TMaskAction(id, QString(), id));
  return rights;
}

TEST(ActionRights, EmptyListHoldsEverythingNoLogonNothing) {
  const TUserAction all;
  for (const QString& entry : ActionRightEntries()) {
    EXPECT_TRUE(ActionRightEntryEnabled(entry, &all, false)) << entry.toStdString();
    EXPECT_FALSE(ActionRightEntryEnabled(entry, nullptr, false)) << entry.toStdString();
  }
  // Entries the rights do not govern stay enabled.
  EXPECT_TRUE(ActionRightEntryEnabled(QStringLiteral("Exit1"), nullptr, false));
}

TEST(ActionRights, EntriesByGrantedActions) {
  struct Case {
    std::initializer_list<int> granted;
    const char* entry;
    bool rvln;
    bool enabled;
  };
  const Case cases[] = {
      {{0}, "miNewConnectionList", false, true},
      {{0}, "tbConnectionList", false, true},
      {{1}, "miNewConnectionList", false, false},
      {{19}, "Refresh1", false, true},
      {{17}, "Refresh1", false, false},
      {{17}, "miChangeUser", false, true},
      {{14}, "mnViewConn", false, true},
      {{6}, "miNewVuMeter", false, true},
      {{6}, "tbVuMeters", true, false},
      {{}, "miNewVuMeter", true, false},
      {{7}, "miClose1", false, true},
      {{7}, "miMinimizeAll", false, false},
      {{7, 8}, "miMinimizeAll", false, true},
      {{8}, "miCascade", false, true},
      {{9}, "miTileVertical", false, true},
      {{7}, "miArrangeIcons", false, false},
      {{11, 12}, "miSave", false, true},
      {{11}, "miSave", false, false},
      {{10}, "tbProgButtons", false, true},
      {{3}, "mnScheduleLVC", false, true},
      {{15}, "mnActiveVU", false, true},
      {{13}, "mnToolbar", false, true},
  };
  for (const Case& c : cases) {
    const TUserAction rights = Granted(c.granted);
    EXPECT_EQ(ActionRightEntryEnabled(QString::fromLatin1(c.entry), &rights, c.rvln), c.enabled) << c.entry;
  }
}

}  // namespace
}  // namespace talmaro::test
