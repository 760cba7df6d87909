#pragma once
// Sending the open book to the frames ("Config Frame(s)"): a check list,
// then a full send (everything into "matrix.new", databases copied, frames
// reset onto the new configuration) or a partial send (the changed logical
// files into the live folder, frames told to reload them). Every step
// leaves a row in the check list; three bars and an overall bar show the
// work.
//
// TUploadBook holds the whole send without a window: the check list as a
// model, what the send is (its state, uUploadBookState.h: what may be
// started, what runs, how far each step has come), the sends, the
// activation and reload over the controller link, and the unattended send
// of command-line mode 3. It tells its state, rows, progress, questions and
// messages to a TSendFeedback: the dialog TfmUploadBook
// (setup/shell/uUploadBookForm.h) lays out the controls and shows what it
// is told, the unattended send (UnattendedSend.h) sends the progress
// records.

#include <QAbstractTableModel>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>

#include "platform/DialogService.h"
#include "setup/send/SendFeedback.h"
#include "setup/send/uUploadBookState.h"

namespace talmaro {

class TSendSession;
class TdmNetwork;
class TdmGenerateMXConfig;
struct TPackedAhead;

// --- the check list ------------------------------------------------------------------

// Row identifiers of the check list.
namespace checkrow {
// The five checks of "Start Test", in their order.
inline constexpr int RefreshKernel = 1;
inline constexpr int KernelCompatibility = 2;
inline constexpr int BookLines = 3;
inline constexpr int CompactDatabase = 4;
inline constexpr int FrameSize = 5;
// The first row of a generation without transfer, in the first check's
// place.
inline constexpr int Generation = 1;
inline constexpr int FirstSave = 99;
inline constexpr int SecondSave = 100;
inline constexpr int Link = 101;
inline constexpr int Login = 102;
inline constexpr int GeneratorBase = 2000;
}  // namespace checkrow

class TCheckListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { colSubject, colStatus, colCount };
  explicit TCheckListModel(QObject* parent = nullptr);

  // "Not Tested", "Error found!", "Completed OK!" (translated).
  static QString StatusText(TCheckStatus status);
  static QString TimeText(const QDateTime& time);

  const QVector<TCheckRow>& Rows() const { return rows_; }
  void Clear();
  // Posts a new row and sorts the list by time (rows of one second keep
  // their order); answers the row's position.
  int Append(int id, const QString& subject, TCheckStatus status, const QDateTime& time = QDateTime::currentDateTime());
  // Posts a changed row.
  void Post(int row, const TCheckRow& values);

  // Runs before every post, with the row as it is stored.
  std::function<void(const TCheckRow&)> BeforePost;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void Sort();
  QVector<TCheckRow> rows_;
};

// --- plain routines ----------------------------------------------------------

// The version text of a controller's status record: two-digit decimal
// pairs a, b, c, d, e as "a.bb dd/cc/20ee"; empty for an empty text or
// when a is 255. Consumes what it reads.
QString DecodeVersionText(QString& text);
// The reload word of a tag (1 "SCH" ... 11 "AUD-DSP"), else its number.
QString ChangedSetToTags(int tag);
// The order in which the reload command lists its tags.
const QVector<int>& ReloadTagOrder();
// The tags of Set in reload order, padded with -1 to eleven entries.
QList<int> ReloadTagList(const std::set<int>& set);

// --- the send ------------------------------------------------------------------------

// An unattended send that did not get through: the messages that stopped it
// and the rows that report an error, one a line.
class EUnattendedSendFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TUploadBook : public QObject {
  Q_OBJECT
 public:
  // Feedback must outlive the send, or be replaced before it goes.
  TUploadBook(TSendSession& session, TSendFeedback& feedback, QObject* parent = nullptr);
  ~TUploadBook() override;

  void SetFeedback(TSendFeedback& feedback) { feedback_ = &feedback; }
  TCheckListModel& CheckList() { return *tbCheck_; }
  const QVector<TCheckRow>& Rows() const { return tbCheck_->Rows(); }

  // --- what the tests change ---
  // The frames' FTP port ([FTP] Port when made).
  int FTPPort = 21;
  // The wait for an activation or reload link's connection.
  int TimeOutMs = 5000;
  // The wait of the "CLIENT" link for the controller's answer.
  int NewConfigWaitMs = 2000;
  // The pause before the main frame's commit, with the messages processed.
  int CommitDelayMs = 500;

  // --- what the send is ---
  TSendMode SendMode = TSendMode::Full;
  bool ErrorsFound = false;
  bool ContinueWithoutFrames = false;
  bool Supports1024 = false;
  QString FrameAddress;
  // The overall progress last told: the sum of the three steps in percent
  // (0 to OverallMax).
  int OverallProgress = 0;
  static constexpr int OverallMax = 300;
  std::set<int> ReloadTags;
  QStringList AudioReloadFrames;
  QString LinkText;
  bool LinkDone = false;
  bool LinkFailed = false;
  // What may be started, what runs and how far each step has come; told
  // to the feedback at each change.
  TSendState State;

  // --- check list ---
  void FillCheckList();
  void Mark(int row, TCheckStatus status);
  bool RunCheck(int id);
  void RunChecks();

  // --- buttons ---
  void btTestClick();
  void btUploadClick();
  void btReloadClick();
  void btActivateClick();

  // --- sends ---
  void FullSend(bool silent);
  void PartialSend();
  bool CopyDatabases(const QString& address, bool intoNew);
  QString ActiveBookFileName(bool packed);
  void AddSaveRow(bool ok);

  // --- progress ---
  void GeneratorMessage(const QString& text);
  void GenerateProgress(int percent, const QString& text);
  void UpdateOverallProgress();

  // --- the controller link ---
  void ActivateFrames();
  void ReloadFrames();
  void TestController();
  void ControllerVersionReply(QString text);
  void tiTimeOutTimer();

  // --- unattended ---
  // The unattended send: with GenerateOnly the files are built and the
  // book's hardware links written back, nothing sent; otherwise, with
  // [FTP] SENDCONFIG on, the checks and a full send, else a generation in
  // test mode. Raises EUnattendedSendFailed when the send stopped or a row
  // reports an error.
  void RunUnattended(bool generateOnly);

 private:
  bool CheckFrameLogins(const QString& address, bool allFrames);
  bool CommitMainFrame();
  // A generator's note that is no error (a name the frame got otherwise than
  // stored): a row of its own that does not hold the send back.
  void GeneratorNotice(const QString& text);
  void UpdateProgress(int percent, const QString& text);
  void SetSendProgress(int percent);
  // Why the unattended send did not get through: the messages shown and the
  // subjects of the rows with an error; empty when it did.
  QStringList UnattendedFailures() const;
  // The check of this ID was run and failed.
  bool CheckFailed(int id) const;
  // Builds the files without sending them (the generator of the sends,
  // built for the larger frame).
  void GenerateOnly(bool testMode);

  struct TRackRow {
    QString Name;
    QString IP1;
    QString ClusterIP;
    int Port1 = 0;
  };
  QList<TRackRow> Racks() const;
  // The generator of every send, reporting its messages and notices as
  // rows and, with Progress, its progress in the bars.
  std::unique_ptr<TdmGenerateMXConfig> MakeGenerator(bool progress = true);
  void FreeGenerator();
  void AddLinkRow(const QString& text, TCheckStatus status);
  void ActivateMainFrameByClient();
  // The full send from the build on: build, save, copy, mark, commit, activate.
  void FullSendBuildAndSave(bool sendCheck, const QString& frameName);
  // Starts packing the kernel and the active book on a worker thread while
  // the configuration files upload; CopyDatabases sends these archives
  // unless the files changed meanwhile.
  void PackDatabasesAhead();
  struct TPackedDatabases {
    std::shared_ptr<const TPackedAhead> Kernel, Book;
  };
  TPackedDatabases TakePackedDatabases();
  // Runs a step of a send that builds or saves; an error it raises is
  // listed as a row before it ends the send.
  void StoppableSendStep(const std::function<void()>& step);
  // A send builds and saves (its progress shows), or no more.
  void SetSending(bool sending);
  // Tells the feedback the state as it is now.
  void Notify();
  void ProcessEvents();
  // Ends the send with StoppedText once a close signal reached the program.
  static void StopIfAskedToEnd();
  static QString StoppedText();
  // Why a withheld activation's row says it was not activated, short enough
  // for the row.
  static QString AskedToEndText();
  // The row of an activation that was withheld: the frame (" name [address]")
  // and why, never read as "Activated".
  static QString NotActivatedText(const QString& frame, const QString& why);
  void DelayWithEvents(int ms);
  // Frees the previous link and makes a new one with the send's
  // callbacks.
  TdmNetwork* NewLink(const QString& address, quint16 port, bool satellite);
  void FreeLink();
  // Opens a "CLCONFIG" link to the frame and waits for it under the
  // time-out.
  void OpenConfigLink(const QString& address, quint16 port, bool satellite);
  // After an activation or a reload: one dialog serves one send.
  void EndLinkWork();
  // The button of a send: its mode started, the actions closed meanwhile.
  void RunSendButton(TSendMode mode, const std::function<void()>& run);
  // Ends the send's progress and its wait when a send ends.
  struct TSendEnd {
    TUploadBook& Send;
    ~TSendEnd();
  };
  void WaitForLink(int boundMs);
  void StartTimeOut();
  void StopTimeOut();
  void LinkConnected();
  void SatelliteLinkConnected();
  void LinkDisconnected();
  void LinkError();
  bool Ask(const QString& text, MsgDlgButtons buttons);
  void Inform(const QString& text, MsgDlgType type);

  TSendSession& session_;
  TSendFeedback* feedback_;
  TCheckListModel* tbCheck_;
  std::unique_ptr<TdmGenerateMXConfig> gen_;
  std::future<TPackedDatabases> packing_;
  TdmNetwork* link_ = nullptr;
  TRackRow currentRack_;
  bool linkHandled_ = false;
  // The current link's connected callback ran.
  bool linkConnected_ = false;
  bool skipNoScan_ = false;
  bool timeOutActive_ = false;
  int timeOutSerial_ = 0;
  // The messages shown since the unattended run began.
  QStringList shownMessages_;
};

}  // namespace talmaro
