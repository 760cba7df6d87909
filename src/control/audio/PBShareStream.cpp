/*
 * Reads and writes one block of shared memory, an 8-byte header with capacity and size followed by
 * the bytes, with each copy bounded by the capacity that Bind checked against the view. Bind comes
 * first; the typed reader and writer then go through Read and Write and turn a short count into an
 * exception. The position belongs to this stream, while the size lies in shared memory and is read
 * afresh at each use. Writing does not grow the size, so a caller sets it before writing values in
 * sequence.
 */
#include "control/audio/PBShareStream.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/SharedObjects.h"

namespace talmaro {

int32_t* TPBShareStream::Header(int field) const { return reinterpret_cast<int32_t*>(view_ + offset_ + 4 * field); }

// Unbinds first, so a throw leaves the stream unbound with capacity 0. A block of capacity 100 at
// offset 8 needs a view of at least 116 bytes.
void TPBShareStream::Bind(uint8_t* view, qint64 viewSize, qint64 offset, int newCapacity) {
  view_ = nullptr;
  capacity_ = 0;
  if (!view || offset < 0 || offset % 4 != 0 || offset + 8 > viewSize)
    throw EShareException(QStringLiteral("PBShare - the block header lies outside the mapping"));
  auto* header = reinterpret_cast<int32_t*>(view + offset);
  if (newCapacity >= 0) SharedStore(header, newCapacity);
  const int32_t capacity = SharedLoad(header);
  if (capacity < 0 || offset + 8 + static_cast<qint64>(capacity) > viewSize)
    throw EShareException(QStringLiteral("PBShare - the block capacity %1 exceeds the mapping").arg(capacity));
  view_ = view;
  offset_ = offset;
  capacity_ = capacity;
  position_ = qBound(0, position_, Size());
}

int TPBShareStream::Size() const {
  if (!view_) return 0;
  return qBound(0, SharedLoad(Header(1)), capacity_);
}

// Never raises the header field above capacity_, which itself stays as it is until the next Bind.
void TPBShareStream::SetCapacity(int capacity) {
  TWriteHold hold(lock_);
  SharedStore(Header(0), qMin(capacity, capacity_));
}

void TPBShareStream::SetSize(int size) {
  TWriteHold hold(lock_);
  SharedStore(Header(1), qBound(0, size, capacity_));
}

void TPBShareStream::Seek(qint64 position) { position_ = static_cast<int>(std::clamp<qint64>(position, 0, Size())); }

int TPBShareStream::Read(void* buffer, int count) {
  if (!view_ || count <= 0) return 0;
  TReadHold hold(lock_);
  const int n = qMax(0, qMin(count, Size() - position_));
  if (n > 0) std::memcpy(buffer, view_ + offset_ + 8 + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int TPBShareStream::Write(const void* buffer, int count) {
  if (!view_ || count <= 0) return 0;
  TWriteHold hold(lock_);
  ++writes_;
  // The copy is bounded by the capacity but the position by the size: with size 0 and capacity
  // 100, four bytes land at 0 and the position stays 0, so the next write would overlay them.
  const int n = qMax(0, qMin(count, capacity_ - position_));
  if (n > 0) std::memcpy(view_ + offset_ + 8 + position_, buffer, static_cast<size_t>(n));
  position_ = qMin(position_ + n, Size());
  return n;
}

void TPBShareStream::Clear() {
  position_ = 0;
  if (!view_) return;
  TWriteHold hold(lock_);
  SharedStore(Header(1), 0);
  std::memset(view_ + offset_ + 8, 0, static_cast<size_t>(capacity_));
}

void TPBShareStream::Move(int from, int to, int count) {
  if (!view_) return;
  TWriteHold hold(lock_);
  const int size = Size();
  if (from < 0 || to < 0 || from > size) return;
  // With size 20, a move of 100 bytes from 12 takes 8. A target range that would pass the capacity
  // moves nothing, and the size stays as it was.
  count = qMin(count, size - from);
  if (count <= 0 || static_cast<qint64>(to) + count > capacity_) return;
  std::memmove(view_ + offset_ + 8 + to, view_ + offset_ + 8 + from, static_cast<size_t>(count));
}

QByteArray TPBShareStream::Bytes() {
  if (!view_) return {};
  TReadHold hold(lock_);
  return QByteArray(reinterpret_cast<const char*>(view_ + offset_ + 8), Size());
}

bool TPBShareStream::PeekInt(int position, int32_t* value) {
  // Takes no hold, so a caller that needs the value to be consistent with others takes one around
  // it.
  if (!view_ || position < 0 || static_cast<qint64>(position) + 4 > Size()) return false;
  *value = qFromLittleEndian<int32_t>(view_ + offset_ + 8 + position);
  return true;
}

// --- reader and writer ----------------------------------------------------------------

void TPBReader::ReadBuffer(void* buffer, int count) {
  if (count < 0 || stream_.Read(buffer, count) != count)
    throw EShareException(QStringLiteral("PBShareStream - read past the end of the block"));
}

uint8_t TPBReader::ReadByte() {
  uint8_t b = 0;
  ReadBuffer(&b, 1);
  return b;
}

int32_t TPBReader::ReadInteger() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return qFromLittleEndian<int32_t>(b);
}

QByteArray TPBReader::ReadString() {
  const int32_t len = ReadInteger();
  // The length is checked before the array is allocated, so a damaged one cannot ask for more than
  // the block still holds.
  if (len < 0 || len > stream_.Size() - stream_.Position())
    throw EShareException(QStringLiteral("PBShareStream - read past the end of the block"));
  QByteArray s(len, Qt::Uninitialized);
  ReadBuffer(s.data(), len);
  return s;
}

void TPBWriter::WriteBuffer(const void* buffer, int count) {
  if (count < 0 || stream_.Write(buffer, count) != count)
    throw EShareException(QStringLiteral("PBShareStream - write past the end of the block"));
}

void TPBWriter::WriteByte(uint8_t value) { WriteBuffer(&value, 1); }

void TPBWriter::WriteInteger(int32_t value) {
  uint8_t b[4];
  qToLittleEndian(value, b);
  WriteBuffer(b, 4);
}

void TPBWriter::WriteString(const QByteArray& value) {
  WriteInteger(static_cast<int32_t>(value.size()));
  WriteBuffer(value.constData(), static_cast<int>(value.size()));
}

}  // namespace talmaro
