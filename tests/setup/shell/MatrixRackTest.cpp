// The frame editor on a real kernel, and its "Set Frame IPs" against a real
// FTP server on loopback.

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "common/SettingsKeys.h"
#include "setup/shell/HardwareTestSupport.h"
#include "setup/shell/uIpAddressEdit.h"
#include "setup/shell/uMatrixRack.h"
#include "support/LayoutFindings.h"
#include "support/servers/FtpServer.h"

namespace talmaro::test {

TEST(FrameAddressRules, IPv4TextsAndBlanks) {
  for (const char* good : {"10.0.0.1", "255.255.255.255", "0.0.0.0", " 192.168.1.7 "})
    EXPECT_TRUE(IsIpAddressText(QString::fromLatin1(good))) << good;
  // Exactly four numbers up to 255 are wanted. The text with a quote and dashes shows that nothing
  // may trail the last number.
  for (const char* bad : {"", "...", "10.0.0", "10.0.0.256", "a.b.c.d", "10.0.0.1.2", "10.0.0.1'--", "1234.1.1.1"})
    EXPECT_FALSE(IsIpAddressText(QString::fromLatin1(bad))) << bad;
  for (const char* blank : {"", "  ", "...", " ... "}) EXPECT_TRUE(IsBlankAddress(QString::fromLatin1(blank))) << blank;
  EXPECT_FALSE(IsBlankAddress("0.0.0.0"));
  // The order in the file is cluster, IP1, IP2, gateway, mask. Each value, the last one included,
  // is followed by "#", and the line ends with CR LF.
  EXPECT_EQ(IpactContent("10.0.0.10", "10.0.0.11", "10.0.0.12", "10.0.0.254", "255.255.255.0"),
            QByteArray("10.0.0.10#10.0.0.11#10.0.0.12#10.0.0.254#255.255.255.0#\r\n"));
}

class FrameEditorTest : public HardwareTest {
 protected:
  // The caller owns the dialog. It refers to the fixture's session, so it must be gone before the
  // fixture is; a local pointer in the test body sees to that.
  std::unique_ptr<TfmRack> New() { return std::unique_ptr<TfmRack>(TfmRack::CreateNewFrame(session)); }
  std::unique_ptr<TfmRack> Edit(int id) { return std::unique_ptr<TfmRack>(TfmRack::CreateForFrame(session, id)); }
  // Presses OK; true when the dialog closed with it.
  static bool Ok(TfmRack& d) {
    // Zero is also the value of Rejected. Without this reset, a dialog pressed a second time could
    // still report the result of the first press.
    d.setResult(0);
    d.btOK->click();
    return d.result() == QDialog::Accepted;
  }
  // Gives the row as one text with commas between the columns, in the order selected here, so a
  // single comparison covers the whole frame.
  QString Frame(int id) {
    return Rows(
        "SELECT Name, Port1, Portvu1, McIP, McPort, IP1, IP2, ClusterIP, Gateway, IPMask, IdHWFrame FROM Rack "
        "WHERE IdRack = ?",
        {id});
  }
};

TEST_F(FrameEditorTest, ANewFrameStartsWithItsDefaults) {
  auto d = New();
  EXPECT_EQ(d->windowTitle(), "New frame");
  EXPECT_TRUE(d->Inserting());
  EXPECT_EQ(d->edPort1->text(), "2000");
  EXPECT_EQ(d->edPortVu1->text(), "2004");
  EXPECT_EQ(d->edMask->text(), "255.255.0.0");
  for (QLineEdit* e : {d->edName, d->edIP1, d->edIP2, d->edClusterIP, d->edGateway, d->edMcIP})
    EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
  // The dialog is never shown here, so isVisible() would be false for each child. isHidden() tells
  // whether the group itself was hidden.
  EXPECT_TRUE(d->gbSetIPs->isHidden());
}

TEST_F(FrameEditorTest, ChecksRunInOrderAndLeaveTheKernelAlone) {
  struct Case {
    const char *name, *ip1, *port, *vuPort, *gateway, *message;
  } cases[] = {
      {"", "", "", "", "", "You must indicate frame name!"},
      {"  ", "10.0.0.9", "2000", "2004", "", "You must indicate frame name!"},
      {"A", "", "", "", "", "You must indicate an IP address!"},
      {"A", "...", "2000", "2004", "", "You must indicate an IP address!"},
      {"A", "10.0.0.9", "", "2004", "", "You must indicate DataPort!"},
      {"A", "10.0.0.9", "0", "2004", "", "You must indicate DataPort!"},
      {"A", "10.0.0.9", "70000", "2004", "", "You must indicate DataPort!"},
      {"A", "10.0.0.9", "2000", "0", "", "You must indicate vuPort!"},
      {"A", "10.0.0.9", "2000", "x", "", "You must indicate vuPort!"},
      {"A", "10.0.0.300", "2000", "2004", "", "IP address is blank or not valid!"},
      {"A", "10.0.0.9", "2000", "2004", "10.0.0.1' OR '1'='1", "IP address is blank or not valid!"},
  };
  const QString before = Rows("SELECT * FROM Rack");
  for (const Case& c : cases) {
    auto d = New();
    d->edName->setText(c.name);
    d->edIP1->setText(c.ip1);
    d->edPort1->setText(c.port);
    d->edPortVu1->setText(c.vuPort);
    d->edGateway->setText(c.gateway);
    Script().Reset();
    EXPECT_FALSE(Ok(*d)) << c.message;
    // Comparing the whole list shows that the checks stop at the first failure: the row with
    // nothing filled in brings the name message alone.
    EXPECT_EQ(Script().Texts(), QStringList({c.message})) << c.name << "/" << c.ip1;
    EXPECT_EQ(Script().shown.at(0).type, MsgDlgType::Warning);
    EXPECT_TRUE(d->Inserting());
  }
  // Both tables are compared after the loop, so a row written by one of the refused attempts would
  // show up here.
  EXPECT_EQ(Rows("SELECT * FROM Rack"), before);
  EXPECT_EQ(Rows("SELECT * FROM Racks"), "");
}

TEST_F(FrameEditorTest, BlankAddressesAreStoredAsZeroAndTheFirstFrameIsMaster) {
  auto d = New();
  // Both kinds of quotes are in the name, so it arrives unchanged only if it is never pasted into
  // the SQL text as it stands.
  d->edName->setText("Studio 'A\"");
  d->edIP1->setText(" 10.0.0.1 ");
  d->edGateway->setText("...");
  ASSERT_TRUE(Ok(*d));
  const int first = d->IdRack();
  EXPECT_EQ(
      Frame(first),
      QStringLiteral("Studio 'A\",2000,2004,0.0.0.0,0,10.0.0.1,0.0.0.0,0.0.0.0,0.0.0.0,255.255.0.0,%1").arg(first));
  auto second = New();
  second->edName->setText("B");
  second->edIP1->setText("10.0.0.2");
  second->edClusterIP->setText("10.0.0.20");
  ASSERT_TRUE(Ok(*second));
  const int id = second->IdRack();
  // The first frame is its own master, and the second is linked to it. With ids 1 and 2 the rows
  // read "1,1;1,2".
  EXPECT_EQ(Rows("SELECT IdMasterRack, IdSlaveRack FROM Racks ORDER BY 2"),
            QStringLiteral("%1,%1;%1,%2").arg(first).arg(id));
  EXPECT_EQ(Count("SELECT IdHWFrame FROM Rack WHERE IdRack = ?", {id}), id);
  // Two frames without a cluster address do not block each other.
  auto third = New();
  third->edName->setText("C");
  third->edIP1->setText("10.0.0.3");
  EXPECT_TRUE(Ok(*third));
  EXPECT_TRUE(Script().shown.empty());
}

TEST_F(FrameEditorTest, EnterOnTheDuplicateAddressQuestionAnswersNo) {
  const int a = AddFrame("A", "10.0.0.100", 0, "10.0.0.1");
  // The address goes into A's second field, so the question appears only if IP1 is compared with
  // the other frames' IP2 as well.
  ExecSql(K(), "UPDATE Rack SET IP2 = '10.0.0.50' WHERE IdRack = ?", {a});
  const int b = AddFrame("B", "0.0.0.0", a, "10.0.0.2");
  const QString before = Frame(b);
  auto d = Edit(b);
  d->edName->setText("B2");
  d->edIP1->setText("10.0.0.50");
  {
    // Here a key press answers the question instead of a scripted reply, so the outcome depends on
    // which button is the default.
    ProgramMessageBoxes boxes(PressEnter);
    EXPECT_FALSE(Ok(*d));
    EXPECT_EQ(boxes.texts, QStringList{"IP exists for another rack! Ignore error and continue?"});
    EXPECT_EQ(boxes.defaults, QStringList{"&No"});
  }
  // The changed name is covered too: after a "No" nothing of the edit may reach the row, not just
  // the address.
  EXPECT_EQ(Frame(b), before);
}

TEST_F(FrameEditorTest, DuplicateAddressesAreQuestioned) {
  const int a = AddFrame("A", "10.0.0.100", 0, "10.0.0.1");
  ExecSql(K(), "UPDATE Rack SET IP2 = '10.0.0.50' WHERE IdRack = ?", {a});
  const int b = AddFrame("B", "0.0.0.0", a, "10.0.0.2");
  // Unchanged IP1: no question.
  auto d = Edit(b);
  ASSERT_TRUE(d->FoundFrame);
  EXPECT_EQ(d->windowTitle(), "Update frame");
  d->edName->setText("B2");
  EXPECT_TRUE(Ok(*d));
  EXPECT_TRUE(Script().shown.empty());
  // IP1 now used as another frame's IP2: No keeps the dialog open without
  // a further message, Yes stores it.
  d = Edit(b);
  d->edIP1->setText("10.0.0.50");
  d->edName->clear();
  Script().answers = {mrNo};
  EXPECT_FALSE(Ok(*d));
  // The question comes first, and "No" does not end the checks: the cleared name still gets its
  // message. With the name restored, "No" alone keeps the dialog open, and the question is then
  // the sole box.
  EXPECT_EQ(Script().Texts(),
            QStringList({"IP exists for another rack! Ignore error and continue?", "You must indicate frame name!"}));
  d->edName->setText("B3");
  Script().Reset();
  Script().answers = {mrNo};
  EXPECT_FALSE(Ok(*d));
  EXPECT_EQ(Script().Texts(), QStringList({"IP exists for another rack! Ignore error and continue?"}));
  EXPECT_EQ(Rows("SELECT Name, IP1 FROM Rack WHERE IdRack = ?", {b}), "B2,10.0.0.2");
  Script().answers = {mrYes};
  EXPECT_TRUE(Ok(*d));
  EXPECT_EQ(Rows("SELECT Name, IP1 FROM Rack WHERE IdRack = ?", {b}), "B3,10.0.0.50");
  // Another frame's cluster address is refused.
  d = Edit(b);
  d->edClusterIP->setText("10.0.0.100");
  Script().Reset();
  EXPECT_FALSE(Ok(*d));
  EXPECT_EQ(Script().Texts(), QStringList({"This IP Address is assigned to another frame!"}));
  EXPECT_EQ(Script().shown.at(0).type, MsgDlgType::Information);
  EXPECT_EQ(Rows("SELECT ClusterIP FROM Rack WHERE IdRack = ?", {b}), "0.0.0.0");
}

TEST_F(FrameEditorTest, MissingFrameIsNotFoundAndCancelStoresNothing) {
  EXPECT_FALSE(Edit(99)->FoundFrame);
  const int a = AddFrame("A", "0.0.0.0", 0);
  auto d = Edit(a);
  d->edName->setText("Changed");
  d->btCancel->click();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(Rows("SELECT Name FROM Rack"), "A");
}

class SetFrameIPsTest : public FrameEditorTest {
 protected:
  // The base set-up runs first because it opens the kernel. The server takes the default of the
  // password setting, so the dialog can log on without a setting being stored.
  void SetUp() override {
    FrameEditorTest::SetUp();
    FtpServer::Options options;
    options.password = QString::fromLatin1(ini::FtpPassword.def);
    ASSERT_TRUE(ftp.Start(options)) << ftp.Error().toStdString();
    ftp.MakeFolder("/home/config/matrix");
    ftp.MakeFolder("/home/config/supervisor");
  }
  // Also runs after a test that has stopped the server itself, so Stop() has to bear a second
  // call.
  void TearDown() override { ftp.Stop(); }
  // The dialog of frame Id with the address group open and new addresses.
  void Prepare(TfmRack& d, const QString& ip1, const QString& ip2, const QString& cluster) {
    // Sends the dialog to the port the test server listens on. It must be set before the upload,
    // and the server must already be running to have a port.
    d.FtpPort = ftp.Port();
    d.btShowClick();
    d.edNewIP1->setText(ip1);
    d.edNewIP2->setText(ip2);
    d.edNewCluster->setText(cluster);
  }
  FtpServer ftp;
};

TEST_F(SetFrameIPsTest, WritesBothFoldersAndStoresTheNewAddresses) {
  const int a = AddFrame("A", "127.0.0.1", 0, "10.0.0.1");
  ExecSql(K(), "UPDATE Rack SET Gateway = '10.0.0.254', IPMask = '255.255.255.0' WHERE IdRack = ?", {a});
  // An older file in one folder and none in the other covers both cases: replacing and creating.
  ftp.Write("/home/config/matrix/ipact.cfg", "old");
  auto d = Edit(a);
  Prepare(*d, "10.0.0.11", "10.0.0.12", "10.0.0.10");
  EXPECT_EQ(d->edCurrentIP1->text(), "10.0.0.1");
  EXPECT_EQ(d->edCurrentIP2->text(), "0.0.0.0");
  EXPECT_TRUE(d->gbAddresses->isHidden());
  // The current addresses are read, not typed: they take no focus and look
  // read-only.
  d->show();
  EXPECT_EQ(LayoutFindings(*d), "");
  QTest::mouseClick(d->edCurrentIP1, Qt::LeftButton);
  EXPECT_FALSE(d->edCurrentIP1->hasFocus());
  Script().answers = {mrYes};
  d->btUploadConfigClick();
  // The user enters just three addresses here. The gateway and the mask come from the frame's
  // stored values, set above.
  const QByteArray line("10.0.0.10#10.0.0.11#10.0.0.12#10.0.0.254#255.255.255.0#\r\n");
  EXPECT_EQ(ftp.Read("/home/config/matrix/ipact.cfg"), line);
  EXPECT_EQ(ftp.Read("/home/config/supervisor/ipact.cfg"), line);
  ASSERT_EQ(Script().shown.size(), 2u);
  EXPECT_EQ(Script().shown[0].text, "Really set IP´s on frame?");
  EXPECT_EQ(Script().shown[1].text, "127.0.0.1 : IP file changed sucessfully!");
  EXPECT_EQ(Script().shown[1].type, MsgDlgType::Information);
  // The row now holds the new cluster address, although the upload itself went to the old one,
  // 127.0.0.1.
  EXPECT_EQ(Rows("SELECT IP1, IP2, ClusterIP FROM Rack WHERE IdRack = ?", {a}), "10.0.0.11,10.0.0.12,10.0.0.10");
}

// A folder the frame refuses is passed over: the file never lands in the
// folder the frame left the connection in instead.
TEST_F(SetFrameIPsTest, AFolderTheFrameRefusesIsPassedOver) {
  ftp.Stop();
  FtpServer::Options options;
  options.password = QString::fromLatin1(ini::FtpPassword.def);
  // The folder exists but has no permissions, so changing into it fails. The options are handed
  // over at the start, which is why the server is stopped and started again.
  options.WithPermission("/home/config/supervisor", "");
  ASSERT_TRUE(ftp.Start(options)) << ftp.Error().toStdString();
  ftp.MakeFolder("/home/config/matrix");
  ftp.MakeFolder("/home/config/supervisor");
  const int a = AddFrame("A", "127.0.0.1", 0, "10.0.0.1");
  auto d = Edit(a);
  Prepare(*d, "10.0.0.11", "10.0.0.12", "10.0.0.10");
  Script().answers = {mrYes};
  d->btUploadConfigClick();
  EXPECT_TRUE(ftp.Exists("/home/config/matrix/ipact.cfg"));
  EXPECT_FALSE(ftp.Exists("/home/config/supervisor/ipact.cfg"));
  // After a refused change of folder an FTP session stays where it was, so a careless upload would
  // land in one of these parents.
  for (const QString& folder : {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/config")})
    EXPECT_FALSE(ftp.List(folder).contains("ipact.cfg")) << folder.toStdString();
  ASSERT_EQ(Script().shown.size(), 2u);
  // One of the two folders took the file, and that is enough for the success message.
  EXPECT_EQ(Script().shown[1].text, "127.0.0.1 : IP file changed sucessfully!");
}

TEST_F(SetFrameIPsTest, AFailedUploadKeepsTheOldAddresses) {
  const int a = AddFrame("A", "127.0.0.1", 0, "10.0.0.1");
  auto d = Edit(a);
  Prepare(*d, "10.0.0.11", "10.0.0.12", "10.0.0.10");
  // Stopped after Prepare() has read the port, so the dialog tries a port on which the server no
  // longer answers.
  ftp.Stop();
  Script().answers = {mrYes};
  d->btUploadConfigClick();
  ASSERT_EQ(Script().shown.size(), 2u);
  EXPECT_EQ(Script().shown[1].text, "127.0.0.1 : Can´t Logon on 127.0.0.1");
  EXPECT_EQ(Script().shown[1].type, MsgDlgType::Error);
  // The row changes only after a successful upload. Stored earlier, the new cluster address would
  // make setup look for the frame where it is not.
  EXPECT_EQ(Rows("SELECT IP1, IP2, ClusterIP FROM Rack WHERE IdRack = ?", {a}), "10.0.0.1,0.0.0.0,127.0.0.1");
}

TEST_F(SetFrameIPsTest, RefusesZeroOrBadAddressesAndStopsUnlessYes) {
  const int a = AddFrame("A", "127.0.0.1", 0);
  auto d = Edit(a);
  // Each case spoils one address: zero in each of the three fields in turn, then a text with too
  // few parts.
  struct Case {
    const char *ip1, *ip2, *cluster;
  } cases[] = {{"0.0.0.0", "10.0.0.2", "10.0.0.3"},
               {"10.0.0.1", "0.0.0.0", "10.0.0.3"},
               {"10.0.0.1", "10.0.0.2", "0.0.0.0"},
               {"10.0.0.1", "10.0.0.2", "10.0.0"}};
  for (const Case& c : cases) {
    Prepare(*d, c.ip1, c.ip2, c.cluster);
    Script().Reset();
    Script().answers = {mrYes};
    d->btUploadConfigClick();
    // The confirmation comes before the address check, so even a bad entry brings two boxes, and
    // the "Yes" is needed to reach the second.
    EXPECT_EQ(Script().Texts(), QStringList({"Really set IP´s on frame?", "IP address is blank or not valid!"}));
    EXPECT_EQ(Script().shown.back().type, MsgDlgType::Error);
  }
  for (int answer : {mrNo, mrCancel}) {
    Prepare(*d, "10.0.0.1", "10.0.0.2", "10.0.0.3");
    Script().Reset();
    Script().answers = {answer};
    d->btUploadConfigClick();
    EXPECT_EQ(Script().shown.size(), 1u);
  }
  // The server ran throughout, so the missing files show that no upload took place, not that one
  // failed.
  EXPECT_FALSE(ftp.Exists("/home/config/matrix/ipact.cfg"));
  EXPECT_FALSE(ftp.Exists("/home/config/supervisor/ipact.cfg"));
}

TEST_F(SetFrameIPsTest, ANewFrameStoredByTheUploadIsRegistered) {
  const int master = AddFrame("M", "0.0.0.0", 0);
  auto d = New();
  d->edName->setText("New");
  d->edIP1->setText("10.0.0.9");
  // The frame has no row yet, so the address to connect to comes from this field.
  d->edClusterIP->setText("127.0.0.1");
  Prepare(*d, "10.0.0.11", "10.0.0.12", "10.0.0.10");
  Script().answers = {mrYes};
  d->btUploadConfigClick();
  const int id = d->IdRack();
  ASSERT_NE(id, -1);
  // The upload stores the frame by itself, and it must link it to the existing master just as OK
  // would.
  EXPECT_EQ(Rows("SELECT IdMasterRack, IdSlaveRack FROM Racks WHERE IdSlaveRack = ?", {id}),
            QStringLiteral("%1,%2").arg(master).arg(id));
  EXPECT_EQ(Count("SELECT IdHWFrame FROM Rack WHERE IdRack = ?", {id}), id);
  EXPECT_TRUE(Ok(*d));
  // Pressing OK afterwards has to update the stored frame. A second insert would make this count
  // or the next one too high.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Racks WHERE IdSlaveRack = ?", {id}), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM Rack"), 2);
  EXPECT_EQ(Rows("SELECT IP1, ClusterIP FROM Rack WHERE IdRack = ?", {id}), "10.0.0.11,10.0.0.10");
}

}  // namespace talmaro::test
