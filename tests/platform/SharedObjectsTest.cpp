// The objects shared between processes are the user's alone: the runtime
// folder must be private, and object files are refused when they are links
// or open to others.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "platform/SharedObjects.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

// Points XDG_RUNTIME_DIR elsewhere for one test.
class RuntimeScope {
 public:
  // The old value is read before the body replaces it, and the destructor puts it back, so a scope
  // has to enclose every call that looks up the runtime folder.
  explicit RuntimeScope(const QString& folder) : saved_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
  }
  ~RuntimeScope() { qputenv("XDG_RUNTIME_DIR", saved_); }

 private:
  QByteArray saved_;
};

TEST(SharedObjects, RuntimeFolderMustBeTheUsersPrivateOne) {
  test::TempDir dir;
  const QByteArray path = QFile::encodeName(dir.path());
  {
    RuntimeScope scope(dir.path());
    ::chmod(path.constData(), 0700);
    EXPECT_EQ(UserRuntimeFolder(), dir.path());
    ::chmod(path.constData(), 0755);
    QString error;
    EXPECT_TRUE(UserRuntimeFolder(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    TSharedMapping mapping;
    bool existed = false;
    // An unusable runtime folder also stops the objects built on it: with mode 0755 still in
    // force, no mapping can be created.
    EXPECT_FALSE(mapping.Create(QStringLiteral("M0"), 64, &existed, &error));
    ::chmod(path.constData(), 0700);
  }
  // The folder is back at 0700 here, so the link itself is the only thing left that can make the
  // lookup refuse it.
  QFile::link(dir.path(), dir.path() + QStringLiteral("-link"));
  {
    RuntimeScope scope(dir.path() + QStringLiteral("-link"));
    EXPECT_TRUE(UserRuntimeFolder().isEmpty());
  }
  // The link lies beside the temporary folder, not inside it, so it is removed by name.
  QFile::remove(dir.path() + QStringLiteral("-link"));
}

TEST(SharedObjects, ObjectFilesAreRefusedWhenLinkedOrOpenToOthers) {
  test::TempDir dir;
  RuntimeScope scope(dir.path());
  QString error;
  // Starts as true so that the check below proves Create wrote false for a new object.
  bool existed = true;
  TSharedMapping mapping;
  ASSERT_TRUE(mapping.Create(QStringLiteral("Fine0"), 128, &existed, &error)) << error.toStdString();
  EXPECT_FALSE(existed);
  EXPECT_EQ(mapping.Size(), 128);
  EXPECT_EQ(mapping.Data()[100], 0);
  // Qt's permission flags are hexadecimal digits: 0x0070 covers the group and 0x0007 the others,
  // so none of their rights may be set.
  EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("Fine0"))).permissions() & 0x0077, 0);
  TSharedMapping again;
  // The object's existing size wins over the requested one: asking for 999 bytes still maps 128.
  ASSERT_TRUE(again.Create(QStringLiteral("Fine0"), 999, &existed, &error));
  EXPECT_TRUE(existed);
  EXPECT_EQ(again.Size(), 128);
  mapping.Data()[5] = 42;
  EXPECT_EQ(again.Data()[5], 42);

  dir.write(QStringLiteral("Target"), QByteArray(64, 'x'));
  QFile::link(dir.file(QStringLiteral("Target")), dir.file(QStringLiteral("Linked0")));
  TSharedMapping linked;
  EXPECT_FALSE(linked.Open(QStringLiteral("Linked0"), &error));

  const QString open = dir.write(QStringLiteral("Open0"), QByteArray(64, 'x'));
  ::chmod(QFile::encodeName(open).constData(), 0644);
  TSharedMapping loose;
  EXPECT_FALSE(loose.Open(QStringLiteral("Open0"), &error));
  // A name with a path in it would lead out of the runtime folder, so it is refused as a name.
  EXPECT_FALSE(loose.Open(QStringLiteral("../escape"), &error));

  TSharedMutex mutex;
  bool created = false;
  ASSERT_TRUE(mutex.Open(QStringLiteral("Mtx"), &created, &error));
  EXPECT_TRUE(created);
  EXPECT_EQ(mutex.Lock(100), TLockResult::Locked);
  TSharedMutex other;
  ASSERT_TRUE(other.Open(QStringLiteral("Mtx"), &created, &error));
  EXPECT_FALSE(created);
  mutex.Unlock();
  // A timeout of 0 does not wait, so this succeeds only because Unlock has already released the
  // mutex that both objects share.
  EXPECT_EQ(other.Lock(0), TLockResult::Locked);
  other.Unlock();

  TSharedEvent event;
  ASSERT_TRUE(event.Open(QStringLiteral("Evt"), &created, &error));
  EXPECT_FALSE(event.Wait(10));
  event.Set();
  EXPECT_TRUE(event.Wait(10));
  EXPECT_TRUE(event.Wait(10));  // manual reset: stays set
  event.Reset();
  EXPECT_FALSE(event.Wait(0));
}

}  // namespace
}  // namespace talmaro
