// Stand-in until the dialog is written: opens nothing and changes nothing.
#include "setup/shell/HardwareDialogs.h"

namespace talmaro {

bool ShowVoipChannel(TSetupSession&, int, int, QWidget*) { return false; }

}  // namespace talmaro
