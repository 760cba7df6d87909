#pragma once
// Where the book window finds its editors: the one place that binds the
// entries of TBookEditors to the dialogs of the program.

#include "setup/book/BookWindowLogic.h"

class QWidget;

namespace talmaro {

class TdmAccessProfile;
class TdmActions;
class TdmBook;
class TdmBookSettings;
class TdmResources;
class TdmSQLEngine;
class TdmTouchPanel;
class TdsIni;

struct TBookEditorContext {
  TdmBook* Book = nullptr;
  TdsIni* Settings = nullptr;
  TdmSQLEngine* Engine = nullptr;
  // The touch-panel module the window made.
  TdmTouchPanel* TouchPanel = nullptr;
  // The main frame, for the physical line editor.
  int MasterRack = -1;
  // The program's access profiles and action rights, for the access-profile
  // dialog.
  TdmAccessProfile* AccessProfiles = nullptr;
  TdmActions* Actions = nullptr;
  // The program's DSP presets, for the logic line editor.
  TdmBookSettings* Presets = nullptr;
  // The program's pictures, for the salvo and macro pickers.
  TdmResources* Resources = nullptr;
  QWidget* Parent = nullptr;
};

// Fills the entries with the book editors of the program.
void BindBookEditors(TBookEditors& editors, const TBookEditorContext& context);

}  // namespace talmaro
