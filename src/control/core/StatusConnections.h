#pragma once
// Mirrors the live model's logical crosspoints into the book table
// StatusConnections, from which the connection view reads them. Each write
// stands alone and runs in its own transaction, unless a batch is open, in
// which case the writes of the batch share one, each under a savepoint of
// its own. Database errors roll the write back and are swallowed: the table
// may lag until the next write for the pair. A connected pair is stored as
// -1 (true), as every Boolean of the book.
// Every value, the operator's comment included, reaches SQL bound.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>

namespace talmaro {

class TStatusConnections {
 public:
  explicit TStatusConnections(QSqlDatabase db = QSqlDatabase());
  ~TStatusConnections();
  TStatusConnections(const TStatusConnections&) = delete;
  TStatusConnections& operator=(const TStatusConnections&) = delete;

  void SetDatabase(QSqlDatabase db);
  bool IsOpen() const { return db_.isValid() && db_.isOpen(); }

  void SetStatusConnected(int input, int output, bool connected);
  void SetStatusConnectPriority(int input, int output, int priority);
  void SetStatusProtectPriority(int input, int output, int priority);
  // The length of the table's Comment column; a longer comment is stored
  // cut to it.
  static constexpr int kCommentLength = 255;

  // Updates an existing row only; an empty comment leaves the stored one.
  void SetStatusInfo(int input, int output, int idColor, int idUser, int idConnType, const QDateTime& time,
                     const QString& comment);

  // Empties the table and the layers of its connections, as before a full
  // state of the controller is read again; false (logged) when the book
  // refused.
  bool Clear();

  // Batches nest; the outermost end commits.
  void BeginBatch();
  void EndBatch();

 private:
  struct Statements;
  template <class Job>
  void Write(Job job);

  QSqlDatabase db_;
  std::unique_ptr<Statements> st_;
  int batchDepth_ = 0;
  bool batchOpen_ = false;
};

// The writes made while it lives share one batch of the table (none when
// the table is null).
class TStatusBatch {
 public:
  explicit TStatusBatch(TStatusConnections* status) : status_(status) {
    if (status_) status_->BeginBatch();
  }
  ~TStatusBatch() {
    if (status_) status_->EndBatch();
  }
  TStatusBatch(const TStatusBatch&) = delete;
  TStatusBatch& operator=(const TStatusBatch&) = delete;

 private:
  TStatusConnections* status_;
};

}  // namespace talmaro
