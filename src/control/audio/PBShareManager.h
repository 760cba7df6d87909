#pragma once
// The block managers of the shared-memory channel: one block holding one
// whole content (the data block), one holding a list of length-prefixed
// items, and the share list whose items describe the participants.

#include <QBuffer>
#include <QList>
#include <QString>
#include <functional>

#include "control/audio/PBShareStream.h"

namespace talmaro {

enum TMultiOperation : int { moNone = 0, moWriteAll, moAdd, moDelete, moInsert, moWrite, moRepair };

// A participant of the channel, as its share-list item describes it.
struct TShareInfo {
  qint32 Handle = 0;
  qint32 ProcessId = 0;
  qint32 ThreadId = 0;
  QByteArray ExeName;
  QByteArray ModuleName;
  QByteArray Version;
  bool IsLibrary = false;
  bool Receives = false;
};

// The item bytes of a participant, and back. DecodeShareInfo throws
// EShareException when a field runs past the item.
QByteArray EncodeShareInfo(const TShareInfo& info);
TShareInfo DecodeShareInfo(const QByteArray& item);

using TDoWriteAllEvent = std::function<void(QBuffer& stream, TPBWriter& writer, int& extraInfo)>;
using TDoReadAllEvent = std::function<void(QBuffer& stream, TPBReader& reader, qint32 fromHandle, int extraInfo)>;
using TDoWriteItemEvent = std::function<void(QBuffer& stream, int index, TPBWriter& writer)>;
using TDoReadItemEvent = std::function<void(QBuffer& stream, int itemSize, int index, TPBReader& reader)>;

class TPBSingleShareManager {
 public:
  // (index or ExtraInfo, operation, resized)
  using TDataChange = std::function<void(int index, TMultiOperation operation, bool resized)>;
  // Asks the share for a new capacity of this block; the share rebinds both
  // blocks to the new mapping.
  using TRequestResize = std::function<void(TPBSingleShareManager* block, int capacity)>;

  TPBSingleShareManager(TShareLock& lock, QBuffer& scratch, int allocBy);
  virtual ~TPBSingleShareManager() = default;

  // Binds the block at Offset of the view; NewCapacity >= 0 when this
  // participant made the mapping.
  void Bind(uint8_t* view, qint64 viewSize, qint64 offset, int newCapacity = -1);
  virtual void Reindex() {}

  void WriteAll(int& extraInfo, const TDoWriteAllEvent& onDoWriteAll);
  void WriteSize(int n);
  void ReadAll(qint32 fromHandle, int extraInfo, const TDoReadAllEvent& onDoReadAll);
  void Clear();
  void LoadFromStream(const QByteArray& source);
  QByteArray SaveToStream();

  TPBShareStream& Stream() { return stream_; }
  int AllocBy() const { return allocBy_; }
  bool NeverResizeDown = false;
  bool Destroying = false;
  TDataChange OnDataChange;
  TRequestResize OnRequestResizeShare;

 protected:
  // True when the block was given a new capacity (the mapping replaced).
  bool EnsureCapacity(qint64 n);

  TShareLock& lock_;
  QBuffer& scratch_;
  TPBShareStream stream_;
  TPBReader reader_;
  TPBWriter writer_;
  int allocBy_;

 private:
  bool inWriteAll_ = false;
  bool sizeGiven_ = false;
  int specifiedSize_ = 0;
  bool resized_ = false;
};

class TPBMultiShareManager : public TPBSingleShareManager {
 public:
  using TPBSingleShareManager::TPBSingleShareManager;

  int Count() const { return static_cast<int>(positions_.size()); }
  int Add(const TDoWriteItemEvent& onDoWriteItem);
  void Insert(int index, const TDoWriteItemEvent& onDoWriteItem);
  void WriteItem(int index, const TDoWriteItemEvent& onDoWriteItem);
  void WriteItemSize(int n);
  void Delete(int index);
  void ReadItem(int index, const TDoReadItemEvent& onDoReadItem);
  // Rebuilds the index of item positions; throws EShareException (and
  // keeps no item) when an item runs past the list.
  void Reindex() override;
  void ClearItems();
  // The bytes of every item (under one read hold).
  QList<QByteArray> Items();

 private:
  void WriteStep(int index, bool isNew, TMultiOperation operation, const TDoWriteItemEvent& onDoWriteItem);

  QList<int> positions_;
  bool inWriteItem_ = false;
  bool itemSizeGiven_ = false;
  bool itemIsNew_ = false;
  int itemIndex_ = 0;
  int itemStart_ = 0;
  int itemSize_ = 0;
  bool resized_ = false;
};

class TPBShareInfoManager : public TPBMultiShareManager {
 public:
  using TPBMultiShareManager::TPBMultiShareManager;

  TShareInfo GetInfo(int index);
  int IndexOf(qint32 handle);
  QList<TShareInfo> Infos();
  // Appends or rewrites the item of Current.
  int AddInfo();
  void WriteInfo(int index);
  TShareInfo Current;
};

}  // namespace talmaro
