#pragma once
// Files of the user's own. The data folder, the databases and the settings
// files hold reversibly scrambled passwords, e-mail passwords and the FTP
// password: what the programs make of them is closed to other accounts
// (folders 0700, files 0600). What exists already keeps the mode its owner
// gave it, and a file that takes the place of another takes over its mode.

#include <QString>

namespace talmaro {

// Makes Folder and every missing folder above it, each one made here with
// mode 0700; folders that exist are left as they are. True when Folder is
// a folder afterwards.
bool MakePrivateFolder(const QString& folder);

// The mode of a file just made at NewFile to stand as Replaced: the mode of
// Replaced when that file exists, else 0600. False (logged) when it cannot
// be set.
bool SetNewFileMode(const QString& newFile, const QString& replaced);

// Whether a small file can be written into Folder (or, while it does not
// exist, into the nearest folder above it that does): 0 when it can, else
// the system's error number of the failure (ENOSPC, EFBIG, EDQUOT for a
// full disk or quota, EROFS, EACCES for a read-only one). The probe file
// is removed.
int FolderWriteError(const QString& folder);

}  // namespace talmaro
