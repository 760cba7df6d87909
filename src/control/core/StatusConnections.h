#pragma once
// Mirrors the live model's logical crosspoints into the book table
// StatusConnections, from which the connection view reads them. Each write
// stands alone and runs in its own transaction, unless a batch is open, in
// which case the writes of the batch share one, each under a savepoint of
// its own. A write the database refuses (a full disk, a damaged book) is
// rolled back and leaves the table behind the model: the first such failure
// is logged (once, not per write) and marks the table stale; the first
// write that succeeds afterwards brings the whole table back in step with
// the live model (ModelRows), keeping the information columns of the rows
// that stay. Space may return while nothing changes, so a stale table is
// also rebuilt on a timer of the event loop until a rebuild goes through;
// the catching up is logged once. A connected pair is stored as -1 (true), as every Boolean of
// the book. Every value, the operator's comment included, reaches SQL bound.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace talmaro {

class TStatusConnections {
 public:
  explicit TStatusConnections(QSqlDatabase db = QSqlDatabase());
  ~TStatusConnections();
  TStatusConnections(const TStatusConnections&) = delete;
  TStatusConnections& operator=(const TStatusConnections&) = delete;

  void SetDatabase(QSqlDatabase db);
  bool IsOpen() const { return db_.isValid() && db_.isOpen(); }

  // One logic pair as the live model holds it.
  struct TModelRow {
    int Input = 0;
    int Output = 0;
    bool Connected = false;
    int ConnectPriority = -1;
    int ProtectPriority = -1;
  };
  // The live model's pairs, read when a stale table is rebuilt; without it
  // a stale table stays stale.
  std::function<std::vector<TModelRow>()> ModelRows;
  // A write failed since the table was last in step with the model.
  bool IsStale() const { return stale_; }
  // Told when the table falls behind the model (with the database's reason)
  // and again, with an empty text, once it is back in step: the operator's
  // window says so meanwhile.
  std::function<void(const QString& why)> OnStaleChanged;
  // How often a stale table tries to catch up with the model on its own.
  static constexpr std::chrono::milliseconds kCatchUpInterval{5000};
  void SetCatchUpInterval(std::chrono::milliseconds interval);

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
  void WriteFailed(const QString& why);
  // Commits the open transaction; a refused commit is a failed write.
  void Commit();
  // Makes the table the model's pairs, inside the open transaction; false
  // when the database refused.
  bool RebuildRows();
  // After a write that succeeded on a stale table: the rebuild under a
  // savepoint of its own, undone alone when it fails.
  void RebuildIfStale();
  // The timer's attempt: the rebuild in a transaction of its own, outside
  // any batch; a refusal leaves the table stale, silently.
  void CatchUp();
  // The table is in step with the model again: logged, the timer stops.
  void CaughtUp();

  QSqlDatabase db_;
  std::unique_ptr<Statements> st_;
  int batchDepth_ = 0;
  bool batchOpen_ = false;
  bool stale_ = false;
  bool rebuilt_ = false;  // stale_ cleared by a rebuild not yet committed
  std::unique_ptr<QTimer> catchUp_;
  std::chrono::milliseconds catchUpInterval_ = kCatchUpInterval;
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
