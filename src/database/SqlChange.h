#pragma once
// One change of several statements made as a whole: a transaction (or,
// inside one, a savepoint) opened on a connection when the object is made,
// kept by Commit, rolled back when the object goes away without it (an
// exception on the way out). Changes nest, so an operation that uses others
// makes one change of all of them; the outermost one commits, and taken
// back it leaves the database file as it was.

#include <QSqlDatabase>
#include <QString>

namespace talmaro {

class TSqlChange {
 public:
  // Raises EDatabaseError when the savepoint cannot be opened.
  explicit TSqlChange(const QSqlDatabase& db);
  ~TSqlChange();
  TSqlChange(const TSqlChange&) = delete;
  TSqlChange& operator=(const TSqlChange&) = delete;

  // Keeps the changes; raises EDatabaseError when they cannot be kept (the
  // changes are then rolled back).
  void Commit();
  // Takes the changes back now.
  void Rollback();

 private:
  QSqlDatabase db_;
  QString name_;
  bool open_ = false;
  bool outermost_ = false;  // a transaction of its own, not a savepoint
};

}  // namespace talmaro
