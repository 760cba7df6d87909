#pragma once
// The book's DSP windows inside TalmaroSetup: the process settings and the
// codec lines of the open book, offered by the books list.

namespace talmaro {

class TSetupSession;

// Points the session's ShowProcessSettings and ShowBookDSP at the windows.
void InstallBookDspWindows(TSetupSession& session);

}  // namespace talmaro
