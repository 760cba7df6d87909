/*
 * Turns files in the user's runtime folder into memory shared between processes, with a lock and
 * an event built on top. Opening a mapping, mutex or event goes through OpenObjectFile, which vets
 * the folder and the file before anything is mapped. Mutexes and events then pass through
 * MapObject, where one process initialises the object and the others wait for its ready mark. Both
 * lock through LockRobust, so a holder's death is repaired in one place. Closing only unmaps; the
 * file stays until a mapping's removal method unlinks it.
 */
#include "platform/SharedObjects.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "platform/PlatformLog.h"

namespace talmaro {

namespace {

// A file just sized by ftruncate holds 0 here, so a half-made object can't be mistaken for a
// finished one.
constexpr uint32_t kReady = 0x5a4c4d31;  // the creator finished the object

QString SystemError(int code) { return QString::fromLocal8Bit(strerror(code)); }

// Opens a file of the runtime folder, refusing links and files that are not
// the user's own of mode 0600. Created tells whether it was made here.
int OpenObjectFile(const QString& name, bool create, bool exclusive, bool* created, QString* error) {
  const QString folder = UserRuntimeFolder(error);
  if (folder.isEmpty()) return -1;
  // A slash would let the name lead out of the vetted folder.
  if (name.contains(QLatin1Char('/')) || name.isEmpty()) {
    if (error) *error = QStringLiteral("invalid object name");
    return -1;
  }
  const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
  int fd = -1;
  if (created) *created = false;
  if (create) {
    // O_EXCL makes the kernel pick one creator: of two processes racing here, one gets the
    // descriptor and the other EEXIST, which sends it on to the plain open below unless exclusive
    // was asked for.
    fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      if (created) *created = true;
    } else if (errno != EEXIST || exclusive) {
      if (error) *error = SystemError(errno);
      return -1;
    }
  }
  if (fd < 0) fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = SystemError(errno);
    return -1;
  }
  struct stat st {};
  // The check uses the open descriptor, not the path, so it judges the very file that will be
  // mapped. The mask 077 covers group and others: 0600 leaves 0 and passes, 0640 leaves 040 and is
  // refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    if (error) *error = QStringLiteral("%1 is not a private file of this user").arg(name);
    qCWarning(lcPlatform) << "shared object refused:" << name;
    return -1;
  }
  return fd;
}

// Makes the absolute time that the pthread timed calls expect, on the realtime clock they measure
// by. The nanoseconds must stay below one second, hence the carry: 1500 ms added at 700000000 ns
// gives 1200000000 ns, which becomes one more second and 200000000 ns.
timespec Deadline(int timeoutMs) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  ts.tv_sec += timeoutMs / 1000;
  ts.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
  if (ts.tv_nsec >= 1000000000L) {
    ts.tv_sec += 1;
    ts.tv_nsec -= 1000000000L;
  }
  return ts;
}

void InitRobustMutex(pthread_mutex_t* m) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
}

// Maps a small object of type T from its file; the creator initialises it.
template <typename T>
T* MapObject(const QString& name, bool* created, QString* error, void (*init)(T*)) {
  // T must have a uint32_t member named ready. Init runs in the creating process alone; a joiner
  // gets the pointer only after seeing kReady.
  bool made = false;
  const int fd = OpenObjectFile(name, true, false, &made, error);
  if (fd < 0) return nullptr;
  if (made && ::ftruncate(fd, sizeof(T)) != 0) {
    if (error) *error = SystemError(errno);
    ::close(fd);
    return nullptr;
  }
  // A joiner may come between the creator's open and its sizing.
  QElapsedTimer waited;
  // One clock serves both waits below, so a joiner spends about 2000 ms at most on sizing and
  // initialisation together.
  waited.start();
  struct stat st {};
  while (::fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(T)) && waited.elapsed() < 2000)
    QThread::usleep(200);
  if (st.st_size < static_cast<off_t>(sizeof(T))) {
    if (error) *error = QStringLiteral("%1 is damaged").arg(name);
    ::close(fd);
    return nullptr;
  }
  void* p = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    if (error) *error = SystemError(errno);
    return nullptr;
  }
  T* obj = static_cast<T*>(p);
  if (made) {
    init(obj);
    // The release store pairs with the joiner's acquire load: whoever reads kReady also sees
    // everything init wrote. Setting it earlier would let others lock an unfinished mutex.
    __atomic_store_n(&obj->ready, kReady, __ATOMIC_RELEASE);
  } else {
    while (__atomic_load_n(&obj->ready, __ATOMIC_ACQUIRE) != kReady && waited.elapsed() < 2000) QThread::usleep(200);
    if (__atomic_load_n(&obj->ready, __ATOMIC_ACQUIRE) != kReady) {
      if (error) *error = QStringLiteral("%1 is damaged").arg(name);
      ::munmap(p, sizeof(T));
      return nullptr;
    }
  }
  if (created) *created = made;
  return obj;
}

// Locks a robust mutex; a dead holder's lock is made consistent and taken.
TLockResult LockRobust(pthread_mutex_t* m, int timeoutMs) {
  int rc = 0;
  // Trylock reports a held mutex as EBUSY and timedlock as ETIMEDOUT; both come back as TimedOut.
  if (timeoutMs <= 0) {
    rc = pthread_mutex_trylock(m);
  } else {
    const timespec until = Deadline(timeoutMs);
    rc = pthread_mutex_timedlock(m, &until);
  }
  if (rc == 0) return TLockResult::Locked;
  if (rc == EOWNERDEAD) {
    // Without this call, unlocking would leave the mutex unusable for good. The caller now holds
    // the lock as with Locked, but the data it guards may be half changed.
    pthread_mutex_consistent(m);
    return TLockResult::Abandoned;
  }
  if (rc == ETIMEDOUT || rc == EBUSY) return TLockResult::TimedOut;
  qCWarning(lcPlatform) << "shared mutex failed:" << SystemError(rc);
  return TLockResult::Failed;
}

}  // namespace

QString UserRuntimeFolder(QString* error) {
  const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
  if (dir.isEmpty()) {
    if (error) *error = QStringLiteral("XDG_RUNTIME_DIR is not set");
    return {};
  }
  struct stat st {};
  // lstat looks at a link itself rather than its target, so a linked folder fails the directory
  // test.
  if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0) {
    if (error)
      *error =
          QStringLiteral("the runtime folder %1 is not the user's own private folder").arg(QString::fromLocal8Bit(dir));
    qCWarning(lcPlatform) << "runtime folder refused:" << dir;
    return {};
  }
  return QFile::decodeName(dir);
}

// --- mapping --------------------------------------------------------------------------

TSharedMapping::~TSharedMapping() { Close(); }

// The source is left with a null pointer, so its destructor unmaps nothing. The move constructor
// relies on the members' defaults, as Close runs here first.
TSharedMapping& TSharedMapping::operator=(TSharedMapping&& other) noexcept {
  if (this == &other) return *this;
  Close();
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  path_ = std::move(other.path_);
  inode_ = other.inode_;
  return *this;
}

// Takes over the descriptor and closes it on every path; the mapping outlives it. The inode is
// kept so that RemoveIfOwn can recognise the file later.
bool TSharedMapping::MapFd(int fd, const QString& name, QString* error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
    if (error) *error = QStringLiteral("%1 is empty").arg(name);
    ::close(fd);
    return false;
  }
  void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (p == MAP_FAILED) {
    if (error) *error = SystemError(errno);
    return false;
  }
  data_ = static_cast<uint8_t*>(p);
  size_ = st.st_size;
  inode_ = st.st_ino;
  path_ = UserRuntimeFolder() + QLatin1Char('/') + name;
  return true;
}

// Size counts only for a new file. When existed comes back true, Size() may differ from what was
// asked.
bool TSharedMapping::Create(const QString& name, qint64 size, bool* existed, QString* error) {
  Close();
  bool made = false;
  const int fd = OpenObjectFile(name, true, false, &made, error);
  if (fd < 0) return false;
  if (made && ::ftruncate(fd, size) != 0) {  // ftruncate fills with zeros
    if (error) *error = SystemError(errno);
    ::close(fd);
    return false;
  }
  if (existed) *existed = !made;
  return MapFd(fd, name, error);
}

bool TSharedMapping::Recreate(const QString& name, qint64 size, QString* error) {
  Close();
  // Unlinking only takes the name away: processes that still map the old file keep its memory and
  // share nothing with the new one.
  Remove(name);
  bool existed = false;
  if (!Create(name, size, &existed, error)) return false;
  if (existed) {  // somebody made it in between: it is not ours to trust
    Close();
    if (error) *error = QStringLiteral("%1 was created by another process meanwhile").arg(name);
    return false;
  }
  return true;
}

bool TSharedMapping::Open(const QString& name, QString* error) {
  Close();
  const int fd = OpenObjectFile(name, false, false, nullptr, error);
  if (fd < 0) return false;
  return MapFd(fd, name, error);
}

// The path and inode are kept, so RemoveIfOwn still works after closing.
void TSharedMapping::Close() {
  if (data_) ::munmap(data_, static_cast<size_t>(size_));
  data_ = nullptr;
  size_ = 0;
}

void TSharedMapping::RemoveIfOwn() {
  if (path_.isEmpty()) return;
  struct stat st {};
  const QByteArray path = QFile::encodeName(path_);
  // If another process has recreated the object, the name leads to a different inode and its file
  // is left in place.
  if (::lstat(path.constData(), &st) == 0 && st.st_ino == inode_) ::unlink(path.constData());
}

void TSharedMapping::Remove(const QString& name) {
  const QString folder = UserRuntimeFolder();
  if (folder.isEmpty() || name.contains(QLatin1Char('/'))) return;
  ::unlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData());
}

// --- mutex ----------------------------------------------------------------------------

struct TSharedMutex::State {
  // MapObject waits on this field. The layout is shared by every process that opens the name, so
  // they must all agree on it.
  uint32_t ready;
  pthread_mutex_t mutex;
};

TSharedMutex::~TSharedMutex() { Close(); }

bool TSharedMutex::Open(const QString& name, bool* created, QString* error) {
  Close();
  state_ = MapObject<State>(name, created, error, [](State* s) { InitRobustMutex(&s->mutex); });
  return state_ != nullptr;
}

void TSharedMutex::Close() {
  // The mutex is not destroyed, since other processes may still be using it.
  if (state_) ::munmap(state_, sizeof(State));
  state_ = nullptr;
}

TLockResult TSharedMutex::Lock(int timeoutMs) {
  if (!state_) return TLockResult::Failed;
  return LockRobust(&state_->mutex, timeoutMs);
}

// To be called by the thread whose Lock returned Locked or Abandoned.
void TSharedMutex::Unlock() {
  if (state_) pthread_mutex_unlock(&state_->mutex);
}

// --- event ----------------------------------------------------------------------------

struct TSharedEvent::State {
  uint32_t ready;
  // Guarded by the mutex; the condition variable only wakes waiters to look at it again.
  int32_t signalled;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
};

TSharedEvent::~TSharedEvent() { Close(); }

bool TSharedEvent::Open(const QString& name, bool* created, QString* error) {
  Close();
  state_ = MapObject<State>(name, created, error, [](State* s) {
    InitRobustMutex(&s->mutex);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // The condition variable needs its own process-shared attribute; the mutex's doesn't extend to
    // it.
    pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_cond_init(&s->cond, &attr);
    pthread_condattr_destroy(&attr);
    s->signalled = 0;
  });
  return state_ != nullptr;
}

void TSharedEvent::Close() {
  if (state_) ::munmap(state_, sizeof(State));
  state_ = nullptr;
}

// Wakes all waiters, and the flag stays up for later ones until Reset. When the lock isn't free
// within 1000 ms, the event is left unchanged.
void TSharedEvent::Set() {
  if (!state_) return;
  if (LockRobust(&state_->mutex, 1000) == TLockResult::TimedOut) return;
  state_->signalled = 1;
  pthread_cond_broadcast(&state_->cond);
  pthread_mutex_unlock(&state_->mutex);
}

void TSharedEvent::Reset() {
  if (!state_) return;
  if (LockRobust(&state_->mutex, 1000) == TLockResult::TimedOut) return;
  state_->signalled = 0;
  pthread_mutex_unlock(&state_->mutex);
}

bool TSharedEvent::Wait(int timeoutMs) {
  if (!state_) return false;
  if (LockRobust(&state_->mutex, 1000) == TLockResult::TimedOut) return false;
  // The time-out starts once the lock is held, so a wait of 200 ms can last about 1200 ms when the
  // lock is contended.
  const timespec until = Deadline(timeoutMs);
  int rc = 0;
  // Looping covers wake-ups without a signal. With a time-out of 0 or less, ETIMEDOUT ends the
  // loop at once and the call merely polls the flag.
  while (!state_->signalled && rc == 0) {
    rc = timeoutMs > 0 ? pthread_cond_timedwait(&state_->cond, &state_->mutex, &until) : ETIMEDOUT;
    // The wait retakes the mutex before returning, and may find that its last holder died; it is
    // repaired and the waiting goes on.
    if (rc == EOWNERDEAD) {
      pthread_mutex_consistent(&state_->mutex);
      rc = 0;
    }
  }
  // The flag decides, not rc: a Set that lands just as the time runs out still counts.
  const bool set = state_->signalled != 0;
  pthread_mutex_unlock(&state_->mutex);
  return set;
}

// Increment and decrement return the value after the change: from 0, an increment gives 1, and the
// decrement that brings it back gives 0.
int32_t SharedIncrement(int32_t* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
int32_t SharedDecrement(int32_t* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
int32_t SharedLoad(const int32_t* value) { return __atomic_load_n(value, __ATOMIC_SEQ_CST); }
void SharedStore(int32_t* value, int32_t to) { __atomic_store_n(value, to, __ATOMIC_SEQ_CST); }

}  // namespace talmaro
