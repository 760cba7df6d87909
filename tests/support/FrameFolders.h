#pragma once
// The frame's configuration folders as its FTP server shows them: the live
// one, and the one a full send fills before its commit.

#include <QString>

#include "transfer/FrameFolders.h"

namespace talmaro::test {

inline const QString kLive = framefolder::Live;
inline const QString kNew = framefolder::New;

}  // namespace talmaro::test
