#pragma once
// Which menu entries and tool-bar buttons of the operator's main window the
// logged-on user's action rights enable. Entries are named by the object
// names of their actions in the main window.

#include <QString>
#include <QStringList>

namespace talmaro {

struct TUserAction;

// Numbered program functions of the operator program.
enum TLVCActionRight : int {
  arConnectionList = 0,
  arLogicalXY = 1,
  arSchedule = 2,
  arScheduleStatus = 3,
  arLog = 4,
  arAlarms = 5,
  arVuMeters = 6,
  arCloseViews = 7,
  arMoveViews = 8,
  arResizeViews = 9,
  arProgButtons = 10,
  arOpenView = 11,
  arSaveView = 12,
  arToolBar = 13,
  arConnectionPanel = 14,
  arActiveVuMeters = 15,
  arChangeUser = 17,
  arRefresh = 19,
  arKeyHook = 20,
};

// Every entry the rights govern.
const QStringList& ActionRightEntries();

// Whether the user with these rights (none: nothing is held; an empty
// granted list: everything is) may use the entry. The VU meter entries stay
// off in a matrix with the high-speed router card.
bool ActionRightEntryEnabled(const QString& entry, const TUserAction* rights, bool rvlnMode);

}  // namespace talmaro
