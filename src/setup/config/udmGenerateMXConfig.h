#pragma once
// The configuration generator: turns the kernel (frames, boards, kernel
// lines) and the open book (physical and logic lines, layers, presets) into
// the controller's configuration, one writer per ".cfg" file. One instance
// serves one send: configured (host, callbacks, frame size), built once with
// Generate, then saved and freed.
//
// The build runs its steps in a fixed order and reports each through the
// progress callback. A build that finds the configuration unusable sends the
// reason to OnMessage and raises EGenerateRefusal; the book is then as it
// was. The kernel keeps what the build wrote before the refusal: the MADI
// microphone table, which every build rebuilds first, and the VoIP channels'
// TDM positions, written while the VoIP step runs.
//
// The steps' parts live in udmGenerateMXConfigBoards.cpp (boards, TDM
// layout, backup pairing), udmGenerateMXConfigLines.cpp (physical inputs and
// outputs), udmGenerateMXConfigLogic.cpp (multiplexer lines, summing
// buses, logic lines, presets) and udmGenerateMXConfigDSP.cpp (frame size,
// DSP cards).

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "common/DspLimits.h"
#include "common/cdsIni.h"
#include "platform/TempFolders.h"
#include "setup/config/MxControlUnits.h"
#include "setup/config/MxEvents.h"
#include "setup/config/MxHardware.h"
#include "setup/config/MxLines.h"
#include "setup/config/MxLogicLines.h"
#include "setup/config/MxSettings.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talmaro {

class TdmSQLEngine;
class TdmKernel;
class TdmSystemLoad;
class TdmBook;
class TdmGenerateMXActions;
class TdmGeneratePanelXYConfig;
class IPanelConfigSource;
class TdmFTP;
class TdmJQD;
class TPreparedStatements;

// A build that refuses the configuration; Text() is the (translated) text,
// what() the same text in UTF-8.
class EGenerateRefusal : public EGenerateError {
 public:
  explicit EGenerateRefusal(const QString& text);
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// The texts a build refuses with (before translation).
namespace refusal {
inline constexpr char AutoBackup[] = "Can\u00B4t send configuration. Check your AutoBackup configuration.";
inline constexpr char Multiplex[] = "Can\u00B4t send configuration. Check your Multiplex configuration.";
inline constexpr char PhysicalLines[] = "Can\u00B4t send configuration. Check your physical Lines Configuration.";
inline constexpr char BackupNeedsMaster[] = "Backup Board [Slot-%1] need Master Board!";
inline constexpr char BoardNeedsBackup[] = "Board [Slot-%1] need Backup Board!";
inline constexpr char FullBandwidth[] = "Full Multiplex Band Width!";
inline constexpr char NoPhysicalLines[] = "You need at least some physical Line.";
}  // namespace refusal

// Frame size and DSP cards: the refusals and the needs of each card role.
namespace refusal {
inline constexpr char FrameSize[] =
    "Can\u00B4t send configuration. Your hardware supports until %1x%2. Configuration need %3x%4.";
inline constexpr char DSP[] = "Can\u00B4t send configuration. Check your DSP configuration.";
inline constexpr char ProcessResources[] = "Check Processes DSP resources.";
inline constexpr char CodecResources[] = "Check Codec DSP resources.";
inline constexpr char ProcessShortage[] = "You need %1 more DSP(s). [Processes]";
inline constexpr char CodecShortage[] = "You need %1 more DSP(s). [Codecs]";
inline constexpr char MatrixShortage[] = "You need at least %1 more DSP(s). [Matrix]";
inline constexpr char RoutingShortage[] = "You need %1 more DSP(s). [Routing]";
}  // namespace refusal

// DSP cards each role asks for; -1 in Process or Codec: the book's own
// figures fall short of what it uses.
struct TDSPNeeds {
  int Matrix = 0;
  int Process = 0;
  int VU = 0;
  int Routing = 0;
  int Codec = 0;
};

// One board of the main frame as the build lays it out.
class TMxBoardItem : public TMxBack {
 public:
  int RackA = 0;
  int RackB = 0;
  // Multiplexer (E1/T1) and Ethernet cards: channels and TDM blocks taken.
  int MpxChannels = 0;
  int MpxBlocks = 0;
  // Ethernet cards: the 0-based slot of the linked multiplexer card, 0 when
  // none; Linked tells a link to slot 1 from none.
  int LinkSlot = 0;
  bool Linked = false;
  bool Backup = false;
  bool CopiedFromMaster = false;
  // The model's line counts (BoardModel row).
  int NumInputs = 0;
  int NumOutputs = 0;
  // A QX413 card in transport mode without transport router: no lines of
  // its own in the frame.
  bool TransportOnly() const;
};

class TdmGenerateMXConfig {
 public:
  using TProgressEvent = std::function<void(int percent, const QString& text)>;
  using TMessageEvent = std::function<void(const QString& text)>;

  // Works on the engine's kernel and book connections and on the kernel
  // module. Reads GENERATE NAMEINDEX.
  explicit TdmGenerateMXConfig(TdmSQLEngine* engine, TdmKernel* kernel);
  ~TdmGenerateMXConfig();
  TdmGenerateMXConfig(const TdmGenerateMXConfig&) = delete;
  TdmGenerateMXConfig& operator=(const TdmGenerateMXConfig&) = delete;

  void SetHost(const QString& address) { Host = address; }
  // Runs the build; raises EGenerateRefusal when the configuration is
  // refused and EGenerateError when asked to build a second time. Database
  // errors pass to the caller.
  void Generate(bool newConfig, bool upload);

  void SetProgress(int percent);
  void SetStatus(const QString& text);
  void SetSubProgress(int percent);
  void SetSubStatus(const QString& text);

  TProgressEvent OnProgress;
  TProgressEvent OnSubProgress;
  TMessageEvent OnMessage;
  // A note for the user that is no error: the names a save wrote otherwise
  // than stored (translated, one a call).
  TMessageEvent OnNotice;

  QString Host;
  bool NewConfig = false;
  bool Upload = false;
  bool Supports1024 = false;
  // The controller generation is above 1; the build is for that generation.
  bool ControllerV2 = true;
  bool EtherMpxFull = false;
  int NameIndex = 2;
  int MasterRackId = 0;
  int TdmCursor = 0;
  int MixOutputCount = 0;
  int RoutedOutputCount = 0;
  int VULineCount = 0;
  int LoopbackCount = 0;
  int SummingCount = 0;
  bool Refused = false;
  QString MainFrameAddress;
  // Set by the boards step.
  bool HasRouterBoard = false;
  bool TransportFrame = false;
  int RouterInputCount = 0;
  int IsSlot = 0;

  // The writers built so far (none before their step).
  TMxPresetList* Presets() const { return presets_.get(); }
  TMxBackList* Backs() const { return backs_.get(); }
  TMxMACList* Macs() const { return macs_.get(); }
  TMxGroupList* Groups() const { return groups_.get(); }
  TMxInputList* Inputs() const { return inputs_.get(); }
  TMxOutputList* Outputs() const { return outputs_.get(); }
  TMxLMultiList* Multiplexers() const { return multi_.get(); }
  TMxSuframeList* SubFrames() const { return subFrames_.get(); }
  TMxLInputList* LInputs() const { return lInputs_.get(); }
  TMxLOutputList* LOutputs() const { return lOutputs_.get(); }
  TMxSizeList* Sizes() const { return size_.get(); }
  TMxVersionList* Versions() const { return version_.get(); }
  TMxDSPList* DSPs() const { return dsp_.get(); }
  // The writers built so far, in build order.
  std::vector<TGenerateObject*> Writers() const;
  // The boards in back.cfg order.
  const std::vector<TMxBoardItem*>& Boards() const { return boardItems_; }

  // A name of at most 9 characters: spaces removed from the left while it
  // is longer, then cut.
  static QString ShortenName(const QString& text);
  // The controller's gain code of a gain step: the standard table (0..48)
  // and the microphone card's (0..64, code = step + 1).
  static int GainCodeOf(int step, bool mic);

  // The steps (Generate runs them in order; public for the benchmarks).
  void BuildPresets();
  void BuildBoards();
  void BuildOutputs();
  void BuildMultiplexerLines();
  void BuildSummingBus();
  void BuildLogicInputs();
  void BuildLogicOutputs();

  // Frame size and DSP cards (udmGenerateMXConfigDSP.cpp). CheckMatrixSize
  // refuses more lines than the frame switches and loads the DSP limits;
  // AllocateDSPCards gives every DSP card of the main frame its role in
  // dsp.cfg, refusing a book that needs more cards than there are. The
  // needs use the counters of the line steps.
  void CheckMatrixSize();
  void AllocateDSPCards();
  TDSPNeeds ComputeDSPNeeds();
  int GetProcessDSPNeed();
  int GetCodecDSPNeed();
  int CountDSPCardsInMode(int workMode);
  bool HasCrosspoints();

 private:
  struct TSlotEntry {
    int Partner = -1;
    int TdmStart = 0;
    TMxBoardItem* Board = nullptr;
  };
  // A kernel line's gain, VU and presets as the line steps look them up.
  struct TLineInfo {
    bool HasGainRow = false;
    QVariant LineGain;
    bool VU = false;
  };
  struct TFade {
    int FadeIn = 0;
    int FadeOut = 0;
  };
  // One row of a board's lines (kernel line and its physical line).
  struct TBoardLineRow {
    int KernelLine = 0;
    int LineNumber = 0;
    int LineStyle = 0;
    int IdPhysicLine = 0;
    QString Name;
    int Frequency = 0;
    int BitRate = 0;
    int Codec = 0;
  };

  QSqlDatabase Book() const;
  QSqlDatabase KernelDb() const;
  // Sends Message (translated by the caller) to OnMessage and raises Raised,
  // translated.
  [[noreturn]] void Refuse(const QString& message, const char* raised);

  // Boards.
  bool CanJoinBackupGroup(int rackSlot);
  int GetBoardRack(int idBoard);
  int CountMadiRouterLines(int idBoard, bool router, bool secondInterface, bool firstBand);
  int CountBoardLines(int idBoard, bool router, bool inputs);
  void LoadCardData(TMxBoardItem& board, int rackSlot);
  int BoardTdmNeed(TMxBoardItem& board, int rackSlot, bool& transportStart);
  void SetMadiRacks(TMxBoardItem& board);
  void CheckPairing();
  void CopyMasterSettings(TMxBoardItem& master, TMxBoardItem& backup);
  bool HasTransportCrosspoints();

  // Physical lines.
  void LoadLineLookups();
  void BuildBoardInputs(int start, TMxBoardItem& board);
  void BuildBoardOutputs(int start, TMxBoardItem& board);
  std::vector<TBoardLineRow> BoardRows(int idBoard, int ioType);
  // Fillers before a data line of a multiplexer or Ethernet card.
  int DataFillers(const TMxBoardItem& board, int ioType, bool firstRow, int rowCount, int lineNumber);
  // The fields of a board line (TDM number, name, phase, gain, VU, coding).
  void FillBoardLine(TMxPhysicLine& line, const TBoardLineRow& r, const TMxBoardItem& board, int tdm, int dataTdm);
  int GetBoardLineLimit(const TMxBoardItem& board, int ioType, int& interface1, int& interface2, bool& twoInterfaces);
  int CountDataLines(int ioType, int rackSlot);
  bool GetLineGainCode(int kernelLine, const TMxBoardItem& board, int lineNumber, int& gainCode, bool& vu);
  bool GetLinePhase(int idBoard, int lineNumber) const;
  bool GetFade(int id, bool byLogicLine, int& fadeIn, int& fadeOut) const;
  int GetOutputKind(int idPhysicLine);
  bool KernelLineHasPresets(int kernelLine) const;
  bool IsOutputLogicLine(int idPhysicLine) const;
  void ApplyKernelPresets(TMxInput& input, int kernelLine);
  void ApplyLayerPresets(TMxInput& input, int idLogicLine, int layer);
  int AddLoopbackInput(int outputNumber, int kernelLine, const QString& name, int layer, bool summing);
  bool LogicLineHasVU(int idLogicLine) const;

  // One statement of the write-back into the book: within a write-back
  // each statement is prepared once for all its rows.
  void WriteBook(const QString& sql, const QVariantList& values);

  TdmSQLEngine* engine_;
  TdmKernel* kernel_;
  TdsIni Ini;
  TPreparedStatements* writeBack_ = nullptr;  // while a write-back runs
  bool built_ = false;
  // The DSP card limits of the frame size the build is at (main frame or
  // satellite), read from the file each time it changes.
  TDspLimits dspLimits_;
  int progress_ = 0;
  QString status_;
  int subProgress_ = 0;
  QString subStatus_;

  std::unique_ptr<TdmSystemLoad> systemLoad_;
  std::unique_ptr<TMxPresetList> presets_;
  std::unique_ptr<TMxBackList> backs_;
  std::unique_ptr<TMxMACList> macs_;
  std::unique_ptr<TMxGroupList> groups_;
  std::unique_ptr<TMxInputList> inputs_;
  std::unique_ptr<TMxOutputList> outputs_;
  std::unique_ptr<TMxLMultiList> multi_;
  std::unique_ptr<TMxSuframeList> subFrames_;
  std::unique_ptr<TMxLInputList> lInputs_;
  std::unique_ptr<TMxLOutputList> lOutputs_;
  std::unique_ptr<TMxSizeList> size_;
  std::unique_ptr<TMxVersionList> version_;
  std::unique_ptr<TMxDSPList> dsp_;

  std::vector<TMxBoardItem*> boardItems_;
  std::array<TSlotEntry, 21> slotTable_;

  // Lookups of the line steps, read once per build.
  bool lookupsLoaded_ = false;
  std::unordered_map<int, TLineInfo> gainVU_;        // by kernel line
  std::unordered_map<qint64, bool> phase_;           // by (board, line number)
  std::unordered_map<int, TFade> fadeByPhysicLine_;  // lines with ActiveFade
  std::unordered_map<int, TFade> fadeByLogicLine_;
  std::unordered_map<int, bool> allowMixing_;       // by physical line
  std::unordered_set<int> presetKernelLines_;       // kernel lines with presets
  std::unordered_set<int> outputLogicPhysicLines_;  // physical lines of types 3, 6, 7, 8
  std::unordered_map<int, bool> logicLineVU_;

  // Crosspoints, multiplexer links, local panels, the matrix record and the
  // transport map (udmGenerateMXConfigCrosspoints.cpp,
  // udmGenerateMXConfigMatrix.cpp, udmGenerateMXConfigTransport.cpp).
 public:
  // The NTP settings of one frame as the matrix record writes them.
  struct TNtpSettings {
    QString Server;
    int Interval = 0;
    bool Local = false;
    QString TimeZone = QStringLiteral("UTC00");
  };

  TMxCrossPointList* CrossPoints() const { return crossPoints_.get(); }
  TMxLCrossPointList* LCrossPoints() const { return lCrossPoints_.get(); }
  TMxLocalPanelList* LocalPanels() const { return localPanels_.get(); }
  TMxMatrixList* Matrix() const { return matrix_.get(); }
  TMxTXList* TX() const { return tx_.get(); }
  TMxRXList* RX() const { return rx_.get(); }

  // The book's crosspoints: lcrosspoints.cfg and the physical crosspoints
  // that realise them in crosspoints.cfg.
  void BuildCrosspoints();
  // The crosspoints joining the data lines of each E1/T1 card and its
  // Ethernet card; refuses a configuration whose data lines are missing or
  // differ in bit rate.
  void BuildMultiplexerLinks();
  void BuildLocalPanels();
  // The one record of matrix.cfg; Full draws a new stamp.
  void BuildMatrixRecord(bool full);
  // tx.cfg and rx.cfg of one frame; a transport crosspoint whose line has
  // no place in the frame gets TDM position -1.
  void BuildTransportMap(int idRack);

  void AddPhysicalCrosspoints(int inputLine, int outputLine, bool connected, TMxCrossPointList& list, int value);
  bool CrosspointInvertPhase(int inputLine, int outputLine);
  // The action number of the macro in actions.cfg, -1 when it has none (or
  // before the "Actions" step).
  int GetMacroAction(int idMacro) const;
  // The salvo's take (Release false) or release action, 0 when it has none.
  int GetSalvoAction(int idSalvo, bool release) const;
  bool MultiplexLinkUsable(int idBoard, int linkedBoard) const;
  bool CheckDataLines(int idBoard, int maxBitRate, int& inputLine, int& outputLine);
  TNtpSettings GetNtpSettings(int idRack);
  void GetMulticast(const QString& address, QString& mcIP, int& mcPort);
  // The 1-based slot of the second of exactly two active QX413 cards when it
  // is the frame's highest occupied slot, else 0.
  int GetSecondTransportSlot(int model);

 private:
  // The board item of back.cfg in that 0-based slot, null when none.
  TMxBoardItem* BoardInSlot(int slot) const;
  TdmBook& BookModule() const;
  std::unique_ptr<TMxCrossPointList> crossPoints_;
  std::unique_ptr<TMxLCrossPointList> lCrossPoints_;
  std::unique_ptr<TMxLocalPanelList> localPanels_;
  std::unique_ptr<TMxMatrixList> matrix_;
  std::unique_ptr<TMxTXList> tx_;
  std::unique_ptr<TMxRXList> rx_;
  // InvertPhase of the book's crosspoints by (input, output), read once.
  bool invertPhaseLoaded_ = false;
  std::unordered_map<qint64, bool> invertPhase_;
  // Control units, VoIP channels and frame addresses
  // (udmGenerateMXConfigControlUnits.cpp).
 public:
  // Position in inputs.cfg (from 0) of the first "dummy Pla" input, -1 when
  // the kernel has no control-unit card; the matrix record reports it.
  int PanelPosition = -1;
  // Where the VoIP step inserted its "dummy IP" inputs (after this position).
  int VoIPPanelPosition = 0;

  TMxVCCUList* VCCUs() const { return vccu_.get(); }
  TMxVOipList* VoIPs() const { return voip_.get(); }
  TMxCUList* CUs() const { return cu_.get(); }
  TMxVCUList* VCUs() const { return vcu_.get(); }
  TMxISList* ISs() const { return is_.get(); }
  TMxTalkoverList* Talkovers() const { return talkover_.get(); }
  TMxCUPasswordList* CUPasswords() const { return cuPassword_.get(); }
  TMxIPACTList* IPACT() const { return ipact_.get(); }

  // After the outputs: the two panel lines of the control units, then the
  // VoIP channels with their dummy lines and the VCCU items.
  void BuildControlUnitPanelLines();
  void BuildVoIP();
  // cu.cfg, vcu.cfg, is.cfg, talkover.cfg and cu_password.cfg, in this
  // order.
  void BuildControlUnits();
  void BuildVCUs();
  void BuildISList();
  void BuildTalkover();
  void BuildCUPasswords();
  void AddVCCU(int number, int line, const QString& address, int channel);
  // At 45 %: the VoIP cards of back.cfg get consecutive TDM starts from the
  // number of outputs.
  void NumberVoIPBoards();
  // A one-item ipact.cfg writer for the frame with that address; for the
  // main frame it also sets MainFrameAddress. Refuses a stored address that
  // is not four numbers, naming the frame.
  std::unique_ptr<TMxIPACTList> BuildIPACT(const QString& address, bool mainFrame);
  // "%d.%d.%d.%d" of four dot-separated integers (spaces and leading zeros
  // go); raises EGenerateError for any other text.
  static QString NormalizeAddress(const QString& text);

 private:
  // The insertion point of the panel and VoIP lines: just before the first
  // loopback input, else the last input.
  int PanelInsertionPoint() const;
  // Inserts a dummy input at position index, keeping the outputs' loopback
  // input positions pointing at the same inputs.
  TMxInput& InsertDummyInput(int index, const QString& name, int tdm);
  TMxOutput& AppendDummyOutput(const QString& name, int tdm, int kind);
  // Sends the message to OnMessage and raises it.
  [[noreturn]] void RefuseInput(const QString& message);
  // Writes a VoIP channel's TDM positions into the kernel's VoIP row.
  void WriteVoIPTdm(int slot, int channel, int tdmIn, int tdmOut);

  std::unique_ptr<TMxVCCUList> vccu_;
  std::unique_ptr<TMxVOipList> voip_;
  std::unique_ptr<TMxCUList> cu_;
  std::unique_ptr<TMxVCUList> vcu_;
  std::unique_ptr<TMxISList> is_;
  std::unique_ptr<TMxTalkoverList> talkover_;
  std::unique_ptr<TMxCUPasswordList> cuPassword_;
  std::unique_ptr<TMxIPACTList> ipact_;

  // The actions (udmGenerateMXActions.cpp) and the XY panels.
 public:
  // "Now" of the build: the schedules' next occurrences and the action
  // history read it. Tests fix it.
  std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

  // The audio-modulation writers and the actions generator, built anew.
  void BuildActions();
  // xypanels.cfg and the files of the panel users.
  void BuildXYPanels();
  TdmGenerateMXActions* ActionsGenerator() const { return actions_.get(); }
  TdmGeneratePanelXYConfig* PanelXY() const { return panelXY_.get(); }
  TMxAudioModulation* AudioModulation() const { return modulation_.get(); }
  TMxAudioModulationDSP* AudioModulationDSP() const { return modulationDsp_.get(); }
  // The writers of the actions generator and of the XY panels, in that
  // order (none before their steps).
  std::vector<TGenerateObject*> ActionWriters() const;

 private:
  std::unique_ptr<TMxAudioModulation> modulation_;
  std::unique_ptr<TMxAudioModulationDSP> modulationDsp_;
  std::unique_ptr<TdmGenerateMXActions> actions_;
  std::unique_ptr<IPanelConfigSource> panelSource_;
  std::unique_ptr<TdmGeneratePanelXYConfig> panelXY_;

  // Schedules and tasks (udmGenerateMXConfigSchedules.cpp).
 public:
  TMxScheduleList* Schedules() const { return schedules_.get(); }
  TMxTaskList* Tasks() const { return tasks_.get(); }
  TMxEventScheduleList* EventSchedules() const { return eventSchedules_.get(); }
  TMxEventTaskList* EventTasks() const { return eventTasks_.get(); }
  // IdHwSchedule of every schedule, in the order of the schedules step (the
  // keep-list of a partial save).
  const QStringList& HwSchedules() const { return hwSchedules_; }

  // scheduler.cfg, eventscheduler.cfg, task.cfg, eventtask.cfg.
  void BuildSchedules();
  void CollectHwSchedules();
  void BuildOrphanTasks();
  static int SecondsOfDay(const QTime& time);

 private:
  // The start and end actions of a scheduled object of that type.
  void ObjectActions(int objectType, int idObject, int idSalvo, int idMacro, int connected, int& start, int& end) const;
  void BuildAlarmTasks(int idSchedule, const TMxSchedule& schedule);
  int SchedulePriority(const QVariant& idAccessProfile);
  std::unique_ptr<TMxScheduleList> schedules_;
  std::unique_ptr<TMxTaskList> tasks_;
  std::unique_ptr<TMxEventScheduleList> eventSchedules_;
  std::unique_ptr<TMxEventTaskList> eventTasks_;
  QStringList hwSchedules_;

  // The write-back (udmGenerateMXConfigWriteBack.cpp).
 public:
  // The write-back of a full build: every hardware number into the book, as
  // one change.
  void UpdateFrameInfo();
  // The write-back of a partial build on unchanged hardware: alarms,
  // actions, XY panels and schedules, as one change.
  void UpdateChangedInfo();
  void UpdateFrameNumbers();
  void ResetLogicLines();
  void ResetLayers();
  void ResetAlarms();
  void SetLayerTdmByKernelLine(int kernelLine, int pos, int inPos);
  void SetLayerTdmByLogicLine(int logicLine, int layer, int pos, int inPos);
  // m -99: IdHwLogicLine := n; m <= 0: IdHwLogicLine := n, IdHwLogicIO :=
  // null; else IdHwLogicLine := m, IdHwLogicIO := n.
  void SetLogicLineHw(int idLogicLine, int n, int m);
  void SetDSPWorkMode(int idBoard, int role);
  void UpdateAlarmEvents();
  void UpdateSchedules();
  // The integer nearest to x, an exact half going to the even one.
  static int NearestEven(double x);

 private:
  // The satellite frames of the build (their rack ids).
  std::vector<int> satelliteRacks_;

  // What the controller logs (log.cfg).
 public:
  TMxLOG* Log() const { return log_.get(); }
  // log.cfg from the book's SystemLog row; logging off when the
  // table is empty.
  void BuildLog();

 private:
  std::unique_ptr<TMxLOG> log_;

  // Satellite frames (udmGenerateMXConfigSatellites.cpp).
 public:
  // The satellites of the build with their own writers (none before the
  // "Satellite Frames" step). No send writes satellites.cfg itself.
  TMxSatelliteList* Satellites() const { return satellites_.get(); }
  // Every satellite frame in full (NewConfig), or only its boards,
  // lines, GPIs and GPOs.
  void BuildSatellites();
  void BuildSatelliteLines();
  void BuildRemoteBoards(int idRack, int index, TMxSatellite& satellite, TMxRemoteList& remotes);
  void AddAutoLines(TMxSatellite& satellite, const TMxRemote& board, int n);
  // The main-frame MADI board whose link names that satellite board on that
  // interface (the last such row), -1 when none; interface 2 without a
  // match answers as interface 1.
  int GetMadiLinkBoard(int idBoard, int interface);
  void SetSatelliteGains(TMxSatellite& satellite);
  // The main-frame MADI board linked to a MADI board of that frame, -1 when
  // none; Mode 1 when only its first link names the frame, 2 when only the
  // second, 0 when both.
  int GetSatelliteLinkBoard(int idRack, int& mode);
  int CountBoardKernelLines(int idBoard, bool inputs);
  void BuildSatelliteDSPs(TMxSatellite& satellite);
  void BuildSatelliteGPIs(TMxSatellite& satellite);
  void BuildSatelliteGPOs(TMxSatellite& satellite);
  void BuildSatelliteCrosspoints(TMxSatellite& satellite);
  void AddSubframe(const TMxSatellite& satellite);

 private:
  struct TSatelliteRow {
    int IdRack = 0;
    QString Name;
    QString Address;
  };
  // The frames that are another frame's slave, by rack id.
  std::vector<TSatelliteRow> SatelliteRows();
  TMxSatellite& NewSatellite(const TSatelliteRow& row);
  // Remote boards and their gains, with the "Remotes" status.
  void BuildSatelliteRemotes(TMxSatellite& satellite, int index);
  // Sets the links of the main-frame MADI cards that reach this satellite
  // card and copies the first one's link into the card's record.
  void LinkMasterMadi(TMxRemote& board, TQX411_12Data& madi, int position, int interface1);
  void LoadSettingsRecord(TMxBack& board, int rackSlot, bool mainFrame);
  std::unique_ptr<TMxSatelliteList> satellites_;

  // The save phase: the files onto the frames by FTP
  // (udmGenerateMXConfigSave.cpp for a full configuration,
  // udmGenerateMXConfigSaveChanged.cpp for the changed files of a partial
  // one). Every file of one frame and folder travels over one cached
  // connection, kept until the generator is freed.
 public:
  // A file the save meant to write (or delete) on a frame and did not: the
  // frame refused the log-on or the folder, or the transfer failed. The send
  // counts a save with any of these as failed.
  struct TUnsavedFile {
    QString Address;
    QString Folder;
    QString FileName;
    QString Reason;
  };

  // The frames' FTP port (21; the tests' servers listen elsewhere).
  int FTPPort = 21;
  // The switching database export of the send (opened on the main frame by
  // the send, which also commits it); used when [SWITCHING] SAVE is on.
  TdmJQD* JQD = nullptr;
  // Reload tags of the files a partial save found changed (1 SCH, 2 ACT,
  // 3 EVN, 4 LACT, 5 AUD, 6 LCRS, 7 LSCH, 8 GPO, 9 GPI, 10 LOG, 11 AUD-DSP).
  std::set<int> ChangedSet;
  // Satellites whose audiomodulation.cfg differed (partial save).
  QStringList AudioChangedSatellites;
  // Every file not written or deleted, in save order.
  std::vector<TUnsavedFile> UnsavedFiles;
  // Satellites whose configuration was not committed (commit by FTP only).
  QStringList UncommittedFrames;
  // Nothing was left out: every file reached its frame.
  bool SaveComplete() const { return UnsavedFiles.empty() && UncommittedFrames.empty(); }
  // The addresses of UnsavedFiles and UncommittedFrames, each once.
  QStringList FailedFrames() const;

  // The two events every writer of the save gets: store a file, and fetch
  // the frame's copy into a private local folder (an empty name when it
  // could not be fetched).
  void DoSaveFile(TGenerateObject& sender, std::unique_ptr<QBuffer> stream, const QString& folder);
  void DoLoadFile(TGenerateObject& sender, QString& fileName);
  // The connection to the frame at Address: the first one cached for it
  // when Folder is empty, else a new one working in Folder. Logged on when
  // the frame allowed it.
  TdmFTP* GetFTP(const QString& address, const QString& folder = {});
  const std::vector<std::unique_ptr<TdmFTP>>& FTPConnections() const { return ftpConnections_; }
  // Deletes Name, when it exists, in the default folder of the frame.
  void DeleteFrameFile(const QString& address, const QString& name);
  // The satellite's delete list, in its order.
  static const QStringList& DeleteFrameFileNames();
  void DeleteFrameFiles(const QString& address);
  // Writes every file of a full configuration into the main frame and the
  // satellites. Raises EGenerateError when a logged-on frame refuses a
  // file; UnsavedFiles lists what is missing either way.
  void SaveAll();
  void SaveSatellites();
  void SaveKnownClients(const QString& address, const QString& client);
  // Makes "matrix.new" the frame's "matrix" by FTP ([FTP] SENDCHECK off);
  // true when it did. Renames nothing unless "matrix.new" holds every file
  // this save put there, and puts the old "matrix" back when the last
  // rename fails.
  bool CommitFrame(const QString& address);
  // "CONFIG.NEW" with the current time onto the main frame; answers that
  // time, which the send reports as the configuration's.
  QDateTime SaveNewConfigMarker();
  bool KernelHasRouterBoard();
  // Logs every cached connection off (the destructor calls it).
  void DataModuleDestroy();

  // The partial save. HardwareUnchanged compares the eight hardware files
  // with the frame's copies (every one, also after a difference), reporting
  // each difference through ReportHardwareChange; a copy that cannot be
  // fetched counts as changed.
  bool HardwareUnchanged();
  void ReportHardwareChange(int code);
  static QString HardwareChangeText(int code);
  // Saves the logical files into the live folder, collecting ChangedSet;
  // then the satellites, the scheduler.dat compaction and alarms.dat.
  void SaveChanged();
  void SaveSatellitesChanged();
  // Tells OnNotice which texts the save wrote otherwise than stored (line
  // breaks, control characters, "#" removed, or cut to the field's width):
  // one note a text, at most kChangedTextNotes, then how many more.
  void ReportChangedTexts(const TCfgTextChanges& changes);
  static constexpr int kChangedTextNotes = 20;
  // Purges the main frame's scheduler.dat of the records of schedules that
  // no longer exist; true when the frame's file was replaced or needed no
  // change. A file that cannot be fetched or purged stays as it was.
  bool CompactSchedulerDat();

 private:
  // Gives the writer the two events and the frame address.
  void Attach(TGenerateObject& writer, const QString& host);
  void SaveWriter(TGenerateObject* writer, const QString& folder = {});
  void NoteUnsaved(const QString& address, const QString& folder, const QString& name, const QString& reason);
  // The private folder the frames' copies are fetched into.
  QString LocalFolder();
  void SaveActions();
  void SaveSatellite(TMxSatellite& sat);
  std::unique_ptr<TMxMatrixList> SatelliteMatrix(const TMxSatellite& sat);
  bool SwitchingSave();

  std::vector<std::unique_ptr<TdmFTP>> ftpConnections_;
  std::unique_ptr<THeldTempFolder> localDir_;
  // The names each frame's default folder was meant to receive.
  std::map<QString, QStringList> savedNames_;
};

}  // namespace talmaro
