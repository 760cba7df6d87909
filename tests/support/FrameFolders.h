#pragma once
// The frame's configuration folders as its FTP server shows them: the live
// one, and the one a full send fills before its commit.

#include <QString>

namespace talmaro::test {

inline const QString kLive = QStringLiteral("/home/config/matrix");
inline const QString kNew = QStringLiteral("/home/config/matrix.new");

}  // namespace talmaro::test
