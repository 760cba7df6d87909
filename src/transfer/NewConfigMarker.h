#pragma once
// "CONFIG.NEW": the file whose arrival tells a frame controller that a new
// configuration is in place. Its one line is the configuration's time stamp
// followed by "#". The configuration generator writes it as the last file of
// a send, and the operator program after it has put its station file on the
// frame, so both write the same bytes from here.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace talmaro {

// The marker's file name on the frame.
QString NewConfigFileName();
// The marker's one line for Time: "yyyyMMddhhmmss#".
QString NewConfigLine(const QDateTime& time);
// The file as the controller gets it: the line as single-byte text ending
// with CR LF.
QByteArray NewConfigBytes(const QDateTime& time);

}  // namespace talmaro
