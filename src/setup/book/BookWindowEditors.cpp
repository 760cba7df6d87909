/*
 * Connects the editor entries of the book window to the dialogs that do the work. Each entry
 * becomes a lambda that adds the book, the parent and the modules it needs to the arguments the
 * window passes. The context itself is read only while binding, so it may be a temporary, but the
 * objects it points to must outlive the entries.
 */
#include "setup/book/BookWindowEditors.h"

#include "database/udmBook.h"
#include "database/udmXYPanel.h"
#include "database_ui/uAccessProfile.h"
#include "setup/book/uAddUserToTouchPanel.h"
#include "setup/book/uBookAlarmFunction.h"
#include "setup/book/uBookCU.h"
#include "setup/book/uBookCUIS.h"
#include "setup/book/uBookISTalkover.h"
#include "setup/book/uBookLocalPanel.h"
#include "setup/book/uBookLogicLine.h"
#include "setup/book/uBookMacro.h"
#include "setup/book/uBookPanicFunction.h"
#include "setup/book/uBookPhysicLine.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uBooksIOResource.h"
#include "setup/book/uCUPassword.h"
#include "setup/book/uCrossPoints.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uModBookData.h"
#include "setup/book/uRouterCrosspoints.h"
#include "setup/book/uSetupXYPanel.h"
#include "setup/book/uWizard.h"
#include "setup/book/ufmTouch.h"

namespace talmaro {

void BindBookEditors(TBookEditors& e, const TBookEditorContext& c) {
  // Book is dereferenced at once and must not be null. Settings is dereferenced later, when the
  // logic line, macro or salvo editor opens.
  TdmBook& book = *c.Book;
  QWidget* parent = c.Parent;
  // The rack number is copied here, so a change of the main frame reaches this editor and the
  // alarm function's only through a new binding.
  e.PhysicLine = [&book, rack = c.MasterRack, parent](int id) { return ShowBookPhysicLine(book, rack, id, parent); };
  // Shared by value by the logic line, access profile and local panel macro entries.
  const TAccessProfileModules access{c.AccessProfiles, c.Actions};
  e.LogicLine = [&book, settings = c.Settings, access, presets = c.Presets, parent](int id) {
    return ShowBookLogicLine(book, *settings, access, id, parent, presets);
  };
  e.IOResource = [&book, parent](int id) { return ShowBookIOResource(book, id, parent); };
  e.Macro = [&book, settings = c.Settings, parent](int id) { return ShowBookMacro(book, *settings, id, parent); };
  e.Salvo = [&book, settings = c.Settings, parent](int id) { return ShowBookSalvo(book, *settings, id, parent); };
  e.Schedule = [&book, parent](int id, bool readOnly, bool alarmMode) {
    return ShowScheduleSettings(book, id, readOnly, alarmMode, parent);
  };
  // Without the module the entry is left as it was. If it is empty, the window logs the missing
  // editor and goes on instead of dereferencing a null module.
  if (c.TouchPanel)
    e.TouchPanel = [engine = c.Engine, module = c.TouchPanel, parent](int id) {
      // The dialog's result code is reduced to a bool, true for OK, as the other editors answer.
      return TfmTouch::ShowTouchPanel(engine, *module, id, parent) == QDialog::Accepted;
    };
  // Answers the id of the chosen user; TBookWindowLogic takes -1 as no choice.
  e.TouchPanelUser = [engine = c.Engine, parent](int idTouchPanel) {
    return TfmAddUserToTouchPanel::ShowAddUser(engine, idTouchPanel, parent);
  };
  e.AccessProfile = [access](TAccessProfileTarget& row, int profile, const QString& caption, bool hidePriority) {
    return ApplyAccessProfile(access, row, profile, caption, true, hidePriority);
  };
  e.CrossPoints = [&book, parent] { return ShowCrossPoints(book, parent); };
  e.RouterCrosspoints = [&book, parent] { return ShowRouterCrosspoints(book, parent); };
  e.SelectXYPanel = [&book, parent] { return SelectXYPanel(book, parent); };
  e.PositionXYPanel = [&book](int idXYPanel) {
    // The module is asked for at each call and not captured, because the book may have none; the
    // call then does nothing.
    if (TdmXYPanel* module = book.XYPanelModule()) module->LocatePanel(idXYPanel);
  };
  // This entry takes idKXYPanel, while PositionXYPanel above takes idXYPanel. The two ids come
  // from different columns of the page and must not be swapped.
  e.SetupXYPanel = [&book, resources = c.Resources, parent](int idKXYPanel) {
    return ShowSetupXYPanel(book, idKXYPanel, parent, resources);
  };
  e.PanicFunction = [&book, parent](int id) { return ShowBookPanicFunction(book, id, parent); };
  e.AlarmFunction = [&book, rack = c.MasterRack, parent](int id) {
    return ShowBookAlarmFunction(book, rack, id, parent);
  };
  e.CU = [&book, parent](int id) { return ShowBookCU(book, id, parent); };
  // The window lets these run only with the right to edit the book, so
  // the dialogs open editable.
  e.LinesWizard = [&book, parent] { ShowLinesWizard(book, parent); };
  e.InternationalSound = [&book, parent] { ShowBookCUIS(book, false, parent); };
  e.ISTalkover = [&book, parent] { ShowBookISTalkover(book, false, parent); };
  e.CUPassword = [&book, parent] { ShowCUPassword(book, false, parent); };
  e.LocalPanelMacro = [&book, access, parent](int idLocalPanel, int idLine) {
    return ShowLocalPanelMacro(book, access, idLocalPanel, idLine, false, parent);
  };
  e.BookData = [&book, parent](int innerPage, bool isNew, int id) {
    // A new item goes in as -1 whatever id was passed, so an old selection cannot turn a new item
    // into an edit.
    return ShowModBookData(book, innerPage, isNew ? -1 : id, parent);
  };
}

}  // namespace talmaro
