/*
 * Runs the panel config generator against a test installation's book database and compares the
 * bytes of the eight files it saves. Each test fills the book with rows, and where needed the fake
 * source with logic lines and action numbers; Generate then builds the writers, SaveFiles hands
 * them to the OnWrite handler, and UpdateHardwareIds puts the numbers back into the book. Ids of
 * the book never appear in the files: users, groups, panels and lines are referred to by their
 * place in the generated lists, so most expectations depend on sort order and on what happens to
 * rows whose target is gone.
 */
#include "setup/config/udmGeneratePanelXYConfig.h"

#include "database/SqlHelpers.h"
#include "database/udmXYPanel.h"
#include "setup/book/XYPanelSetup.h"
#include "support/LogCapture.h"
#include "support/db/DatabaseTestSupport.h"
#include "support/db/SecurityTestSupport.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

#include <map>

namespace talmaro {
namespace {

// The logic lines and action numbers of the build the panel generator runs
// in.
class TTestSource : public IPanelConfigSource {
 public:
  const TMxLInputList& LInputs() const override { return inputs; }
  const TMxLOutputList& LOutputs() const override { return outputs; }
  // An unknown macro gives -1, while an unknown salvo below gives 0; the two kinds of missing
  // action are told apart by different values.
  int GetMacroAction(int idMacro) const override {
    const auto it = macros.find(idMacro);
    return it == macros.end() ? -1 : it->second;
  }
  int GetSalvoAction(int idSalvo, bool release) const override {
    const auto it = salvos.find(idSalvo);
    if (it == salvos.end()) return 0;
    // The pair holds the action for pressing first and the one for releasing second.
    return release ? it->second.second : it->second.first;
  }
  // The order of the Add calls fixes a line's number in the files, counted from 0.
  void AddInput(int id) { inputs.Add().IdLogicLine = id; }
  void AddOutput(int id) { outputs.Add().IdLogicLine = id; }

  TMxLInputList inputs;
  TMxLOutputList outputs;
  std::map<int, int> macros;
  std::map<int, std::pair<int, int>> salvos;
};

// The saved files, by name, and the order and host of the saves.
struct TSavedFiles {
  std::map<QString, QByteArray> bytes;
  QStringList order;
  QStringList hosts;
  // The handler keeps a pointer to this object, so it must stay in place and alive for as long as
  // g may save.
  void Attach(TdmGeneratePanelXYConfig& g) {
    g.OnWrite = [this](TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString&) {
      bytes[sender.FileName()] = stream->data();
      order.append(sender.FileName());
      hosts.append(sender.Host);
    };
  }
  QByteArray operator[](const char* name) const {
    const auto it = bytes.find(QString::fromLatin1(name));
    // A file that was never saved gives a marker text, so it cannot pass for one saved with no
    // lines.
    return it == bytes.end() ? QByteArray("<not saved>") : it->second;
  }
};

class GeneratePanelXYConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    inst.StartWithKernel();
    inst.AddBook();
  }
  QSqlDatabase Book() { return inst.Engine().ConnBook(); }
  int Insert(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q = OpenSql(Book(), sql, values);
    // The new id is read before finish() ends the query.
    const int id = q.lastInsertId().toInt();
    q.finish();
    return id;
  }
  int AddKey(int type, const QVariant& idAction) {
    return Insert(QStringLiteral("INSERT INTO PanelKey (idPanelKeyType, idAction) VALUES (?, ?)"), {type, idAction});
  }
  // A page whose first keys are Keys; the others are not set.
  void AddPage(int idXYPanel, const QVariant& idUser, int pageType, const QVariantList& keys) {
    // A null idUser makes the page one for the whole panel, written with user 0.
    QVariantList values{idXYPanel, idUser, pageType};
    // Pads the keys with nulls up to kKeys. The statement below has three leading columns and
    // twelve key columns, so the number of values fits only while kKeys is 12.
    for (int k = 0; k < TMxPPage::kKeys; ++k) values.append(k < keys.size() ? keys[k] : QVariant());
    ExecSql(Book(),
            QStringLiteral("INSERT INTO PanelPage (idXYPanel, idUser, idPanelPageType, Key0, Key1, Key2, Key3, Key4, "
                           "Key5, Key6, Key7, Key8, Key9, Key10, Key11) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            values);
  }
  int AddPanel(const QString& name, const QString& ip, const QVariant& idKXYPanel = QVariant()) {
    // Without idKXYPanel a hardware row is inserted first and the panel points to it. A given id
    // is used as it stands and ip is ignored, which lets a test make a panel whose hardware row
    // does not exist.
    const int k = idKXYPanel.isValid() ? idKXYPanel.toInt()
                                       : Insert(QStringLiteral("INSERT INTO XYPANELS (IP, MASK, Gateway, Name) VALUES "
                                                               "(?, '255.255.255.0', '10.0.0.1', ?)"),
                                                {ip, name});
    return Insert(QStringLiteral("INSERT INTO XYPanel (idKXYPanel, IdAccessProfile, Name, Alias) VALUES (?, 0, ?, ?)"),
                  {k, name, name});
  }
  void Exec(const QString& sql, const QVariantList& values = {}) { ExecSql(Book(), sql, values); }

  test::Installation inst;
  TTestSource source;
};

TEST_F(GeneratePanelXYConfigTest, PanelFilesFromTheBook) {
  const QSqlDatabase book = Book();
  // Users and groups (the template holds user 1 "Admin" in group 1
  // "Admins", profile 1 with priority 31).
  const int prio5 = test::AddProfile(book, false, 5);
  // A profile with priority 0 still gives eve a 1 in pusers.cfg, as does carl's missing profile;
  // bob, with profile id 0, gets 0.
  const int prio0 = test::AddProfile(book, false, 0);
  const int ops = test::AddGroup(book, QStringLiteral("Ops"), 2);
  const int news = test::AddGroup(book, QStringLiteral("News#Desk"), 2);
  const int anna = test::AddUser(book, QStringLiteral("anna"), QStringLiteral("s3cret"), prio5);
  const int bob = test::AddUser(book, QStringLiteral("bob"), QStringLiteral("b#b"), 0);
  const int carl = test::AddUser(book, QStringLiteral("carl"), QStringLiteral("x"), 999);  // profile row missing
  const int gone = test::AddUser(book, QStringLiteral("gone"), QStringLiteral("g"), prio5);
  const int eve = test::AddUser(book, QStringLiteral("eve"), QStringLiteral("p\u00e4ss"), prio0);
  test::AddMember(book, ops, anna);
  // Carl is in two groups, but the file has room for one: it holds 3, the number of News#Desk,
  // whose membership is added first.
  test::AddMember(book, news, carl);
  test::AddMember(book, ops, carl);
  // Only the user row goes. The rows added below still name this id, to show how each file treats
  // a reference to a deleted user.
  Exec(QStringLiteral("DELETE FROM Users WHERE IdUser = ?"), {gone});
  (void)bob;

  Insert(QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES ('Main frame', '10.0.0.2')"));
  Insert(QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES ('Other', '10.0.0.3')"));

  // Logic lines: inputs 10, 11; outputs 20, 21; 30 both ways.
  for (const auto& [id, type] : {std::pair{10, 1}, {11, 1}, {20, 2}, {21, 5}, {30, 3}})
    Exec(QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (?, ?, 'L')"), {id, type});
  for (int id : {10, 11, 30}) source.AddInput(id);
  for (int id : {20, 21, 30}) source.AddOutput(id);
  source.macros = {{7, 12}};
  // Salvo 4 has a press action but no release action: a key can still carry its 9, while
  // pusersalvos.cfg leaves it out.
  source.salvos = {{3, {5, 6}}, {4, {9, 0}}};

  const int desk = AddPanel(QStringLiteral("Desk#1"), QStringLiteral("10.0.0.50"));
  const int rack = AddPanel(QStringLiteral("Rack"), QStringLiteral("10.0.0.51"));
  // Hardware row 999 does not exist, so this panel gets no line in xypanels.cfg.
  AddPanel(QStringLiteral("NoHardware"), QString(), 999);
  for (int user : {anna, carl, gone}) Exec(QStringLiteral("INSERT INTO XYPanelUsers VALUES (?, ?)"), {desk, user});
  // The deleted user has the lower id and so comes first on this panel, which empties its user
  // field although eve is on it too.
  for (int user : {gone, eve}) Exec(QStringLiteral("INSERT INTO XYPanelUsers VALUES (?, ?)"), {rack, user});

  // Panel-wide pages of the desk: type 5 with every kind of key, then type 1
  // (written first: pages go by type).
  AddPage(desk, QVariant(), 5,
          {AddKey(1, 3), AddKey(2, 8), AddKey(3, 11), AddKey(4, 30), AddKey(5, carl), AddKey(5, gone), AddKey(2, 0),
           9999, AddKey(2, 7), AddKey(3, 99), AddKey(6, 4)});
  // Added after the type 5 page but expected before it in ppages.cfg.
  AddPage(desk, QVariant(), 1, {AddKey(1, 4)});
  AddPage(desk, anna, 3, {AddKey(3, 10)});
  // The page of a deleted user is kept, with -1 as its user, whereas that user's lines and salvos
  // are dropped.
  AddPage(desk, gone, 4, {});

  // Anna's lines in [Order]: 11, 10, 30 as inputs; 20 and 30 as outputs.
  for (const auto& [line, order] : {std::pair{10, 2}, {11, 1}, {20, 4}, {30, 3}})
    Exec(QStringLiteral("INSERT INTO PanelLines VALUES (?, ?, ?, ?)"), {desk, anna, line, order});
  Exec(QStringLiteral("INSERT INTO PanelLines VALUES (?, ?, 10, 1)"), {desk, gone});
  Exec(QStringLiteral("INSERT INTO PanelLines VALUES (?, ?, 21, 1)"), {rack, eve});
  // Macro 8 and salvo 4 lack actions.
  for (int macro : {7, 8}) Exec(QStringLiteral("INSERT INTO PanelMacros VALUES (?, ?, ?, 1)"), {desk, anna, macro});
  for (int salvo : {3, 4}) Exec(QStringLiteral("INSERT INTO PanelSalvos VALUES (?, ?, ?, 1)"), {desk, carl, salvo});
  // Belongs to the deleted user, so it must not show up in pusersalvos.cfg.
  Exec(QStringLiteral("INSERT INTO PanelSalvos VALUES (?, ?, 3, 1)"), {rack, gone});

  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  TSavedFiles saved;
  saved.Attach(g);
  g.Host = QStringLiteral("10.0.0.2");
  g.Generate();
  g.SaveFiles();

  EXPECT_EQ(saved.order, (QStringList{"xypanels.cfg", "pusers.cfg", "pgroups.cfg", "puserinputs.cfg",
                                      "puseroutputs.cfg", "pusermacros.cfg", "pusersalvos.cfg", "ppages.cfg"}));
  // Host is set once on the generator and has to reach each of the eight writers.
  EXPECT_EQ(saved.hosts, QStringList(8, QStringLiteral("10.0.0.2")));
  EXPECT_EQ(saved["pgroups.cfg"], "1#Admins\r\n2#Ops\r\n3#NewsDesk\r\n");
  // By name; passwords in plain text, single-byte; "#" cannot split a field.
  EXPECT_EQ(saved["pusers.cfg"],
            "1#Admin#31#1#\r\n2#anna#5#2#s3cret\r\n3#bob#0#0#bb\r\n4#carl#1#3#x\r\n"
            "5#eve#1#0#p\xe4ss\r\n");
  // The deleted user: "x" after others, the whole field empty when first.
  EXPECT_EQ(saved["xypanels.cfg"], "1#Desk1#Main frame#10.0.0.50#2,4,x\r\n2#Rack#Main frame#10.0.0.51#\r\n");
  EXPECT_EQ(saved["puserinputs.cfg"], "1#2#1\r\n1#2#0\r\n1#2#2\r\n");
  EXPECT_EQ(saved["puseroutputs.cfg"], "1#2#2\r\n1#2#0\r\n2#5#1\r\n");
  EXPECT_EQ(saved["pusermacros.cfg"], "1#2#12\r\n");
  EXPECT_EQ(saved["pusersalvos.cfg"], "1#4#5#6\r\n");
  // Each line holds panel, user, page type, twelve actions and twelve key types. In the type 5
  // page salvo 3 gives action 5 with type 1, and macro 8, which has no action, gives x with 255.
  // The deleted user and the unknown input 99 give action 0 but keep their types 5 and 3, while
  // macro 0, the missing key 9999 and the unset last key give 0 with 255. An action 0 alone thus
  // does not mean an empty key: input 10 in anna's page is 0 with type 3.
  EXPECT_EQ(saved["ppages.cfg"],
            "1#0#1#9,0,0,0,0,0,0,0,0,0,0,0#1,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#0#5#5,x,1,2,4,0,0,0,12,0,0,0#1,255,3,4,5,5,255,255,2,3,6,255\r\n"
            "1#2#3#0,0,0,0,0,0,0,0,0,0,0,0#3,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#-1#4#0,0,0,0,0,0,0,0,0,0,0,0#255,255,255,255,255,255,255,255,255,255,255,255\r\n");

  EXPECT_EQ(g.PanelNumber(rack), 2);
  EXPECT_EQ(g.PanelNumber(12345), -1);
  EXPECT_EQ(g.UserNumber(eve), 5);
  EXPECT_EQ(g.UserNumber(gone), -1);
  EXPECT_EQ(g.LogicInputNumber(30), 3);
  EXPECT_EQ(g.LogicOutputNumber(10), 0);

  // Writes the numbers of the last Generate into the book; they must equal those in pgroups.cfg
  // and pusers.cfg.
  g.UpdateHardwareIds();
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT idHWGroup FROM Groups WHERE IdGroup = ?"), {ops}).toInt(), 2);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT idHWGroup FROM Groups WHERE IdGroup = ?"), {news}).toInt(), 3);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT IdHwUser FROM Users WHERE IdUser = ?"), {eve}).toInt(), 5);
  EXPECT_EQ(SqlValue(book, QStringLiteral("SELECT IdHwUser FROM Users WHERE IdUser = ?"), {anna}).toInt(), 2);
}

// Users go by name, a panel's users by their id, whatever order the rows
// were written in.
TEST_F(GeneratePanelXYConfigTest, UsersByNameAndPanelUsersById) {
  const QSqlDatabase book = Book();
  const int zoe = test::AddUser(book, QStringLiteral("zoe"), QStringLiteral("z"), 0);
  const int mike = test::AddUser(book, QStringLiteral("mike"), QStringLiteral("m"), 0);
  const int adam = test::AddUser(book, QStringLiteral("adam"), QStringLiteral("a"), 0);
  Insert(QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES ('Main frame', '10.0.0.2')"));
  const int panel = AddPanel(QStringLiteral("P"), QStringLiteral("10.0.0.50"));
  // Added as adam, zoe, mike, while their ids rise as zoe, mike, adam. By id the panel's field is
  // 4,3,2; the order of adding would give 2,4,3 and the order of names 2,3,4.
  for (int user : {adam, zoe, mike}) Exec(QStringLiteral("INSERT INTO XYPanelUsers VALUES (?, ?)"), {panel, user});

  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  TSavedFiles saved;
  saved.Attach(g);
  g.Generate();
  g.SaveFiles();
  EXPECT_EQ(saved["pusers.cfg"], "1#Admin#31#1#\r\n2#adam#0#0#a\r\n3#mike#0#0#m\r\n4#zoe#0#0#z\r\n");
  EXPECT_EQ(saved["xypanels.cfg"], "1#P#Main frame#10.0.0.50#4,3,2\r\n");
}

TEST_F(GeneratePanelXYConfigTest, BookWithoutPanels) {
  test::AddGroup(Book(), QStringLiteral("Ops"), 2);
  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  TSavedFiles saved;
  saved.Attach(g);
  g.SaveFiles();  // nothing built yet: nothing saved
  EXPECT_TRUE(saved.order.isEmpty());
  // With nothing built this has to return without an error too.
  g.UpdateHardwareIds();

  g.Generate();
  g.SaveFiles();
  // Files without lines are still saved, with no bytes in them.
  EXPECT_EQ(saved.order.size(), 8);
  EXPECT_EQ(saved["pusers.cfg"], "1#Admin#31#1#\r\n");
  EXPECT_EQ(saved["pgroups.cfg"], "1#Admins\r\n2#Ops\r\n");
  for (const char* empty :
       {"xypanels.cfg", "ppages.cfg", "puserinputs.cfg", "puseroutputs.cfg", "pusermacros.cfg", "pusersalvos.cfg"})
    EXPECT_EQ(saved[empty], QByteArray()) << empty;
}

TEST_F(GeneratePanelXYConfigTest, DatabaseErrors) {
  // A failing group lookup leaves the users without a group.
  Exec(QStringLiteral("DROP TABLE UsersGroup"));
  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  {
    // The capture covers only this Generate, which has to log exactly one warning.
    test::LogCapture log;
    g.Generate();
    // Swallowed, but told.
    EXPECT_EQ(log.Warnings("talmaro.config").size(), 1);
  }
  // Stops the test here if the list is not as expected, since the next line indexes into it.
  ASSERT_EQ(g.Users()->Count(), 1);
  EXPECT_EQ((*g.Users())[0].GroupNumber, 0);
  // Any other error reaches the caller.
  Exec(QStringLiteral("DROP TABLE PanelPage"));
  AddPanel(QStringLiteral("Desk"), QStringLiteral("10.0.0.50"));
  // The group lookup fails again in this run but is swallowed as before, so the exception comes
  // from the missing page table.
  EXPECT_THROW(g.Generate(), EDatabaseError);
}

TEST_F(GeneratePanelXYConfigTest, PasswordsAreNotLogged) {
  test::AddUser(Book(), QStringLiteral("anna"), QStringLiteral("Top#Secret9"), 1);
  // A message handler is a plain function pointer, so the lambda cannot capture anything and the
  // list has to be static. It is cleared because it outlives the test.
  static QStringList messages;
  messages.clear();
  const QtMessageHandler old =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { messages.append(text); });
  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  TSavedFiles saved;
  saved.Attach(g);
  g.Generate();
  g.SaveFiles();
  g.UpdateHardwareIds();
  qInstallMessageHandler(old);
  // Shows that the password really went through the generator; otherwise the check below would
  // prove nothing. Searching for Secret finds both the stored text and the one without its hash
  // sign.
  EXPECT_TRUE(saved["pusers.cfg"].contains("TopSecret9"));
  for (const QString& m : messages) EXPECT_FALSE(m.contains(QStringLiteral("Secret"))) << m.toStdString();
}

// A panel set up by the book editors, as they write it, reaches the files.
TEST_F(GeneratePanelXYConfigTest, ReadsAPanelSetUpInTheBookEditor) {
  const QSqlDatabase book = Book();
  const int anna = test::AddUser(book, QStringLiteral("anna"), QStringLiteral("pw"), 1);
  Insert(QStringLiteral("INSERT INTO Rack (NAME, IP1) VALUES ('Main frame', '10.0.0.2')"));
  for (const auto& [id, type] : {std::pair{10, 1}, {20, 2}, {30, 3}})
    Exec(QStringLiteral("INSERT INTO LogicLines (IdLogicLine, IdLogicLineType, Name) VALUES (?, ?, 'L')"), {id, type});
  // Here inputs 10 and 30 are numbers 0 and 1, and outputs 20 and 30 are 0 and 1.
  for (int id : {10, 30}) source.AddInput(id);
  for (int id : {20, 30}) source.AddOutput(id);
  Exec(QStringLiteral("INSERT INTO Salvos (IdSalvo, Name) VALUES (3, 'S')"));
  Exec(QStringLiteral("INSERT INTO Macros (IdMacro, Name) VALUES (7, 'M')"));
  source.macros = {{7, 12}};
  source.salvos = {{3, {5, 6}}};
  const int k = Insert(QStringLiteral("INSERT INTO XYPANELS (IP, Name) VALUES ('10.0.0.50', 'Desk')"));

  TdmXYPanel module(&inst.Engine());
  ASSERT_TRUE(module.OpenPanel(k));
  // The id of the hardware row opens the panel, but the setup calls work with the panel's own id,
  // which the module knows once it is open.
  const int panel = module.CurrentPanelId();
  TXYPanelSetup::AddUser(book, panel, anna);
  TXYPanelSetup setup(book, panel);
  setup.SetUser(anna);
  setup.AddItems(xlInputs, {30});
  // LoadKeys picks the page that the following AssignKey calls write to, so each pair has to stay
  // in this order.
  ASSERT_TRUE(setup.LoadKeys(xptInputs));
  ASSERT_TRUE(setup.AssignKey(0, xktInput, 10));
  ASSERT_TRUE(setup.LoadKeys(xptOutputs));
  ASSERT_TRUE(setup.AssignKey(1, xktOutput, 20));
  ASSERT_TRUE(setup.LoadKeys(xptIdle));
  // Nothing else in this test gives anna a salvo or a macro, so her lines in pusersalvos.cfg and
  // pusermacros.cfg come from these two keys.
  ASSERT_TRUE(setup.AssignKey(0, xktSalvo, 3));
  ASSERT_TRUE(setup.AssignKey(1, xktMacro, 7));
  ASSERT_TRUE(setup.LoadKeys(xptUser));
  // This page belongs to the whole panel: it is written with user 0 although the setup is set to
  // anna.
  ASSERT_TRUE(setup.AssignKey(0, xktUser, anna));

  TdmGeneratePanelXYConfig g(source, &inst.Engine());
  TSavedFiles saved;
  saved.Attach(g);
  g.Generate();
  g.SaveFiles();
  EXPECT_EQ(saved["xypanels.cfg"], "1#Desk#Main frame#10.0.0.50#2\r\n");
  EXPECT_EQ(saved["puserinputs.cfg"], "1#2#1\r\n1#2#0\r\n");
  // Line 30 goes both ways: it is output 1 as well, before the key's line.
  EXPECT_EQ(saved["puseroutputs.cfg"], "1#2#1\r\n1#2#0\r\n");
  EXPECT_EQ(saved["pusersalvos.cfg"], "1#2#5#6\r\n");
  EXPECT_EQ(saved["pusermacros.cfg"], "1#2#12\r\n");
  // The user page, then anna's pages by type; keys without an action 255.
  EXPECT_EQ(saved["ppages.cfg"],
            "1#0#6#2,0,0,0,0,0,0,0,0,0,0,0#5,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#2#1#0,0,0,0,0,0,0,0,0,0,0,0#255,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#2#2#0,0,0,0,0,0,0,0,0,0,0,0#255,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#2#3#0,0,0,0,0,0,0,0,0,0,0,0#3,255,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#2#4#0,0,0,0,0,0,0,0,0,0,0,0#255,4,255,255,255,255,255,255,255,255,255,255\r\n"
            "1#2#5#5,12,0,0,0,0,0,0,0,0,0,0#1,2,255,255,255,255,255,255,255,255,255,255\r\n");
}

}  // namespace
}  // namespace talmaro
