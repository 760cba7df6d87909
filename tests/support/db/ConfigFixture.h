#pragma once
// Kernels and books for the tests of the configuration generator, made
// through the data modules' own operations as the demo data is: a private
// installation with one frame that is its own master (address 127.0.0.1,
// cluster address "0.0.0.0") and an open book. Every frame starts with an
// automatic DSP card in slot 20, the routing card of its outputs.
//
// BuildStandard() adds the standard fixture: an analogue card (model 1) in
// slot 1, a digital card (model 2) in slot 2 and a DSP card (model 20, not
// set up) in slot 3; a signal type; physical lines on both line cards; two
// logic inputs (the first with two layers) and two logic outputs; one
// crosspoint check row; a salvo; a macro whose step takes a crosspoint
// ("CR"); the system log; the kernel's main data; a user and a group.
// BuildLines(n) makes instead a frame of n lines a side on double MADI
// cards, each line its own logic line, with a routing DSP card for every
// 240 outputs.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <map>
#include <vector>

#include "support/db/DatabaseTestSupport.h"

namespace talmaro {
class TdmBook;
}

namespace talmaro::test {

class ConfigFixture {
 public:
  ConfigFixture();
  ~ConfigFixture();

  static constexpr int kRoutingDspSlot = 20;

  // The frame (master of itself) with its routing DSP card, ready for
  // boards.
  void StartFrame();
  void BuildStandard();
  void BuildLines(int perSide);

  // A board in a rear slot, through the kernel module; its IdBoard.
  int AddBoard(int slot, int model);
  // The physical line of a board's nth input (ioType 1) or output (2), 1
  // for the first; its IdPhysicLine. Gain is the gain step.
  int AddPhysicLine(int idBoard, int ioType, int nth, const QString& name, int gain = 24);
  // A logic line over physical lines (one layer each, from 1); its id.
  int AddLogicLine(const QString& name, int type, const std::vector<int>& physicLines,
                   const QString& displayText = QString());
  // A layer without physical line (summing buses, loopbacks).
  void AddEmptyLayer(int idLogicLine, int crossLayer);

  void ExecK(const QString& sql, const QVariantList& values = {});
  void ExecB(const QString& sql, const QVariantList& values = {});
  QVariant ValueB(const QString& sql, const QVariantList& values = {});
  // Every row of the kernel and of the book, to show that nothing changed.
  QString DumpAll();

  // The fuller frame of the crosspoint, transport and matrix steps
  // (ConfigFixtureCrosspoints.cpp): BuildStandard() plus an E1/T1 card
  // (slot 4) linked to an Ethernet card (slot 5) with a data logic line a
  // side on each, a QX413 card (slot 6, 4 channels) with transport
  // crosspoints, a local panel with two macros, NTP and multicast settings
  // on the frame and a phase-inverting crosspoint with negative priorities.
  void BuildCrosspointFrame();
  // E1/T1 card and Ethernet card joined, both at MaxBitRate; their data
  // lines carry BitRate. The data logic lines' ids.
  struct TDataLines {
    int MpxIn = 0, MpxOut = 0, EthIn = 0, EthOut = 0;
  };
  TDataLines AddMultiplexLink(int mpxSlot, int ethSlot, int maxBitRate, int bitRate);
  // A QX413 card of that many channels with a physical line on its first
  // input and first output; its IdBoard.
  int AddTransportCard(int slot, int channels);
  // A transport crosspoint: TransLine carries a physical line (IO false)
  // or a logic line (IO true); a null TdmIO leaves the direction's default.
  void AddTransportCrosspoint(int transLine, int normalLine, bool io, const QVariant& tdmIO = QVariant());
  void AddLocalPanel();
  void SetFrameTimeAndMulticast(int idTimeZone);
  // IdPhysicLine of the physical line with that name.
  int PhysicLineNamed(const QString& name);
  // DSP cards and the book's DSP figures (ConfigFixtureDSP.cpp).
  // A DSP card in a rear slot with its work mode (-1 automatic); its IdBoard.
  int AddDspCard(int slot, int workMode = -1);
  // The book's codec rows (IdDSP 5, Line 1 on): PCM, Zol 3.5 kHz, G.722 and
  // LD Extended lines, then the concurrent lines; fewer values, fewer rows.
  void SetCodecData(const std::vector<int>& ndata);
  // The book's concurrent processes (its HwConfig row).
  void SetProcesses(int reverb, int delay, int pitch, int eq, int compressor, int dlp, int maxConcurrent);
  // Turns an external resource of the kernel on (2 optimised codecs, 3 DSP
  // card routing).
  void ActivateResource(int idExternalResource);

  Installation inst;
  TdmBook* book = nullptr;
  int idRack = 0;
  // IdBoard by rear slot.
  std::map<int, int> boards;
  // Ids of the standard fixture's logic lines.
  int cdPlayer = 0, playout = 0, monitor = 0, transmitter = 0;

  // Control units and VoIP (ConfigFixtureControlUnits.cpp), each on top of
  // BuildStandard(). AddControlUnits: a control-unit card (model 17, unit 1
  // and four message lines) in slot 4 with lines for two logic inputs and a
  // logic output, an output looped back as input (a type-3 line on the
  // digital card), two control units (one with a stored status), their
  // signals, two VCUs, an IS row (and one not in IS mode) and a talkover.
  // AddVoIP: a VoIP card (model 19) in slot 5 with two channels' lines, a
  // monitor circuit on a summing bus, two VCCU rows and seven VoIP channels.
  // AddFrameAddresses: second address (a blank before it), gateway and mask with leading zeros
  // and a cluster address.
  void AddControlUnits();
  void AddVoIP();
  void AddFrameAddresses();
  int cuMic = 0, cuLine = 0, cuPhones = 0, studioTalk = 0;

  // Actions (ConfigFixtureActions.cpp), on top of BuildStandard(): a
  // controller card (model 30) in slot 42 with a GPI and two GPOs in the
  // book; a second salvo "Evening" that connects and protects; macros of
  // every step type ("Bell" one GPO step, "All Go" calling "Zulu" defined
  // later, "Zulu" a salvo take, "Mixed" crosspoint then GPO, "Ring Call"
  // calling "Bell", "Broken" whose steps yield nothing, "Chain" a salvo
  // release then a macro call); alarms of slot lists, empty event data and
  // audio modulation (threshold indexes 4 and 16); schedule objects and
  // daily schedules of each object type.
  void BuildActionFrame();
  int IOResource(int idBoard, int ioType, int nth);
  int AddLogicIO(const QString& name, int idIOResource, const QVariant& macroToFire, int activationMode, int duration,
                 int state, int priority);
  void AddMacro(int id, const QString& name, const std::vector<std::pair<int, QString>>& steps);
  int AddAlarm(const QString& name, int sourceType, const QString& eventData, const QVariant& macroOn,
               const QVariant& profile);
  int AddScheduleObject(const QVariantMap& fields);
  // A daily schedule from 2026-01-01 06:00 to 07:30, valid through 2027;
  // Fields override any column.
  void AddSchedule(const QString& name, int objectType, int idObject, const QVariantMap& fields = {});
  // BuildActionFrame() plus schedules of each timer type, ended, with
  // priorities and conflict actions, an alarm timer with two kept
  // occurrences (one on hold) and occurrences without a schedule.
  void BuildScheduleFrame();
  void AddScheduleStatus(const QVariant& idSchedule, int objectType, int idObject, bool hold, const QDateTime& start,
                         const QDateTime& end, int conflictAction);
  int gpiDoor = 0, gpoLamp = 0, gpoBell = 0, logicLamp = 0, logicBell = 0;
  int xpObject = 0, gpoObject = 0, salvoObject = 0, macroObject = 0;

  // A satellite frame (ConfigFixtureSatellites.cpp), on top of
  // BuildStandard(): the main frame gets a double MADI card (model 12) in
  // slot 4 with lines on both interfaces and logic lines with gains, and a
  // second routing DSP card in slot 5;
  // the satellite "Remote" (10.0.0.7, second address 10.0.0.8, no cluster
  // address) holds a microphone card (3) in slot 2, a digital card (2) in
  // slot 3, a double MADI card (12) in slot 1 named by both links of the
  // main card, a single MADI card (11) in slot 5 with no link, an analogue
  // card (1) in slot 6 set as backup, DSP cards in slots 19 (work mode 4)
  // and 20, and a GPIO card (30) in slot 42 whose first GPO the book uses.
  // Mode 1 puts the satellite's linked cards in transport mode, 2 in
  // satellite mode (with SendReturn).
  void BuildSatelliteFrame(int mode, bool sendReturn = false);
  int AddSatelliteBoard(int slot, int model);
  int satRack = 0, masterMadi = 0;
  std::map<int, int> satBoards;

 private:
  int nextPhysicLine_ = 0;
};

}  // namespace talmaro::test
