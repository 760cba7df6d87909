#pragma once
// The command line of TalmaroSetup, read once at start-up:
//
//   TalmaroSetup 1 USER PASSWORD          silent logon ("EMPTY", in any case,
//                                         stands for an empty password)
//   TalmaroSetup 2 SUBFOLDER              the data folder is the program's
//                                         folder followed by SUBFOLDER as it
//                                         stands (it must end with "/")
//   TalmaroSetup 3 FOLDER NUMBER [FLAG]   unattended send of book 1 from the
//                                         data folder FOLDER (as it stands),
//                                         tagged NUMBER; FLAG "1": generate
//                                         the files only
//
// Any other first parameter, or fewer than two parameters, is the normal
// interactive start.

#include <QString>
#include <QStringList>

namespace talmaro {

struct TSetupCommandLine {
  // Reads the parameters (the program's name first, as
  // QCoreApplication::arguments() gives them).
  static TSetupCommandLine Parse(const QStringList& arguments);

  // 0 interactive, 1 silent logon, 2 data subfolder, 3 unattended send.
  int Mode = 0;
  // Mode 1.
  QString User;
  QString Password;
  // Mode 2: the subfolder as given; mode 3: the data folder as given.
  QString Folder;
  // Mode 3: the number parameter as given (the batch tag, the job text of
  // every progress record), and the generate-only flag.
  QString BatchTag;
  bool GenerateOnly = false;

  // Mode 2: the data folder it makes of the program folder (ending with
  // "/").
  QString DataFolder(const QString& programFolder) const;
};

}  // namespace talmaro
