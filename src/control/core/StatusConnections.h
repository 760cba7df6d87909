#pragma once
// Mirrors the live model's logical crosspoints into the book table
// StatusConnections, from which the connection view reads them. Each write
// stands alone and runs in its own transaction, unless a batch is open, in
// which case the writes of the batch share one, each under a savepoint of
// its own. A write the database refuses (a full disk, a damaged book) is
// rolled back and leaves the table behind the model: the first such failure
// is logged (once, not per write) and marks the table stale; the first
// write that succeeds afterwards brings the whole table back in step with
// the live model (ModelRows), with every column the model knows (the
// information columns too; a row that stays keeps those the model does not
// know). Space may return while nothing changes, so a stale table is also
// rebuilt on a timer of the event loop until a rebuild goes through; the
// catching up is logged once. A connected pair is stored as -1 (true), as
// every Boolean of the book. Every value, the operator's comment included,
// reaches SQL bound.
//
// The table also follows what happens to the book around it. The book's
// connection is closed and opened again (the save into the frame, a book
// opened again): the statements are prepared again on the new opening, and
// since every connect of a book empties the table, the table is written
// again from the model. Another program (TalmaroSetup opening the book, its
// compaction or its unattended send) empties the table when it connects the
// same book: the same timer notices that another connection changed the
// book (SQLite's data_version), checks that every pair of the model has its
// row, and writes the table again from the model when one is missing or
// differs. Each such rewrite is logged and told (OnRewritten), so that the
// lists that read the table read it again.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "database/SqlHelpers.h"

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

  // The information of a connection as the live model holds it (colour,
  // user, connection type, time, comment).
  struct TInfo {
    bool Known = false;
    int IdColor = 0;
    int IdUser = 0;
    int IdConnType = 0;
    QDateTime Time;
    QString Comment;  // empty: none told
  };
  // One logic pair as the live model holds it.
  struct TModelRow {
    int Input = 0;
    int Output = 0;
    bool Connected = false;
    int ConnectPriority = -1;
    int ProtectPriority = -1;
    TInfo Info;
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
  // Told after the table was written again from the model because it had
  // been emptied or changed behind it (a reopen of the book, another
  // program) or had fallen behind: readers of the table read it again.
  std::function<void()> OnRewritten;
  // How often a stale table tries to catch up with the model on its own,
  // and how often the table is checked against the model once another
  // connection changed the book.
  static constexpr std::chrono::milliseconds kCatchUpInterval{5000};
  void SetCatchUpInterval(std::chrono::milliseconds interval);
  // What the timer runs: a reopen of the book, or a change of the book by
  // another connection, that left the table without the model's pairs
  // writes it again from the model; a stale table tries to catch up. False
  // when the table is still not in step (the book refused, or a batch is
  // open).
  bool CheckTable();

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
  // A batch is open: writes (and the changes of the model behind them) are
  // still coming.
  bool InBatch() const { return batchDepth_ > 0; }
  // Told when the outermost batch has ended (after its commit, whether or
  // not it wrote): the table holds every change of the batch.
  std::function<void()> OnBatchEnded;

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
  // savepoint of its own, undone alone when it fails; true when it rebuilt.
  bool RebuildIfStale();
  // The rebuild in a transaction of its own, outside any batch; a refusal
  // leaves the table stale (or to be rewritten), silently.
  bool CatchUp();
  // After a rebuild was committed: the table is in step with the model
  // again, logged and told.
  void Rewritten();
  // The connection was opened again since the table last saw it: the
  // statements go, and the table (emptied by the connect) is to be written
  // again from the model.
  void NoticeReopen();
  // Whether every pair of the model has its row with the model's values.
  bool TableHoldsModel();
  // SQLite's count of the changes of the book made by other connections;
  // -1 when it cannot be read.
  qint64 DataVersion() const;
  void StartTimer();

  QSqlDatabase db_;
  std::unique_ptr<Statements> st_;
  // The opening of the book connection the table last saw.
  TConnectionMark seenOn_;
  int batchDepth_ = 0;
  bool batchOpen_ = false;
  bool stale_ = false;
  // The table lacks the model's pairs (emptied behind it), no failure.
  bool rewrite_ = false;
  // Why it is to be written again, for the log.
  QString rewriteWhy_;
  bool rebuilt_ = false;  // a rebuild not yet committed
  bool rebuiltStale_ = false;
  // The book's data_version when the table was last found in step.
  qint64 dataVersion_ = -1;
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
