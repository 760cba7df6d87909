// The engineer's journey through TalmaroSetup, one step after the other on
// one program folder: a fresh installation, the logon, the hardware (a main
// frame and a satellite with their cards) described in the hardware editor,
// a book made in the book window, the book sent from the send dialog to both
// frames (an FTP server and a simulated controller on each frame's own
// address) with the switching database written, and the same book sent
// again by the program's unattended send from its command line.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "EngineerJourneySupport.h"
#include "common/SettingsKeys.h"
#include "database/SqlHelpers.h"
#include "database/udmSQLEngine.h"
#include "framesim/FrameSimulator.h"
#include "platform/IniFile.h"
#include "setup/book/uAddUserToPanel.h"
#include "setup/book/uBookMacro.h"
#include "setup/book/uBookSalvo.h"
#include "setup/book/uCrossPoints.h"
#include "setup/book/uLVCScheduleSettings.h"
#include "setup/book/uModBookData.h"
#include "setup/book/uSetupXYPanel.h"
#include "setup/book/uTalmaroBook.h"
#include "setup/book/uTouchPanelButton.h"
#include "setup/book/uWizard.h"
#include "setup/book/ufmTouch.h"
#include "setup/send/uUploadBook.h"
#include "setup/shell/BookDspWindows.h"
#include "setup/shell/BookWindowModule.h"
#include "setup/shell/SetupSession.h"
#include "setup/shell/SetupStatusBar.h"
#include "setup/shell/SetupTestSupport.h"
#include "setup/shell/uCardSettings.h"
#include "setup/shell/uConnectSatellites.h"
#include "setup/shell/uKernelXYPanel.h"
#include "setup/shell/uMainSetup.h"
#include "setup/shell/uMatrixRack.h"
#include "setup/shell/uNewBoard.h"
#include "setup/shell/uSatelliteChannels.h"
#include "setup/shell/uTalmaroBooks.h"
#include "setup/shell/uTalmaroSystem.h"
#include "setup/shell/uUploadBookForm.h"
#include "support/FrameFolders.h"
#include "support/ModalDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/SetupBatchProgram.h"
#include "support/TestUtil.h"
#include "support/db/DemoFolder.h"
#include "support/db/SwitchingTestSupport.h"
#include "support/servers/FtpServer.h"
#include "support/servers/UnattendedSend.h"

namespace talmaro::test {
namespace {

// The frames' own addresses, the folder of the live configuration and the
// frames' names.
const QString kAddress[2] = {QStringLiteral("127.0.0.67"), QStringLiteral("127.0.0.68")};
const QString kFrameName[2] = {QStringLiteral("Main Street"), QStringLiteral("Riverside")};
const QString kBookName = QStringLiteral("Morning Show");

class EngineerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString why = UnusableLoopbackAddress({kAddress[0], kAddress[1]}); !why.isEmpty())
      GTEST_SKIP() << why.toStdString();
    UsePrivateFirebirdLocks();
    switching = std::make_unique<SwitchingDatabase>();
    QDir(MirrorFolder()).removeRecursively();
    scope_ = std::make_unique<ProgramPathScope>(program.path(), QStringLiteral("TalmaroSetup"));
    StartFrames();
  }
  void TearDown() override {
    CloseProgram();
    scope_.reset();
    for (FtpServer& f : ftp) f.Stop();
    for (sim::TFrameSimulator& s : frames) s.Stop();
    QDir(MirrorFolder()).removeRecursively();
  }

  QString Matrix() const { return program.path() + QStringLiteral("/matrix"); }
  QSqlDatabase K() const { return session->Engine->ConnKernel(); }
  QSqlDatabase B() const { return session->Engine->ConnBook(); }
  int KCount(const QString& sql, const QVariantList& values = {}) const { return SqlValue(K(), sql, values).toInt(); }
  int BCount(const QString& sql, const QVariantList& values = {}) const { return SqlValue(B(), sql, values).toInt(); }

  // Each frame: its FTP server on its own address with the live folder,
  // and a controller; both servers on one FTP port and both controllers on
  // one command port, as the send reaches every frame on the same ports.
  void StartFrames() {
    QList<FtpServer::Options> options(2);
    for (int i = 0; i < 2; ++i) {
      options[i].address = kAddress[i];
      options[i].password = QString::fromLatin1(ini::FtpPassword.def);
    }
    QString why;
    ASSERT_TRUE(StartFramesFtp({&ftp[0], &ftp[1]}, options, &why)) << why.toStdString();
    for (FtpServer& f : ftp) f.MakeFolder(kLive);
    StartOnOneCommandPort(frames, kAddress);
    port = frames[0].CommandPort();
    // The main frame's controller tells its firmware version.
    frames[0].State.FiStatus = sim::TSimMatrixState::FirmwareRecord("0305111209");
  }

  // What the installation holds before the program first starts: the
  // database templates and the kernel made from the kernel template; and
  // the station's settings: the frames' command and FTP ports, the send
  // without the main frame's own swap, and the switching database.
  void Install() {
    QDir().mkpath(Matrix() + QStringLiteral("/Empty"));
    const QString templates = BinDir() + QStringLiteral("matrix/Empty/");
    const std::pair<QString, QString> copies[] = {
        {templates + QStringLiteral("EmptyKernel.zdb"), Matrix() + QStringLiteral("/Empty/EmptyKernel.zdb")},
        {templates + QStringLiteral("EmptyBook.zdb"), Matrix() + QStringLiteral("/Empty/EmptyBook.zdb")},
        {templates + QStringLiteral("EmptyKernel.zdb"), Matrix() + QStringLiteral("/Kernel.zdb")}};
    for (const auto& [from, to] : copies) {
      ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
      QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    ASSERT_FALSE(switching->Path().isEmpty());
    IniFile ini(program.file(QStringLiteral("TalmaroSetup.INI")));
    ini.SetValue(QStringLiteral("REGISTRY"), QStringLiteral("UPDATED"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("SETUP"), QStringLiteral("PORT"), QString::number(port));
    ini.SetValue(QStringLiteral("FTP"), QStringLiteral("SENDCHECK"), QStringLiteral("0"));
    ini.SetValue(QStringLiteral("FTP"), QStringLiteral("Passive"), QStringLiteral("0"));
    ini.SetValue(QStringLiteral("FTP"), QStringLiteral("Port"), QString::number(ftp[0].Port()));
    ini.SetValue(QStringLiteral("CONTROLLER"), QStringLiteral("ActivateConfigWait"), QStringLiteral("0"));
    ini.SetValue(QStringLiteral("SWITCHING"), QStringLiteral("SAVE"), QStringLiteral("1"));
    ini.SetValue(QStringLiteral("SWITCHING"), QStringLiteral("DBPATH"), switching->Path());
    ini.Save();
  }

  // The program as it starts: its session with every window of the
  // program bound, the main window, its first showing.
  void StartProgram() {
    session = std::make_unique<TSetupSession>();
    session->Engine = std::make_unique<TdmSQLEngine>();
    InstallBookWindow(*session);
    InstallBookDspWindows(*session);
    InstallSystemEditor(*session);
    InstallUploadBook(*session);
    TMainSetupOptions options;
    options.RequestTerminate = [this] { ++terminations; };
    options.BusyWaitMs = 0;
    window = new TfmMainSetup(*session, options);
    window->show();
    window->FormActivate();
  }
  void CloseProgram() {
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window.data();
    session.reset();
  }

  QStringList Tree() const { return TreeLines(*window); }
  template <class T>
  T* Open(int image) {
    window->SystemTree->setCurrentItem(window->FindNode(image));
    return qobject_cast<T*>(window->Module());
  }
  void CloseModule(QAbstractButton* close) {
    close->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(WaitUntil([&] { return window->Module() == nullptr; }));
  }

  // --- the steps -------------------------------------------------------------------------

  void LogOnToTheFreshInstallation();
  void DescribeTheHardware();
  void AddFrame(TfmTalmaroSystem& editor, int index);
  void AddBoard(TfmTalmaroSystem& editor, int idRack, int model);
  void MakeTheBook();
  void MakeTheBookData(TfmTalmaroBook& book);
  void RunTheLinesWizard(TfmTalmaroBook& book);
  void MakeRoutings(TfmTalmaroBook& book);
  void MakeThePanels(TfmTalmaroBook& book);
  void SendFromTheSendDialog();
  void SendUnattended();

  TempDir program;
  std::unique_ptr<SwitchingDatabase> switching;
  FtpServer ftp[2];
  sim::TFrameSimulator frames[2];
  quint16 port = 0;
  std::unique_ptr<TSetupSession> session;
  QPointer<TfmMainSetup> window;
  int terminations = 0;
  int rack[2] = {-1, -1};
  // The logic lines the wizard made, by name.
  QStringList inputs, outputs;

 private:
  std::unique_ptr<ProgramPathScope> scope_;
};

// 1. The program on a fresh installation: the logon dialog (nobody's
// account is known), the administrator the kernel template holds, and a
// tree without frames or books.
void EngineerJourney::LogOnToTheFreshInstallation() {
  Install();
  ASSERT_FALSE(HasFatalFailure());
  AnswerLogonDialog(kAdmin, QString());
  StartProgram();
  ASSERT_TRUE(window->Started) << Script().Texts().join('\n').toStdString();
  EXPECT_EQ(terminations, 0);
  EXPECT_EQ(window->UserName, kAdmin);
  EXPECT_EQ(window->MainStatus->Panel(1).Text, kAdmin);
  EXPECT_EQ(Tree(), (QStringList{"Kernel(5)", "  Security(4)", "  Talmaro System(3)", "Books(0)", "Backup(15)"}));
  EXPECT_EQ(KCount(QStringLiteral("SELECT COUNT(*) FROM Rack")), 0);
}

void EngineerJourney::AddFrame(TfmTalmaroSystem& editor, int index) {
  ASSERT_TRUE(Drive<TfmRack>([&] { editor.acAddFrame->trigger(); },
                             [&](TfmRack& d) {
                               d.edName->setText(kFrameName[index]);
                               d.edIP1->setText(kAddress[index]);
                               d.edPort1->setText(QString::number(port));
                               d.btOK->click();
                             }));
  rack[index] = editor.CurrentFrameId();
  ASSERT_NE(rack[index], -1);
  EXPECT_TRUE(editor.FrameText(index).startsWith(kFrameName[index] + QStringLiteral(" ["))) << index;
}

void EngineerJourney::AddBoard(TfmTalmaroSystem& editor, int idRack, int model) {
  ASSERT_TRUE(editor.SelectFrame(idRack));
  const int before = editor.BoardCount();
  ASSERT_TRUE(Drive<TfmNewBoard>([&] { editor.acAddBoard->trigger(); },
                                 [&](TfmNewBoard& d) {
                                   ASSERT_TRUE(d.SelectModel(model)) << model;
                                   d.biOk->click();
                                 }));
  EXPECT_EQ(editor.BoardCount(), before + 1) << model;
}

// 2. The hardware editor: the main frame with an analogue card, a MADI
// card, two DSP cards and the controller card; the
// satellite with its MADI card and a digital card, linked to the main
// frame's MADI card and working as a satellite; a kernel XY panel.
void EngineerJourney::DescribeTheHardware() {
  auto* editor = Open<TfmTalmaroSystem>(TfmMainSetup::imgSystem);
  ASSERT_TRUE(editor);
  EXPECT_FALSE(window->TreeEnabled());
  AddFrame(*editor, 0);
  ASSERT_FALSE(HasFatalFailure());
  AddFrame(*editor, 1);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(editor->FrameCount(), 2);
  EXPECT_EQ(QueryRows(K(), QStringLiteral("SELECT IdMasterRack, IdSlaveRack FROM Racks ORDER BY IdSlaveRack")),
            QStringLiteral("%1,%1;%1,%2").arg(rack[0]).arg(rack[1]));

  // Two DSP cards: one for the VU meters, one the build gives the routing.
  for (int model : {1, 11, 20, 20, 30}) AddBoard(*editor, rack[0], model);
  for (int model : {11, 2}) AddBoard(*editor, rack[1], model);
  ASSERT_FALSE(HasFatalFailure());

  // The DSP card works for the VU meters.
  ASSERT_TRUE(editor->SelectFrame(rack[0]));
  const int dspSlot =
      KCount(QStringLiteral("SELECT MIN(RackSlot) FROM Board WHERE IdRack = ? AND BoardModel = 20"), {rack[0]});
  ASSERT_TRUE(editor->SelectBoard(dspSlot));
  ASSERT_TRUE(Drive<TfmSpecialBoards>([&] { editor->acSetupBoard->trigger(); },
                                      [](TfmSpecialBoards& d) {
                                        d.btVU->click();
                                        EXPECT_EQ(d.lbWorkMode->text(), QStringLiteral("VU Meter"));
                                        d.sbClose->click();
                                      }));
  QStringList extra;
  for (int row = 0; row < editor->BoardCount(); ++row) extra << editor->BoardTexts(row).value(3);
  EXPECT_TRUE(extra.contains(QStringLiteral("VU Meter"))) << extra.join(',').toStdString();

  // The main frame's MADI interface goes to the satellite's MADI card.
  ASSERT_FALSE(editor->btConnectSubFrames->isHidden());
  auto pickSatelliteCard = [](TfmSelectSubframeBoard& p) {
    ASSERT_EQ(p.grid->rowCount(), 1);
    p.grid->setCurrentCell(0, 0);
    p.btSelect1->click();
  };
  ASSERT_TRUE(Drive<TfmConnectSatellites>([&] { editor->btConnectSubFrames->click(); },
                                          [&](TfmConnectSatellites& d) {
                                            ASSERT_EQ(d.Links().size(), 1);
                                            EXPECT_TRUE(Drive<TfmSelectSubframeBoard>([&] { d.ConnectToClick(0); },
                                                                                      pickSatelliteCard));
                                            EXPECT_TRUE(d.Links()[0].Linked());
                                            EXPECT_EQ(d.Links()[0].SatDescription, kFrameName[1]);
                                            d.btOK->click();
                                          }));
  const int satMadi =
      KCount(QStringLiteral("SELECT IdBoard FROM Board WHERE IdRack = ? AND BoardModel = 11"), {rack[1]});
  EXPECT_EQ(KCount(QStringLiteral("SELECT COUNT(*) FROM QXMADI WHERE idSatBoard1 = ?"), {satMadi}), 1);

  // The satellite works as a satellite.
  ASSERT_TRUE(editor->SelectFrame(rack[1]));
  ASSERT_FALSE(editor->btSubFrameChannels->isHidden());
  ASSERT_TRUE(Drive<TfmSatelliteChannels>([&] { editor->btSubFrameChannels->click(); },
                                          [](TfmSatelliteChannels& d) {
                                            d.rbSatellite->click();
                                            d.btOK->click();
                                          }));
  EXPECT_EQ(KCount(QStringLiteral("SELECT COUNT(*) FROM QXMADI WHERE IdBoard = ? AND SatelliteMode <> 0"), {satMadi}),
            1);

  // A kernel XY panel for the book's panel.
  ASSERT_TRUE(editor->ShowPage(QStringLiteral("XY Panels")));
  ASSERT_TRUE(Drive<TfmKernelXYPanel>([&] { editor->btNewXYPanel->click(); },
                                      [](TfmKernelXYPanel& d) {
                                        d.edName->setText(QStringLiteral("Desk"));
                                        d.edIP->setText(QStringLiteral("10.0.0.50"));
                                        d.cbPanelModel->setCurrentIndex(0);
                                        d.BitBtn1->click();
                                      }));
  EXPECT_EQ(editor->grXYPanels->model()->rowCount(), 1);
  // The two questions of the links, answered Yes.
  EXPECT_EQ(Script().Texts(), (QStringList{"Connect Board with any subframe board?",
                                           "This action will set the subframe to work on SATELLITE MODE. Continue?"}));
  CloseModule(editor->btClose);
}

// The book's working group and signal type, through the Book Data page.
void EngineerJourney::MakeTheBookData(TfmTalmaroBook& book) {
  ASSERT_TRUE(book.ShowPage(bptBookData));
  book.pgBookData->setCurrentIndex(0);
  ASSERT_TRUE(Drive<TfmModBookData>([&] { book.tbAddBookData->click(); },
                                    [](TfmModBookData& d) {
                                      d.edGroupName->setText(QStringLiteral("Studio"));
                                      d.edGroupAlias->setText(QStringLiteral("Studio"));
                                      d.btOK->click();
                                    }));
  book.pgBookData->setCurrentIndex(1);
  ASSERT_TRUE(Drive<TfmModBookData>([&] { book.tbAddBookData->click(); },
                                    [](TfmModBookData& d) {
                                      d.edSignalName->setText(QStringLiteral("Audio"));
                                      d.cbAudioProcess->setChecked(true);
                                      d.btOK->click();
                                    }));
  EXPECT_EQ(book.grWorkingGroups->model()->rowCount(), 1);
  EXPECT_EQ(book.grSignalTypes->model()->rowCount(), 1);
}

// The lines wizard over the main frame's cards, all in stereo: physical
// lines with their logic lines of two layers.
void EngineerJourney::RunTheLinesWizard(TfmTalmaroBook& book) {
  ASSERT_TRUE(book.ShowPage(bptPhysicLines));
  ASSERT_TRUE(book.btWizard->isVisible());
  ASSERT_TRUE(Drive<TfmWizard>([&] { book.btWizard->click(); },
                               [](TfmWizard& w) {
                                 w.btNext->click();
                                 ASSERT_EQ(w.Page(), 1);
                                 EXPECT_GT(w.BoardsList().rowCount(), 0);
                                 w.btSelectAll->click();
                                 w.btAllStereo->click();
                                 w.btNext->click();
                                 ASSERT_EQ(w.Page(), 2);
                                 w.btNext->click();
                                 ASSERT_EQ(w.Page(), 3);
                                 w.cbSignalType->setCurrentIndex(w.cbSignalType->findText("Audio"));
                                 w.cbInputGroup->setCurrentIndex(w.cbInputGroup->findText("Studio"));
                                 w.cbOutputGroup->setCurrentIndex(w.cbOutputGroup->findText("Studio"));
                                 w.btNext->click();
                                 ASSERT_EQ(w.Page(), 4);
                                 w.btNext->click();
                                 ASSERT_TRUE(WaitUntil([&] { return w.Complete(); }, 20000));
                                 EXPECT_TRUE(w.Succeeded());
                                 EXPECT_EQ(w.lbResult->text(), QStringLiteral("Process completed sucesfully"));
                                 w.btNext->click();
                               }));
  const QString names = QStringLiteral("SELECT Name FROM LogicLines WHERE IdLogicLineType = ? ORDER BY IdLogicLine");
  inputs = QueryRows(B(), names, {1}).split(';', Qt::SkipEmptyParts);
  outputs = QueryRows(B(), names, {2}).split(';', Qt::SkipEmptyParts);
  ASSERT_GE(inputs.size(), 3);
  ASSERT_GE(outputs.size(), 3);
  EXPECT_EQ(BCount(QStringLiteral("SELECT COUNT(*) FROM PLLayers")),
            2 * BCount(QStringLiteral("SELECT COUNT(*) FROM LogicLines")))
      << "every line in stereo";
  ASSERT_TRUE(book.ShowPage(bptLogicLines));
  EXPECT_EQ(book.Grid(bptLogicLines)->model()->rowCount(), BCount(QStringLiteral("SELECT COUNT(*) FROM LogicLines")));
}

// A salvo of one crosspoint, a macro of another, the macro run every day
// by a schedule, and a crosspoint the frame makes when it starts.
void EngineerJourney::MakeRoutings(TfmTalmaroBook& book) {
  ASSERT_TRUE(book.ShowPage(bptSalvos));
  ASSERT_TRUE(Drive<TfmBookSalvo>([&] { book.btAdd->click(); },
                                  [&](TfmBookSalvo& d) {
                                    QTest::keyClicks(d.edName, "Morning");
                                    d.cbGroup->setCurrentIndex(d.cbGroup->findText("Studio"));
                                    d.btAddGroup->click();
                                    EXPECT_TRUE(SelectRow(d.grInputs, inputs[0]));
                                    EXPECT_TRUE(SelectRow(d.grOutputs, outputs[0]));
                                    d.btAddCross->click();
                                    EXPECT_EQ(d.grCross->rowCount(), 1);
                                    d.btOK->click();
                                  }));
  EXPECT_EQ(book.Grid(bptSalvos)->model()->rowCount(), 1);

  ASSERT_TRUE(book.ShowPage(bptMacros));
  ASSERT_TRUE(Drive<TfmBookMacro>([&] { book.btAdd->click(); },
                                  [&](TfmBookMacro& d) {
                                    QTest::keyClicks(d.edName, "Evening");
                                    d.cbGroup->setCurrentIndex(d.cbGroup->findText("Studio"));
                                    d.btAddGroup->click();
                                    d.cbInput->setCurrentIndex(d.cbInput->findText(inputs[1]));
                                    d.cbOutput->setCurrentIndex(d.cbOutput->findText(outputs[1]));
                                    d.btAddStep->click();
                                    EXPECT_EQ(d.lbSteps->count(), 1);
                                    d.btOK->click();
                                  }));
  EXPECT_EQ(book.Grid(bptMacros)->model()->rowCount(), 1);

  ASSERT_TRUE(book.ShowPage(bptSchedule));
  ASSERT_TRUE(Drive<TfmLVCScheduleSettings>([&] { book.btAdd->click(); },
                                            [](TfmLVCScheduleSettings& d) {
                                              d.cbAction->setCurrentIndex(2);
                                              d.cbMacro->setCurrentIndex(d.cbMacro->findText("Evening"));
                                              QTest::keyClicks(d.edName, "Evening run");
                                              d.edStartTime->setTime(QTime(19, 0));
                                              d.edValidStartDate->setDate(QDate(2026, 1, 1));
                                              d.edValidEndDate->setDate(QDate(2099, 1, 1));
                                              d.edDays->setValue(1);
                                              d.btOK->click();
                                              EXPECT_TRUE(d.Balloons().empty());
                                            }));
  EXPECT_EQ(book.Grid(bptSchedule)->model()->rowCount(), 1);

  // The main frame starts with the third input on the third output.
  ASSERT_TRUE(book.ShowPage(bptCross));
  const QString id = QStringLiteral("SELECT IdLogicLine FROM LogicLines WHERE Name = ?");
  const int in = BCount(id, {inputs[2]}), out = BCount(id, {outputs[2]});
  ASSERT_TRUE(Drive<TfmCrossPoints>([&] { book.btAdd->click(); },
                                    [&](TfmCrossPoints& d) {
                                      const TCellStatus cell = d.zolXY->GetCellByLines(qint16(in), qint16(out));
                                      ASSERT_TRUE(cell);
                                      d.zolXY->SetLeftCol(cell.Col());
                                      d.zolXY->SetTopRow(cell.Row());
                                      QTest::mouseClick(d.zolXY->viewport(), Qt::LeftButton, Qt::NoModifier,
                                                        d.zolXY->CellRect(cell.Col(), cell.Row()).center());
                                      d.btEditData->click();
                                      ASSERT_TRUE(d.Editing());
                                      d.chConnect->setChecked(true);
                                      d.btOK->click();
                                      EXPECT_TRUE(d.Saved());
                                      EXPECT_TRUE(d.zolXY->GetCellByLines(qint16(in), qint16(out)).Connected());
                                      d.btClose->click();
                                    }));
}

// The XY panel (the kernel's panel, with the administrator as its user)
// and a touch panel of one button.
void EngineerJourney::MakeThePanels(TfmTalmaroBook& book) {
  ASSERT_TRUE(book.ShowPage(bptXYPanels));
  WhenModal<TfmSelectXYPanel>([](TfmSelectXYPanel* d) {
    EXPECT_TRUE(SelectItem(d->grPanels, QStringLiteral("Desk")));
    d->btOK->click();
  });
  WhenModal<TfmSetupXYPanel>([](TfmSetupXYPanel* form) {
    EXPECT_EQ(form->lbName->text(), QStringLiteral("Desk"));
    WhenModal<TfmAddUserToPanel>([](TfmAddUserToPanel* d) {
      EXPECT_TRUE(SelectItem(d->grAvailable, QStringLiteral("Admin")));
      d->btAdd->click();
      d->btOK->click();
    });
    form->btUsers->click();
    EXPECT_EQ(form->cbUser->count(), 1);
    form->btClose->click();
  });
  book.btAdd->click();
  EXPECT_EQ(BCount(QStringLiteral("SELECT COUNT(*) FROM XYPanel")), 1);
  EXPECT_EQ(BCount(QStringLiteral("SELECT COUNT(*) FROM XYPanelUsers")), 1);

  ASSERT_TRUE(book.ShowPage(bptTouchPanel));
  ASSERT_TRUE(Drive<TfmTouch>([&] { book.btAdd->click(); },
                              [](TfmTouch& d) {
                                ASSERT_TRUE(d.NewPanel());
                                // One button that runs the macro.
                                WhenModal<TfmTouchPanelButton>([](TfmTouchPanelButton* e) {
                                  e->edName->setText(QStringLiteral("On air"));
                                  e->lookDown->setCurrentIndex(e->lookDown->findText(QStringLiteral("Evening")));
                                  EXPECT_NE(e->lookDown->currentIndex(), -1);
                                  e->btnOK->click();
                                });
                                d.Here1Click(tapHere);
                                EXPECT_EQ(d.Buttons().Count(), 1);
                                d.edname->setText(QStringLiteral("News desk"));
                                d.edPos->setCurrentIndex(tppBottom);
                                d.btOkClick();
                              }));
  EXPECT_EQ(BCount(QStringLiteral("SELECT COUNT(*) FROM TouchPanel")), 1);
  EXPECT_EQ(BCount(QStringLiteral("SELECT COUNT(*) FROM TouchPanelButtons")), 1);
}

// 3. The books list's "New" makes the book and opens its window, in which
// the whole book is made; the book is then made the active one.
void EngineerJourney::MakeTheBook() {
  auto* list = Open<TfmTalmaroBooks>(TfmMainSetup::imgBooks);
  ASSERT_TRUE(list);
  ASSERT_TRUE(Drive<TfmTalmaroBook>([&] { list->btAddBook->click(); },
                                    [&](TfmTalmaroBook& book) {
                                      book.edName->setText(kBookName);
                                      book.edAlias->setText(QStringLiteral("AM"));
                                      MakeTheBookData(book);
                                      if (HasFatalFailure()) return book.btClose->click();
                                      RunTheLinesWizard(book);
                                      if (HasFatalFailure()) return book.btClose->click();
                                      MakeRoutings(book);
                                      MakeThePanels(book);
                                      book.btClose->click();
                                    }));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(SqlValue(K(), QStringLiteral("SELECT Name FROM Books WHERE IdBook = 1")).toString(), kBookName);
  list->btSetActive->click();
  EXPECT_EQ(KCount(QStringLiteral("SELECT COUNT(*) FROM Books WHERE IsActive <> 0")), 1);
  CloseModule(list->ToolButton9);
  EXPECT_EQ(Tree().value(4), QStringLiteral("  ") + kBookName + QStringLiteral("(11)"));
}

// 4. "Send config To frame" from the books list: the checks, the full
// send to both frames and their activation; the switching database then
// holds both frames.
void EngineerJourney::SendFromTheSendDialog() {
  auto* list = Open<TfmTalmaroBooks>(TfmMainSetup::imgBooks);
  ASSERT_TRUE(list);
  QStringList rows;
  ASSERT_TRUE(Drive<TfmUploadBook>(
      [&] { list->btUploadConfig->click(); },
      [&](TfmUploadBook& d) {
        EXPECT_FALSE(d.btUpload->isEnabled());
        d.btTest->click();
        EXPECT_TRUE(d.btUpload->isEnabled());
        Script().answers = {mrYes};
        d.btUpload->click();
        EXPECT_TRUE(WaitUntil([&] {
          return frames[0].ReceivedWords().contains("ACTIVECFG") && frames[1].ReceivedWords().contains("ACTIVECFG");
        }));
        for (const TCheckRow& r : d.Logic().Rows())
          rows << QStringLiteral("%1|%2|%3").arg(r.ID).arg(r.Subject).arg(static_cast<int>(r.Status));
        EXPECT_EQ(d.pgOverAll->value(), 300);
        d.btClose->click();
      }));
  for (const QString& r : rows) EXPECT_FALSE(r.endsWith(QStringLiteral("|1"))) << r.toStdString();
  for (const QString& address : kAddress)
    EXPECT_TRUE(rows.contains(QStringLiteral("102|Login to frame %1 OK!|2").arg(address)))
        << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains(QStringLiteral("101|Controller Version - 3.05 12/11/2009|2")))
      << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains(QStringLiteral("99|Save configuration on Frame(s)|2"))) << rows.join('\n').toStdString();
  EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("^101\\|Frame Configuration Activated .*\\|2$"))).size(), 2)
      << rows.join('\n').toStdString();
  // The send wrote the books' flags: the list still shows only its own
  // columns.
  QStringList shown;
  for (int c = 0; c < list->Grid->model()->columnCount(); ++c)
    if (!list->Grid->isColumnHidden(c))
      shown << list->Grid->model()->headerData(c, Qt::Horizontal).toString().toUpper();
  EXPECT_EQ(shown, (QStringList{"IDBOOK", "NAME", "ALIAS", "ISACTIVE"}));
  CloseModule(list->ToolButton9);

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kAddress[i].toStdString());
    for (const char* name : {"CONFIG.NEW", "matrix.cfg", "inputs.cfg"})
      EXPECT_TRUE(ftp[i].Exists(kLive + QLatin1Char('/') + QString::fromLatin1(name))) << name;
    // After the checks' own link: the send's link, the update and the
    // activation.
    const QList<QByteArray> words = frames[i].ReceivedWords();
    EXPECT_EQ(words.mid(words.lastIndexOf("CLCONFIG")), (QList<QByteArray>{"CLCONFIG", "BXALL1", "ACTIVECFG"}))
        << QByteArrayList(words).join(' ').constData();
  }
  EXPECT_TRUE(ftp[0].Exists(kLive + QStringLiteral("/Kernel.cfg")));

  // The switching database: both frames by address, the boards of each,
  // the main frame's logic lines with their layers.
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT IP, NAME FROM FRAMES ORDER BY IP")),
            QStringLiteral("%1,%2;%3,%4").arg(kAddress[0], kFrameName[0], kAddress[1], kFrameName[1]));
  for (int i = 0; i < 2; ++i) {
    const int id = switching->Rows(QStringLiteral("SELECT IDFRAME FROM FRAMES WHERE IP = ?"), {kAddress[i]}).toInt();
    EXPECT_GT(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM Boards WHERE IdFrame = ?"), {id}).toInt(), 0) << i;
  }
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM Linputs")).toInt(), inputs.size());
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM Loutputs")).toInt(), outputs.size());
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM Linputlayers")).toInt(), 2 * inputs.size());
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM LCrosspoints")), QStringLiteral("1"));
}

// 5. The same book sent by the program itself from its command line, as a
// station's scheduler starts it: its records, and both frames on the new
// configuration again.
void EngineerJourney::SendUnattended() {
  CloseProgram();
  for (int i = 0; i < 2; ++i) {
    QFile::remove(ftp[i].Local(kLive + QStringLiteral("/CONFIG.NEW")));
    frames[i].ClearReceived();
  }
  TUnattendedSend run;
  ASSERT_TRUE(run.Prepare(BinDir() + QStringLiteral("TalmaroSetup"), program.path()));
  EXPECT_EQ(run.Run({QStringLiteral("3"), Matrix() + QLatin1Char('/'), QStringLiteral("5")}), 0)
      << run.Output().constData();
  const QList<TSendRecord> records = run.Records();
  ASSERT_GE(records.size(), 4) << run.Output().constData();
  QList<quint32> codes;
  for (const TSendRecord& r : records) {
    EXPECT_EQ(r.Handle, run.Pid());
    codes << r.Code;
  }
  EXPECT_EQ(codes.first(), 4u);
  EXPECT_EQ(codes.last(), 5u);
  EXPECT_EQ(codes.count(6u), 1);
  EXPECT_EQ(records.last().Text, "5#" + QByteArray::number(run.Pid()));
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(kAddress[i].toStdString());
    EXPECT_TRUE(ftp[i].Exists(kLive + QStringLiteral("/CONFIG.NEW")));
    EXPECT_TRUE(frames[i].ReceivedWords().contains("ACTIVECFG")) << run.Output().constData();
  }
  // Sent again, each frame keeps its one row in the switching database.
  EXPECT_EQ(switching->Rows(QStringLiteral("SELECT COUNT(*) FROM FRAMES")), QStringLiteral("2"));
}

TEST_F(EngineerJourney, FromAFreshInstallationToBothFramesAndAgainUnattended) {
  ASSERT_FALSE(HasFatalFailure());
  LogOnToTheFreshInstallation();
  ASSERT_FALSE(HasFatalFailure());
  DescribeTheHardware();
  ASSERT_FALSE(HasFatalFailure());
  MakeTheBook();
  ASSERT_FALSE(HasFatalFailure());
  SendFromTheSendDialog();
  ASSERT_FALSE(HasFatalFailure());
  SendUnattended();
}

}  // namespace
}  // namespace talmaro::test
