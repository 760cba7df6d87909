#pragma once
// Named objects shared between the processes of one user: a memory mapping,
// a mutex and a manual-reset event, each a file of mode 0600 in the user's
// runtime folder ($XDG_RUNTIME_DIR). The folder is used only when it belongs
// to the user and is closed to everybody else; no object file is opened
// through a link, and an object file that is not the user's own regular file
// of mode 0600 is refused. The mutex is a process-shared robust mutex, so
// that the death of its holder is reported to the next one who takes it.

#include <QString>
#include <cstdint>
#include <utility>

namespace talmaro {

// The user's runtime folder, or empty with Error set when it is missing or
// not safe (another owner, open to the group or others, a link).
QString UserRuntimeFolder(QString* error = nullptr);

// A mapping of a file of the runtime folder, mapped whole for reading and
// writing.
class TSharedMapping {
 public:
  TSharedMapping() = default;
  ~TSharedMapping();
  TSharedMapping(const TSharedMapping&) = delete;
  TSharedMapping& operator=(const TSharedMapping&) = delete;
  TSharedMapping(TSharedMapping&& other) noexcept { *this = std::move(other); }
  TSharedMapping& operator=(TSharedMapping&& other) noexcept;

  // Creates the mapping Name of Size bytes, or opens it when it exists
  // (Existed is then set and its own size kept). A new mapping is zero-filled.
  bool Create(const QString& name, qint64 size, bool* existed, QString* error);
  // A fresh mapping of Size zero bytes, whatever was there before.
  bool Recreate(const QString& name, qint64 size, QString* error);
  // Opens an existing mapping.
  bool Open(const QString& name, QString* error);
  void Close();
  // Removes the object's file when it is still the one this mapping opened.
  void RemoveIfOwn();
  static void Remove(const QString& name);

  bool IsOpen() const { return data_ != nullptr; }
  uint8_t* Data() const { return data_; }
  qint64 Size() const { return size_; }

 private:
  bool MapFd(int fd, const QString& name, QString* error);
  uint8_t* data_ = nullptr;
  qint64 size_ = 0;
  QString path_;
  uint64_t inode_ = 0;
};

enum class TLockResult { Locked, Abandoned, TimedOut, Failed };

// A mutex between processes, named after its file.
class TSharedMutex {
 public:
  TSharedMutex() = default;
  ~TSharedMutex();
  TSharedMutex(const TSharedMutex&) = delete;
  TSharedMutex& operator=(const TSharedMutex&) = delete;

  // Created tells whether this call made it (the first opener).
  bool Open(const QString& name, bool* created, QString* error);
  void Close();
  bool IsOpen() const { return state_ != nullptr; }
  // Waits at most TimeoutMs (0: only tries). Abandoned: taken, its former
  // holder died holding it.
  TLockResult Lock(int timeoutMs);
  void Unlock();

 private:
  struct State;
  State* state_ = nullptr;
};

// A manual-reset event between processes.
class TSharedEvent {
 public:
  TSharedEvent() = default;
  ~TSharedEvent();
  TSharedEvent(const TSharedEvent&) = delete;
  TSharedEvent& operator=(const TSharedEvent&) = delete;

  bool Open(const QString& name, bool* created, QString* error);
  void Close();
  bool IsOpen() const { return state_ != nullptr; }
  void Set();
  void Reset();
  // True when it is set within TimeoutMs.
  bool Wait(int timeoutMs);

 private:
  struct State;
  State* state_ = nullptr;
};

// 32-bit atomic operations on a shared integer.
int32_t SharedIncrement(int32_t* value);
int32_t SharedDecrement(int32_t* value);
int32_t SharedLoad(const int32_t* value);
void SharedStore(int32_t* value, int32_t to);

}  // namespace talmaro
