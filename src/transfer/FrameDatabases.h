#pragma once
// The databases a frame carries for the programs: the packed kernel
// "Kernel.cfg" with the packed books "book<n>.cfg", or, as older frames
// carried them, the plain "*.zdb" files. Both programs fetch them the same
// way into a folder of their own before they replace anything.

#include <QString>

namespace talmaro {

class TdmFTP;

// Downloads the frame's databases from the current remote folder into
// Folder (unpacking the packed ones); true when every file arrived whole.
bool DownloadFrameDatabases(TdmFTP& ftp, const QString& folder);

// The name under which the programs open a fetched database: archives made
// on a case-blind system may hold "kernel.zdb" or "book3.zdb".
QString LocalDatabaseName(const QString& name);

// Deletes every control station's marker (each file ending in ".LVC") in
// the frame's live folder (framefolder::Live); true when the frame let us
// log on and every marker went.
bool DeleteLVCFiles(const QString& address, int port = 21);

}  // namespace talmaro
