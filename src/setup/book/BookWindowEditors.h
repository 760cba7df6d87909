#pragma once
// Where the book window finds its editors: the one place that binds the
// entries of TBookEditors to the dialogs of the program.

#include "setup/book/BookWindowLogic.h"

class QWidget;

namespace talmaro {

class TdmBook;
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
  QWidget* Parent = nullptr;
};

// Fills the entries with the book editors of the program.
void BindBookEditors(TBookEditors& editors, const TBookEditorContext& context);

}  // namespace talmaro
