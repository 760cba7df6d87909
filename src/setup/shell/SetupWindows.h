#pragma once
// Points every entry point of the setup session at its window: the book
// window, the book's DSP windows, the hardware editor and the send. The
// program installs them all before its main window opens.

namespace talmaro {

class TSetupSession;

void InstallSetupWindows(TSetupSession& session);

}  // namespace talmaro
