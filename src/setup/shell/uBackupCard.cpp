// Stand-in until the dialog is written: opens nothing and changes nothing.
#include "setup/shell/HardwareDialogs.h"

namespace talmaro {

int ShowBackupCard(TSetupSession&, int, int, int, QWidget*) { return -1; }

}  // namespace talmaro
