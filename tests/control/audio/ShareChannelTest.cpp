// The shared-memory channel between this process and participants in child
// processes: opening and joining, updates, resizing, leaving, a participant
// killed, the lock's time limit, a participant that stops answering, remote
// control and the update chain.

#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

#include "control/audio/PBShare.h"
#include "control/audio/SharePeerProcess.h"
#include "platform/ShareWindow.h"
#include "support/TestUtil.h"

namespace talmaro {
namespace {

using test::SharePeerProcess;
using test::WaitUntil;

// The random suffix gives every test a channel name of its own.
QString UniqueName() { return QStringLiteral("ChannelTest%1").arg(QRandomGenerator::global()->generate()); }

// What the handlers of this process's participant recorded. The adds it reports for itself are
// counted apart, so list holds the remaining changes and the tests can index it from the first
// one.
struct Seen {
  QList<std::tuple<qint32, int, TMultiOperation>> list;
  QList<std::pair<qint32, int>> updates;
  QList<std::pair<qint32, int>> remote;
  QByteArray content;
  qint32 readFrom = 0;
  int ownAdds = 0;
};

// This process's participant, recording what it sees.
std::unique_ptr<TPBShareSingle> MakeShare(const QString& name, Seen& seen, QByteArray initial = {}) {
  // The handlers keep a reference to seen, which must therefore outlive the returned share;
  // initial is copied into its handler.
  auto share = std::make_unique<TPBShareSingle>();
  share->SetShareName(name);
  share->OnDoWriteAll = [initial](QBuffer& s, TPBWriter&, int&) { s.write(initial); };
  share->OnDoReadAll = [&seen](QBuffer& s, TPBReader&, qint32 from, int) {
    seen.content = s.data();
    seen.readFrom = from;
  };
  // Captures the plain pointer, because the unique_ptr itself is moved out on return while the
  // object stays where it is.
  share->OnUpdateShareList = [&seen, s = share.get()](qint32 from, int index, TMultiOperation op) {
    if (from == s->Handle() && op == moAdd)
      ++seen.ownAdds;
    else
      seen.list.append({from, index, op});
  };
  share->OnUpdateAll = [&seen](qint32 from, int extra) { seen.updates.append({from, extra}); };
  share->OnRemoteControl = [&seen](qint32 from, int param) { seen.remote.append({from, param}); };
  return share;
}

// The handler stays installed after the call and serves later writes too, which is why it holds
// copies of the bytes and the extra value.
void Write(TPBCustomShare& share, const QByteArray& bytes, int extra) {
  share.OnDoWriteAll = [bytes, extra](QBuffer& s, TPBWriter&, int& e) {
    s.write(bytes);
    e = extra;
  };
  share.WriteAll();
}

// Opens the peer as a joiner and takes the update it raises for the content
// it found (sfUpdateOnOpen).
void Join(SharePeerProcess& peer) {
  // "opened 0" means that the peer was not the first. A failed ASSERT here leaves only this
  // function, so a caller that depends on the join has to check HasFailure itself.
  ASSERT_TRUE(peer.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 0")));
  // Takes the update line off the peer's queue; otherwise the next wait for an update would find
  // this one.
  ASSERT_FALSE(peer.Next(QStringLiteral("update %1 ").arg(peer.Handle())).isEmpty());
}

class ShareChannel : public ::testing::Test {
 protected:
  // The three limits are static and apply to every share in the process. They are set before and
  // after each test, so that a value shortened by one does not reach another.
  void SetUp() override {
    TPBCustomShare::SetRepairInterval(10000);
    TPBCustomShare::SetLockTimeout(10000);
    TPBCustomShare::SetSendTimeout(5000);
  }
  void TearDown() override {
    TPBCustomShare::SetRepairInterval(10000);
    TPBCustomShare::SetLockTimeout(10000);
    TPBCustomShare::SetSendTimeout(5000);
  }
  // This process's share opened first and a peer joined to it, with a
  // short limit on waiting for the lock.
  TPBShareSingle& OpenBesideAPeer() {
    // Set to the 300 ms that the tests look for in the error text.
    TPBCustomShare::SetLockTimeout(300);
    share_ = MakeShare(name_, seen_);
    EXPECT_TRUE(share_->Open());
    peer_ = std::make_unique<SharePeerProcess>(name_);
    Join(*peer_);
    return *share_;
  }

  // Declared first, so that the folder is in place before any participant starts and goes only
  // after the last has left. Peers find it through the environment they inherit.
  test::PrivateRuntimeFolder runtime_;
  QString name_ = UniqueName();
  Seen seen_;
  // The peer leaves before the share.
  std::unique_ptr<TPBShareSingle> share_;
  // Members are destroyed in reverse order, so the peer quits while share_ still exists and can
  // answer its farewell.
  std::unique_ptr<SharePeerProcess> peer_;
};

TEST_F(ShareChannel, FirstCreatesJoinerReadsAndUpdatesFlowBothWays) {
  auto share = MakeShare(name_, seen_, "initial");
  ASSERT_TRUE(share->Open());
  EXPECT_TRUE(share->IsFirst());
  EXPECT_EQ(share->Generation(), 0);
  EXPECT_EQ(seen_.ownAdds, 1);
  EXPECT_EQ(TShareWindow::WindowTitle(share->Handle()), name_ + QStringLiteral("-Open"));
  Write(*share, "first content", 7);

  SharePeerProcess peer(name_);
  // The reply reads: not the first, generation 0, extra value 7, then the content that was read
  // while joining.
  EXPECT_EQ(peer.Do(QStringLiteral("open")), QStringLiteral("opened 0 0 7 first content"));
  // With sfUpdateOnOpen the joiner is told of the content it found.
  EXPECT_EQ(peer.Next(QStringLiteral("update")), QStringLiteral("update %1 7 13 first content").arg(peer.Handle()));
  // Changes made by the peer reach this process through its event loop, so they are waited for and
  // not expected at once.
  ASSERT_TRUE(WaitUntil([&] { return !seen_.list.isEmpty(); }));
  EXPECT_EQ(seen_.list[0], std::make_tuple(peer.Handle(), 1, moAdd));

  const QList<TShareInfo> list = share->ShareList();
  ASSERT_EQ(list.size(), 2);  // in the order of opening
  EXPECT_EQ(list[0].Handle, share->Handle());
  EXPECT_EQ(list[1].Handle, peer.Handle());
  EXPECT_EQ(list[1].ProcessId, peer.Pid());
  EXPECT_EQ(list[1].Version, QByteArray("5.10.00.00"));
  EXPECT_TRUE(list[1].Receives);
  EXPECT_EQ(share->OwnIndex(), 0);

  EXPECT_EQ(peer.Do(QStringLiteral("write 5 from the peer")), QStringLiteral("ok"));
  ASSERT_TRUE(WaitUntil([&] { return !seen_.updates.isEmpty(); }));
  EXPECT_EQ(seen_.updates[0], std::make_pair(peer.Handle(), 5));
  EXPECT_EQ(seen_.content, QByteArray("from the peer"));
  EXPECT_EQ(seen_.readFrom, peer.Handle());

  Write(*share, "back", 6);  // sent synchronously: read before WriteAll returns
  EXPECT_EQ(peer.Next(QStringLiteral("update")), QStringLiteral("update %1 6 4 back").arg(share->Handle()));

  EXPECT_EQ(peer.Do(QStringLiteral("close")), QStringLiteral("ok"));
  ASSERT_TRUE(WaitUntil([&] { return seen_.list.size() == 2; }));
  EXPECT_EQ(seen_.list[1], std::make_tuple(peer.Handle(), 1, moDelete));
  EXPECT_EQ(share->ShareList().size(), 1);
  EXPECT_TRUE(share->Close());
  // Closing a share that is no longer open does nothing and answers false.
  EXPECT_FALSE(share->Close());
}

TEST_F(ShareChannel, ResizeTakesTheNextGenerationAndPeersFollowBeforeTheirUpdate) {
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  SharePeerProcess peer(name_);
  Join(peer);
  EXPECT_EQ(share->Generation(), 0);

  // Each resize moves to another generation number, and the numbers come round again: 5000 bytes
  // no longer fit the first block and give 1, 9000 give 2, shrinking to 100 gives 0. The last step
  // fills one unit of 4096 exactly, needs no resize and stays at 0.
  const struct {
    int bytes;
    int generation;
  } steps[] = {{5000, 1}, {9000, 2}, {100, 0}, {4096, 0}};
  for (const auto& step : steps) {
    Write(*share, QByteArray(step.bytes, 'z'), step.bytes);
    EXPECT_EQ(share->Generation(), step.generation) << step.bytes;
    const QString update = peer.Next(QStringLiteral("update"));
    // Fields 2 and 3 are the extra value and the size. Both equal the byte count here, and one arg
    // call replaces both %1 marks.
    EXPECT_EQ(update.section(QLatin1Char(' '), 2, 3), QStringLiteral("%1 %1").arg(step.bytes)) << update.toStdString();
  }
  // The peer grows it in turn; this side follows.
  EXPECT_EQ(peer.Do(QStringLiteral("fill 1 20000")), QStringLiteral("ok 1"));
  // The peer's resize and update arrive as messages; the full 20000 bytes show that this side read
  // from the new block.
  ASSERT_TRUE(WaitUntil([&] { return seen_.content.size() == 20000; }));
  EXPECT_EQ(share->Generation(), 1);
  Write(*share, "small again", 3);
  EXPECT_EQ(peer.Next(QStringLiteral("update")).section(QLatin1Char(' '), 2, 3), QStringLiteral("3 11"));
}

TEST_F(ShareChannel, NeverResizeDownKeepsTheCapacity) {
  auto share = MakeShare(name_, seen_);
  // Set before Open, so the flag holds from the first block on.
  share->SetFlags(share->Flags() | sfNeverResizeDown);
  ASSERT_TRUE(share->Open());
  Write(*share, QByteArray(5000, 'a'), 0);
  EXPECT_EQ(share->Generation(), 1);
  Write(*share, "b", 0);
  // One byte would otherwise shrink the block and change the generation, as the 100 bytes do in
  // the test above.
  EXPECT_EQ(share->Generation(), 1);
}

TEST_F(ShareChannel, KilledPeerLosesItsLockAndIsRepairedFromTheList) {
  // A short interval lets the repair happen within the wait below instead of after 10 seconds.
  TPBCustomShare::SetRepairInterval(100);
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  SharePeerProcess peer(name_);
  Join(peer);
  // Waits for the add of the peer first, so that the second entry can only be the one made by the
  // repair.
  ASSERT_TRUE(WaitUntil([&] { return seen_.list.size() == 1; }));
  EXPECT_EQ(peer.Do(QStringLiteral("lock")), QStringLiteral("ok"));  // dies holding the lock
  ::kill(static_cast<pid_t>(peer.Pid()), SIGKILL);
  // The write below must start after the process has really ended; a living holder would keep the
  // lock.
  ASSERT_TRUE(peer.Process().waitForFinished(5000));

  Write(*share, "after the death", 1);  // the abandoned lock is taken over
  EXPECT_EQ(share->LockState(), 0);
  ASSERT_TRUE(WaitUntil([&] { return seen_.list.size() == 2; }));
  // The repair is reported under this share's own handle, as it did the work, with the index the
  // dead peer had in the list.
  EXPECT_EQ(seen_.list[1], std::make_tuple(share->Handle(), 1, moRepair));
  EXPECT_EQ(share->ShareList().size(), 1);
  EXPECT_EQ(share->ReaderCount(), 0);
}

TEST_F(ShareChannel, HungHolderMakesTheWaitEndWithAnError) {
  TPBShareSingle& share = OpenBesideAPeer();
  ASSERT_FALSE(HasFailure());
  SharePeerProcess& peer = *peer_;
  EXPECT_EQ(peer.Do(QStringLiteral("lock")), QStringLiteral("ok"));
  // The peer sleeps for 1000 ms, longer than the 300 ms limit, and is alive all the while. Its
  // lock is therefore held, not abandoned, and must not be taken over.
  peer.Send(QStringLiteral("hang 1000"));
  try {
    Write(share, "blocked", 1);
    ADD_FAILURE() << "the write went through a held lock";
  } catch (const EShareException& e) {
    EXPECT_TRUE(e.Text().contains(QLatin1String("300 ms"))) << e.what();
  }
  // 3 is what this side sees while another process holds the lock for writing. The next test shows
  // the other values: 0 for free, 1 with a reader and 4 for its own write hold.
  EXPECT_EQ(share.LockState(), 3);
}

// The lock between two processes: a reader in one keeps the other's writer
// out until it lets go (readers may share), and a writer in one keeps the
// other out for reading and for writing until it is done.
TEST_F(ShareChannel, ReadersAndWritersOfTwoProcessesExcludeEachOther) {
  TPBShareSingle* share = &OpenBesideAPeer();
  ASSERT_FALSE(HasFailure());
  SharePeerProcess& peer = *peer_;
  // The limit set in this process does not reach the child, which has to be given its own. With a
  // long one, the refused commands below could outlast the 8 seconds that Do waits for a reply.
  ASSERT_EQ(peer.Do(QStringLiteral("limit 300")), QStringLiteral("ok"));
  // Asks for an explicit error line: the empty string that Do returns when no reply comes does not
  // count as a refusal.
  const auto refused = [](const QString& reply) { return reply.startsWith(QLatin1String("error")); };

  ASSERT_EQ(peer.Do(QStringLiteral("read")), QStringLiteral("ok"));
  EXPECT_EQ(share->LockState(), 1);
  share->TakeReadHold();
  // The count covers both processes: the peer's hold and the one just taken here.
  EXPECT_EQ(share->ReaderCount(), 2) << "readers share the lock";
  share->ReleaseReadHold();
  EXPECT_EQ(share->ReaderCount(), 1);
  try {
    share->TakeWriteHold();
    // Reached only if the hold was wrongly granted; released so that the checks that follow do not
    // run under it.
    share->ReleaseWriteHold();
    ADD_FAILURE() << "a writer went in beside the reader of another process";
  } catch (const EShareException& e) {
    EXPECT_TRUE(e.Text().contains(QLatin1String("300 ms"))) << e.what();
  }
  EXPECT_EQ(share->LockState(), 1) << "the failed writer left the lock as it was";
  ASSERT_EQ(peer.Do(QStringLiteral("unread")), QStringLiteral("ok"));
  EXPECT_EQ(share->LockState(), 0);

  share->TakeWriteHold();
  EXPECT_EQ(share->LockState(), 4);
  EXPECT_PRED1(refused, peer.Do(QStringLiteral("read")));
  EXPECT_PRED1(refused, peer.Do(QStringLiteral("lock")));
  share->ReleaseWriteHold();
  EXPECT_EQ(share->LockState(), 0);
  EXPECT_EQ(peer.Do(QStringLiteral("lock")), QStringLiteral("ok"));
  EXPECT_EQ(share->LockState(), 3);
  EXPECT_EQ(peer.Do(QStringLiteral("unlock")), QStringLiteral("ok"));
  EXPECT_EQ(share->LockState(), 0);
  EXPECT_EQ(share->ReaderCount(), 0);
}

// A participant that stops answering (here a stopped process) holds up a
// sent message only until the limit; it is not waited for without end.
class StoppedPeer {
 public:
  // SIGSTOP cannot be caught, and the process stays alive with its window and its place in the
  // list, so to others it looks like a participant that merely does not answer.
  explicit StoppedPeer(SharePeerProcess& peer) : pid_(static_cast<pid_t>(peer.Pid())) { ::kill(pid_, SIGSTOP); }
  // Declare the object after its peer: it is then destroyed first, and the peer runs again by the
  // time its own destructor asks it to quit.
  ~StoppedPeer() { Continue(); }
  void Continue() {
    if (pid_ != 0) ::kill(pid_, SIGCONT);
    // Makes a second call harmless, so the destructor sends nothing after an explicit Continue.
    pid_ = 0;
  }

 private:
  pid_t pid_;
};

constexpr int kShortSendLimitMs = 300;
// Well under the 5000 ms default: the short limit was the one obeyed.
constexpr qint64 kGaveUpWellBeforeMs = 2500;

TEST_F(ShareChannel, SendToAStoppedParticipantFailsAtTheLimit) {
  SharePeerProcess peer(name_);
  ASSERT_TRUE(peer.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 1")));
  TShareWindow window(QStringLiteral("TestWindow"));
  ASSERT_NE(window.Handle(), 0);
  // Starts at neither of the possible answers, 0 and 1, so a result that was not filled in is
  // noticed.
  qint64 result = -1;
  // The peer answers 1 to version 5, the value of VersionNumber(), and 0 to another one such as
  // the 999 sent below.
  ASSERT_TRUE(window.SendMessageTimeout(peer.Handle(), "PBShare-Version-Message", 5, 0, 1000, &result));
  EXPECT_EQ(result, 1);

  StoppedPeer stopped(peer);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(window.SendMessageTimeout(peer.Handle(), "PBShare-Version-Message", 5, 0, kShortSendLimitMs));
  // The lower bound shows that the call did wait and did not fail at once for some other reason.
  EXPECT_GE(clock.elapsed(), kShortSendLimitMs);
  EXPECT_LT(clock.elapsed(), kGaveUpWellBeforeMs);

  // Joining asks the open participant for its version: the channel's own
  // limit applies, and the join fails instead of hanging.
  TPBCustomShare::SetSendTimeout(kShortSendLimitMs);
  auto share = MakeShare(name_, seen_);
  clock.restart();
  EXPECT_THROW(share->Open(), EShareException);
  EXPECT_GE(clock.elapsed(), kShortSendLimitMs);
  EXPECT_LT(clock.elapsed(), kGaveUpWellBeforeMs);
  // The failed join leaves the share closed, and the same object can be opened later in this test.
  EXPECT_FALSE(share->IsOpen());

  // Answering again, the participant is reached anew: the late answer to
  // the abandoned message is not taken for the next one.
  stopped.Continue();
  TPBCustomShare::SetSendTimeout(5000);
  // Sends 999 on purpose: its answer is 0, while the late answer to the abandoned message would be
  // 1, the value result still holds from the first call. Only the right reply gives 0.
  ASSERT_TRUE(window.SendMessageTimeout(peer.Handle(), "PBShare-Version-Message", 999, 0, 5000, &result));
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(share->Open());
  EXPECT_FALSE(share->IsFirst());
}

TEST_F(ShareChannel, SynchronousUpdateToAStoppedParticipantEndsAtTheLimit) {
  TPBCustomShare::SetSendTimeout(kShortSendLimitMs);
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  SharePeerProcess peer(name_);
  Join(peer);
  ASSERT_TRUE(WaitUntil([&] { return seen_.list.size() == 1; }));

  StoppedPeer stopped(peer);
  QElapsedTimer clock;
  clock.start();
  // Unlike Open, WriteAll does not throw when a participant fails to answer: it returns once the
  // limit has passed.
  Write(*share, "while stopped", 3);
  EXPECT_GE(clock.elapsed(), kShortSendLimitMs);
  EXPECT_LT(clock.elapsed(), kGaveUpWellBeforeMs);
  // The lock is free again although the peer has not yet read the update.
  EXPECT_EQ(share->LockState(), 0);

  stopped.Continue();  // the update written before the limit still arrives
  EXPECT_EQ(peer.Next(QStringLiteral("update")), QStringLiteral("update %1 3 13 while stopped").arg(share->Handle()));
  Write(*share, "after", 4);
  EXPECT_EQ(peer.Next(QStringLiteral("update")), QStringLiteral("update %1 4 5 after").arg(share->Handle()));
}

TEST_F(ShareChannel, WritingWhileServingASentUpdateIsTheRecursionError) {
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  QString error;
  int readersInside = -1;
  // Runs while the peer is still inside its own WriteAll, waiting for this handler. The exception
  // is caught here, so the handler returns normally and the peer's write can finish with "ok".
  share->OnUpdateAll = [&](qint32, int) {
    readersInside = share->ReaderCount();
    try {
      // A write needs the lock for itself, which cannot be had while this update is still being
      // read; the error comes instead of a wait for something that cannot happen.
      Write(*share, "echo", 1);
    } catch (const EShareException& e) {
      error = e.Text();
    }
  };
  SharePeerProcess peer(name_);
  Join(peer);
  EXPECT_EQ(peer.Do(QStringLiteral("write 2 ping")), QStringLiteral("ok"));
  ASSERT_TRUE(WaitUntil([&] { return !error.isEmpty(); }));
  EXPECT_EQ(error,
            QStringLiteral(
                "PBShare - Message recursion - you must set 'sfAynchronUpdate' Flag or change your program logic !"));
  EXPECT_EQ(readersInside, 2);  // the writer and this reader
  EXPECT_EQ(share->LockState(), 0);
  // Neither the peer's own write nor the refused "echo" may have come back to it as an update.
  EXPECT_FALSE(peer.Saw(QStringLiteral("update")));
}

TEST_F(ShareChannel, RemoteControlReachesOpenPeersWhetherTheSenderIsOpenOrNot) {
  SharePeerProcess peer(name_);
  ASSERT_TRUE(peer.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 1")));
  auto share = MakeShare(name_, seen_);
  share->SendRemoteControl(16, 0, false, false);  // closed: by window title
  // The sender has a handle before it is ever opened, so the receiver can tell who it was in both
  // cases.
  EXPECT_EQ(peer.Next(QStringLiteral("remote")), QStringLiteral("remote %1 16").arg(share->Handle()));
  ASSERT_TRUE(share->Open());
  share->SendRemoteControl(17, 0, false, false);  // open: over the share list
  EXPECT_EQ(peer.Next(QStringLiteral("remote")), QStringLiteral("remote %1 17").arg(share->Handle()));
  EXPECT_EQ(peer.Do(QStringLiteral("rc 12")), QStringLiteral("ok"));
  ASSERT_TRUE(WaitUntil([&] { return !seen_.remote.isEmpty(); }));
  EXPECT_EQ(seen_.remote[0], std::make_pair(peer.Handle(), 12));
}

TEST_F(ShareChannel, UpdateChainPassesOnlyToTheNextParticipant) {
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  // The chain follows the order of opening: this share, then a, then b. The chain value is passed
  // as the peer's function, so its flags keep their default.
  SharePeerProcess a(name_, sfUpdateChain);
  Join(a);
  SharePeerProcess b(name_, sfUpdateChain);
  Join(b);

  EXPECT_EQ(a.Do(QStringLiteral("write 1 from a")), QStringLiteral("ok"));
  EXPECT_TRUE(b.Next(QStringLiteral("update")).startsWith(QStringLiteral("update %1 1").arg(a.Handle())));
  EXPECT_EQ(b.Do(QStringLiteral("write 2 from b")), QStringLiteral("ok"));  // the last passes to the first
  ASSERT_TRUE(WaitUntil([&] { return !seen_.updates.isEmpty(); }));
  // The first update seen here is the one from b. Had the write from a been sent to everyone, it
  // would come first.
  EXPECT_EQ(seen_.updates[0], std::make_pair(b.Handle(), 2));
  EXPECT_EQ(seen_.updates.size(), 1);
  // Do takes only the reply from the queue and leaves other lines there, so an update that reached
  // a after its join would still be found.
  EXPECT_FALSE(a.Saw(QStringLiteral("update")));
}

TEST_F(ShareChannel, NamesAndPrivateObjects) {
  TPBShareSingle share;
  share.OnDoWriteAll = [](QBuffer&, TPBWriter&, int&) {};
  share.SetShareName(QString(300, QLatin1Char('n')));
  // Longer names are cut to 210 characters without an error.
  EXPECT_EQ(share.ShareName().size(), 210);
  EXPECT_TRUE(TPBShareSingle().ShareName().startsWith(QLatin1String("PBShare-")));
  EXPECT_EQ(TPBCustomShare::VersionNumber(), 5);

  share.SetShareName(name_);
  ASSERT_TRUE(share.Open());
  const QString folder = UserRuntimeFolder();
  // The files carry the channel's name with a suffix; "0" is the block of generation 0, the one
  // that the first participant creates.
  for (const QString& object : {QStringLiteral("ReadEvent"), QStringLiteral("WriteMtx"), QStringLiteral("0")}) {
    const QFileInfo info(folder + QLatin1Char('/') + name_ + object);
    ASSERT_TRUE(info.exists()) << object.toStdString();
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions{});
  }
  share.Close();
  EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name_ + QStringLiteral("0")));  // the last one out
}

TEST_F(ShareChannel, ObjectsLeftByDeadParticipantsAreMadeAnew) {
  {
    SharePeerProcess peer(name_);
    ASSERT_TRUE(peer.Do(QStringLiteral("open")).startsWith(QLatin1String("opened 1")));
    ::kill(static_cast<pid_t>(peer.Pid()), SIGKILL);
    // Waits for the end of the process, so that the share below meets the objects of a dead
    // participant and not of one still dying.
    peer.Process().waitForFinished(5000);
  }
  auto share = MakeShare(name_, seen_);
  ASSERT_TRUE(share->Open());
  // The objects left behind do not make the newcomer a joiner: it starts the channel afresh, and
  // the dead peer's entry is gone from the list.
  EXPECT_TRUE(share->IsFirst());
  EXPECT_EQ(share->ShareList().size(), 1);
}

}  // namespace
}  // namespace talmaro
