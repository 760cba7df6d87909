#include "setup/book/BookWindowEditors.h"

#include "database/uAccessProfile.h"
#include "setup/book/uAddUserToTouchPanel.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uBookMacro.h"
#include "setup/book/uBookPhysicLine.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uBooksIOResource.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/ufmTouch.h"

namespace talmaro {

void BindBookEditors(TBookEditors& e, const TBookEditorContext& c) {
  TdmBook& book = *c.Book;
  QWidget* parent = c.Parent;
  e.PhysicLine = [&book, rack = c.MasterRack, parent](int id) { return ShowBookPhysicLine(book, rack, id, parent); };
  e.LogicLine = [&book, settings = c.Settings, parent](int id) {
    return ShowBookLogicLine(book, *settings, id, parent);
  };
  e.IOResource = [&book, parent](int id) { return ShowBookIOResource(book, id, parent); };
  e.Macro = [&book, settings = c.Settings, parent](int id) { return ShowBookMacro(book, *settings, id, parent); };
  e.Salvo = [&book, settings = c.Settings, parent](int id) { return ShowBookSalvo(book, *settings, id, parent); };
  e.Schedule = [&book, parent](int id, bool readOnly, bool alarmMode) {
    return ShowScheduleSettings(book, id, readOnly, alarmMode, parent);
  };
  if (c.TouchPanel)
    e.TouchPanel = [engine = c.Engine, module = c.TouchPanel, parent](int id) {
      return TfmTouch::ShowTouchPanel(engine, *module, id, parent) == QDialog::Accepted;
    };
  e.TouchPanelUser = [engine = c.Engine, parent](int idTouchPanel) {
    return TfmAddUserToTouchPanel::ShowAddUser(engine, idTouchPanel, parent);
  };
  e.AccessProfile = [](TAccessProfileTarget& row, int profile, const QString& caption, bool hidePriority) {
    return ApplyAccessProfile(row, profile, caption, true, hidePriority);
  };
  // Bound when their dialogs join the program:
  // e.CrossPoints        ShowCrossPoints
  // e.RouterCrosspoints  ShowRouterCrosspoints
  // e.SelectXYPanel      SelectXYPanel
  // e.PositionXYPanel    the XY panel module's row of a book panel
  // e.SetupXYPanel       ShowSetupXYPanel
  // e.PanicFunction      ShowBookPanicFunction
  // e.AlarmFunction      ShowBookAlarmFunction
  // e.CU                 ShowBookCU
  // e.LinesWizard        the lines wizard
  // e.InternationalSound the International Sound IDs
  // e.ISTalkover         the talkover list
  // e.CUPassword         the CU password
  // e.LocalPanelMacro    ShowLocalPanelMacro
  // e.BookData           TfmModBookData
}

}  // namespace talmaro
