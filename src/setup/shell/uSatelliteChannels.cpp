// Stand-in until the dialog is written: opens nothing and changes nothing.
#include "setup/shell/HardwareDialogs.h"

namespace talmaro {

void ShowSatelliteChannels(TSetupSession&, int, QWidget*) {}

}  // namespace talmaro
