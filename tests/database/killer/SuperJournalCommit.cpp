// A program that commits a transaction over two database files (a main
// database with a second one attached, as the book with the kernel) and is
// killed, or stops, inside that commit, for the super-journal tests:
//
//   super_journal_commit WHEN MAIN ATTACHED STATEMENTS
//
// STATEMENTS (which write to both "main" and "attached") run in one
// transaction; its commit goes through a super-journal beside MAIN. WHEN is
// where the program ends or waits:
//   before-naming   killed (SIGKILL) once the super-journal is written and
//                   synced, before any journal names it;
//   at-journal-sync killed at the first sync of ATTACHED's journal, which
//                   then names the super-journal at its end while its
//                   header is still zeroed;
//   at-commit       killed when the super-journal is being deleted, the
//                   moment that commits the transaction: every journal
//                   names it;
//   stop-at-commit  says "stopped" on standard output and stops itself
//                   (SIGSTOP) at that moment, holding the databases; it goes
//                   on when continued.
// It says nothing and ends with 1 when the commit did not get there (an
// error on standard error).
//
// The database engine gives no hook inside its commit: a file layer of its
// own, over the system's, watches the super-journal and ATTACHED's journal.

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class TWhen { BeforeNaming, AtJournalSync, AtCommit, StopAtCommit };
TWhen gWhen = TWhen::BeforeNaming;
sqlite3_vfs* gReal = nullptr;
// The name of ATTACHED's journal (its file name and "-journal").
std::string gAttachedJournal;

// The super-journal, or ATTACHED's journal, opened through the real layer:
// every call passes on, and a sync of the file whose moment it is kills.
struct TWatchedFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this structure in the same allocation
  bool killAtSync;
};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<TWatchedFile*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) {
  const int rc = Real(f)->pMethods->xSync(Real(f), flags);
  if (rc == SQLITE_OK && reinterpret_cast<TWatchedFile*>(f)->killAtSync) std::raise(SIGKILL);
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }

const sqlite3_io_methods kWatchedMethods = {1,
                                            Close,
                                            Read,
                                            Write,
                                            Truncate,
                                            Sync,
                                            FileSize,
                                            Lock,
                                            Unlock,
                                            CheckReservedLock,
                                            FileControl,
                                            SectorSize,
                                            DeviceCharacteristics,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr,
                                            nullptr};

bool EndsWith(const char* name, const std::string& end) {
  const std::size_t length = name ? std::strlen(name) : 0;
  return length >= end.size() && std::strcmp(name + length - end.size(), end.c_str()) == 0;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  const bool super = flags & SQLITE_OPEN_SUPER_JOURNAL;
  const bool attachedJournal = (flags & SQLITE_OPEN_MAIN_JOURNAL) && EndsWith(name, "/" + gAttachedJournal);
  if (!super && !attachedJournal) return gReal->xOpen(gReal, name, file, flags, outFlags);
  auto* watched = reinterpret_cast<TWatchedFile*>(file);
  watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
  watched->killAtSync = super ? gWhen == TWhen::BeforeNaming : gWhen == TWhen::AtJournalSync;
  watched->base.pMethods = nullptr;
  const int rc = gReal->xOpen(gReal, name, watched->real, flags, outFlags);
  if (rc == SQLITE_OK) watched->base.pMethods = &kWatchedMethods;
  return rc;
}

bool IsSuperJournal(const char* name) {
  const char* mark = name ? std::strstr(name, "-mj") : nullptr;
  return mark && !std::strchr(mark, '/');
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (IsSuperJournal(name)) {
    if (gWhen == TWhen::AtCommit) std::raise(SIGKILL);
    if (gWhen == TWhen::StopAtCommit) {
      std::printf("stopped\n");
      std::fflush(stdout);
      std::raise(SIGSTOP);
    }
  }
  return gReal->xDelete(gReal, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return gReal->xFullPathname(gReal, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gReal->xDlSym(gReal, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return gReal->xSleep(gReal, microseconds); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return gReal->xGetLastError(gReal, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

int Fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "super_journal_commit: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
  sqlite3_close(db);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: super_journal_commit before-naming|at-journal-sync|at-commit|stop-at-commit MAIN ATTACHED "
                 "SQL\n");
    return 2;
  }
  const std::string when = argv[1];
  if (when == "at-commit")
    gWhen = TWhen::AtCommit;
  else if (when == "stop-at-commit")
    gWhen = TWhen::StopAtCommit;
  else if (when == "at-journal-sync")
    gWhen = TWhen::AtJournalSync;
  else if (when != "before-naming")
    return 2;
  const std::string attachedPath = argv[3];
  gAttachedJournal = attachedPath.substr(attachedPath.rfind('/') + 1) + "-journal";
  gReal = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs watching = *gReal;
  watching.zName = "watching";
  watching.pAppData = nullptr;
  watching.szOsFile = static_cast<int>(sizeof(TWatchedFile)) + gReal->szOsFile;
  watching.xOpen = Open;
  watching.xDelete = Delete;
  watching.xAccess = Access;
  watching.xFullPathname = FullPathname;
  watching.xDlOpen = DlOpen;
  watching.xDlError = DlError;
  watching.xDlSym = DlSym;
  watching.xDlClose = DlClose;
  watching.xRandomness = Randomness;
  watching.xSleep = Sleep;
  watching.xCurrentTime = CurrentTime;
  watching.xGetLastError = GetLastError;
  watching.xCurrentTimeInt64 = CurrentTimeInt64;
  watching.iVersion = 2;
  if (sqlite3_vfs_register(&watching, 1) != SQLITE_OK) return Fail(nullptr, "the file layer");

  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return Fail(db, "open");
  // The attached file by a bound name: a path is never read as SQL.
  sqlite3_stmt* attach = nullptr;
  if (sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS attached", -1, &attach, nullptr) != SQLITE_OK)
    return Fail(db, "attach");
  sqlite3_bind_text(attach, 1, argv[3], -1, SQLITE_TRANSIENT);
  const int attached = sqlite3_step(attach);
  sqlite3_finalize(attach);
  if (attached != SQLITE_DONE) return Fail(db, "attach");
  for (const char* sql : {"BEGIN", static_cast<const char*>(argv[4]), "COMMIT"})
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail(db, sql);
  // Continued after a stop: the commit went through.
  sqlite3_close(db);
  return gWhen == TWhen::StopAtCommit ? 0 : 1;
}
