#pragma once
// A transaction over two database files (the book with the kernel attached)
// commits through a super-journal beside the main one, "<file>-mj" and nine
// hex digits, that lists the rollback journals of both files. A program
// killed while it commits can leave one behind that no journal names any
// more; nothing else ever removes it. One that a journal still names is
// part of a hot journal's rollback and stays for the database engine.

#include <QString>

namespace talmaro {

// Removes the super-journals of Folder that no existing journal names, are
// open in no process, and whose folder's databases no other process holds
// (one of those may be in the middle of its commit). Answers how many were
// removed (each one logged).
int RemoveStaleSuperJournals(const QString& folder);

}  // namespace talmaro
