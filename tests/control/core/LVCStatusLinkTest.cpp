// The live model and the take over a real command channel to the simulated
// controller: what reaches the controller, and the round trip of its
// replies back into the model and the status table. The replies are handed
// to the model here as the reply dispatcher of the link does.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>

#include "control/core/LiveModelTestSupport.h"
#include "control/core/LogicTake.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqliteDriver.h"
#include "support/live/LinkTestSupport.h"

using namespace talmaro;
using namespace talmaro::test;

namespace {

// Inputs 3 (TDM 16) and 5 (TDM 17); outputs 4 (TDM 32, mixing) and 6
// (TDM 33, no mixing); all on layer 0.
class LiveModelLink : public ::testing::Test, public LinkFixtureBase {
 protected:
  // Builds the model from a small book before any link exists, then starts the simulated
  // controller and gives the model the open link last. The inserted lines keep hardware ids apart
  // from TDM positions, so a test can tell which number a command carries: CROSSPOINT sends
  // positions (16 is 0010), MXCONN and MXPR send hardware ids (3 is 0003). A failed ASSERT here
  // makes gtest skip the test body, but TearDown still runs.
  void SetUp() override {
    db_ = QSqlDatabase::addDatabase(SqliteDriverName(), name_);
    db_.setDatabaseName(dir_.file(QStringLiteral("book.zdb")));
    ASSERT_TRUE(db_.open());
    for (const char* sql :
         {"CREATE TABLE KernelPhysicalLine (IdKernelPhysicalLine INTEGER PRIMARY KEY, IdBoard INTEGER, "
          "LineNumber INTEGER, LineStyle INTEGER, IOType INTEGER)",
          "CREATE TABLE SignalTypes (IdSignalType INTEGER PRIMARY KEY, Name TEXT, DoAudioProcess BIT)",
          "CREATE TABLE PhysicLines (IdPhysicLine INTEGER PRIMARY KEY, IdSignalType INTEGER, IdKernelLine "
          "INTEGER, Name TEXT, Alias TEXT, Blocked BIT, IOType INTEGER, Frequency INTEGER, BitRate INTEGER, "
          "Codec INTEGER)",
          "CREATE TABLE LogicLines (IdLogicLine INTEGER PRIMARY KEY, IdAccessProfile INTEGER, IdLogicLineType "
          "INTEGER, Alias TEXT, Name TEXT, IdRoutingMode INTEGER, AllowMixing BIT, IdHwLogicLine INTEGER, "
          "IdHwLogicIO INTEGER)",
          "CREATE TABLE PLLayers (IdLogicLine INTEGER, CrossLayer INTEGER, IdPhysicLine INTEGER, TdmPos INTEGER, "
          "TdmInPos INTEGER)",
          "CREATE TABLE BoardModel (IdBoardModel INTEGER PRIMARY KEY, Model TEXT, Description TEXT)",
          "CREATE TABLE Board (IdBoard INTEGER PRIMARY KEY, RackSlot INTEGER, BoardModel INTEGER)",
          "CREATE TABLE QX415 (IdBoard INTEGER, Link INTEGER, QX416Link INTEGER, MaxBitRate INTEGER)",
          "CREATE TABLE QX416 (IdBoard INTEGER, MaxBitRate INTEGER)",
          "CREATE TABLE StatusConnections (IdConnection INTEGER PRIMARY KEY AUTOINCREMENT, InputLine INTEGER, "
          "OutputLine INTEGER, Connected BIT DEFAULT 0, ConnectPriority INTEGER DEFAULT -1, "
          "ProtectPriority INTEGER DEFAULT -1, IdColor INTEGER, IdUser INTEGER, IdConnType INTEGER, "
          "DatetimeInfo DATETIME, Comment VARCHAR(255))",
          "INSERT INTO PhysicLines VALUES (1, 1, NULL, 'In', '', 0, 1, 0, 0, 0), (2, 1, NULL, 'Out', '', 0, 2, 0, 0, "
          "0), "
          "(3, 1, NULL, 'In2', '', 0, 1, 0, 0, 0), (4, 1, NULL, 'Out2', '', 0, 2, 0, 0, 0)",
          "INSERT INTO LogicLines VALUES (1, 1, 1, '', 'In', 1, 0, 3, NULL), (2, 1, 2, '', 'Out', 1, 1, 4, NULL), "
          "(3, 1, 1, '', 'In2', 1, 0, 5, NULL), (4, 1, 2, '', 'NoMix', 1, 0, 6, NULL)",
          "INSERT INTO PLLayers VALUES (1, 0, 1, 16, 16), (2, 0, 2, 32, 32), (3, 0, 3, 17, 17), (4, 0, 4, 33, 33)"}) {
      QSqlQuery q(db_);
      ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
    model_ = std::make_unique<TdmLVCStatus>(db_);
    // This 4 ends the echo of a reported connection: the pair 3 and 4 goes back to the controller
    // as 0003000404.
    model_->GetUserPriority = [] { return 4; };
    ASSERT_TRUE(model_->DataModuleCreate());
    StartSim();
    WriteSettings();
    link_ptr_ = &MakeLink();
    ASSERT_TRUE(OpenAndWait(*link_ptr_));
    model_->SetNetwork(link_ptr_);
  }
  // The order matters. The model lets go of the link before the link is destroyed, and the link
  // goes before the model because the hooks set by HandReplies refer to the model. The model goes
  // before the database it was built on.
  void TearDown() override {
    model_->SetNetwork(nullptr);
    link_.reset();
    model_.reset();
    db_.close();
    // Assigning an empty handle drops the fixture's last hold on the connection; removeDatabase
    // expects that no QSqlDatabase object still uses the name.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
  }

  // The reply handlers the model needs: crosspoints (echoed back as
  // MXCONN), connect and protect priorities, connection information.
  void HandReplies() {
    // The hooks outlive this function, so they refer to the fixture's objects through these
    // references and not to anything local. They stay valid until TearDown resets the link and
    // then the model.
    TdmNetwork& link = *link_ptr_;
    TdmLVCStatus& model = *model_;
    link.SetReplyHook(rwCrosspoint, [&](int, QByteArrayView fields) {
      QByteArray echo;
      // The model fills the echo with one record for each logic pair it recognised. A report for
      // positions without lines leaves it empty, and then no MXCONN is sent.
      model.ApplyCrosspointRecords(fields, &echo);
      if (!echo.isEmpty()) link.SendConnectPriorities(echo);
    });
    // Makes one hook for both priority replies. The flag is captured by value because the
    // parameter is gone when the hook runs; the model is captured by reference.
    const auto priorities = [&](bool connect) {
      return [&model, connect](int, QByteArrayView f) {
        // A reply may hold several records of ten hex digits: input, output and a two-digit
        // priority. Each Take call cuts its digits off the front of the view, which is what ends
        // the loop.
        while (!f.isEmpty()) {
          const int in = TakeHexWord(f), out = TakeHexWord(f);
          int priority = TakeHexByte(f);
          // The controller writes "no priority" as 00, the model keeps it as -1. Without this step
          // a lifted protection would be stored as priority 0.
          if (priority == 0) priority = -1;
          if (connect)
            model.SetConnectPriority(in, out, priority);
          else
            model.SetProtectPriority(in, out, priority);
        }
      };
    };
    link.SetReplyHook(rwMxConn, priorities(true));
    link.SetReplyHook(rwMxPr, priorities(false));
    link.SetReplyHook(rwCrInfo, [&model](int, QByteArrayView f) {
      // The fields must be taken in the order they are sent, since each call consumes its digits:
      // two positions of four digits, a colour of eight, a user of four, then the date, the time
      // and the type in pairs. What is left in the view is the comment.
      const int in = TakeHexWord(f), out = TakeHexWord(f);
      const int colour = static_cast<int>(TakeHexDword(f));
      const int user = TakeHexWord(f);
      const int day = TakeHexByte(f), month = TakeHexByte(f), year = TakeHexByte(f);
      const int hour = TakeHexByte(f), minute = TakeHexByte(f), second = TakeHexByte(f);
      const int type = TakeHexByte(f);
      const QString comment = HexToStr(f);
      model.SetCrosspointInfo(in, out, colour, user, type,
                              QDateTime(QDate(2000 + year, month, day), QTime(hour, minute, second)), comment);
    });
  }
  // Waits until the controller has seen this line; it goes after every
  // line sent before it.
  bool Flush() {
    // The count is read before the request, so a GETDATETIME left from an earlier Flush in the
    // same test cannot end the wait too soon.
    const int before = static_cast<int>(sim_->ReceivedWord("GETDATETIME").size());
    link_ptr_->RequestDateTime();
    return WaitForWord("GETDATETIME", before + 1);
  }
  // Gives the field part of the received lines with this command word, in order of arrival, so a
  // test can compare both content and number of commands at once.
  QList<QByteArray> Fields(const QByteArray& word) {
    QList<QByteArray> out;
    for (const auto& line : sim_->ReceivedWord(word)) out << line.Fields;
    return out;
  }

  QString name_ = QStringLiteral("live_model_link");
  QSqlDatabase db_;
  std::unique_ptr<TdmLVCStatus> model_;
  TdmNetwork* link_ptr_ = nullptr;
};

}  // namespace

TEST_F(LiveModelLink, ProtectedTakeRoundTrip) {
  // Without these hooks the replies would not reach the model, and the wait for the protection
  // below would time out.
  HandReplies();
  TLogicTake take(*model_);
  TCrosspointInfo info;
  info.Colour = 5;
  info.UserId = 7;
  info.ConnectionType = 2;
  // The quotes and the SQL in the comment must come back unchanged from the status table, which
  // shows that the text is stored as a value and not run as part of a statement.
  info.Comment = QStringLiteral("It's 'live'); DROP TABLE StatusConnections; --");
  ASSERT_EQ(take.Take(3, 4, 4, {true, false, false}, info), TTakeResult::Sent);
  // Online, the model changes only with the controller's replies.
  EXPECT_EQ(model_->CrossPoints().Count(), 0);
  // The protection is queued, not sent: it waits in the take until the controller has confirmed
  // the connect priority of the pair.
  EXPECT_EQ(take.PendingProtections.Count(), 1);

  // The protect priority is the last link of the chain: CROSSPOINT reply, MXCONN echo, MXCONN
  // reply, MXPR, MXPR reply. Once it is 4, the earlier steps have happened and the checks below
  // need no wait of their own.
  ASSERT_TRUE(WaitUntil([&] {
    const TCrossPoint* cp = model_->CrossPoints().Find(3, 4);
    return cp && cp->ProtectPriority == 4;
  }));
  EXPECT_EQ(Fields("CROSSPOINT"), (QList<QByteArray>{"0010002001"}));
  // The fields are positions 0010 and 0020, colour 5 in eight digits, user 7 in four, type 2 in
  // two, then the comment in hex with a closing 00.
  EXPECT_EQ(Fields("SETCRINFO"), (QList<QByteArray>{"00100020"
                                                    "00000005"
                                                    "0007"
                                                    "02" +
                                                    StrToHex(info.Comment) + "00"}));
  EXPECT_EQ(Fields("MXCONN"), (QList<QByteArray>{"0003000404"}));
  EXPECT_EQ(Fields("MXPR"), (QList<QByteArray>{"0003000404"}));
  // The protection went out only after the connection was confirmed.
  const QList<QByteArray> words = sim_->ReceivedWords();
  EXPECT_LT(words.indexOf("MXCONN"), words.indexOf("MXPR"));
  EXPECT_EQ(take.PendingProtections.Count(), 0);
  EXPECT_EQ(model_->CrossPoints().Find(3, 4)->ConnectPriority, 4);

  // The status table holds the pair, the comment from the network as text.
  ASSERT_TRUE(WaitUntil([&] {
    QSqlQuery q(db_);
    q.exec(QStringLiteral("SELECT Comment FROM StatusConnections WHERE InputLine = 3 AND OutputLine = 4"));
    return q.next() && q.value(0).toString() == info.Comment;
  }));
  // The row reads connected, connect priority, protect priority. A set connected flag is stored as
  // -1.
  EXPECT_EQ(StatusRow(db_, 3, 4), "-1/4/4");
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec(QStringLiteral("SELECT IdColor, IdUser, IdConnType FROM StatusConnections")));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), 5);
  EXPECT_EQ(q.value(1).toInt(), 7);
  EXPECT_EQ(q.value(2).toInt(), 2);
}

// Covers two rules: record lists are joined into commands of limited length without cutting an
// entry, and connection information goes out once for each connecting record, not for the
// releases.
TEST_F(LiveModelLink, CrosspointChunksAndOneInfoPerConnection) {
  // 120 records of 10 characters an entry, one of them connecting.
  auto entry = [](int base) {
    QByteArray text;
    for (int r = 0; r < 120; ++r) {
      AppendHexTo(text, base + r, 4);
      AppendHexTo(text, 0x100 + r, 4);
      // Record 7 alone connects. In entry(0) that is 0007 to 0107; in entry(200) the input is 207,
      // or 00CF. These are the two pairs that SETCRINFO must name.
      text += r == 7 ? "01" : "00";
    }
    return text;
  };
  TCrosspointInfo info;  // no comment: no ending 00
  info.Colour = 0xFF00FF;
  info.UserId = 1;
  ASSERT_TRUE(model_->SendCrosspointsWithInfo({entry(0), entry(200)}, &info));
  ASSERT_TRUE(Flush());
  QList<QByteArray> chunks = Fields("CROSSPOINT");
  ASSERT_EQ(chunks.size(), 1);
  EXPECT_EQ(chunks[0], entry(0) + entry(200));
  EXPECT_EQ(Fields("SETCRINFO"), (QList<QByteArray>{"00070107"
                                                    "00FF00FF"
                                                    "0001"
                                                    "00",
                                                    "00CF0107"
                                                    "00FF00FF"
                                                    "0001"
                                                    "00"}));

  // Forgets the lines of the first sending, so the counts below belong to the second one.
  sim_->ClearReceived();
  ASSERT_TRUE(model_->SendCrosspoints({entry(0), entry(200), entry(400)}));
  ASSERT_TRUE(Flush());
  chunks = Fields("CROSSPOINT");
  // Three entries of 1200 characters do not fit one command. The first two fill 2400 characters
  // and the third goes whole into a second command.
  ASSERT_EQ(chunks.size(), 2);
  EXPECT_EQ(chunks[0].size(), 2400);
  EXPECT_EQ(chunks[1], entry(400));
  EXPECT_TRUE(Fields("SETCRINFO").isEmpty());
}

// With the link lost a command reaches nobody: the senders answer false
// and apply nothing here (the controller may still hold the crosspoint),
// the take and the release say why, and every refusal is raised once.
TEST_F(LiveModelLink, WithTheLinkLostNothingIsSentOrAppliedAndEachRefusalIsRaised) {
  // Connect is what a controller report would call: it changes the model itself and sends nothing.
  // It gives the release below a crosspoint, 3 to 4, that must survive.
  model_->Connect(16, 32);
  ASSERT_TRUE(model_->CrossPoints().Find(3, 4));
  sim_->Stop();
  // The link notices the stopped controller only after a while. Commands given before that would
  // not take the refused path.
  ASSERT_TRUE(WaitUntil([&] { return !link_ptr_->IsConnected(); }));
  ASSERT_TRUE(model_->LinkDown());
  QSignalSpy refused(link_ptr_, &TdmNetwork::CommandRefused);

  EXPECT_FALSE(model_->SendCrosspoints({model_->BuildCrosspointRecords(3, 4, false)}));
  EXPECT_FALSE(model_->SendProtections("0003000404"));
  EXPECT_TRUE(model_->CrossPoints().Find(3, 4)) << "the release was not applied here";
  EXPECT_LT(model_->CrossPoints().Find(3, 4)->ProtectPriority, 0) << "nor the protection";
  EXPECT_EQ(refused.count(), 0) << "the senders themselves raise nothing";

  TLogicTake take(*model_);
  const struct {
    const char* what;
    std::function<TTakeResult()> run;
  } commands[] = {
      {"take", [&] { return take.Take(5, 4, 4, {}, TCrosspointInfo{}); }},
      {"release", [&] { return take.Release(3, 4, 4, {}); }},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    // The spy gathers signals across the loop; clearing it lets each command be checked for
    // exactly one refusal of its own.
    refused.clear();
    EXPECT_EQ(c.run(), TTakeResult::NotConnected);
    EXPECT_EQ(take.Reason, TdmNetwork::NotConnectedText());
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("The controller is not connected: nothing was sent."));
  }
  EXPECT_TRUE(model_->CrossPoints().Find(3, 4));
  EXPECT_FALSE(model_->CrossPoints().Find(5, 4));
  EXPECT_EQ(take.PendingProtections.Count(), 0);
}

TEST_F(LiveModelLink, NoMixingTakeDisplacesTheSource) {
  // Input 3 feeds output 6 (no mixing) with priority 2.
  model_->Connect(16, 33);
  // Priority 2 lies below the 3 of the following take, so that take may displace input 3.
  model_->SetConnectPriority(3, 6, 2);
  TLogicTake take(*model_);
  ASSERT_EQ(take.Take(5, 6, 3, {}, TCrosspointInfo{}), TTakeResult::Sent);
  ASSERT_TRUE(Flush());
  // The first source's release, the new connection, the mixing release.
  EXPECT_EQ(Fields("CROSSPOINT"), (QList<QByteArray>{"0010002100"
                                                     "0011002101"
                                                     "0010002100"}));
  // Of the three records one connects, and only that one carries connection information.
  EXPECT_EQ(Fields("SETCRINFO").size(), 1);
  // A lower user is refused; nothing reaches the controller.
  sim_->ClearReceived();
  // Now the source holds priority 5 against the user's 4. The take is refused before anything is
  // sent, and the protection it asked for is not queued either.
  model_->SetConnectPriority(3, 6, 5);
  EXPECT_EQ(take.Take(5, 6, 4, {true, false, false}, TCrosspointInfo{}), TTakeResult::Refused);
  ASSERT_TRUE(Flush());
  EXPECT_TRUE(Fields("CROSSPOINT").isEmpty());
  EXPECT_EQ(take.PendingProtections.Count(), 0);
}

TEST_F(LiveModelLink, BadInputOnline) {
  HandReplies();
  TLogicTake take(*model_);
  // Replies for positions no line has: no change, no echo.
  sim_->SendReply("CROSSPOINT",
                  "01F401F401"
                  "0010010001"
                  "0100002001");
  // This valid report follows the bad ones on the same channel, so its MXCONN echo shows that the
  // bad ones have been handled already.
  sim_->SendReply("CROSSPOINT", "0010002001");
  ASSERT_TRUE(WaitForWord("MXCONN"));
  // Gives a wrong extra echo time to arrive; the comparison below would otherwise pass merely by
  // being early.
  ASSERT_TRUE(Flush());
  EXPECT_EQ(Fields("MXCONN"), (QList<QByteArray>{"0003000404"}));
  EXPECT_EQ(model_->CrossPoints().Count(), 1);
  // A take on an unknown line ends without sending; a take that pairs no
  // layer sends nothing and queues no protection.
  sim_->ClearReceived();
  EXPECT_EQ(take.Take(3, 99, 4, {true, false, false}, TCrosspointInfo{}), TTakeResult::Stopped);
  // Disabling the input's physical item leaves the pair of lines known but without a layer to
  // connect. That gives NotSent, where an unknown line gives Stopped.
  model_->GetLogicItem(5, true)->CurrentLayers.GetPhysicItem(0)->Enabled = false;
  EXPECT_EQ(take.Take(5, 6, 4, {true, false, false}, TCrosspointInfo{}), TTakeResult::NotSent);
  EXPECT_EQ(take.PendingProtections.Count(), 0);
  ASSERT_TRUE(Flush());
  EXPECT_TRUE(Fields("CROSSPOINT").isEmpty());
}
