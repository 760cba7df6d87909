#pragma once
// Which other processes have a file open. A database file is replaced by
// renaming another file over it; a program that has the old one open goes
// on working on a file that is no longer there (SQLite then refuses every
// write of it), so nothing replaces a database another program holds.

#include <QList>
#include <QString>

namespace talmaro {

struct TFileHolder {
  qint64 Pid = 0;
  QString Name;  // the process's name, as the system lists it
};

// The processes other than this one that hold File open, of those the
// system lets this user look at; empty when the file does not exist.
QList<TFileHolder> OtherProcessesHolding(const QString& file);

// "NAME (process PID)" of each holder, joined by ", ".
QString HoldersText(const QList<TFileHolder>& holders);

}  // namespace talmaro
