#pragma once
// A transaction over two database files (the book with the kernel attached)
// commits through a super-journal beside the main one, "<file>-mj" and nine
// hex digits, that lists the rollback journals of both files. A program
// killed while it commits can leave one behind that no journal names any
// more; nothing else ever removes it. One that a hot journal names (one the
// engine will play back: its header whole, its end naming that
// super-journal) is part of that rollback and stays for the engine; a
// journal whose header is still zeroed keeps nothing, whatever its end
// names.

#include <QString>

namespace talmaro {

// Removes the super-journals of Folder that no hot journal names, are
// open in no process, and whose folder's databases no other process holds
// (one of those may be in the middle of its commit). Answers how many were
// removed (each one logged).
int RemoveStaleSuperJournals(const QString& folder);

}  // namespace talmaro
