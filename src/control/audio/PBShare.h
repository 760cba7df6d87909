#pragma once
// The component through which a participant joins a named shared-memory
// channel: it owns the channel's mapping, lock and event, a hidden
// notification window, the data block and the share list of participants,
// and tells the other participants of every change through their windows.
// All of one share runs on the thread that created it.

#include <QBuffer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "control/audio/PBShareManager.h"
#include "platform/SharedObjects.h"

class QTimer;

namespace talmaro {

class TShareWindow;

enum TShareFlag : int {
  sfAsynchronUpdate = 1,
  sfAutoRepairList = 2,
  sfInterProcess = 4,
  sfNeverResizeDown = 8,
  sfUpdateOnOpen = 16,
};
enum TShareFunction : int { sfReader = 0, sfAutoSwitch, sfWriter, sfUpdateChain };

// The class of every share's hidden window.
inline constexpr const char* kShareWindowClass = "TPBShareWindow";

class TPBCustomShare : public QObject, public TShareLock {
 public:
  explicit TPBCustomShare(QObject* parent = nullptr);
  ~TPBCustomShare() override;

  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int value);
  int Flags() const { return flags_; }
  void SetFlags(int flags);
  TShareFunction ShareFunction() const { return function_; }
  void SetShareFunction(TShareFunction function);
  QString ShareName() const { return shareName_; }
  void SetShareName(const QString& name);
  QString FullName() const { return fullName_; }
  static QString Version() { return QStringLiteral("5.10.00.00"); }
  static int VersionNumber();
  int TotalSize() const { return allocBy_ + 16384 + 20; }

  std::function<void(bool firstShare)> OnOpen;
  std::function<void(bool lastShare)> OnClosing;
  std::function<void(qint32 fromHandle, int extraInfo)> OnUpdateAll;
  std::function<void(qint32 fromHandle, int index, TMultiOperation operation)> OnUpdateShareList;
  std::function<void(qint32 fromHandle, int param)> OnRemoteControl;
  TDoReadAllEvent OnDoReadAll;
  TDoWriteAllEvent OnDoWriteAll;

  bool Open();
  bool Close();
  virtual void ReadAll();
  virtual void WriteAll();
  virtual void WriteSize(int fourByteValues, int bytes);
  void Clear();
  void LoadFromFile(const QString& fileName);
  void LoadFromStream(const QByteArray& source);
  void SaveToFile(const QString& fileName);
  QByteArray SaveToStream();
  void SendRemoteControl(int param, qint32 toHandle, bool asynchronous, bool allWindows);

  bool IsOpen() const { return open_; }
  bool IsFirst() const { return first_; }
  qint32 Handle() const;
  qint32 FromHandle() const { return fromHandle_; }
  int ExtraInfo() const { return extraInfo_; }
  int Generation() const { return generation_; }
  int OwnIndex();
  QList<TShareInfo> ShareList();
  // 4 this share writes, 3 another holds the mutex, 2 this share reads,
  // 1 another reads, 0 nobody holds anything.
  int LockState();
  // The shared reader count.
  int ReaderCount() const;

  // The repair turn's interval (10000 ms), the longest wait for the
  // channel's lock (10000 ms) and for the answer to a sent window message
  // (5000 ms), for every share of the process.
  static void SetRepairInterval(int ms);
  static void SetLockTimeout(int ms);
  static void SetSendTimeout(int ms);

  // The holds of the channel's lock.
  void TakeReadHold() override;
  void ReleaseReadHold() override;
  void TakeWriteHold() override;
  void ReleaseWriteHold() override;

 private:
  qint64 HandleMessage(const QByteArray& message, qint32 wParam, qint32 lParam, bool sent);
  void ServeMessage(const QByteArray& message, qint32 wParam, qint32 lParam, bool sent, qint64* result);
  // Runs Body under a read hold taken for a notification, Flag cleared after.
  void UnderNotificationHold(bool sent, bool& flag, const std::function<void()>& body);
  void DataChanged(int index, TMultiOperation operation, bool resized);
  void ShareListChanged(int index, TMultiOperation operation, bool resized);
  void Broadcast(const QByteArray& message, qint32 lParam, bool asynchronous);
  void Resize(TPBSingleShareManager* block, int capacity);
  void FollowResize(int generation);
  void Repair();
  void StartRepairTimer();
  bool WaitMutexServing();
  void WaitEventServing();
  void AccountDeadHolder();
  void FreeObjects(bool removeFiles);
  int32_t* Readers() const;
  QString ObjectName(const QString& suffix) const { return fullName_ + suffix; }
  void SetFullName();

  TShareWindow* window_;
  QTimer* repairTimer_;
  int allocBy_ = 4096;
  int flags_ = sfAutoRepairList | sfInterProcess | sfUpdateOnOpen;
  TShareFunction function_ = sfAutoSwitch;
  QString shareName_;
  QString fullName_;

  TSharedMutex mutex_;
  TSharedEvent event_;
  TSharedMapping mapping_;
  QBuffer scratch_;
  std::unique_ptr<TPBSingleShareManager> data_;
  std::unique_ptr<TPBShareInfoManager> list_;

  int generation_ = 0;
  qint32 fromHandle_ = 0;
  int extraInfo_ = 0;
  int writeCount_ = 0;
  int readCount_ = 0;
  bool inSend_ = false;
  bool mutexHeldPlain_ = false;  // Open's own wait, taken over by its write hold
  bool closing_ = false, destroying_ = false, first_ = false, open_ = false, opening_ = false;
  bool shareListUpdate_ = false, reading_ = false, resizing_ = false, following_ = false;
  bool inHandler_ = false, shareListOp_ = false, writing_ = false;
};

// The concrete share with the read and write events.
class TPBShareSingle : public TPBCustomShare {
 public:
  using TPBCustomShare::TPBCustomShare;
  void ReadAll() override { TPBCustomShare::ReadAll(); }
  void WriteAll() override { TPBCustomShare::WriteAll(); }
  void WriteSize(int fourByteValues, int bytes) override { TPBCustomShare::WriteSize(fourByteValues, bytes); }
};

}  // namespace talmaro
