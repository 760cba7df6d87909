/*
 * Keeps a block of shared memory as one content or as a list of items, each a four-byte length
 * followed by its bytes. A write takes the lock, lets a handler fill either the scratch buffer or
 * the writer, has the block resized through OnRequestResizeShare if needed, and calls OnDataChange
 * with the lock still held. Lists find their items through positions_, a local index that Reindex
 * must rebuild after each change to the shared bytes. The share list builds on this and stores one
 * encoded TShareInfo per participant.
 */
#include "control/audio/PBShareManager.h"

#include <QtEndian>
#include <climits>

namespace talmaro {

namespace {

const QString kNoDataChange = QStringLiteral("PBShareManager: OnDataChange Event not assigned !");

// Reads the fields of one item, never past its end.
class TItemReader {
 public:
  explicit TItemReader(const QByteArray& bytes) : bytes_(bytes) {}
  int32_t Integer() {
    Need(4);
    const auto v = qFromLittleEndian<int32_t>(bytes_.constData() + pos_);
    pos_ += 4;
    return v;
  }
  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  QByteArray String() {
    // The length comes from shared memory, so a negative one is refused before it can move the
    // position backwards.
    const int32_t len = Integer();
    if (len < 0) Fail();
    Need(len);
    const QByteArray s = bytes_.mid(pos_, len);
    pos_ += len;
    return s;
  }

 private:
  void Need(qint64 n) {
    // The sum is formed in 64 bits, so even the largest length cannot wrap around and pass the
    // test.
    if (pos_ + n > bytes_.size()) Fail();
  }
  [[noreturn]] static void Fail() {
    throw EShareException(QStringLiteral("PBShareManager - a share-list item runs past its end"));
  }
  const QByteArray& bytes_;
  qsizetype pos_ = 0;
};

void ClearScratch(QBuffer& scratch) {
  scratch.buffer().clear();
  scratch.seek(0);
}

}  // namespace

// Six integers and two flag bytes make 26 bytes, and the three texts come on top. The order must
// stay the same as in DecodeShareInfo and WriteInfoFields, as nothing in the item names its
// fields.
QByteArray EncodeShareInfo(const TShareInfo& info) {
  QByteArray out;
  auto integer = [&out](int32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
  };
  auto string = [&](const QByteArray& s) {
    integer(static_cast<int32_t>(s.size()));
    out.append(s);
  };
  string(info.Version);
  integer(info.Handle);
  integer(info.ProcessId);
  integer(info.ThreadId);
  string(info.ExeName);
  string(info.ModuleName);
  out.append(static_cast<char>(info.IsLibrary ? 1 : 0));
  out.append(static_cast<char>(info.Receives ? 1 : 0));
  return out;
}

TShareInfo DecodeShareInfo(const QByteArray& item) {
  TItemReader r(item);
  TShareInfo info;
  info.Version = r.String();
  info.Handle = r.Integer();
  info.ProcessId = r.Integer();
  info.ThreadId = r.Integer();
  info.ExeName = r.String();
  info.ModuleName = r.String();
  info.IsLibrary = r.Byte() != 0;
  info.Receives = r.Byte() != 0;
  return info;
}

// --- single ---------------------------------------------------------------------------

TPBSingleShareManager::TPBSingleShareManager(TShareLock& lock, QBuffer& scratch, int allocBy)
    : lock_(lock), scratch_(scratch), stream_(lock), reader_(stream_), writer_(stream_), allocBy_(allocBy) {}

void TPBSingleShareManager::Bind(uint8_t* view, qint64 viewSize, qint64 offset, int newCapacity) {
  stream_.Bind(view, viewSize, offset, newCapacity);
}

bool TPBSingleShareManager::EnsureCapacity(qint64 n) {
  if (Destroying) return false;
  const qint64 c = stream_.Capacity();
  const qint64 a = allocBy_;
  // Room is kept while the content fits and less than one further unit is spare. With a unit of
  // 4096 and a capacity of 12288, 8192 bytes stay where they are, but 8000 lead to a smaller block
  // unless NeverResizeDown is set.
  if (n <= c && (NeverResizeDown || n >= c - a)) return false;
  if (!OnRequestResizeShare)
    throw EShareException(QStringLiteral("PBShareManager: OnRequestResizeShare event not assigned !"));
  // Rounds up to the next full unit above n: 5000 gives 4096 * 2 = 8192. The result lies within
  // one unit of n, so the same size does not ask for another resize.
  const qint64 capacity = a * (n / a + 1);
  if (capacity > INT_MAX / 2) throw EShareException(QStringLiteral("PBShareManager - the content is too large"));
  OnRequestResizeShare(this, static_cast<int>(capacity));
  return true;
}

// The handler has two ways. It can fill the scratch buffer, whose size is then taken as it is, or
// call WriteSize and use the writer for exactly that many bytes. Once WriteSize was called, the
// scratch content is not used.
void TPBSingleShareManager::WriteAll(int& extraInfo, const TDoWriteAllEvent& onDoWriteAll) {
  if (!onDoWriteAll) throw EShareException(QStringLiteral("PBShareManager: OnDoWriteAll Event not assigned !"));
  if (!OnDataChange) throw EShareException(kNoDataChange);
  TWriteHold hold(lock_);
  ClearScratch(scratch_);
  sizeGiven_ = false;
  specifiedSize_ = 0;
  resized_ = false;
  stream_.Seek(0);
  const quint64 writes = stream_.Writes();
  inWriteAll_ = true;
  try {
    onDoWriteAll(scratch_, writer_, extraInfo);
  } catch (...) {
    inWriteAll_ = false;
    ClearScratch(scratch_);
    throw;
  }
  inWriteAll_ = false;
  // A position of 0 does not prove that nothing was written, since the handler may have moved
  // back; the count of writes shows that case.
  const int p = stream_.Position();
  if ((p > 0 || stream_.Writes() != writes) && !sizeGiven_) {
    ClearScratch(scratch_);
    throw EShareException(
        QStringLiteral("PBShareManager - OnDoWriteAll: When using Writer you must first call 'WriteSize' !"));
  }
  // On the scratch way both values are 0 and the test passes. On the writer way the position must
  // have reached the announced size.
  if (p != specifiedSize_) {
    ClearScratch(scratch_);
    throw EShareException(QStringLiteral("PBShareManager - OnDoWriteAll: The specified and actual size differs !"));
  }
  if (!sizeGiven_) {
    const QByteArray content = scratch_.data();
    // WriteSize refuses calls from outside a handler, so the flag is raised again for this one
    // call.
    inWriteAll_ = true;
    WriteSize(static_cast<int>(content.size()));
    inWriteAll_ = false;
    writer_.WriteBuffer(content.constData(), static_cast<int>(content.size()));
    ClearScratch(scratch_);
  }
  // Comes last and inside the hold, so the others are told about finished content that nobody can
  // change meanwhile.
  OnDataChange(extraInfo, moWriteAll, resized_);
}

void TPBSingleShareManager::WriteSize(int n) {
  if (!inWriteAll_ || sizeGiven_ || n < 0)
    throw EShareException(QStringLiteral(
        "PBShareManager: 'WriteSize' may only be called (once)\nfrom inside TDoWriteAll event-handlers !"));
  sizeGiven_ = true;
  specifiedSize_ = n;
  // Capacity comes before the size, because a resize binds the stream to another mapping and the
  // new size has to be set there.
  if (EnsureCapacity(n)) resized_ = true;
  stream_.SetSize(n);
  stream_.Seek(0);
}

void TPBSingleShareManager::ReadAll(qint32 fromHandle, int extraInfo, const TDoReadAllEvent& onDoReadAll) {
  if (!onDoReadAll) throw EShareException(QStringLiteral("PBShareManager: OnDoReadAll Event not assigned !"));
  TReadHold hold(lock_);
  ClearScratch(scratch_);
  // The handler gets the same content twice, as a copy in the scratch buffer and through the
  // reader on the shared bytes, and may use either.
  scratch_.buffer() = stream_.Bytes();
  scratch_.seek(0);
  stream_.Seek(0);
  try {
    onDoReadAll(scratch_, reader_, fromHandle, extraInfo);
  } catch (...) {
    ClearScratch(scratch_);
    throw;
  }
  ClearScratch(scratch_);
}

void TPBSingleShareManager::Clear() {
  if (!OnDataChange) throw EShareException(kNoDataChange);
  TWriteHold hold(lock_);
  stream_.Clear();
  const bool resized = EnsureCapacity(0);
  Reindex();
  OnDataChange(-1, moWriteAll, resized);
}

void TPBSingleShareManager::LoadFromStream(const QByteArray& source) {
  if (!OnDataChange) throw EShareException(kNoDataChange);
  TWriteHold hold(lock_);
  // Emptied first, so a resize has no old content to carry over.
  stream_.Clear();
  const bool resized = EnsureCapacity(source.size());
  stream_.SetSize(static_cast<int>(source.size()));
  stream_.Seek(0);
  writer_.WriteBuffer(source.constData(), static_cast<int>(source.size()));
  Reindex();
  OnDataChange(-1, moWriteAll, resized);
}

QByteArray TPBSingleShareManager::SaveToStream() { return stream_.Bytes(); }

// --- multi ----------------------------------------------------------------------------

void TPBMultiShareManager::Reindex() {
  TReadHold hold(lock_);
  positions_.clear();
  const int size = stream_.Size();
  int pos = 0;
  while (pos < size) {
    int32_t n = 0;
    if (!stream_.PeekInt(pos, &n) || n < 0 || static_cast<qint64>(pos) + 4 + n > size) {
      positions_.clear();
      throw EShareException(QStringLiteral("PBShareManager - the item list is damaged at position %1").arg(pos));
    }
    positions_ << pos;
    pos += 4 + n;
  }
}

void TPBMultiShareManager::ClearItems() {
  positions_.clear();
  Clear();
}

// Common path of adding, inserting and rewriting an item. An index equal to the count starts at
// the end of the stream. The start is kept as an offset in itemStart_, so it stays valid when a
// resize changes the mapping.
void TPBMultiShareManager::WriteStep(int index, bool isNew, TMultiOperation operation,
                                     const TDoWriteItemEvent& onDoWriteItem) {
  if (!onDoWriteItem) throw EShareException(QStringLiteral("PBShareManager: OnDoWriteItem Event not assigned !"));
  if (!OnDataChange) throw EShareException(kNoDataChange);
  TWriteHold hold(lock_);
  ClearScratch(scratch_);
  itemIndex_ = index;
  itemIsNew_ = isNew;
  itemSizeGiven_ = false;
  itemSize_ = 0;
  resized_ = false;
  itemStart_ = index < Count() ? positions_[index] : stream_.Size();
  stream_.Seek(itemStart_);
  const int before = stream_.Position();
  const quint64 writes = stream_.Writes();
  inWriteItem_ = true;
  // The handler may have moved items through WriteItemSize before the error, so the index is
  // rebuilt from the bytes as they are now.
  auto fail = [this](const QString& text) {
    ClearScratch(scratch_);
    Reindex();
    throw EShareException(text);
  };
  try {
    onDoWriteItem(scratch_, index, writer_);
  } catch (...) {
    inWriteItem_ = false;
    ClearScratch(scratch_);
    Reindex();
    throw;
  }
  inWriteItem_ = false;
  if (!itemSizeGiven_ && (stream_.Position() != before || stream_.Writes() != writes))
    fail(QStringLiteral("PBShareManager: When using Writer you must first call 'WriteItemSize' !"));
  // The 4 is the length that WriteItemSize itself puts in front of the item.
  if (itemSizeGiven_ && stream_.Position() != itemStart_ + 4 + itemSize_)
    fail(QStringLiteral("PBShareManager: The specified and actual size differs !"));
  if (!itemSizeGiven_) {
    const QByteArray content = scratch_.data();
    if (content.isEmpty()) fail(QStringLiteral("PBSharemanager: ItemSize is zero !"));
    inWriteItem_ = true;
    WriteItemSize(static_cast<int>(content.size()));
    inWriteItem_ = false;
    writer_.WriteBuffer(content.constData(), static_cast<int>(content.size()));
  }
  ClearScratch(scratch_);
  Reindex();
  OnDataChange(index, operation, resized_);
}

void TPBMultiShareManager::WriteItemSize(int n) {
  if (!inWriteItem_ || itemSizeGiven_ || n < 0)
    throw EShareException(QStringLiteral(
        "PBShareManager: 'WriteItemSize' may only be called (once)\nfrom inside TDoWriteItem event-handlers !"));
  itemSizeGiven_ = true;
  itemSize_ = n;
  const int size = stream_.Size();
  int oldTotal = 0;
  if (!itemIsNew_) {
    int32_t oldN = 0;
    if (!stream_.PeekInt(itemStart_, &oldN) || oldN < 0) oldN = 0;
    oldTotal = 4 + oldN;
  }
  // The change in total length, with the prefix counted. Rewriting a 10-byte item with 16 bytes
  // gives 4 + 16 - 14 = 6, so what follows moves from start + 14 to start + 20. A new item has no
  // old length, and the change is its whole 4 + n.
  const qint64 delta = 4 + static_cast<qint64>(n) - oldTotal;
  const int from = itemStart_ + oldTotal;
  const qint64 newSize = size + delta;
  if (delta > 0) {
    // Room is made while the list is still whole, because the resize walks through its items
    // again. The size is then raised before the move, whose target reaches past the old end.
    if (EnsureCapacity(newSize)) resized_ = true;
    if (newSize > stream_.Capacity())
      throw EShareException(QStringLiteral("PBShareManager - the item does not fit the block"));
    stream_.SetSize(static_cast<int>(newSize));
    stream_.Move(from, static_cast<int>(from + delta), size - from);
  } else if (delta < 0) {
    // The other way round when shrinking: the tail moves down before the size is cut, or its last
    // bytes would fall outside the stream.
    stream_.Move(from, static_cast<int>(from + delta), size - from);
    stream_.SetSize(static_cast<int>(newSize));
    if (EnsureCapacity(newSize)) resized_ = true;
  }
  stream_.Seek(itemStart_);
  writer_.WriteInteger(n);
}

int TPBMultiShareManager::Add(const TDoWriteItemEvent& onDoWriteItem) {
  // Taken before the count is read, so no other participant can append between choosing the index
  // and writing there. WriteStep's own hold nests in it.
  TWriteHold hold(lock_);
  const int index = Count();
  WriteStep(index, true, moAdd, onDoWriteItem);
  return index;
}

void TPBMultiShareManager::Insert(int index, const TDoWriteItemEvent& onDoWriteItem) {
  // Needs an existing item to go in front of; appending is left to Add.
  if (index < 0 || index >= Count())
    throw EShareException(QStringLiteral("PBShareManager: Insert Index out of range !"));
  WriteStep(index, true, moInsert, onDoWriteItem);
}

void TPBMultiShareManager::WriteItem(int index, const TDoWriteItemEvent& onDoWriteItem) {
  if (index < 0 || index >= Count())
    throw EShareException(QStringLiteral("PBShareManager: Write Index out of range (%1) !").arg(index));
  WriteStep(index, false, moWrite, onDoWriteItem);
}

void TPBMultiShareManager::Delete(int index) {
  if (index < 0 || index >= Count()) throw ERangeError(QStringLiteral("PBShareManager: Index out of range !"));
  if (!OnDataChange) throw EShareException(kNoDataChange);
  TWriteHold hold(lock_);
  const int pos = positions_[index];
  int32_t n = 0;
  stream_.PeekInt(pos, &n);
  const int size = stream_.Size();
  const int from = pos + 4 + n;
  // Closes the gap with the items behind it. With items of 5 and 3 bytes, deleting the first moves
  // 7 bytes from 9 to 0 and leaves a size of 7. The size is cut before the capacity is checked, so
  // a resize copies just what remains.
  stream_.Move(from, pos, size - from);
  stream_.SetSize(size - (4 + n));
  const bool resized = EnsureCapacity(size - (4 + n));
  Reindex();
  OnDataChange(index, moDelete, resized);
}

void TPBMultiShareManager::ReadItem(int index, const TDoReadItemEvent& onDoReadItem) {
  if (index < 0 || index >= Count())
    throw EShareException(QStringLiteral("PBShareManager: Read Index out of range (%1) !").arg(index));
  if (!onDoReadItem) throw EShareException(QStringLiteral("PBShareManager: OnDoReadItem Event not assigned !"));
  TReadHold hold(lock_);
  const int pos = positions_[index];
  int32_t n = 0;
  // positions_ is a local copy, so the length found there is tested against the shared stream
  // before it is used.
  if (!stream_.PeekInt(pos, &n) || n < 0 || static_cast<qint64>(pos) + 4 + n > stream_.Size())
    throw EShareException(QStringLiteral("PBShareManager - the item list is damaged at position %1").arg(pos));
  ClearScratch(scratch_);
  scratch_.buffer() = stream_.Bytes().mid(pos + 4, n);
  scratch_.seek(0);
  stream_.Seek(pos + 4);
  try {
    onDoReadItem(scratch_, n, index, reader_);
  } catch (...) {
    ClearScratch(scratch_);
    throw;
  }
  ClearScratch(scratch_);
}

QList<QByteArray> TPBMultiShareManager::Items() {
  TReadHold hold(lock_);
  QList<QByteArray> items;
  // One copy of the bytes serves all items, so the result shows the list at a single moment.
  const QByteArray bytes = stream_.Bytes();
  for (int pos : std::as_const(positions_)) {
    const int32_t n =
        static_cast<qint64>(pos) + 4 <= bytes.size() ? qFromLittleEndian<int32_t>(bytes.constData() + pos) : -1;
    if (n < 0 || static_cast<qint64>(pos) + 4 + n > bytes.size())
      throw EShareException(QStringLiteral("PBShareManager - the item list is damaged at position %1").arg(pos));
    items << bytes.mid(pos + 4, n);
  }
  return items;
}

// --- share list -----------------------------------------------------------------------

TShareInfo TPBShareInfoManager::GetInfo(int index) {
  TShareInfo info;
  ReadItem(index, [&info](QBuffer& stream, int, int, TPBReader&) { info = DecodeShareInfo(stream.data()); });
  return info;
}

QList<TShareInfo> TPBShareInfoManager::Infos() {
  QList<TShareInfo> infos;
  for (const QByteArray& item : Items()) infos << DecodeShareInfo(item);
  return infos;
}

// Decodes the whole list for each call and returns the first match, or -1. A damaged entry throws,
// even when it is not the one looked for.
int TPBShareInfoManager::IndexOf(qint32 handle) {
  const QList<TShareInfo> infos = Infos();
  for (int i = 0; i < infos.size(); ++i)
    if (infos[i].Handle == handle) return i;
  return -1;
}

namespace {

void WriteInfoFields(const TShareInfo& info, TPBMultiShareManager& manager, TPBWriter& w) {
  // The size must match the fields below to the byte, or WriteStep rejects the item. A version of
  // 10 characters and two paths of 20 give 26 + 50 = 76.
  manager.WriteItemSize(static_cast<int>(26 + info.Version.size() + info.ExeName.size() + info.ModuleName.size()));
  w.WriteString(info.Version);
  w.WriteInteger(info.Handle);
  w.WriteInteger(info.ProcessId);
  w.WriteInteger(info.ThreadId);
  w.WriteString(info.ExeName);
  w.WriteString(info.ModuleName);
  w.WriteByte(info.IsLibrary ? 1 : 0);
  w.WriteByte(info.Receives ? 1 : 0);
}

}  // namespace

// Current must be filled in beforehand, as its fields are written as they stand. WriteInfo later
// rewrites the entry from the same record, so a changed field need only be set there first.
int TPBShareInfoManager::AddInfo() {
  return Add([this](QBuffer&, int, TPBWriter& w) { WriteInfoFields(Current, *this, w); });
}

void TPBShareInfoManager::WriteInfo(int index) {
  WriteItem(index, [this](QBuffer&, int, TPBWriter& w) { WriteInfoFields(Current, *this, w); });
}

}  // namespace talmaro
