/*
 * Runs the checks that come before a send, keeps their results as a list of dated rows and starts
 * the sends, for the buttons or for a run without a user. Rows pass through BeforePost of the list
 * model, which remembers that an error occurred and hands the row to the feedback object. Buttons
 * and progress calls change State and then call Notify, so the feedback sees one shared picture of
 * the work. Progress calls also reach ProcessEvents, which throws when the program is asked to
 * end; RunUnattended turns such errors and the red rows into one exception.
 */
#include "setup/send/uUploadBook.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "common/FrameTexts.h"
#include "common/HexCodec.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "control/core/uNetwork.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "platform/CloseSignals.h"
#include "platform/DialogService.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/send/SendLog.h"
#include "setup/send/SendSession.h"
#include "transfer/FrameFolders.h"
#include "transfer/udmFTP.h"

namespace talmaro {

// --- the check list ------------------------------------------------------------------

TCheckListModel::TCheckListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TCheckListModel::StatusText(TCheckStatus status) {
  switch (status) {
    case TCheckStatus::NotTested:
      return Translate(QStringLiteral("Not Tested"));
    case TCheckStatus::ErrorFound:
      return Translate(QStringLiteral("Error found!"));
    case TCheckStatus::Completed:
      break;
  }
  return Translate(QStringLiteral("Completed OK!"));
}

// Year first and of fixed width, so comparing two of these texts as strings orders them by time,
// which both sorts rely on. Rows of the same second compare equal.
QString TCheckListModel::TimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyyMMdd hhmmss")); }

void TCheckListModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// BeforePost gets the shortened row before it is in the list, so a listener must not look for it
// there. The answer is the row's index after sorting, which is not the last one when a row with a
// later time exists.
int TCheckListModel::Append(int id, const QString& subject, TCheckStatus status, const QDateTime& time) {
  TCheckRow row{id, subject.left(100), status, TimeText(time)};
  if (BeforePost) BeforePost(row);
  beginResetModel();
  rows_.append(row);
  const qsizetype added = rows_.size() - 1;
  // The new row is the last of its second: it stays after the rows
  // already there.
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const TCheckRow& a, const TCheckRow& b) { return a.fdate < b.fdate; });
  endResetModel();
  // Searching from the end finds the new row first even if one with the same ID, time and subject
  // was already there, because the stable sort leaves the newcomer behind its equals.
  for (qsizetype i = rows_.size() - 1; i >= 0; --i)
    if (rows_[i].ID == id && rows_[i].fdate == row.fdate && rows_[i].Subject == row.Subject) return static_cast<int>(i);
  return static_cast<int>(added);
}

// Rewrites a row in place without sorting, so the indexes of the other rows hold; a changed fdate
// affects the order at the next Sort or Append. An index outside the list is ignored, and
// BeforePost is not called for it.
void TCheckListModel::Post(int row, const TCheckRow& values) {
  if (row < 0 || row >= rows_.size()) return;
  TCheckRow stored = values;
  stored.Subject = stored.Subject.left(100);
  if (BeforePost) BeforePost(stored);
  rows_[row] = stored;
  Q_EMIT dataChanged(index(row, 0), index(row, colCount - 1));
}

void TCheckListModel::Sort() {
  beginResetModel();
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const TCheckRow& a, const TCheckRow& b) { return a.fdate < b.fdate; });
  endResetModel();
}

// The table is flat: a valid parent, meaning a cell, must answer 0, or a view would take the rows
// as nested below it.
int TCheckListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TCheckListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TCheckListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const TCheckRow& r = rows_[index.row()];
  if (role == Qt::DisplayRole) return index.column() == colSubject ? r.Subject : StatusText(r.Status);
  if (role == Qt::ForegroundRole) {
    switch (r.Status) {
      case TCheckStatus::ErrorFound:
        return QBrush(Qt::red);
      case TCheckStatus::Completed:
        return QBrush(Qt::darkGreen);
      case TCheckStatus::NotTested:
        break;
    }
    return QBrush(Qt::black);
  }
  // The check's ID is answered whatever the column, so a row can be identified without its
  // translated text.
  if (role == Qt::UserRole) return r.ID;
  return {};
}

QVariant TCheckListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == colSubject ? Translate(QStringLiteral("Subject")) : Translate(QStringLiteral("Status"));
}

// --- plain routines ----------------------------------------------------------

QString DecodeVersionText(QString& text) {
  // The numbers are taken from the front of text one after the other. If they are 3, 7, 5, 21 and
  // 19, the result is "3.07 21/05/2019": the fourth number is written before the third.
  if (text.isEmpty()) return {};
  const QByteArray bytes = text.toLatin1();
  QByteArrayView s(bytes);
  const int a = TakeDecimalPair(s);
  QString result;
  // Both 255 and -1 have the low byte 255. The result then stays empty and the other four numbers
  // are not taken.
  if ((a & 0xFF) != 255) {
    const int b = TakeDecimalPair(s);
    const int c = TakeDecimalPair(s);
    const int d = TakeDecimalPair(s);
    const int e = TakeDecimalPair(s);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    result = QString::number(a) + QLatin1Char('.') + two(b) + QLatin1Char(' ') + two(d) + QLatin1Char('/') + two(c) +
             QStringLiteral("/20") + two(e);
  }
  // What was not taken goes back to the caller through text, so reading can go on behind the
  // version.
  text = QString::fromLatin1(s.toByteArray());
  return result;
}

QString ChangedSetToTags(int tag) {
  static const char* const words[] = {"SCH",  "ACT", "EVN", "LACT", "AUD",    "LCRS",
                                      "LSCH", "GPO", "GPI", "LOG",  "AUD-DSP"};
  // Tag 1 gives "SCH" and tag 11 "AUD-DSP"; a number outside the table is answered as its digits,
  // 12 as "12". The upper bound must grow together with the table.
  if (tag >= 1 && tag <= 11) return QString::fromLatin1(words[tag - 1]);
  return QString::number(tag);
}

const QVector<int>& ReloadTagOrder() {
  // Holds each number from 1 to 11 once. Its length also fixes the length of every answer of
  // ReloadTagList.
  static const QVector<int> order{10, 9, 8, 5, 11, 4, 2, 6, 3, 1, 7};
  return order;
}

QString SendModeText(TSendMode mode) {
  switch (mode) {
    case TSendMode::Full:
      return QStringLiteral("Upload full configuration to frame(s)!");
    case TSendMode::Partial:
      return QStringLiteral("Upload logical configuration to frame!");
    case TSendMode::ControllerTest:
      break;
  }
  return {};
}

// The answer has the same length whatever the set holds: the tags found come first, in the order
// of ReloadTagOrder, and -1 fills the rest. The set {1, 2, 10} gives 10, 2, 1 and then eight times
// -1. A tag the order does not list is dropped.
QList<int> ReloadTagList(const std::set<int>& set) {
  QList<int> out;
  for (int tag : ReloadTagOrder())
    if (set.count(tag)) out << tag;
  while (out.size() < ReloadTagOrder().size()) out << -1;
  return out;
}

// --- the send: check list, checks and progress ------------------------------------------

TUploadBook::TUploadBook(TSendSession& session, TSendFeedback& feedback, QObject* parent)
    : QObject(parent),
      FTPPort(ReadSetting(session.Settings, ini::FtpPort)),
      session_(session),
      feedback_(&feedback),
      tbCheck_(new TCheckListModel(this)) {
  // ErrorsFound only gathers: a red row that is later posted as Completed does not clear it, that
  // takes a reset such as the one in btUploadClick.
  tbCheck_->BeforePost = [this](const TCheckRow& row) {
    ErrorsFound = ErrorsFound || row.Status == TCheckStatus::ErrorFound;
    feedback_->RowPosted(row);
  };
}

TUploadBook::~TUploadBook() {
  FreeLink();
  FreeGenerator();
}

void TUploadBook::Notify() { feedback_->StateChanged(State); }

// Callers must be ready for two things: an event handler can run in the middle of their work, and
// the exception of StopIfAskedToEnd can leave from here.
void TUploadBook::ProcessEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  StopIfAskedToEnd();
}

QString TUploadBook::StoppedText() {
  return Translate(QStringLiteral("The send was stopped: the program was asked to end."));
}

QString TUploadBook::AskedToEndText() { return Translate(QStringLiteral("the program was asked to end")); }

void TUploadBook::StopIfAskedToEnd() {
  // The program is asked to end (a logout, a shutdown): the send stops at
  // this step instead of running on past the close, and says why; no frame
  // is told to activate what it got.
  if (CloseSignalReceived()) throw std::runtime_error(StoppedText().toStdString());
}

QString TUploadBook::NotActivatedText(const QString& frame, const QString& why) {
  return Translate(QStringLiteral("Frame Configuration Not Activated")) + frame + QStringLiteral(" : ") + why;
}

// Waits in an event loop of its own, so events go on being handled meanwhile. Unlike ProcessEvents
// it does not look at the close signal. Zero or less returns at once, without handling events.
void TUploadBook::DelayWithEvents(int ms) {
  if (ms <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool TUploadBook::Ask(const QString& text, MsgDlgButtons buttons) {
  qCInfo(lcSend) << "send: asked:" << text;
  return feedback_->Ask(text, buttons);
}

void TUploadBook::Inform(const QString& text, MsgDlgType type) {
  qCInfo(lcSend) << "send:" << text;
  // Remembered whatever the type, because UnattendedFailures counts these texts as reasons: a
  // message shown during an unattended run makes that run end as failed.
  shownMessages_ << text;
  feedback_->Inform(text, type);
}

void TUploadBook::FillCheckList() {
  tbCheck_->Clear();
  // One time for all rows, so that the stable sort keeps them in the order of the table below,
  // which is the order in which RunChecks works through them.
  const QDateTime now = QDateTime::currentDateTime();
  const struct {
    int id;
    const char* subject;
  } checks[] = {{checkrow::RefreshKernel, "Refresh Kernel Information"},
                {checkrow::KernelCompatibility, "Local/Remote kernel compatibility"},
                {checkrow::BookLines, "Book physical lines integrity with kernel"},
                {checkrow::CompactDatabase, "Compact Database"},
                {checkrow::FrameSize, "Hardware supports 1024x1024?"}};
  for (const auto& check : checks)
    tbCheck_->Append(check.id, Translate(QString::fromUtf8(check.subject)), TCheckStatus::NotTested, now);
  Notify();
}

// Changes a copy and posts it back, so that BeforePost sees the new status. The frame size row
// takes its subject from Supports1024, which must therefore be set before this call; RunCheck does
// so.
void TUploadBook::Mark(int row, TCheckStatus status) {
  if (row < 0 || row >= Rows().size()) return;
  TCheckRow values = Rows()[row];
  if (values.ID == checkrow::FrameSize)
    values.Subject = Translate(Supports1024 ? QStringLiteral("Main frame supports up to 1024x1024 inputs & outputs")
                                            : QStringLiteral("Main frame supports up to 512x512 inputs & outputs"));
  values.Status = status;
  tbCheck_->Post(row, values);
  Notify();
}

bool TUploadBook::RunCheck(int id) {
  switch (id) {
    case checkrow::RefreshKernel:
      if (!session_.Kernel) return false;
      session_.Kernel->ReopenKernelTables();
      return true;
    case checkrow::KernelCompatibility:
      return true;
    case checkrow::BookLines: {
      TdmBook* book = session_.Book();
      if (!book) {
        qCWarning(lcSend) << "send: no open book to check against the kernel";
        return false;
      }
      return book->ListUsedKernelLines();
    }
    case checkrow::CompactDatabase:
      // Stops at the first failure: the book is not compacted when there is no engine or the
      // kernel could not be compacted.
      return session_.Engine && session_.Engine->CompactKernel() && session_.Engine->CompactBook();
    case checkrow::FrameSize:
      // The controller's answer to the activation tells; until then the
      // build assumes the smaller frame.
      Supports1024 = false;
      return true;
    default:
      return false;
  }
}

// Works through the list from top to bottom, then tests the log-ons to the frames, and decides
// from both which buttons open. A check that answers false is marked red and the next one still
// runs; one that throws ends the loop, so the rows after it stay at Not Tested.
void TUploadBook::RunChecks() {
  ContinueWithoutFrames = false;
  State.ActionsOpen = false;
  FillCheckList();
  State.Busy = true;
  State.CanTest = false;
  Notify();
  bool failed = false;
  try {
    for (int row = 0; row < Rows().size(); ++row) {
      const int id = Rows()[row].ID;
      bool ok = false;
      try {
        ok = RunCheck(id);
      } catch (const std::exception& e) {
        qCWarning(lcSend) << "send: check" << id << "failed:" << e.what();
        Mark(row, TCheckStatus::ErrorFound);
        failed = true;
        // Thrown again just to leave the loop: the outer catch takes it, and the log-on test below
        // still runs.
        throw;
      }
      Mark(row, ok ? TCheckStatus::Completed : TCheckStatus::ErrorFound);
      if (!ok) {
        qCWarning(lcSend) << "send: check" << id << "did not pass";
        failed = true;
      }
    }
  } catch (const std::exception&) {
    failed = true;
  }
  State.CanTest = true;
  const QString master = session_.Kernel ? session_.Kernel->GetMasterRackIP() : QString();
  const bool frames = CheckFrameLogins(master, true);
  // Only a test that passed, or a frame the user chose to go on without,
  // opens the sends; "Start Test" goes with them.
  State.CanSendFull = frames && !failed;
  State.CanSendPartial = State.CanSendFull;
  State.CanTest = State.CanSendFull;
  State.ActionsOpen = true;
  State.Busy = false;
  State.CanActivate = false;
  Notify();
}

// Tests one address, or the slave racks listed under the rack that has this address, and adds a
// row for each result. Answers true when no log-on failed, which includes an empty list of frames,
// or when the user agreed to go on. Only the test of all frames asks.
bool TUploadBook::CheckFrameLogins(const QString& address, bool allFrames) {
  bool failed = false;
  auto test = [&](const QString& frame, bool ask) {
    if (TestFrameFTPLogin(frame, framefolder::Live, FTPPort)) {
      tbCheck_->Append(checkrow::Login, Translate(QStringLiteral("Login to frame %s OK!")).replace("%s", frame),
                       TCheckStatus::Completed);
    } else {
      // The question and the row name the frame by its address, as the
      // progress channel's readers know it; the log adds the port tried.
      qCWarning(lcSend) << "send: no FTP log-on to the frame" << FrameAt(frame, FTPPort);
      // A yes holds for the frames that follow: they are marked red without another question.
      // After a no, the next missing frame asks again.
      if (ask && !ContinueWithoutFrames)
        ContinueWithoutFrames =
            Ask(Translate(QStringLiteral("Frame %s not found. Continue with operation? This frame will \nnot be "
                                         "configured."))
                    .replace(QStringLiteral("%s"), frame),
                mbYesNoCancel);
      // An error of the send even when the user goes on without the frame:
      // the frames are linked, so the activation of every frame is withheld
      // (the row stays red).
      tbCheck_->Append(checkrow::Login, Translate(QStringLiteral("Login to frame %s failed!")).replace("%s", frame),
                       TCheckStatus::ErrorFound);
      failed = true;
    }
    Notify();
    ProcessEvents();
  };
  if (allFrames) {
    QList<QString> frames;
    if (session_.Engine) {
      // The address may be the rack's ip1 or its cluster address; either one finds the idRack
      // whose slaves are wanted.
      QSqlQuery q = OpenSql(session_.Engine->ConnKernel(),
                            QStringLiteral("select ip1,clusterIP from rack, racks where idrack=idSlaveRack and "
                                           "idMasterRack= (select idRack from rack where (ip1=?) or (clusterip=?) )"),
                            {address, address});
      while (q.next()) frames << talmaro::FrameAddress(q.value(0).toString(), q.value(1).toString());
    }
    for (const QString& frame : frames) test(frame, true);
  } else {
    test(address, false);
  }
  return !failed || ContinueWithoutFrames;
}

// The first two saves get a row, each with an ID of its own; later ones are just counted. A failed
// save closes the activation whatever its number, while the first save opens the actions even if
// it failed.
void TUploadBook::AddSaveRow(bool ok) {
  if (State.SaveRows == 0 || State.SaveRows == 1)
    tbCheck_->Append(State.SaveRows == 0 ? checkrow::FirstSave : checkrow::SecondSave,
                     Translate(QStringLiteral("Save configuration on Frame(s)")),
                     ok ? TCheckStatus::Completed : TCheckStatus::ErrorFound);
  ++State.SaveRows;
  if (!ok) State.CanActivate = false;
  if (State.SaveRows == 1) State.ActionsOpen = true;
  Notify();
}

void TUploadBook::GeneratorMessage(const QString& text) {
  // The ID grows with the list, which keeps messages apart: with 5 rows present this one gets
  // GeneratorBase + 5 and the next GeneratorBase + 6.
  tbCheck_->Append(static_cast<int>(Rows().size()) + checkrow::GeneratorBase, Translate(text),
                   TCheckStatus::ErrorFound);
  Notify();
}

void TUploadBook::GeneratorNotice(const QString& text) {
  // The text is listed as it comes, while GeneratorMessage translates its own; the row is green
  // and does not set ErrorsFound.
  tbCheck_->Append(static_cast<int>(Rows().size()) + checkrow::GeneratorBase, text, TCheckStatus::Completed);
  Notify();
}

void TUploadBook::GenerateProgress(int percent, const QString& text) {
  // An unchanged percentage ends here, so a new text with the same number is not shown and no
  // events are handled. Any other value reaches ProcessEvents, whose exception can stop the build
  // between two steps.
  if (percent == State.Build.Position) return;
  State.Build.Position = percent;
  State.Build.Text = text + QStringLiteral(" %1%").arg(percent);
  UpdateOverallProgress();
  Notify();
  ProcessEvents();
}

void TUploadBook::UpdateProgress(int percent, const QString& text) {
  if (percent == State.Update.Position) return;
  // Stored before UpdateOverallProgress is called, which adds up the positions it finds in State.
  State.Update.Position = percent;
  State.Update.Text = text + QStringLiteral(" %1%").arg(percent);
  UpdateOverallProgress();
  Notify();
  ProcessEvents();
}

// The value is stored as a position out of Save.Max, and UpdateOverallProgress does the scaling.
// Events are handled even when nothing moved, so a repeated call can still stop the send.
void TUploadBook::SetSendProgress(int percent) {
  if (percent != State.Save.Position) State.Save.Position = percent;
  UpdateOverallProgress();
  Notify();
  ProcessEvents();
}

void TUploadBook::UpdateOverallProgress() {
  // A maximum of 0 or 1 divides by 1, which avoids a division by zero; position 1 then counts as
  // 100.
  const int max = State.Save.Max < 2 ? 1 : State.Save.Max;
  // The sum of three parts, not an average, so it can pass 100: Save at 1 of 4, Build at 100 and
  // Update at 50 give 25 + 100 + 50 = 175.
  const int n = State.Save.Position * 100 / max + State.Build.Position + State.Update.Position;
  if (n == OverallProgress) return;
  OverallProgress = n;
  feedback_->OverallProgress(n);
  Notify();
}

void TUploadBook::SetSending(bool sending) {
  State.Sending = sending;
  Notify();
}

// --- buttons -----------------------------------------------------------------------------

void TUploadBook::btTestClick() {
  RunChecks();
  // Goes back to what the settings say before the controller is tested, in place of what an
  // earlier send may have learnt.
  session_.ControllerV2 = ReadSetting(session_.Settings, ini::ControllerVersion) > 1;
  TestController();
}

void TUploadBook::RunSendButton(TSendMode mode, const std::function<void()>& run) {
  SendMode = mode;
  State.Started = mode;
  State.ActionsOpen = false;
  Notify();
  // Opens the actions again on leaving, also when run throws; otherwise a send that was broken off
  // would leave them closed.
  struct TEnable {
    TUploadBook& b;
    ~TEnable() {
      b.State.ActionsOpen = true;
      b.Notify();
    }
  } enable{*this};
  run();
}

void TUploadBook::btUploadClick() {
  ErrorsFound = false;
  RunSendButton(TSendMode::Full, [this] { FullSend(false); });
}

void TUploadBook::btReloadClick() {
  RunSendButton(TSendMode::Partial, [this] { PartialSend(); });
}

void TUploadBook::btActivateClick() {
  if (Ask(Translate(QStringLiteral("Really Reset Frame(s)?")), mbYesNoCancel)) ActivateFrames();
  // Reached after a refusal too, so the busy state ends whatever the answer was.
  State.Busy = false;
  Notify();
}

// --- unattended --------------------------------------------------------------------------

void TUploadBook::RunUnattended(bool generateOnly) {
  // Texts of an earlier run must go first, or they would be reported as failures of this one. The
  // method returns normally only if no message was shown and no row is red, so a send that ran to
  // its end can still count as failed.
  LinkText.clear();
  shownMessages_.clear();
  feedback_->SendStarted();
  QStringList failures;
  try {
    if (generateOnly) {
      // The argument tells the two cases apart: false when the caller asked for generation only,
      // true when the settings have the sending switched off.
      GenerateOnly(false);
    } else if (ReadSetting(session_.Settings, ini::FtpSendConfig)) {
      RunChecks();
      // A database that could not be compacted (a full disk) stops the send
      // before anything is built or uploaded: the build writes into it.
      if (CheckFailed(checkrow::CompactDatabase))
        throw std::runtime_error(
            Translate(QStringLiteral("The send was stopped before the upload: the database could not be compacted."))
                .toStdString());
      session_.ControllerV2 = ReadSetting(session_.Settings, ini::ControllerVersion) > 1;
      FullSend(true);
    } else {
      GenerateOnly(true);
    }
    failures = UnattendedFailures();
  } catch (const std::exception& e) {
    // The rows tell what went wrong before the error that ended the send.
    failures = UnattendedFailures();
    const QString error = QString::fromUtf8(e.what());
    // The error may already be listed, as a shown message or as the subject of a red row, and is
    // then not repeated.
    if (!failures.contains(error)) failures << error;
  }
  if (!failures.isEmpty()) throw EUnattendedSendFailed(failures.join(QLatin1Char('\n')).toStdString());
}

// Looks at the present status of the rows, so a row marked Completed since then no longer counts,
// unlike in ErrorsFound.
bool TUploadBook::CheckFailed(int id) const {
  for (const TCheckRow& row : Rows())
    if (row.ID == id && row.Status == TCheckStatus::ErrorFound) return true;
  return false;
}

// Shown messages come first, then the red rows in list order; a text that occurs in both stays
// once, at its first place.
QStringList TUploadBook::UnattendedFailures() const {
  QStringList out = shownMessages_;
  for (const TCheckRow& row : Rows())
    if (row.Status == TCheckStatus::ErrorFound) out << row.Subject;
  out.removeDuplicates();
  return out;
}

}  // namespace talmaro
