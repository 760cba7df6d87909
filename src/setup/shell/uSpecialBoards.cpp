// Stand-in until the dialog is written: opens nothing and changes nothing.
#include "setup/shell/HardwareDialogs.h"

namespace talmaro {

bool EditBoardSettings(TSetupSession&, const TBoardToEdit&, QWidget*) { return false; }

bool ShowSpecialBoards(TSetupSession&, int, int, const QString&, int, QWidget*) { return false; }

}  // namespace talmaro
