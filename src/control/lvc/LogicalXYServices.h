#pragma once
// Binds the logical crosspoint windows' requests (salvos, macros, the
// refresh of the other views, the panic dialog) to the main window.

namespace talmaro {

class TfmMainLVC;

// Gives the registered kind of logical XY windows the main window's
// services; nothing when no such kind is registered.
void BindLogicalXYServices(TfmMainLVC& main);

}  // namespace talmaro
