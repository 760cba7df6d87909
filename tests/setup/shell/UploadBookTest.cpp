// The send dialog's rules without its window: the check list, the bars,
// the checks and log-on tests, the full and partial sends against real FTP
// servers and simulated controllers, the activation and reload, the
// controller test, and the unattended run's records.

#include "UploadBookTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include "common/HexCodec.h"
#include "common/udmResources.h"
#include "platform/CloseSignals.h"
#include "setup/send/uNewConfigToFrame.h"
#include "setup/shell/uNewConfigToFrameForm.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "support/ModalDriver.h"

namespace talmaro::test {
namespace {

// --- plain routines ----------------------------------------------------------------------------

TEST(UploadBookRoutines, DecodeVersionText) {
  struct Case {
    QString text;
    QString version;
  };
  const QList<Case> cases = {
      {"0305111209", "3.05 12/11/2009"},
      {"1202010315", "12.02 03/01/2015"},
      {"", ""},
      // A pair that is no number reads 0; a short text reads 0 for what is missing.
      {"xx05111209", "0.05 12/11/2009"},
      {"03051112", "3.05 12/11/2000"},
      // A major of -1 (255 as a byte): no version.
      {"-105111209", ""},
      {"-1", ""},
  };
  for (const Case& c : cases) {
    QString text = c.text;
    EXPECT_EQ(DecodeVersionText(text), c.version) << c.text.toStdString();
  }
  QString longer = QStringLiteral("0305111209ABCD");
  DecodeVersionText(longer);
  EXPECT_EQ(longer, QStringLiteral("ABCD")) << "what follows the version stays";
}

TEST(UploadBookRoutines, TagWordsAndReloadOrder) {
  const QStringList words = {"SCH", "ACT", "EVN", "LACT", "AUD", "LCRS", "LSCH", "GPO", "GPI", "LOG", "AUD-DSP"};
  for (int tag = 1; tag <= 11; ++tag) EXPECT_EQ(ChangedSetToTags(tag), words[tag - 1]) << tag;
  EXPECT_EQ(ChangedSetToTags(12), QStringLiteral("12"));
  EXPECT_EQ(ChangedSetToTags(0), QStringLiteral("0"));

  EXPECT_EQ(ReloadTagList({1, 6, 10}), (QList<int>{10, 6, 1, -1, -1, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(ReloadTagList({}), QList<int>(11, -1));
  EXPECT_EQ(ReloadTagList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), (QList<int>{10, 9, 8, 5, 11, 4, 2, 6, 3, 1, 7}));
}

TEST(UploadBookRoutines, CheckListSortsByTimeKeepingOneSecondInOrder) {
  TCheckListModel list;
  const QDateTime t0(QDate(2026, 3, 1), QTime(10, 0, 0));
  list.Append(1, "b", TCheckStatus::NotTested, t0.addSecs(2));
  list.Append(2, "a", TCheckStatus::NotTested, t0);
  list.Append(3, "c", TCheckStatus::ErrorFound, t0.addSecs(2));
  list.Append(4, "d", TCheckStatus::Completed, t0);
  QList<int> ids;
  for (const TCheckRow& r : list.Rows()) ids << r.ID;
  EXPECT_EQ(ids, (QList<int>{2, 4, 1, 3}));
  EXPECT_EQ(list.Rows().first().fdate, QStringLiteral("20260301 100000"));
  EXPECT_EQ(list.data(list.index(3, TCheckListModel::colStatus), Qt::DisplayRole).toString(), "Error found!");
  EXPECT_EQ(list.data(list.index(1, TCheckListModel::colStatus), Qt::DisplayRole).toString(), "Completed OK!");
  EXPECT_EQ(list.data(list.index(0, TCheckListModel::colStatus), Qt::DisplayRole).toString(), "Not Tested");
  // The subject field holds 100 characters.
  list.Append(5, QString(150, QLatin1Char('x')), TCheckStatus::NotTested, t0.addSecs(9));
  EXPECT_EQ(list.Rows().last().Subject.size(), 100);
}

// --- the dialog's state without frames ------------------------------------------------------------

class UploadBookState : public UploadBookTest {};

TEST_F(UploadBookState, RowsBarsAndModes) {
  fx.BuildStandard();
  session.Engine.reset(&fx.inst.Engine());
  session.Kernel.reset(&fx.inst.Kernel());
  MakeSend();

  send->FillCheckList();
  EXPECT_EQ(RowTexts(), (QStringList{"1|Refresh Kernel Information|0", "2|Local/Remote kernel compatibility|0",
                                     "3|Book physical lines integrity with kernel|0", "4|Compact Database|0",
                                     "5|Hardware supports 1024x1024?|0"}));
  send->Mark(4, TCheckStatus::Completed);
  EXPECT_EQ(send->Rows()[4].Subject, QStringLiteral("Main frame supports up to 512x512 inputs & outputs"));
  send->Supports1024 = true;
  send->Mark(4, TCheckStatus::Completed);
  EXPECT_EQ(send->Rows()[4].Subject, QStringLiteral("Main frame supports up to 1024x1024 inputs & outputs"));
  EXPECT_FALSE(send->ErrorsFound);

  // Save rows: 99 for the first save, 100 for a second, none after; a
  // failed one disables the activation.
  send->AddSaveRow(true);
  send->AddSaveRow(false);
  send->AddSaveRow(true);
  EXPECT_EQ(RowsWithId(99), QStringList{"Save configuration on Frame(s)|2"});
  EXPECT_EQ(RowsWithId(100), QStringList{"Save configuration on Frame(s)|1"});
  EXPECT_EQ(send->State.SaveRows, 3);
  EXPECT_FALSE(send->State.CanActivate);
  EXPECT_TRUE(send->ErrorsFound) << "a status-1 row sets it";

  // A generator message: ID 2000 + the rows there were, status 1.
  const int rows = static_cast<int>(send->Rows().size());
  send->GeneratorMessage(QStringLiteral("Check Codec DSP resources."));
  EXPECT_EQ(RowsWithId(2000 + rows), QStringList{"Check Codec DSP resources.|1"});

  // The overall progress: the save in percent of its maximum plus the two
  // other steps; 300 only when all three are full.
  struct Bars {
    int pb, update, sendPos, sendMax, overall;
  };
  for (const Bars& b : {Bars{100, 100, 99, 100, 299}, Bars{100, 100, 100, 100, 300}, Bars{50, 0, 1, 1, 150},
                        Bars{0, 0, 1, 0, 100}, Bars{10, 20, 30, 60, 80}}) {
    send->State.Build.Position = b.pb;
    send->State.Update.Position = b.update;
    send->State.Save.Position = b.sendPos;
    send->State.Save.Max = b.sendMax;
    send->UpdateOverallProgress();
    EXPECT_EQ(send->OverallProgress, b.overall) << b.pb << " " << b.update << " " << b.sendPos << "/" << b.sendMax;
  }
  // A new text with the same percent is not shown.
  send->GenerateProgress(40, QStringLiteral("Logic Inputs"));
  send->GenerateProgress(40, QStringLiteral("Presets"));
  EXPECT_EQ(send->State.Build.Text, QStringLiteral("Logic Inputs 40%"));

  struct Mode {
    TSendMode mode;
    const char* text;
  };
  for (const Mode& m :
       {Mode{TSendMode::Full, "Upload full configuration to frame(s)!"},
        Mode{TSendMode::Partial, "Upload logical configuration to frame!"}, Mode{TSendMode::ControllerTest, ""}}) {
    EXPECT_EQ(SendModeText(m.mode), QString::fromLatin1(m.text));
  }
  EXPECT_TRUE(records.isEmpty()) << "only an unattended send reports";
}

TEST_F(UploadBookState, TimeOutRowMakesTheButtonsUsableAgain) {
  fx.BuildStandard();
  session.Engine.reset(&fx.inst.Engine());
  session.Kernel.reset(&fx.inst.Kernel());
  MakeSend();
  send->State.CanActivate = send->State.CanTest = send->State.ActionsOpen = false;
  send->LinkText = QStringLiteral("127.0.0.9");
  send->tiTimeOutTimer();
  EXPECT_EQ(RowsWithId(101), QStringList{"127.0.0.9 :Frame activation failed. -No response from controller-|1"});
  EXPECT_TRUE(send->LinkFailed);
  EXPECT_TRUE(send->State.CanActivate && send->State.CanTest && send->State.ActionsOpen);
}

// --- checks and log-on tests ---------------------------------------------------------------------

TEST_F(UploadBookTest, StartTestPassesAndEnablesTheSends) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  mainSim->State.FiStatus = sim::TSimMatrixState::FirmwareRecord("0305111209");
  session.ControllerV2 = false;
  send->btTestClick();
  EXPECT_EQ(RowTexts().mid(0, 5),
            (QStringList{"1|Refresh Kernel Information|2", "2|Local/Remote kernel compatibility|2",
                         "3|Book physical lines integrity with kernel|2", "4|Compact Database|2",
                         "5|Main frame supports up to 512x512 inputs & outputs|2"}));
  EXPECT_EQ(RowsWithId(102), QStringList{"Login to frame 127.0.0.1 OK!|2"});
  EXPECT_EQ(RowsWithId(101), QStringList{"Controller Version - 3.05 12/11/2009|2"});
  EXPECT_TRUE(session.ControllerV2);
  EXPECT_EQ(mainSim->StationHello(0), "FIUPGRADE");
  EXPECT_TRUE(send->State.CanSendFull && send->State.CanSendPartial && send->State.CanTest);
  EXPECT_FALSE(send->State.CanActivate);
  EXPECT_TRUE(Script().Texts().isEmpty());
}

TEST_F(UploadBookTest, ControllerVersionDecidesControllerV2) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  struct Case {
    QByteArray payload;
    QString row;
    bool v2;
  };
  const auto firmware = [](const char* pairs) { return sim::TSimMatrixState::FirmwareRecord(pairs); };
  const QList<Case> cases = {
      {firmware("0105111209"), "Controller Version - 1.05 12/11/2009", false},
      {firmware("0200010120"), "Controller Version - 2.00 01/01/2020", true},
      // The record kind is decimal 30: kinds 31 and 48 (hex 30) are other
      // records, skipped up to their FF.
      {"001FAABBFF0030AABBFF" + firmware("0401020321"), "Controller Version - 4.01 03/02/2021", true},
      // No version: an empty one, which is no second generation.
      {firmware("-100000000"), "Controller Version - ", false},
  };
  for (const Case& c : cases) {
    MakeSend();
    session.ControllerV2 = !c.v2;
    send->ControllerVersionReply(QString::fromLatin1(c.payload));
    EXPECT_EQ(RowsWithId(101), QStringList{c.row + "|2"}) << c.payload.constData();
    EXPECT_EQ(session.ControllerV2, c.v2) << c.payload.constData();
    EXPECT_TRUE(send->LinkDone);
  }
  MakeSend();
  send->ControllerVersionReply(QStringLiteral("001FAABB"));
  EXPECT_TRUE(send->Rows().isEmpty()) << "no firmware record, no row";
}

TEST_F(UploadBookTest, AFailedCheckKeepsTheSendsDisabled) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  // A physical line whose kernel line is gone.
  fx.ExecB(
      QStringLiteral("UPDATE PhysicLines SET IdKernelLine = 99999 WHERE IdPhysicLine = "
                     "(SELECT MIN(IdPhysicLine) FROM PhysicLines)"));
  send->RunChecks();
  EXPECT_EQ(send->Rows()[2].Status, TCheckStatus::ErrorFound);
  EXPECT_TRUE(send->ErrorsFound);
  EXPECT_FALSE(send->State.CanSendFull || send->State.CanSendPartial || send->State.CanTest);
  EXPECT_TRUE(send->State.ActionsOpen);
}

TEST_F(UploadBookTest, ASatelliteThatDoesNotAnswerIsAskedAboutOnce) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  satFtp.Stop();
  // A second satellite, down too: not asked about again in the run.
  fx.ExecK(
      QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, Portvu1) "
                     "VALUES ('Other', 'Other', '127.0.0.4', '', '0.0.0.0', '', '', '', 2000, 2004)"));
  const int other = SqlValue(fx.inst.Engine().ConnKernel(), QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
  fx.ExecK(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {fx.idRack, other});
  // The question and the row name the frame's address.
  auto question = [](int n) {
    return QStringLiteral(
               "Frame 127.0.0.%1 not found. Continue with operation? This frame will \nnot be "
               "configured.")
        .arg(n);
  };
  // No asks again for the next frame; Yes goes on without them all. Either
  // way each frame that did not answer stays an error of the send (red),
  // which withholds the activation of the linked frames.
  const QString failed = QStringLiteral("Login to frame 127.0.0.%1 failed!|1");
  struct Case {
    std::deque<int> answers;
    QStringList questions;
    bool enabled;
  };
  for (const Case& c : {Case{{mrNo, mrNo}, {question(3), question(4)}, false}, Case{{mrYes}, {question(3)}, true},
                        Case{{mrNo, mrYes}, {question(3), question(4)}, true},
                        Case{{mrCancel, mrCancel}, {question(3), question(4)}, false}}) {
    SCOPED_TRACE(c.answers.size());
    MakeSend();
    Script().Reset();
    Script().answers = c.answers;
    send->RunChecks();
    EXPECT_EQ(Script().Texts(), c.questions);
    EXPECT_EQ(RowsWithId(102), (QStringList{"Login to frame 127.0.0.1 OK!|2", failed.arg(3), failed.arg(4)}));
    EXPECT_TRUE(send->ErrorsFound);
    EXPECT_EQ(send->ContinueWithoutFrames, c.enabled);
    EXPECT_EQ(send->State.CanSendFull, c.enabled);
    EXPECT_EQ(send->State.CanSendPartial, c.enabled);
    EXPECT_EQ(send->State.CanTest, c.enabled);
    EXPECT_FALSE(send->State.CanActivate);
  }
}

// --- full send ---------------------------------------------------------------------------------------

TEST_F(UploadBookTest, FullSendWithoutSendCheckCommitsAndActivatesEveryFrame) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  Setting("FTP", "SENDCHECK", "0");
  mainFtp.Write(kLive + "/STUDIO1.LVC", "x");
  mainFtp.Write(kLive + "/keep.txt", "x");
  Script().answers = {mrYes};
  send->btUploadClick();

  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reset Frame(s)?"});
  EXPECT_EQ(RowsWithId(99), QStringList{"Save configuration on Frame(s)|2"});
  // The new configuration is the frame's "matrix", with the databases and
  // the marker; the old one is "matrix.old".
  const QStringList live = mainFtp.List(kLive);
  for (const char* name : {"inputs.cfg", "Kernel.cfg", "CONFIG.NEW"}) EXPECT_TRUE(live.contains(name)) << name;
  EXPECT_TRUE(live.contains(send->ActiveBookFileName(true))) << live.join(' ').toStdString();
  EXPECT_FALSE(live.contains("STUDIO1.LVC"));
  EXPECT_FALSE(mainFtp.Exists(kNew));
  EXPECT_TRUE(mainFtp.Exists("/home/config/matrix.old/keep.txt"));
  EXPECT_FALSE(mainFtp.Exists("/home/config/matrix.old/STUDIO1.LVC"));
  EXPECT_TRUE(satFtp.Exists(kLive + "/CONFIG.NEW"));
  // Both frames: "BXALL1" "UPDATEDB" and "ACTIVECFG".
  for (sim::TFrameSimulator* s : {mainSim.get(), satSim.get()}) {
    EXPECT_TRUE(WaitUntil([&] { return Words(*s).contains("ACTIVECFG"); }));
    EXPECT_EQ(Words(*s), (QList<QByteArray>{"CLCONFIG", "BXALL1", "ACTIVECFG"}));
    EXPECT_EQ(s->ReceivedWord("BXALL1").value(0).Fields, QByteArray("5550444154454442"));
  }
  // Each frame by its name and its cluster address as stored (none: one
  // controller).
  EXPECT_EQ(RowsWithId(101), (QStringList{"Frame Configuration Activated Fixture [0.0.0.0]|2",
                                          "Frame Configuration Activated Remote [0.0.0.0]|2"}));
  EXPECT_FALSE(send->State.CanActivate || send->State.CanSendFull || send->State.CanSendPartial || send->State.CanTest);
  EXPECT_FALSE(send->State.Sending);
  EXPECT_EQ(send->OverallProgress, 300);
  EXPECT_TRUE(records.isEmpty());
}

// Names of a book made elsewhere: a line break with fields after it, a
// control character and a name of 10,000 characters reach the frame as one
// record a line of the usual fields, the long one as long as its book field
// holds it (as every reader gets it), and the check list says which names
// were changed for the frame, without holding the send back.
TEST_F(UploadBookTest, NamesTheFrameCannotTakeAreCleanedAndListed) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Setting("FTP", "SENDCHECK", "0");
  fx.inst.AllowTextsLongerThanTheirFields();
  const QString longName(10000, QLatin1Char('L'));
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Name = ? WHERE Name = 'ANA IN 2'"),
           {QStringLiteral("ANA\r\n99#INJECTED#1#0")});
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Name = ? WHERE Name = 'DIG OUT 3'"),
           {QString(QStringLiteral("DIG") + QChar(0x1B) + QStringLiteral("OUT"))});
  fx.ExecB(QStringLiteral("UPDATE PhysicLines SET Name = ? WHERE Name = 'ANA OUT 1'"), {longName});
  Script().answers = {mrYes};
  send->btUploadClick();
  EXPECT_EQ(RowsWithId(99), QStringList{"Save configuration on Frame(s)|2"}) << RowTexts().join('\n').toStdString();

  for (const char* file : {"inputs.cfg", "outputs.cfg"}) {
    SCOPED_TRACE(file);
    const QByteArray bytes = mainFtp.Read(kLive + '/' + file);
    const QStringList lines = TGenerateObject::BytesToLines(bytes);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(bytes.count("\r\n"), lines.size()) << "a bare CR or LF inside a record";
    for (const QString& line : lines) {
      EXPECT_EQ(line.count(QLatin1Char('#')), lines[0].count(QLatin1Char('#'))) << line.toStdString();
      EXPECT_LT(line.size(), 300) << line.left(60).toStdString();
      for (const QChar c : line) EXPECT_GE(c.unicode(), 0x20) << line.toStdString();
    }
  }
  EXPECT_TRUE(mainFtp.Read(kLive + "/inputs.cfg").contains("#ANA99INJECTED10#"));
  EXPECT_TRUE(mainFtp.Read(kLive + "/outputs.cfg").contains("#DIGOUT#"));
  const QByteArray read = QByteArray(30, 'L').prepend('#').append('#');
  EXPECT_TRUE(mainFtp.Read(kLive + "/outputs.cfg").contains(read));

  const QStringList notes = RowTexts().filter(QRegularExpression("^20\\d\\d\\|Name changed for the frame: "));
  const auto noted = [&](const QString& text) {
    return notes.filter(QStringLiteral("Name changed for the frame: ") + text + QStringLiteral("|2")).size() == 1;
  };
  EXPECT_TRUE(noted(QStringLiteral("\"ANA\\r\\n99INJECTED10\" sent as \"ANA99INJECTED10\"")))
      << notes.join('\n').toStdString();
  EXPECT_TRUE(noted(QStringLiteral("\"DIG\\x1bOUT\" sent as \"DIGOUT\"")));
  // The long name fits the frame's field as it is read: nothing to note.
  EXPECT_EQ(notes.size(), 2) << notes.join('\n').toStdString();
}

TEST_F(UploadBookTest, FullSendWithSendCheckCancelsFirstAndActivatesTheMainFrameOnly) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  Script().answers = {mrYes};
  mainSim->State.HwInfoFlag = 1;
  Unattended();  // the activation without its window
  send->FullSend(false);
  ASSERT_TRUE(WaitUntil([&] { return mainSim->ReceivedWord("ACTIVENEWCFG").size() == 1; }));
  QList<QByteArray> words;
  for (const QByteArray& w : Words(*mainSim))
    if (w != "CLIENT") words << w;
  EXPECT_EQ(words, (QList<QByteArray>{"NOSCAN", "CANCELNEWCFG", "NOSCAN", "ACTIVENEWCFG"}));
  EXPECT_TRUE(Words(*satSim).isEmpty()) << "the main frame activates its satellites";
  EXPECT_TRUE(mainFtp.Exists(kNew + "/CONFIG.NEW"));
  EXPECT_TRUE(mainFtp.Exists(kNew + "/Kernel.cfg"));
  EXPECT_EQ(RowsWithId(101), QStringList{"Frame Configuration Activated Fixture [127.0.0.1]|2"});
  // The record of the run: rows, progress, then 6 and 5 last.
  ASSERT_GE(records.size(), 2);
  EXPECT_EQ(records[records.size() - 2].first, 6);
  EXPECT_EQ(records.last().first, 5);
  EXPECT_EQ(records[records.size() - 2].second, "#" + mainFtp.Read(kNew + "/CONFIG.NEW").left(14));
}

// The dialog's send shows its talk with the main frame's controller in
// "Connecting to Frame": the status line, the lines the talk lists, the
// window closing by itself at the controller's answer; then the send goes
// on to its activation row.
TEST_F(UploadBookTest, TheDialogsSendShowsTheActivationInItsOwnWindow) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  Script().answers = {mrYes};
  mainSim->State.HwInfoFlag = 1;
  // The window closes at the answer, not at the end of the wait.
  send->NewConfigWaitMs = kOnlineWaitMs;
  QString status;
  QStringList listed;
  bool closedByItself = false;
  const bool shown = WhileModal<TfmNewConfigToFrame>([&] { send->FullSend(false); },
                                                     [&](TfmNewConfigToFrame& d) {
                                                       status = d.lbStatusline->text();
                                                       closedByItself =
                                                           WaitUntil([&] { return !d.isVisible(); }, kOnlineWaitMs);
                                                       for (int i = 0; i < d.lbStatus->count(); ++i)
                                                         listed << d.lbStatus->item(i)->text();
                                                       if (!closedByItself) d.reject();
                                                     });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(closedByItself);
  EXPECT_EQ(status, "Activating Last Sending. Connecting to Frame. Please wait a moment...");
  EXPECT_EQ(listed, (QStringList{"Connected OK", "Support for 1024x1024 : True"}));
  EXPECT_EQ(mainSim->ReceivedWord("ACTIVENEWCFG").size(), 1);
  EXPECT_EQ(RowsWithId(101), QStringList{"Frame Configuration Activated Fixture [127.0.0.1]|2"});
  EXPECT_TRUE(records.isEmpty()) << "the dialog's send sends no progress records";
}

TEST_F(UploadBookTest, ARouterFrameIsToldNothingAboutScanning) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  fx.ExecK(QStringLiteral("DELETE FROM Board WHERE BoardModel = 20 AND IdRack = ?"), {fx.idRack});
  const int router = fx.AddBoard(12, 113);
  fx.inst.Kernel().ResizeQXRVLNInterfaceLines(router, 1, 8);
  fx.AddPhysicLine(router, 1, 1, QStringLiteral("Router"));
  Unattended();
  send->FullSend(true);
  ASSERT_TRUE(WaitUntil([&] { return mainSim->ReceivedWord("ACTIVENEWCFG").size() == 1; }));
  QList<QByteArray> words;
  for (const QByteArray& w : Words(*mainSim))
    if (w != "CLIENT") words << w;
  EXPECT_EQ(words, (QList<QByteArray>{"CANCELNEWCFG", "ACTIVENEWCFG"}));
}

TEST_F(UploadBookTest, FullSendWithoutDatabases) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Setting("FTP", "SENDDB", "0");
  Unattended();
  send->FullSend(true);
  EXPECT_TRUE(Script().Texts().isEmpty()) << "a silent send asks nothing";
  EXPECT_EQ(send->State.Save.Position, 100);
  EXPECT_FALSE(mainFtp.Exists(kNew + "/Kernel.cfg"));
  EXPECT_TRUE(mainFtp.Exists(kNew + "/CONFIG.NEW"));
  EXPECT_EQ(RowsWithId(99), QStringList{"Save configuration on Frame(s)|2"});
}

// Both sends stop before anything is built or written, with these texts.
void ExpectStopBeforeTheBuild(UploadBookTest& t, TUploadBook& send, const QStringList& texts,
                              const QList<QPair<int, QByteArray>>& records, const FtpServer& ftp) {
  Script().Reset();
  Script().answers = {mrNo};
  t.Unattended();
  send.FullSend(true);
  EXPECT_EQ(Script().Texts(), texts);
  EXPECT_FALSE(send.State.CanSendFull || send.State.CanTest);
  EXPECT_FALSE(ftp.Exists(QStringLiteral("/home/config/matrix.new")));
  for (const auto& r : records) EXPECT_TRUE(r.first == 1 || r.first == 3) << "no 6 and no 5: " << r.first;
  Script().Reset();
  Script().answers = {mrYes, mrNo};
  send.PartialSend();
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reload Frame(s) Changes?"} + texts);
  EXPECT_FALSE(send.State.CanSendPartial);
}

TEST_F(UploadBookTest, TwoMainFramesStopBothSends) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  fx.ExecK(
      QStringLiteral("INSERT INTO Rack (NAME, ALIAS, IP1, IP2, ClusterIP, Gateway, McIP, IPMask, Port1, "
                     "Portvu1) VALUES ('Two', 'Two', '127.0.0.5', '', '', '', '', '', 2000, 2004)"));
  const int two = SqlValue(fx.inst.Engine().ConnKernel(), QStringLiteral("SELECT MAX(IDRACK) FROM Rack")).toInt();
  fx.ExecK(QStringLiteral("INSERT INTO RACKS VALUES (?, ?)"), {two, two});
  ExpectStopBeforeTheBuild(*this, *send, {"Error in frames configuration! Only one main frame can exist!"}, records,
                           mainFtp);
}

TEST_F(UploadBookTest, AnUnreachableMainFrameStopsBothSends) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const FtpServer& ftp = mainFtp;
  mainFtp.Stop();
  ExpectStopBeforeTheBuild(*this, *send,
                           {QStringLiteral("Frame 127.0.0.1 not found. Continue with operation? This frame will "
                                           "\nnot be configured."),
                            QStringLiteral("Cannot connect to frame!")},
                           records, ftp);
}

TEST_F(UploadBookTest, ActivationIsWithheldWhenTheSendFoundErrors) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  mainFtp.Write(kLive + "/mpxchg.cfg", "x");
  satFtp.Write(kLive + "/mpxchg.cfg", "x");
  send->SendMode = TSendMode::Full;
  send->GeneratorMessage(QStringLiteral("You need at least some physical Line."));
  send->ActivateFrames();
  // The multiplexer changes of the old configuration go in any case.
  EXPECT_FALSE(mainFtp.Exists(kLive + "/mpxchg.cfg"));
  EXPECT_FALSE(satFtp.Exists(kLive + "/mpxchg.cfg"));
  // A withheld activation never reads "Activated": it says why.
  EXPECT_EQ(RowsWithId(101),
            (QStringList{"Frame Configuration Not Activated Fixture [0.0.0.0] : the send found errors|1",
                         "Frame Configuration Not Activated Remote [0.0.0.0] : the send found errors|1"}));
  EXPECT_FALSE(Words(*mainSim).contains("ACTIVECFG"));
  EXPECT_FALSE(Words(*satSim).contains("ACTIVECFG"));
  EXPECT_FALSE(Words(*mainSim).contains("BXALL1"));
}

// Each link of the dialog to a controller that refuses it ends that
// frame's wait without a row, so no error of the send holds back the
// frames after it; the log names the address and the port tried.
TEST_F(UploadBookTest, AControllerRefusingTheLinkLeavesNoRowAndTheOthersAreStillTold) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  struct Case {
    const char* what;
    sim::TFrameSimulator* refusing;
    std::function<void()> run;
    QString address;
    QStringList rows;
    sim::TFrameSimulator* told;  // the other controller, and what it hears
    QByteArray word;
  };
  const QList<Case> cases = {
      {"activation of the main frame",
       mainSim.get(),
       [&] {
         send->SendMode = TSendMode::Full;
         send->ActivateFrames();
       },
       kMain,
       {"Frame Configuration Activated Remote [0.0.0.0]|2"},
       satSim.get(),
       "ACTIVECFG"},
      {"audio reload of a satellite",
       satSim.get(),
       [&] {
         send->SendMode = TSendMode::Partial;
         send->AudioReloadFrames = {kSatellite};
         send->ReloadFrames();
       },
       kSatellite,
       {"Frame configuration reloaded! 127.0.0.1 []|2"},
       mainSim.get(),
       "BXALL1"},
      {"controller test", mainSim.get(), [&] { send->btTestClick(); }, kMain, {}, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSend();
    mainSim->ClearReceived();
    satSim->ClearReceived();
    c.refusing->StopListening();
    LogCapture log;
    c.run();
    EXPECT_EQ(RowsWithId(101), c.rows);
    EXPECT_FALSE(send->ErrorsFound);
    if (c.told) {
      EXPECT_TRUE(WaitUntil([&] { return Words(*c.told).contains(c.word); }));
    }
    EXPECT_FALSE(Words(*c.refusing).contains("CLCONFIG"));
    const QString tried = c.address + QLatin1Char(':') + QString::number(c.refusing->CommandPort());
    EXPECT_FALSE(LogCapture::Warnings("talmaro.setup.send").filter(tried).isEmpty())
        << LogCapture::Warnings("talmaro.setup.send").join('\n').toStdString();
    ASSERT_TRUE(c.refusing->ResumeListening()) << c.refusing->ListenError().toStdString();
  }
}

// Every message box and every check-list row that says something went
// wrong with a frame names it by its address alone, as the send's texts
// do (they reach the unattended send's receiver, which may read them); the
// log names the address and the port tried, whatever failed: its FTP, its
// controller refusing the link or never answering.
TEST_F(UploadBookTest, MessagesAboutAFrameThatFailedNameItsAddressAndTheLogItsPort) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  struct Case {
    const char* what;
    std::function<void()> fault, run, mend;
    std::deque<int> answers;  // to the questions: every frame not found is left out
    bool said;                // a message or a row names the frame
  };
  const auto restartFtp = [&] {
    mainFtp.Stop();
    satFtp.Stop();
    StartFtp(true);
  };
  const QList<Case> cases = {
      {"the main frame's FTP is down",
       [&] { mainFtp.Stop(); },
       [&] { send->FullSend(true); },
       restartFtp,
       {mrNo},
       true},
      // A partial send asks first whether to go on.
      {"a sub-frame's FTP is down",
       [&] { satFtp.Stop(); },
       [&] { send->PartialSend(); },
       restartFtp,
       {mrYes, mrNo},
       true},
      {"the main controller refuses the test",
       [&] { mainSim->StopListening(); },
       [&] { send->TestController(); },
       [&] { ASSERT_TRUE(mainSim->ResumeListening()) << mainSim->ListenError().toStdString(); },
       {},
       false},
      {"the main controller never answers the test",
       [&] { mainSim->SetSilent(true); },
       [&] { send->TestController(); },
       [&] { mainSim->SetSilent(false); },
       {},
       true},
      {"the main controller refuses the activation",
       [&] { mainSim->StopListening(); },
       [&] {
         send->SendMode = TSendMode::Full;
         send->ActivateFrames();
       },
       [&] { ASSERT_TRUE(mainSim->ResumeListening()) << mainSim->ListenError().toStdString(); },
       {},
       false},
      {"a sub-frame's controller refuses the reload",
       [&] { satSim->StopListening(); },
       [&] {
         send->SendMode = TSendMode::Partial;
         send->AudioReloadFrames = {kSatellite};
         send->ReloadFrames();
       },
       [&] { ASSERT_TRUE(satSim->ResumeListening()) << satSim->ListenError().toStdString(); },
       {},
       false},
  };
  // An address of the test's frames, and the same followed by a port.
  const QRegularExpression address(QStringLiteral("127\\.0\\.0\\.\\d+"));
  const QRegularExpression addressAndPort(QStringLiteral("127\\.0\\.0\\.\\d+:\\d+"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeSend();
    send->TimeOutMs = 300;
    Script().Reset();
    Script().answers = c.answers;
    LogCapture log;
    c.fault();
    c.run();
    QStringList said = Script().Texts();
    for (const TCheckRow& r : send->Rows())
      if (r.Status != TCheckStatus::Completed) said << r.Subject;
    int named = 0;
    for (const QString& text : said) {
      if (!address.match(text).hasMatch()) continue;
      ++named;
      EXPECT_FALSE(addressAndPort.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_EQ(named > 0, c.said) << said.join('\n').toStdString();
    const QStringList logged = LogCapture::Warnings("talmaro.setup.send");
    EXPECT_TRUE(std::any_of(logged.cbegin(), logged.cend(), [&](const QString& line) {
      return addressAndPort.match(line).hasMatch();
    })) << logged.join('\n').toStdString();
    c.mend();
  }
}

// "Start Test" against a controller that takes the connection and never
// sends its version: the check list names the frame's address.
TEST_F(UploadBookTest, AControllerThatNeverAnswersTheTestIsNamedInTheCheckList) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  MakeSend();
  send->TimeOutMs = 300;
  mainSim->SetSilent(true);
  send->TestController();
  mainSim->SetSilent(false);
  EXPECT_EQ(RowsWithId(101), QStringList{"Controller 127.0.0.1 did not answer: no version read.|0"});
  EXPECT_FALSE(send->ErrorsFound);
}

TEST_F(UploadBookTest, DatabaseCopyThatFailsIsReported) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  // A folder where the kernel's file must go.
  mainFtp.MakeFolder(kLive + "/Kernel.cfg");
  EXPECT_FALSE(send->CopyDatabases(kMain, false));
  EXPECT_EQ(Script().Texts(), QStringList{"Error copying database in frame!"});
  Script().Reset();
  mainFtp.Stop();
  EXPECT_FALSE(send->CopyDatabases(kMain, true));
  EXPECT_EQ(Script().Texts(), QStringList{"Error copying database in frame!"});
}

TEST_F(UploadBookTest, AFrameThatRefusesFilesMidSendLeavesItsConfigurationAlone) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Setting("FTP", "SENDCHECK", "0");
  mainFtp.Stop();
  FtpServer::Options options;
  options.address = kMain;
  options.password = QString::fromLatin1(ini::FtpPassword.def);
  options.WithPermission(kNew, QStringLiteral("elr"));
  ASSERT_TRUE(mainFtp.Start(options)) << mainFtp.Error().toStdString();
  mainFtp.MakeFolder(kLive);
  mainFtp.MakeFolder(kNew);
  mainFtp.Write(kLive + "/inputs.cfg", "old\r\n");
  send->FTPPort = mainFtp.Port();
  Unattended();
  EXPECT_THROW(send->FullSend(true), std::exception);
  // Its row, no marker, no commit, no activation, no report of an end.
  const QStringList failed = RowTexts().filter(QRegularExpression("^20\\d\\d\\|The frame 127.0.0.1 did not take"));
  EXPECT_EQ(failed.size(), 1) << RowTexts().join('\n').toStdString();
  EXPECT_FALSE(mainFtp.Exists(kNew + "/CONFIG.NEW"));
  EXPECT_EQ(mainFtp.Read(kLive + "/inputs.cfg"), QByteArray("old\r\n"));
  EXPECT_FALSE(mainFtp.Exists("/home/config/matrix.old"));
  EXPECT_TRUE(Words(*mainSim).isEmpty());
  EXPECT_FALSE(send->State.Sending);
  for (const auto& r : records) EXPECT_TRUE(r.first == 1 || r.first == 3) << r.first;
}

// --- partial send and reload ------------------------------------------------------------------------

TEST_F(UploadBookTest, PartialSendOfAnUnchangedBookReloadsTheMainFrame) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  SeedLiveFolder();
  mainFtp.Write(kLive + "/DESK.LVC", "x");

  MakeSend();
  Script().answers = {mrYes};
  send->btReloadClick();
  EXPECT_EQ(Script().Texts(), QStringList{"Really Send Configuration & Reload Frame(s) Changes?"})
      << Script().Texts().join('\n').toStdString() << RowTexts().join('\n').toStdString();
  EXPECT_EQ(RowsWithId(99), QStringList{"Save configuration on Frame(s)|2"});
  EXPECT_FALSE(mainFtp.Exists(kLive + "/DESK.LVC"));
  // Nothing changed: "BXALL1" "UPDATEDB" and no "RELOAD".
  ASSERT_TRUE(WaitUntil([&] { return Words(*mainSim).contains("BXALL1"); }));
  EXPECT_EQ(Words(*mainSim), (QList<QByteArray>{"CLCONFIG", "BXALL1"}));
  EXPECT_EQ(RowsWithId(101), QStringList{"Frame configuration reloaded! 127.0.0.1 []|2"});
  EXPECT_FALSE(send->State.CanActivate || send->State.CanSendFull || send->State.CanSendPartial);
}

TEST_F(UploadBookTest, ReloadSendsTheTagsInOrderAndAudioToSatellites) {
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  send->SendMode = TSendMode::Partial;
  send->ReloadTags = {1, 6, 10};
  send->AudioReloadFrames = {kSatellite};
  send->ReloadFrames();
  ASSERT_TRUE(WaitUntil([&] { return Words(*mainSim).contains("RELOAD") && Words(*satSim).contains("RELOAD"); }));
  EXPECT_EQ(Words(*mainSim), (QList<QByteArray>{"CLCONFIG", "BXALL1", "RELOAD"}));
  EXPECT_EQ(mainSim->ReceivedWord("RELOAD").value(0).Fields, QByteArray("0A0601"));
  EXPECT_EQ(Words(*satSim), (QList<QByteArray>{"CLCONFIG", "RELOAD"}));
  EXPECT_EQ(satSim->ReceivedWord("RELOAD").value(0).Fields, QByteArray("05"));
  EXPECT_EQ(RowsWithId(101), (QStringList{"Frame configuration reloaded! 127.0.0.1 [LOG,LCRS,SCH]|2",
                                          "Frame configuration reloaded! 127.0.0.3 [AUD]|2"}));
}

TEST_F(UploadBookTest, RefusedPartialSendOffersAFullOne) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Setting("FTP", "SENDCHECK", "0");
  SeedLiveFolder();
  // The frame's logic inputs differ from what the book makes now.
  mainFtp.Write(kLive + "/linputs.cfg", "changed\r\n");
  const QString refused = QStringLiteral(
      "Can not generate partial config and reload because you have \nchanged things related to "
      "hardware information such as board \nconfig or matrix size. To apply changes you must generate "
      "and \nreset frame(s). Do you want to generate and reset config?.");
  for (int answer : {int(mrNo), int(mrYes)}) {
    MakeSend();
    mainFtp.ClearCommands();
    mainSim->ClearReceived();
    Script().Reset();
    Script().answers = {mrYes, answer};
    send->btReloadClick();
    EXPECT_EQ(Script().Texts(), (QStringList{"Really Send Configuration & Reload Frame(s) Changes?", refused}));
    EXPECT_TRUE(RowTexts().filter(QRegularExpression("^20\\d\\d\\|Logic Inputs changed\\|1$")).size() == 1)
        << RowTexts().join('\n').toStdString();
    EXPECT_EQ(RowsWithId(99).isEmpty(), answer == mrNo) << answer;
    EXPECT_EQ(send->SendMode, answer == mrYes ? TSendMode::Full : TSendMode::Partial);
    if (answer == mrNo) {
      EXPECT_FALSE(mainFtp.Verbs().contains("STOR"));
    }
    // Yes: the full send saves the files, but the comparison's rows are
    // errors of this send: the activation is withheld.
    if (answer == mrYes) {
      EXPECT_TRUE(send->ErrorsFound);
      EXPECT_EQ(RowsWithId(101),
                QStringList{"Frame Configuration Not Activated Fixture [0.0.0.0] : the send found errors|1"});
      EXPECT_FALSE(Words(*mainSim).contains("ACTIVECFG"));
      EXPECT_FALSE(Words(*mainSim).contains("BXALL1"));
    }
  }
}

// --- unattended --------------------------------------------------------------------------------------

// A generation without transfer: codes 4, 1 and 5 only, the one row of its
// own first, no FTP connection, no controller link, and the book's lines
// numbered by the build's write-back.
void ExpectGenerationOnly(UploadBookTest& t, const QList<QPair<int, QByteArray>>& records, const QByteArray& row) {
  ASSERT_GE(records.size(), 3);
  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  EXPECT_EQ(records.first(), qMakePair(4, QByteArray("7#" + pid)));
  EXPECT_EQ(records.last(), qMakePair(5, QByteArray("7#" + pid)));
  EXPECT_EQ(records[1].first, 1);
  EXPECT_TRUE(records[1].second.startsWith(QByteArray("7#1#" + row + "#0#"))) << records[1].second.constData();
  for (const auto& r : records) EXPECT_TRUE(r.first == 4 || r.first == 1 || r.first == 5) << r.first;
  EXPECT_EQ(t.fx.ValueB(QStringLiteral("SELECT COUNT(*) FROM LogicLines WHERE IdHwLogicLine IS NULL")).toInt(), 0);
}

TEST_F(UploadBookTest, UnattendedGenerationOnly) {
  struct Case {
    bool flag;
    const char* sendConfig;
    QByteArray row;
  };
  ASSERT_NO_FATAL_FAILURE(Prepare());
  for (const Case& c : {Case{true, "1", "Updating tdms into 127.0.0.1 Frame"},
                        Case{false, "0", "Mode Test. Not send to 127.0.0.1 Frame"}}) {
    SCOPED_TRACE(c.row.constData());
    MakeSend();
    records.clear();
    Setting("FTP", "SENDCONFIG", c.sendConfig);
    Unattended(QStringLiteral("7"));
    fx.ExecB(QStringLiteral("UPDATE LogicLines SET IdHwLogicLine = NULL"));
    mainFtp.ClearCommands();
    send->RunUnattended(c.flag);
    EXPECT_TRUE(mainFtp.Commands().isEmpty());
    EXPECT_TRUE(Words(*mainSim).isEmpty());
    ExpectGenerationOnly(*this, records, c.row);
  }
}

TEST_F(UploadBookTest, AGenerationThatFailsStillReportsItsEnd) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Unattended(QStringLiteral("3"));
  fx.ExecB(QStringLiteral("DROP TABLE PhysicLines"));
  EXPECT_THROW(send->RunUnattended(true), std::exception);
  ASSERT_GE(records.size(), 2);
  EXPECT_EQ(records.first().first, 4);
  EXPECT_EQ(records.last().first, 5);
}

TEST_F(UploadBookTest, UnattendedFullSendReportsEveryRowAndTheProgress) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Unattended(QStringLiteral("x9"));
  // The overall value each time it changes, as the dialog would show it.
  QList<int> overall;
  unattended.Watch = [&](const TSendState&) {
    if (send->OverallProgress != (overall.isEmpty() ? 0 : overall.last())) overall << send->OverallProgress;
  };
  send->RunUnattended(false);
  ASSERT_GE(records.size(), 4);
  EXPECT_EQ(records.first().first, 4);
  EXPECT_EQ(records.last().first, 5);
  EXPECT_EQ(records[records.size() - 2].first, 6);
  int rows = 0;
  QList<int> progress;
  for (const auto& r : records) {
    EXPECT_TRUE(r.second.startsWith("x9#")) << r.second.constData();
    if (r.first == 1) ++rows;
    if (r.first == 3) progress << r.second.mid(3).toInt();
  }
  EXPECT_EQ(rows, send->Rows().size() + 5) << "every post: the five checks twice (added, then marked)";
  // One record for each change of the overall value, falls included (a
  // bar of the build starts a stage lower).
  EXPECT_EQ(progress, overall);
  EXPECT_TRUE(std::adjacent_find(progress.cbegin(), progress.cend(), std::greater<int>()) != progress.cend());
  EXPECT_EQ(progress.value(progress.size() - 1), 300);
  // A row goes out as the dialog shows it: one "&", never a caption's "&&".
  int sizeRows = 0;
  for (const auto& r : records) {
    EXPECT_FALSE(r.second.contains("&&")) << r.second.constData();
    if (r.first == 1 && r.second.contains("#5#Main frame supports up to 512x512 inputs & outputs#2#")) ++sizeRows;
  }
  EXPECT_EQ(sizeRows, 1) << RowTexts().join('\n').toStdString();
  EXPECT_TRUE(records.contains(qMakePair(
      1, QByteArray(QByteArray("x9#102#Login to frame 127.0.0.1 OK!#2#") + send->Rows()[5].fdate.toLatin1() + "#"))))
      << RowTexts().join('\n').toStdString();
}

// Asks the program to end (SIGTERM, once) when a line holding Text is
// logged, while it lives; every line still reaches the handler before it.
class TCloseAtLogLine {
 public:
  explicit TCloseAtLogLine(const char* text) {
    text_ = text;
    previous_ = qInstallMessageHandler(&TCloseAtLogLine::Handle);
  }
  ~TCloseAtLogLine() {
    qInstallMessageHandler(previous_);
    text_ = nullptr;
    previous_ = nullptr;
  }
  TCloseAtLogLine(const TCloseAtLogLine&) = delete;
  TCloseAtLogLine& operator=(const TCloseAtLogLine&) = delete;

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& line) {
    if (previous_) previous_(type, context, line);
    if (text_ && line.contains(QLatin1String(text_)) && !CloseSignalReceived()) std::raise(SIGTERM);
  }
  static inline const char* text_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
};

// The program is asked to end (SIGTERM at a logout) once the unattended
// send is under way (its build reports progress): the send stops at its
// next step and says why in its failure; no frame is told to activate, and
// the receiver hears of no send that got past its build.
TEST_F(UploadBookTest, ASignalStopsTheUnattendedSendAtItsNextStep) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Unattended(QStringLiteral("5"));
  TCloseSignals closeSignals;
  unattended.Sink = [this](int code, const QByteArray& text) {
    records.append({code, text});
    if (code == 3 && QString::fromLatin1(text).section('#', 1).toInt() > 0 && !CloseSignalReceived())
      std::raise(SIGTERM);
  };
  const QString stopped = QStringLiteral("The send was stopped: the program was asked to end.");
  try {
    send->RunUnattended(false);
    ADD_FAILURE() << "the send went through";
  } catch (const EUnattendedSendFailed& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(stopped)) << e.what();
  }
  EXPECT_FALSE(Words(*mainSim).contains("ACTIVENEWCFG"));
  for (const auto& r : records) EXPECT_TRUE(r.first != 6 && r.first != 5) << r.first << " " << r.second.constData();
  EXPECT_EQ(closeSignals.Received(), SIGTERM);
}

// A close signal that comes at any step of the unattended send, the last
// moment before the activation included, withholds the activation: the
// main frame never hears ACTIVENEWCFG, the send ends as stopped (the caller
// exits non-zero) and, when it got as far as the activation, its row says
// "Not Activated" and why.
TEST_F(UploadBookTest, ACloseSignalWithholdsTheActivationAtEveryStep) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  struct Step {
    const char* what;
    // The record (code, text) or log line at which the signal comes.
    std::function<bool(int code, const QByteArray& record)> atRecord;
    const char* atLog;
    bool activationRow;  // the activation's own row says it was withheld
  };
  const QList<Step> steps = {
      {"the frames' log-on test", [](int code, const QByteArray& r) { return code == 1 && r.contains("#102#"); },
       nullptr, false},
      {"the build", [](int code, const QByteArray& r) { return code == 3 && r.mid(2).toInt() > 0; }, nullptr, false},
      {"the databases copied", [](int code, const QByteArray& r) { return code == 1 && r.contains("#99#"); }, nullptr,
       false},
      {"the activation's link being made", nullptr, "send: activating the new configuration on", true},
  };
  const QString stopped = QStringLiteral("The send was stopped: the program was asked to end.");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    MakeSend();
    Unattended(QStringLiteral("5"));
    records.clear();
    mainSim->ClearReceived();
    TCloseSignals closeSignals;
    auto raise = [] {
      if (!CloseSignalReceived()) std::raise(SIGTERM);
    };
    unattended.Sink = [&](int code, const QByteArray& text) {
      records.append({code, text});
      if (step.atRecord && step.atRecord(code, text)) raise();
    };
    std::optional<TCloseAtLogLine> atLog;
    if (step.atLog) atLog.emplace(step.atLog);
    try {
      send->RunUnattended(false);
      ADD_FAILURE() << "the send went through";
    } catch (const EUnattendedSendFailed& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(stopped)) << e.what();
    }
    atLog.reset();
    EXPECT_TRUE(CloseSignalReceived());
    EXPECT_FALSE(Words(*mainSim).contains("ACTIVENEWCFG"));
    for (const auto& r : records) EXPECT_TRUE(r.first != 6 && r.first != 5) << r.first << " " << r.second.constData();
    EXPECT_EQ(
        RowsWithId(101),
        step.activationRow
            ? QStringList{"Frame Configuration Not Activated Fixture [127.0.0.1] : the program was asked to end|1"}
            : QStringList{})
        << RowTexts().join('\n').toStdString();
    EXPECT_TRUE(RowTexts().filter(QStringLiteral("|Frame Configuration Activated")).isEmpty());
  }
}

// Every path that activates frames withholds the activation when the
// program is asked to end at its last moment, as the link to a controller
// is opened: the unattended send and the dialog's send, each with the
// frame swapping its folders itself (SENDCHECK on: "ACTIVENEWCFG" to the
// main frame) and without (every frame told "ACTIVECFG"), and "Reset
// (Activate) Frame(s)". No controller is told to activate, nor that the
// databases changed; each frame the path reaches has its row saying it was
// not activated and why, and a send ends as stopped. Each path on a
// fixture of its own: a send changes the kernel it checks.
enum class TActivationRun { Unattended, SendButton, ActivateButton };
struct TActivationPath {
  const char* what;
  TActivationRun run;
  const char* sendCheck;
  // Every frame is told (or not) "ACTIVECFG", its row naming it by its
  // cluster address as stored; else the main frame alone "ACTIVENEWCFG",
  // by the address the send reached it at.
  bool everyFrame;
  bool stopped;  // the send ends as stopped
};
void PrintTo(const TActivationPath& path, std::ostream* out) { *out << path.what; }
class UploadBookActivationPaths : public UploadBookTest, public ::testing::WithParamInterface<TActivationPath> {};

TEST_P(UploadBookActivationPaths, ACloseSignalAtTheActivationWithholdsIt) {
  const TActivationPath& path = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare(true));
  Setting("FTP", "SENDCHECK", path.sendCheck);
  MakeSend();
  QString ended;
  {
    TCloseSignals closeSignals;
    const TCloseAtLogLine atActivation("send: activating the");
    try {
      switch (path.run) {
        case TActivationRun::Unattended:
          Unattended(QStringLiteral("5"));
          send->RunUnattended(false);
          break;
        case TActivationRun::SendButton:
          Script().answers = {mrYes};
          send->btUploadClick();
          break;
        case TActivationRun::ActivateButton:
          Script().answers = {mrYes};
          send->btActivateClick();
          break;
      }
    } catch (const std::exception& e) {
      ended = QString::fromUtf8(e.what());
    }
    EXPECT_EQ(closeSignals.Received(), SIGTERM) << "the path never came to an activation";
  }
  EXPECT_EQ(ended.contains(QStringLiteral("The send was stopped: the program was asked to end.")), path.stopped)
      << ended.toStdString();
  // What a controller would hear later is in by now.
  QCoreApplication::processEvents();
  for (sim::TFrameSimulator* s : {mainSim.get(), satSim.get()})
    for (const QByteArray word : {"ACTIVENEWCFG", "ACTIVECFG", "BXALL1"})
      EXPECT_FALSE(Words(*s).contains(word))
          << word.constData() << (s == mainSim.get() ? " to the main frame" : " to the satellite");
  const QString withheld = QStringLiteral("Frame Configuration Not Activated %1 : the program was asked to end|1");
  const QStringList rows = path.everyFrame ? QStringList{withheld.arg(QStringLiteral("Fixture [0.0.0.0]")),
                                                         withheld.arg(QStringLiteral("Remote [0.0.0.0]"))}
                                           : QStringList{withheld.arg(QStringLiteral("Fixture [127.0.0.1]"))};
  EXPECT_EQ(RowsWithId(101), rows) << RowTexts().join('\n').toStdString();
  for (const auto& r : records) EXPECT_TRUE(r.first != 6 && r.first != 5) << r.first << " " << r.second.constData();
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, UploadBookActivationPaths,
    ::testing::Values(
        TActivationPath{"the unattended send, activated by the frame", TActivationRun::Unattended, "1", false, true},
        TActivationPath{"the unattended send, activated by the program", TActivationRun::Unattended, "0", true, true},
        TActivationPath{"the dialog's send, activated by the frame", TActivationRun::SendButton, "1", false, true},
        TActivationPath{"the dialog's send, activated by the program", TActivationRun::SendButton, "0", true, true},
        TActivationPath{"Reset (Activate) Frame(s)", TActivationRun::ActivateButton, "1", true, false}));

// A database that cannot be compacted (a full disk) stops the unattended
// send before anything is built or uploaded, and says why.
TEST_F(UploadBookTest, AFailedCompactionStopsTheSendBeforeTheUpload) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Unattended(QStringLiteral("6"));
  mainFtp.ClearCommands();
  try {
    const FileSizeLimit full(0);
    send->RunUnattended(false);
    ADD_FAILURE() << "the send went through";
  } catch (const EUnattendedSendFailed& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
        QStringLiteral("The send was stopped before the upload: the database could not be compacted.")))
        << e.what();
  }
  EXPECT_EQ(RowsWithId(4), QStringList{"Compact Database|1"});
  EXPECT_FALSE(mainFtp.Verbs().contains("STOR")) << mainFtp.Commands().join('\n').toStdString();
  EXPECT_TRUE(Words(*mainSim).isEmpty());
  for (const auto& r : records) EXPECT_TRUE(r.first != 6 && r.first != 5) << r.first << " " << r.second.constData();
  EXPECT_EQ(fx.ValueB(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

}  // namespace
}  // namespace talmaro::test
