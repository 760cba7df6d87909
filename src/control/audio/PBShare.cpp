/*
 * Joins one participant to a named shared-memory channel and keeps it in step with the others. A
 * change runs under a write hold: the block managers alter the mapping, report through DataChanged
 * or ShareListChanged, and Broadcast notifies the other windows before the hold ends. ServeMessage
 * handles what arrives there, reading under a hold that skips the mutex when the sender is still
 * waiting with it. The mutex admits one writer, while a count at the start of the mapping and an
 * event keep track of readers. When a block needs other room, Resize makes a new mapping and
 * FollowResize moves the others to it.
 */
#include "control/audio/PBShare.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <cstring>

#include "control/audio/AudioLog.h"
#include "platform/ShareWindow.h"

namespace talmaro {

namespace {

const QByteArray kUpdateAll = QByteArrayLiteral("PBShare-UpdateAll-Message");
const QByteArray kShareList = QByteArrayLiteral("PBShare-ShareList-Message");
const QByteArray kExtraInfo = QByteArrayLiteral("PBShare-ExtraInfo-Message");
const QByteArray kPassiveResize = QByteArrayLiteral("PBShare-PassiveResize-Message");
const QByteArray kNameSuffix = QByteArrayLiteral("PBShare-NameSuffix-Message");
const QByteArray kRemoteControl = QByteArrayLiteral("PBShare-RemoteControl-Message");
const QByteArray kLazyOpen = QByteArrayLiteral("PBShare-LazyOpen-Message");
const QByteArray kVersion = QByteArrayLiteral("PBShare-Version-Message");

// Packs an operation and an item index into one 32-bit lParam as index + operation * factor. Index
// 2 with operation value 3 gives 402653183, and dividing by the factor yields 3 again, with
// remainder 2. Operation values up to 15 fit without overflow as long as the index is below the
// factor.
constexpr int kOperationFactor = 134217727;
constexpr int kShareListUnit = 16384;
constexpr int kMaxNameLength = 210;

int gRepairIntervalMs = 10000;
int gLockTimeoutMs = 10000;
int gSendTimeoutMs = 5000;

QString RandomShareName() {
  QString name = QStringLiteral("PBShare-");
  for (int i = 0; i < 7; ++i) name += QChar(u'A' + QRandomGenerator::global()->bounded(26));
  return name;
}

QString LockTimeoutText() {
  return QStringLiteral("PBShare - the channel's lock was not given within %1 ms").arg(gLockTimeoutMs);
}

}  // namespace

void TPBCustomShare::SetRepairInterval(int ms) { gRepairIntervalMs = ms; }
void TPBCustomShare::SetLockTimeout(int ms) { gLockTimeoutMs = ms; }
void TPBCustomShare::SetSendTimeout(int ms) { gSendTimeoutMs = ms; }

int TPBCustomShare::VersionNumber() {
  QString head = Version().left(2);
  head.remove(QLatin1Char('.'));
  bool ok = false;
  const int n = head.toInt(&ok);
  return ok ? n : 100 + QRandomGenerator::global()->bounded(100);
}

TPBCustomShare::TPBCustomShare(QObject* parent)
    : QObject(parent),
      window_(new TShareWindow(QString::fromLatin1(kShareWindowClass), this)),
      repairTimer_(new QTimer(this)) {
  scratch_.open(QIODevice::ReadWrite);
  repairTimer_->setSingleShot(true);
  connect(repairTimer_, &QTimer::timeout, this, [this] { Repair(); });
  window_->OnMessage = [this](const QByteArray& m, qint32 w, qint32 l, bool sent) {
    return HandleMessage(m, w, l, sent);
  };
  // Until it is given a name, a share carries a random one, so that two unnamed shares are
  // unlikely to meet in the same channel.
  SetShareName(RandomShareName());
}

TPBCustomShare::~TPBCustomShare() {
  // Set before Close, which then skips OnClosing, and ShareListChanged skips OnUpdateShareList, so
  // neither event reaches an owner that is being torn down.
  destroying_ = true;
  Close();
}

qint32 TPBCustomShare::Handle() const { return window_->Handle(); }

void TPBCustomShare::SetAllocBy(int value) { allocBy_ = qBound(256, value, 134217727); }

// The full name is the prefix of every shared object's name. Without sfInterProcess it ends in the
// process id, which confines the channel to this process. The window title carries the same name,
// with "-Open" added while the channel is open; Open, Repair and SendRemoteControl find
// participants by that title.
void TPBCustomShare::SetFullName() {
  fullName_ = shareName_;
  if (!(flags_ & sfInterProcess)) fullName_ += QString::number(QCoreApplication::applicationPid());
  window_->SetTitle(open_ ? fullName_ + QStringLiteral("-Open") : fullName_);
}

void TPBCustomShare::SetFlags(int flags) {
  const bool nameChanges = ((flags ^ flags_) & sfInterProcess) != 0;
  // sfInterProcess is part of the names of objects already in use, so a call that would change it
  // on an open share is dropped whole, together with its other flags.
  if (nameChanges && (open_ || opening_)) return;
  flags_ = flags;
  if (nameChanges) SetFullName();
  if (data_) data_->NeverResizeDown = flags_ & sfNeverResizeDown;
  if (list_) list_->NeverResizeDown = flags_ & sfNeverResizeDown;
}

void TPBCustomShare::SetShareName(const QString& name) {
  // A new name would no longer match the objects in use, so the call is ignored without an error
  // unless the share is closed.
  if (open_ || opening_ || closing_ || following_) return;
  shareName_ = name.left(kMaxNameLength);
  SetFullName();
}

void TPBCustomShare::SetShareFunction(TShareFunction function) {
  function_ = function;
  if (!open_) return;
  TWriteHold hold(*this);
  const int own = list_->IndexOf(Handle());
  if (own < 0) return;
  // Senders look at Receives in the shared list, not at this object, so a change of function has
  // to be written into the own entry. Broadcast then leaves a pure writer out of content updates.
  list_->Current.Receives = function_ != sfWriter;
  shareListOp_ = true;
  try {
    list_->WriteInfo(own);
  } catch (...) {
    shareListOp_ = false;
    throw;
  }
  shareListOp_ = false;
}

// The count is the first four bytes of the mapping, ahead of both blocks. Each participant adds at
// most one to it, however deeply its own holds nest.
int32_t* TPBCustomShare::Readers() const { return reinterpret_cast<int32_t*>(mapping_.Data()); }

int TPBCustomShare::ReaderCount() const { return mapping_.IsOpen() ? SharedLoad(Readers()) : 0; }

// --- lock -----------------------------------------------------------------------------

void TPBCustomShare::AccountDeadHolder() {
  // The holder died inside its write hold: its count leaves R, and with no
  // reader left the event is set again, as its release would have done.
  qCWarning(lcAudio) << "share" << fullName_ << "took over the lock of a participant that died holding it";
  if (SharedLoad(Readers()) > 0 && SharedDecrement(Readers()) == 0) event_.Set();
}

// Waits in slices of 2 ms and serves sent messages in between. The holder may be sending this
// window a notification while it keeps the mutex; without ServeSent each side would wait for the
// other until a timeout. Returns true when the mutex came from a holder that died, which the
// caller must account for.
bool TPBCustomShare::WaitMutexServing() {
  QDeadlineTimer deadline(gLockTimeoutMs);
  for (;;) {
    const TLockResult r = mutex_.Lock(2);
    if (r == TLockResult::Locked) return false;
    if (r == TLockResult::Abandoned) return true;
    if (r == TLockResult::Failed || deadline.hasExpired()) {
      qCWarning(lcAudio) << "share" << fullName_ << "gave up waiting for the lock";
      throw EShareException(LockTimeoutText());
    }
    window_->ServeSent(0);
  }
}

// The event is set while nobody reads. Called with the mutex held, so no new reader gets in by the
// normal way while the present ones finish; messages are served here for the same reason as in
// WaitMutexServing.
void TPBCustomShare::WaitEventServing() {
  QDeadlineTimer deadline(gLockTimeoutMs);
  while (!event_.Wait(2)) {
    if (deadline.hasExpired()) {
      qCWarning(lcAudio) << "share" << fullName_ << "gave up waiting for the readers";
      throw EShareException(LockTimeoutText());
    }
    window_->ServeSent(0);
  }
}

void TPBCustomShare::TakeReadHold() {
  if (!mapping_.IsOpen()) throw EShareException(QStringLiteral("PBShare must be open when calling 'ReadAll'"));
  // The first hold passes through the mutex, so it cannot slip in beside a writer. Under the own
  // write hold, or while serving a sent message whose sender has the mutex, that step is left out,
  // since waiting for the sender would block both. Nested holds just raise the local count.
  if (readCount_ == 0 && writeCount_ == 0 && !inSend_) {
    if (WaitMutexServing()) AccountDeadHolder();
    event_.Reset();
    SharedIncrement(Readers());
    mutex_.Unlock();
  } else if (readCount_ == 0) {
    event_.Reset();
    SharedIncrement(Readers());
  }
  ++readCount_;
}

void TPBCustomShare::ReleaseReadHold() {
  if (readCount_ <= 0 || !mapping_.IsOpen()) return;
  // Only the outermost release touches the shared count. The participant that brings it to zero
  // sets the event and lets a waiting writer go on; a result below zero is stored as 0, so that
  // later readers count from there.
  if (--readCount_ == 0) {
    if (SharedDecrement(Readers()) <= 0) {
      SharedStore(Readers(), 0);
      event_.Set();
    }
  }
}

void TPBCustomShare::TakeWriteHold() {
  // The sender of the message being served keeps the mutex until it gets its answer, so waiting
  // for it here could not succeed. With sfAsynchronUpdate content updates are posted, and a
  // handler may then write.
  if (inSend_)
    throw EShareException(QStringLiteral(
        "PBShare - Message recursion - you must set 'sfAynchronUpdate' Flag or change your program logic !"));
  if (!mapping_.IsOpen()) throw EShareException(QStringLiteral("PBShare must be open when calling 'WriteAll'"));
  if (writeCount_ == 0) {
    // Open already has the mutex at this point and hands it over through mutexHeldPlain_; all
    // other outermost calls wait for it here.
    if (!mutexHeldPlain_ && WaitMutexServing()) AccountDeadHolder();
    mutexHeldPlain_ = false;
    try {
      if (readCount_ == 0) {
        WaitEventServing();
      } else {
        // This share reads already, and its own count would keep the event unset for good. It is
        // therefore taken out for the wait and put back afterwards. With this share and one other
        // reading, 2 becomes 1, the other's release makes it 0 and sets the event, and the count
        // ends at 1.
        if (SharedDecrement(Readers()) <= 0) event_.Set();
        try {
          WaitEventServing();
        } catch (...) {
          SharedIncrement(Readers());
          throw;
        }
        event_.Reset();
        SharedIncrement(Readers());
      }
    } catch (...) {
      mutex_.Unlock();
      throw;
    }
  }
  ++writeCount_;
  // A write hold includes a read hold, so the count is at least 1 while someone writes and reads
  // inside the hold simply nest.
  if (readCount_ == 0) {
    event_.Reset();
    SharedIncrement(Readers());
  }
  ++readCount_;
}

void TPBCustomShare::ReleaseWriteHold() {
  if (writeCount_ <= 0) return;
  // The read part goes first, while the mutex is still held, so that the event is already set when
  // the next writer gets the mutex and waits for it.
  ReleaseReadHold();
  if (--writeCount_ == 0) mutex_.Unlock();
}

int TPBCustomShare::LockState() {
  if (writeCount_ > 0) return 4;
  // Probes with a zero wait and gives the mutex back at once. A failed lock is reported as 3 too,
  // which makes Repair put its turn off.
  const TLockResult r = mutex_.Lock(0);
  if (r == TLockResult::TimedOut || r == TLockResult::Failed) return 3;
  if (r == TLockResult::Abandoned) AccountDeadHolder();
  mutex_.Unlock();
  if (readCount_ > 0) return 2;
  return SharedLoad(Readers()) > 0 ? 1 : 0;
}

// --- open and close -------------------------------------------------------------------

bool TPBCustomShare::Open() {
  if (open_ || opening_ || following_ || mapping_.IsOpen()) return false;
  if (Handle() == 0) throw EShareException(QStringLiteral("PBShare - no notification window could be made"));
  opening_ = true;
  bool ownsMutex = false;
  try {
    QString error;
    bool created = false;
    if (!event_.Open(ObjectName(QStringLiteral("ReadEvent")), nullptr, &error) ||
        !mutex_.Open(ObjectName(QStringLiteral("WriteMtx")), &created, &error))
      throw EShareException(error);
    // Whoever creates the mutex is the first participant. Everything up to the write hold below
    // runs under this plain lock, so two shares opening together cannot both set the channel up.
    first_ = created;
    const TLockResult locked = mutex_.Lock(gLockTimeoutMs);
    if (locked == TLockResult::TimedOut || locked == TLockResult::Failed) throw EShareException(LockTimeoutText());
    ownsMutex = true;
    qint32 peer = 0;
    if (!first_) {
      peer = TShareWindow::FindWindow(QString::fromLatin1(kShareWindowClass), fullName_ + QStringLiteral("-Open"));
      if (peer == 0) {
        // Nobody has the channel open: what is there was left by participants
        // that ended without closing it, and is made anew.
        qCInfo(lcAudio) << "share" << fullName_ << "found no open participant; its objects are made anew";
        first_ = true;
      }
    }
    if (first_) {
      // Readers left over from an earlier run may have kept the event unset; setting it lets the
      // wait below succeed for a channel that starts anew.
      event_.Set();
      generation_ = 0;
    } else {
      // A joiner asks an open peer for two things: whether the versions agree, answered with 1,
      // and which generation, 0 to 2, the current mapping has. An unanswered message counts as a
      // conflict, because without the generation the mapping's name is unknown.
      qint64 reply = 0;
      if (!window_->SendMessageTimeout(peer, kVersion, VersionNumber(), 0, gSendTimeoutMs, &reply) || reply != 1)
        throw EShareException(QStringLiteral("PBShare version conflict"));
      if (!window_->SendMessageTimeout(peer, kNameSuffix, 0, 0, gSendTimeoutMs, &reply) || reply < 0 || reply > 2)
        throw EShareException(QStringLiteral("PBShare version conflict"));
      generation_ = static_cast<int>(reply);
    }
    if (!event_.Wait(gLockTimeoutMs)) throw EShareException(LockTimeoutText());
    const QString mapName = ObjectName(QString::number(generation_));
    if (first_) {
      // A new channel starts at generation 0, so mappings of generations 1 and 2 can only be
      // leftovers and are removed before a later Resize needs their names.
      for (int g = 1; g <= 2; ++g) TSharedMapping::Remove(ObjectName(QString::number(g)));
      if (!mapping_.Recreate(mapName, TotalSize(), &error)) throw EShareException(error);
    } else if (!mapping_.Open(mapName, &error)) {
      throw EShareException(error);
    }
    if (first_) SharedStore(Readers(), 0);
    mutexHeldPlain_ = true;
    TakeWriteHold();
    ownsMutex = false;  // the write hold owns it now
    data_ = std::make_unique<TPBSingleShareManager>(*this, scratch_, allocBy_);
    list_ = std::make_unique<TPBShareInfoManager>(*this, scratch_, kShareListUnit);
    data_->NeverResizeDown = list_->NeverResizeDown = flags_ & sfNeverResizeDown;
    data_->OnDataChange = [this](int i, TMultiOperation op, bool resized) { DataChanged(i, op, resized); };
    list_->OnDataChange = [this](int i, TMultiOperation op, bool resized) { ShareListChanged(i, op, resized); };
    data_->OnRequestResizeShare =
        list_->OnRequestResizeShare = [this](TPBSingleShareManager* b, int c) { Resize(b, c); };
    // The data block starts at byte 4, behind the reader count, and the list block starts where
    // the data block ends, so the data must be bound first. With the default 4096 the list begins
    // at 4 + 8 + 4096 = 4108.
    data_->Bind(mapping_.Data(), mapping_.Size(), 4, first_ ? allocBy_ : -1);
    list_->Bind(mapping_.Data(), mapping_.Size(), data_->Stream().EndOffset(), first_ ? kShareListUnit : -1);
    // The item positions are kept per participant, so a joiner has to work them out from the
    // shared bytes before AddInfo can append to the list.
    if (!first_) list_->Reindex();
    fromHandle_ = Handle();
    TShareInfo& me = list_->Current;
    me.Handle = Handle();
    me.ProcessId = static_cast<qint32>(QCoreApplication::applicationPid());
    me.ThreadId = static_cast<qint32>(::syscall(SYS_gettid));
    me.ExeName = QFile::encodeName(QCoreApplication::applicationFilePath());
    me.ModuleName = me.ExeName;
    me.Version = Version().toLatin1();
    me.IsLibrary = false;
    me.Receives = function_ != sfWriter;
    open_ = true;
    shareListOp_ = true;
    list_->AddInfo();
    shareListOp_ = false;
    // The first share provides the initial content. A joiner takes a read hold before it gives up
    // the write hold, so no writer can change the content before the ReadAll below has seen it.
    if (first_) {
      WriteAll();
    } else {
      TakeReadHold();
    }
    window_->SetTitle(fullName_ + QStringLiteral("-Open"));
    // The title gets its "-Open" before the mutex is freed, so the next share to open finds this
    // one as a peer instead of making the objects anew.
    ReleaseWriteHold();
    if (!first_) {
      // The extra info of the last change lives in the peers and not in the mapping, so it is
      // asked for by message. If no answer comes, the old value stays and the read goes on.
      qint64 extra = 0;
      if (window_->SendMessageTimeout(peer, kExtraInfo, 0, 0, gSendTimeoutMs, &extra))
        extraInfo_ = static_cast<int>(extra);
      try {
        ReadAll();
      } catch (...) {
        ReleaseReadHold();
        throw;
      }
      ReleaseReadHold();
    }
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "share" << fullName_ << "did not open:" << e.what();
    shareListOp_ = false;
    while (writeCount_ > 0) ReleaseWriteHold();
    while (readCount_ > 0) ReleaseReadHold();
    if (ownsMutex) mutex_.Unlock();
    mutexHeldPlain_ = false;
    open_ = false;
    opening_ = false;
    FreeObjects(false);
    window_->SetTitle(fullName_);
    throw;
  }
  // Runs with no hold left, so handlers may read and write. A joiner with sfUpdateOnOpen also gets
  // OnUpdateAll, as if the content it just read had arrived as a notification, with its own handle
  // as sender.
  if (OnOpen) OnOpen(first_);
  if (!first_ && (flags_ & sfUpdateOnOpen) && OnUpdateAll) OnUpdateAll(Handle(), extraInfo_);
  StartRepairTimer();
  opening_ = false;
  qCDebug(lcAudio) << "share" << fullName_ << "open" << (first_ ? "(first)" : "") << "generation" << generation_;
  return true;
}

void TPBCustomShare::FreeObjects(bool removeFiles) {
  // The managers go before the mapping, because their streams point into its view.
  data_.reset();
  list_.reset();
  scratch_.buffer().clear();
  scratch_.seek(0);
  if (removeFiles) mapping_.RemoveIfOwn();
  mapping_.Close();
  event_.Close();
  mutex_.Close();
}

// Leaves the channel and returns false if it was not open. An error on the way is logged and does
// not stop the objects from being freed, so the share can be opened again afterwards.
bool TPBCustomShare::Close() {
  repairTimer_->stop();
  if (!open_) return false;
  closing_ = true;
  // The title loses "-Open" first, so that newcomers no longer choose this share as their peer
  // while it leaves.
  window_->SetTitle(fullName_);
  bool last = true;
  try {
    last = list_->Infos().size() <= 1;
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "share" << fullName_ << "could not read its share list:" << e.what();
  }
  if (OnClosing && !destroying_) OnClosing(last);
  fromHandle_ = Handle();
  open_ = false;
  bool empty = false;
  try {
    TWriteHold hold(*this);
    const int own = list_->IndexOf(Handle());
    if (own >= 0) {
      shareListOp_ = true;
      list_->Delete(own);
      shareListOp_ = false;
    }
    // An empty list means that this was the last participant, and the mapping's file is then
    // removed along with the objects.
    empty = list_->Count() == 0;
  } catch (const std::exception& e) {
    shareListOp_ = false;
    qCWarning(lcAudio) << "share" << fullName_ << "left without removing its entry:" << e.what();
  }
  while (writeCount_ > 0) ReleaseWriteHold();
  while (readCount_ > 0) ReleaseReadHold();
  FreeObjects(empty);
  const bool destroying = destroying_;
  closing_ = first_ = opening_ = shareListUpdate_ = reading_ = resizing_ = following_ = false;
  inHandler_ = shareListOp_ = writing_ = inSend_ = false;
  destroying_ = destroying;
  qCDebug(lcAudio) << "share" << fullName_ << "closed";
  return true;
}

// --- reading and writing --------------------------------------------------------------

void TPBCustomShare::ReadAll() {
  // A pure writer does not read, and the call returns without an error. For the others OnDoReadAll
  // must be assigned, or the manager throws; this also makes Open fail for a joiner.
  if (function_ == sfWriter) return;
  if (!open_ && !opening_) throw EShareException(QStringLiteral("PBShare must be open when calling 'ReadAll'"));
  reading_ = true;
  try {
    data_->ReadAll(fromHandle_, extraInfo_, OnDoReadAll);
  } catch (...) {
    reading_ = false;
    throw;
  }
  reading_ = false;
}

void TPBCustomShare::WriteAll() {
  // A pure reader does not write. The handler receives extraInfo_ by reference, and the value it
  // leaves there travels to the others with the update. A first share that is not a reader needs
  // OnDoWriteAll even to open.
  if (function_ == sfReader) return;
  if (!open_ && !opening_) throw EShareException(QStringLiteral("PBShare must be open when calling 'WriteAll'"));
  writing_ = true;
  try {
    data_->WriteAll(extraInfo_, OnDoWriteAll);
  } catch (...) {
    writing_ = false;
    throw;
  }
  writing_ = false;
}

void TPBCustomShare::WriteSize(int fourByteValues, int bytes) {
  if (function_ == sfReader) return;
  if (!open_ && !opening_) throw EShareException(QStringLiteral("PBShare must be open when calling 'WriteSize'"));
  // Three integers and 10 further bytes announce 4 * 3 + 10 = 22 bytes.
  data_->WriteSize(4 * fourByteValues + bytes);
}

void TPBCustomShare::Clear() {
  if (!data_) throw EShareException(QStringLiteral("PBShare must be open when calling 'WriteAll'"));
  data_->Clear();
}

void TPBCustomShare::LoadFromStream(const QByteArray& source) {
  if (!data_) throw EShareException(QStringLiteral("PBShare must be open when calling 'WriteAll'"));
  data_->LoadFromStream(source);
  // Broadcast leaves out the own window, so this share reads the loaded content back itself.
  ReadAll();
}

void TPBCustomShare::LoadFromFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) throw EShareException(f.errorString());
  LoadFromStream(f.readAll());
}

QByteArray TPBCustomShare::SaveToStream() {
  if (!data_) throw EShareException(QStringLiteral("PBShare must be open when calling 'ReadAll'"));
  return data_->SaveToStream();
}

void TPBCustomShare::SaveToFile(const QString& fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw EShareException(f.errorString());
  f.write(SaveToStream());
}

int TPBCustomShare::OwnIndex() { return open_ ? list_->IndexOf(Handle()) : -1; }

QList<TShareInfo> TPBCustomShare::ShareList() { return list_ ? list_->Infos() : QList<TShareInfo>{}; }

// --- notifications --------------------------------------------------------------------

void TPBCustomShare::DataChanged(int index, TMultiOperation operation, bool resized) {
  // Called by the data block with the write hold still in place. For a plain write the index is
  // the extra info the handler chose; Clear and LoadFromStream pass -1.
  fromHandle_ = Handle();
  extraInfo_ = index;
  // The others must have moved to the new mapping before they are told to read, so this message
  // goes out first; ShareListChanged keeps the same order.
  if (resized) Broadcast(kPassiveResize, generation_, false);
  if (operation == moWriteAll && list_->Count() > 1) Broadcast(kUpdateAll, extraInfo_, flags_ & sfAsynchronUpdate);
}

void TPBCustomShare::ShareListChanged(int index, TMultiOperation operation, bool resized) {
  // An entry deleted while this share is not closing belongs to somebody else, so the others hear
  // of a repair and not of a departure.
  if (operation == moDelete && !closing_) operation = moRepair;
  fromHandle_ = Handle();
  const qint32 code = index + operation * kOperationFactor;
  if (resized) Broadcast(kPassiveResize, generation_, false);
  if (!destroying_ && OnUpdateShareList) OnUpdateShareList(Handle(), index, operation);
  Broadcast(kShareList, code, false);
}

void TPBCustomShare::Broadcast(const QByteArray& message, qint32 lParam, bool asynchronous) {
  QList<TShareInfo> entries;
  // Reading the list can fail when it is damaged. The change itself is already made by then, so
  // only the notification is dropped.
  try {
    entries = list_->Infos();
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "share" << fullName_ << "cannot notify:" << e.what();
    return;
  }
  if (entries.size() <= 1 && (entries.isEmpty() || entries[0].Handle == Handle())) return;
  int own = -1;
  for (int i = 0; i < entries.size(); ++i)
    if (entries[i].Handle == Handle()) own = i;
  // In an update chain each share informs just the one after it in the list, and the last one
  // starts again at the top: of three entries, index 1 informs 2 and index 2 informs 0.
  const int next = own + 1 < entries.size() ? own + 1 : 0;
  // While this thread serves a sent message, its sender is waiting, so further notifications are
  // posted rather than adding another wait to that one.
  const bool post = asynchronous || window_->InSendMessage();
  for (int i = 0; i < entries.size(); ++i) {
    const TShareInfo& e = entries[i];
    if (e.Handle == Handle() || !TShareWindow::IsWindow(e.Handle)) continue;
    // Sent even where other messages would be posted, because the sender may go on only after each
    // participant has had its chance to change mappings.
    if (message == kPassiveResize) {
      window_->SendMessageTimeout(e.Handle, message, 0, lParam, gSendTimeoutMs);
      continue;
    }
    if (message == kUpdateAll && (!e.Receives || (function_ == sfUpdateChain && i != next))) continue;
    if (post)
      window_->PostMessage(e.Handle, message, Handle(), lParam);
    else
      window_->SendMessageTimeout(e.Handle, message, Handle(), lParam, gSendTimeoutMs);
  }
}

qint64 TPBCustomShare::HandleMessage(const QByteArray& message, qint32 wParam, qint32 lParam, bool sent) {
  qint64 result = 0;
  // An exception ends here and does not reach the window code. The sender then gets the answer as
  // far as it was set, which is 0 at first and which Open takes as a version conflict when it
  // asked for the version.
  try {
    ServeMessage(message, wParam, lParam, sent, &result);
  } catch (const std::exception& e) {
    qCWarning(lcAudio) << "share" << fullName_ << "failed serving" << message << ":" << e.what();
  }
  return result;
}

void TPBCustomShare::UnderNotificationHold(bool sent, bool& flag, const std::function<void()>& body) {
  // A synchronously sent notification is read without the mutex: its
  // sender holds it and waits.
  const bool wasInSend = inSend_;
  // While inSend_ is set, a handler that tries to write gets the recursion error from
  // TakeWriteHold. The former value is put back at the end, as notifications can nest.
  inSend_ = inSend_ || sent;
  try {
    TakeReadHold();
  } catch (...) {
    inSend_ = wasInSend;
    throw;
  }
  struct Restore {
    TPBCustomShare* s;
    bool& flag;
    bool inSend;
    ~Restore() {
      flag = false;
      s->ReleaseReadHold();
      s->inSend_ = inSend;
    }
  } restore{this, flag, wasInSend};
  body();
}

void TPBCustomShare::ServeMessage(const QByteArray& message, qint32 wParam, qint32 lParam, bool sent, qint64* result) {
  const bool serving = open_ && !closing_ && !destroying_;
  if (message == kUpdateAll) {
    if (!serving || function_ == sfWriter) return;
    fromHandle_ = wParam;
    extraInfo_ = lParam;
    UnderNotificationHold(sent, inHandler_, [&] {
      ReadAll();
      // Set after the read and cleared by the helper, so Repair keeps away while the event handler
      // runs.
      inHandler_ = true;
      if (OnUpdateAll) OnUpdateAll(wParam, lParam);
    });
  } else if (message == kShareList) {
    if (!serving) return;
    UnderNotificationHold(sent, shareListUpdate_, [&] {
      fromHandle_ = wParam;
      shareListUpdate_ = true;
      // The sender changed the list, so the positions held here are stale and must be rebuilt
      // before the handler looks at an entry.
      list_->Reindex();
      if (lParam >= 0 && OnUpdateShareList)
        OnUpdateShareList(wParam, lParam % kOperationFactor, static_cast<TMultiOperation>(lParam / kOperationFactor));
    });
  } else if (message == kExtraInfo) {
    if (serving) *result = extraInfo_;
  } else if (message == kPassiveResize) {
    if (open_ && lParam >= 0 && lParam <= 2) FollowResize(lParam);
  } else if (message == kNameSuffix) {
    if (open_) *result = generation_;
  } else if (message == kRemoteControl) {
    if (!closing_ && !destroying_ && OnRemoteControl) OnRemoteControl(wParam, lParam);
  } else if (message == kLazyOpen) {
    // Lets another participant open this share by message; one that is already open ignores it.
    if (!open_) Open();
  } else if (message == kVersion) {
    if (open_) *result = wParam == VersionNumber() ? 1 : 0;
  }
}

// --- resizing -------------------------------------------------------------------------

void TPBCustomShare::Resize(TPBSingleShareManager* block, int capacity) {
  resizing_ = true;
  struct Done {
    TPBCustomShare* s;
    ~Done() {
      s->ReleaseWriteHold();
      s->resizing_ = false;
    }
  };
  // Usually nests in the hold of the manager that asked for the room. The guard is made after it,
  // so a hold that was refused is not released.
  TakeWriteHold();
  Done done{this};
  const int dataCapacity = block == data_.get() ? capacity : data_->Stream().Capacity();
  const int listCapacity = block == list_.get() ? capacity : list_->Stream().Capacity();
  // Names cycle through generations 0, 1, 2 and 0 again, so the new mapping exists under another
  // name while the others still view the old one.
  const int next = (generation_ + 1) % 3;
  TSharedMapping fresh;
  QString error;
  // Under the write hold every live participant uses the current generation,
  // so a file of the next one can only be a leftover.
  if (!fresh.Recreate(ObjectName(QString::number(next)), qint64(dataCapacity) + listCapacity + 20, &error))
    throw EShareException(error);
  uint8_t* to = fresh.Data();
  // The count moves along, so that holds taken on the old mapping can be released on the new one.
  SharedStore(reinterpret_cast<int32_t*>(to), SharedLoad(Readers()));
  auto copyBlock = [&](TPBSingleShareManager* m, qint64 at, int newCapacity) {
    // A block's capacity and size, four bytes each, precede its bytes. When a block shrinks, at
    // most the new capacity is copied. For 8192 bytes of data the list block goes to 12 + 8192 =
    // 8204, and with 16384 bytes of list the mapping has 24596 in all, hence the 20 above.
    const QByteArray bytes = m->Stream().Bytes().left(newCapacity);
    SharedStore(reinterpret_cast<int32_t*>(to + at), newCapacity);
    SharedStore(reinterpret_cast<int32_t*>(to + at + 4), static_cast<int32_t>(bytes.size()));
    std::memcpy(to + at + 8, bytes.constData(), static_cast<size_t>(bytes.size()));
  };
  copyBlock(data_.get(), 4, dataCapacity);
  copyBlock(list_.get(), 12 + qint64(dataCapacity), listCapacity);
  // The old file goes: the others follow to the new name, and keep their
  // view of the old one until then.
  mapping_.RemoveIfOwn();
  mapping_ = std::move(fresh);
  generation_ = next;
  data_->Bind(mapping_.Data(), mapping_.Size(), 4);
  list_->Bind(mapping_.Data(), mapping_.Size(), data_->Stream().EndOffset());
  list_->Reindex();
  qCDebug(lcAudio) << "share" << fullName_ << "resized to generation" << generation_ << "data" << dataCapacity << "list"
                   << listCapacity;
}

void TPBCustomShare::FollowResize(int generation) {
  following_ = true;
  // Keeps other messages from being served while the blocks change mappings; the guard below opens
  // the share again on every way out.
  open_ = false;
  struct Done {
    TPBCustomShare* s;
    ~Done() {
      s->open_ = true;
      s->following_ = false;
    }
  } done{this};
  QString error;
  TSharedMapping fresh;
  // Opened into a local first, so if it fails the old mapping stays in use with its generation.
  if (!fresh.Open(ObjectName(QString::number(generation)), &error)) throw EShareException(error);
  mapping_ = std::move(fresh);
  generation_ = generation;
  data_->Bind(mapping_.Data(), mapping_.Size(), 4);
  list_->Bind(mapping_.Data(), mapping_.Size(), data_->Stream().EndOffset());
  const bool wasInSend = inSend_;
  // Reindex takes a read hold. The resizing share has the mutex and waits for this answer, so the
  // hold must skip the mutex.
  inSend_ = true;
  try {
    list_->Reindex();
  } catch (...) {
    inSend_ = wasInSend;
    throw;
  }
  inSend_ = wasInSend;
}

// --- repair ---------------------------------------------------------------------------

void TPBCustomShare::StartRepairTimer() {
  // The timer fires once and is started again at the end of each turn, so turns do not pile up.
  if (open_ && (flags_ & sfAutoRepairList)) repairTimer_->start(gRepairIntervalMs);
}

void TPBCustomShare::Repair() {
  // The timer can fire while messages are served in the middle of another operation; the list is
  // then left alone until the next turn.
  if (closing_ || shareListUpdate_ || reading_ || resizing_ || following_ || inHandler_ || shareListOp_ || writing_) {
    StartRepairTimer();
    return;
  }
  const int state = LockState();
  if (state == 3 || state == 4) {
    StartRepairTimer();
    return;
  }
  if (!open_) return;
  try {
    const QList<TShareInfo> entries = list_->Infos();
    for (int i = 0; i < entries.size(); ++i) {
      const qint32 h = entries[i].Handle;
      if (h == Handle() || h == 0) continue;
      // A handle may exist and still not be a participant, since its share may have closed or the
      // number may belong to another window, so the title has to say "-Open" as well.
      if (TShareWindow::IsWindow(h) && TShareWindow::WindowTitle(h).contains(QStringLiteral("-Open"))) continue;
      qCInfo(lcAudio) << "share" << fullName_ << "removes the entry of participant" << h << "(process"
                      << entries[i].ProcessId << "), which is gone";
      while (SharedLoad(Readers()) > qMax(0, static_cast<int>(entries.size()) - 2)) SharedDecrement(Readers());
      // A participant that died reading leaves its count behind, and a writer would wait for it in
      // vain. The loop lowers the count to the entries other than the gone one and this one: with
      // three entries, 2 becomes 1. At zero the event is set by hand, as the last release would
      // have done.
      if (SharedLoad(Readers()) == 0) event_.Set();
      inSend_ = false;
      TWriteHold hold(*this);
      // Looked up again under the write hold, because another participant may have removed the
      // entry since the list was read.
      const int index = list_->IndexOf(h);
      if (index >= 0) {
        shareListOp_ = true;
        list_->Delete(index);
        shareListOp_ = false;
      }
      // One entry per turn: the deletion shifts the list, and the copy read above no longer
      // matches it.
      break;
    }
  } catch (const std::exception& e) {
    shareListOp_ = false;
    qCWarning(lcAudio) << "share" << fullName_ << "repair failed:" << e.what();
  }
  StartRepairTimer();
}

// --- remote control -------------------------------------------------------------------

void TPBCustomShare::SendRemoteControl(int param, qint32 toHandle, bool asynchronous, bool allWindows) {
  if (toHandle != 0 && toHandle == Handle()) return;
  const bool post = asynchronous || window_->InSendMessage();
  auto deliver = [&](qint32 to) {
    if (post)
      window_->PostMessage(to, kRemoteControl, Handle(), param);
    else
      window_->SendMessageTimeout(to, kRemoteControl, Handle(), param, gSendTimeoutMs);
  };
  // A handle that is no longer a window is not an error; the command then goes to the others in
  // the ways below.
  if (toHandle != 0 && TShareWindow::IsWindow(toHandle)) {
    deliver(toHandle);
    return;
  }
  // A closed share has no list to go by, so it finds the open ones by their window title. With
  // allWindows closed shares of the same name are reached too.
  if (allWindows || !open_) {
    const QString openTitle = fullName_ + QStringLiteral("-Open");
    for (const TWindowEntry& e : TShareWindow::EnumWindows(QString::fromLatin1(kShareWindowClass))) {
      if (e.Handle == Handle()) continue;
      if (e.Title == openTitle || (allWindows && e.Title == fullName_)) deliver(e.Handle);
    }
    return;
  }
  Broadcast(kRemoteControl, param, post);
}

}  // namespace talmaro
