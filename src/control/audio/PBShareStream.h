#pragma once
// A stream over one block of the shared-memory channel (8 bytes header:
// capacity, size; then the bytes), and the typed reader and writer over it.
// Every access goes through the hold rules of the channel's lock. The block
// is bound to a view of the mapping with the capacity checked against the
// view, so that a damaged or hostile header never makes a read or a write
// leave the mapping.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace talmaro {

// Every error of the channel but one range error.
class EShareException : public std::runtime_error {
 public:
  explicit EShareException(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// A bad index given to Delete.
class ERangeError : public std::out_of_range {
 public:
  explicit ERangeError(const QString& text) : std::out_of_range(text.toStdString()) {}
};

// The holds of the channel's reader/writer lock, as the blocks take them.
class TShareLock {
 public:
  virtual ~TShareLock() = default;
  virtual void TakeReadHold() = 0;
  virtual void ReleaseReadHold() = 0;
  virtual void TakeWriteHold() = 0;
  virtual void ReleaseWriteHold() = 0;
};

// A lock that holds nothing: for a block read outside any channel.
class TNoShareLock : public TShareLock {
 public:
  void TakeReadHold() override {}
  void ReleaseReadHold() override {}
  void TakeWriteHold() override {}
  void ReleaseWriteHold() override {}
};

class TReadHold {
 public:
  explicit TReadHold(TShareLock& lock) : lock_(lock) { lock_.TakeReadHold(); }
  ~TReadHold() { lock_.ReleaseReadHold(); }
  TReadHold(const TReadHold&) = delete;
  TReadHold& operator=(const TReadHold&) = delete;

 private:
  TShareLock& lock_;
};

class TWriteHold {
 public:
  explicit TWriteHold(TShareLock& lock) : lock_(lock) { lock_.TakeWriteHold(); }
  ~TWriteHold() { lock_.ReleaseWriteHold(); }
  TWriteHold(const TWriteHold&) = delete;
  TWriteHold& operator=(const TWriteHold&) = delete;

 private:
  TShareLock& lock_;
};

class TPBShareStream {
 public:
  explicit TPBShareStream(TShareLock& lock) : lock_(lock) {}

  // Binds the stream to the block whose header lies at Offset of a view of
  // ViewSize bytes. Throws EShareException when the header's capacity does
  // not fit the view. With NewCapacity >= 0 the header is set to it first.
  void Bind(uint8_t* view, qint64 viewSize, qint64 offset, int newCapacity = -1);
  bool IsBound() const { return view_ != nullptr; }
  // Offset behind the block in the view.
  qint64 EndOffset() const { return offset_ + 8 + capacity_; }

  int Capacity() const { return capacity_; }
  // The size field, never outside 0..Capacity.
  int Size() const;
  int Position() const { return position_; }

  void SetCapacity(int capacity);
  void SetSize(int size);
  // Clamped into 0..Size.
  void Seek(qint64 position);

  int Read(void* buffer, int count);
  int Write(const void* buffer, int count);
  void Clear();
  void Move(int from, int to, int count);
  // The bytes of the block up to Size (under a read hold).
  QByteArray Bytes();
  // The 32-bit value at a block position, read without moving; false when
  // it does not lie within Size.
  bool PeekInt(int position, int32_t* value);
  // How many writes went through the stream; a handler's use of the writer
  // shows in it even where the position cannot move.
  quint64 Writes() const { return writes_; }

 private:
  int32_t* Header(int field) const;
  TShareLock& lock_;
  uint8_t* view_ = nullptr;
  qint64 offset_ = 0;
  int capacity_ = 0;
  int position_ = 0;
  quint64 writes_ = 0;
};

class TPBReader {
 public:
  explicit TPBReader(TPBShareStream& stream) : stream_(stream) {}
  // Each throws EShareException when the block ends before the value.
  void ReadBuffer(void* buffer, int count);
  uint8_t ReadByte();
  int32_t ReadInteger();
  QByteArray ReadString();

 private:
  TPBShareStream& stream_;
};

class TPBWriter {
 public:
  explicit TPBWriter(TPBShareStream& stream) : stream_(stream) {}
  // Each throws EShareException when the block has no room for the value.
  void WriteBuffer(const void* buffer, int count);
  void WriteByte(uint8_t value);
  void WriteInteger(int32_t value);
  void WriteString(const QByteArray& value);

 private:
  TPBShareStream& stream_;
};

}  // namespace talmaro
