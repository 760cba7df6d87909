#pragma once
// The actions generator: numbers the book's salvos, macros, GPIOs, alarm
// functions and scheduled objects as the controller's actions and writes
// "actions.cfg", "lactions.cfg", "gpo.cfg", "gpi.cfg", "events.cfg" and
// "pactionname.cfg". The numbers it gives are how every other file (panels,
// schedules, tasks) and the book itself (the write-back) name an action.
//
// It runs inside a configuration build, after the physical and logic line
// lists exist; the build owns those lists and the two audio-modulation
// writers, which this module only fills.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "setup/config/MxActions.h"
#include "setup/config/MxEvents.h"
#include "setup/config/MxLines.h"
#include "setup/config/MxLogicLines.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace talmaro {

class TdmSQLEngine;
class TdmBook;
class TdmKernel;

// Macro id and the number of the action that runs it.
class TMacroItem {
 public:
  int Key = 0;
  int Value = 0;
};

class TMacroList : public std::vector<TMacroItem> {
 public:
  // The Value of the first item with that key, -1 when there is none.
  int ValueOf(int key) const;
  void AddValue(int key, int value) { push_back({key, value}); }
};

// The texts the GPIO limits of a high-speed router frame refuse with.
namespace refusal {
inline constexpr char GPIOs[] = "Can\u00B4t send configuration. Check your GPIOS configuration.";
inline constexpr char RvlnGPOs[] = "You have only 3 GPOs in RVLN mode.";
inline constexpr char RvlnGPIs[] = "You have only 4 GPIs in RVLN mode.";
// A macro whose macro-call steps lead back to itself has no action to give.
inline constexpr char Macros[] = "Can\u00B4t send configuration. Check your Macros configuration.";
inline constexpr char MacroCycle[] = "The macro \"%1\" calls itself through its macro steps.";
}  // namespace refusal

class TdmGenerateMXActions {
 public:
  using TMessageEvent = std::function<void(const QString& text)>;
  using TClock = std::function<QDateTime()>;

  // Reads the book (and the kernel tables attached to it) through the
  // engine's book connection; the crosspoints of the book's pairs come from
  // Book, the MADI satellite lookups of the audio-modulation alarms from
  // Kernel.
  TdmGenerateMXActions(TdmSQLEngine& engine, TdmBook& book, TdmKernel& kernel);
  ~TdmGenerateMXActions();
  TdmGenerateMXActions(const TdmGenerateMXActions&) = delete;
  TdmGenerateMXActions& operator=(const TdmGenerateMXActions&) = delete;

  // Builds every list anew for the frame (its kernel IdRack). Raises
  // EGenerateRefusal (after a message) when the GPIOs break the limits of a
  // high-speed router frame or a macro reaches itself.
  void Generate(int frame, TMxInputList* inputs, const QString& folder, TMxAudioModulationDSP* modulationDsp,
                TMxAudioModulation* modulation, TMxLOutputList* lOutputs, TMxLInputList* lInputs,
                TMxOutputList* outputs);
  // Saves the six files through OnWrite and fills Changed.
  void SaveFiles();
  // The address of the frame the files are compared with and saved to.
  void SetFolder(const QString& text) { folder_ = text; }
  bool IsGPOSameAsFile();
  bool IsGPISameAsFile();

  // The macro's action number, -1 when it has none.
  int GetMacroAction(int idMacro) const;
  // The salvo's take (Release false) or release action, 0 when absent.
  int GetSalvoAction(int idSalvo, bool release) const;
  // A scheduled GPO's start action (the end action is the next one), -1
  // when absent.
  int FindGPOAction(int idObject) const;
  // A scheduled crosspoint's start (phase 0) or end (1) action, -1 when
  // absent.
  int FindAction(int idObject, int phase) const;
  // A kernel IO resource's number in gpo.cfg / gpi.cfg, else its number in
  // its own frame's list, -1 when in neither.
  int GetGPONumber(int idIOResource) const;
  int GetGPINumber(int idIOResource) const;

  // The write-back into the book: every action number cleared, then the
  // numbers of this build, then a new period of the action history from
  // Clock() on. The caller runs them inside its transaction.
  void ClearHardwareActions();
  void WriteBackHardwareActions();

  TMxActionList* Actions() const { return actions_.get(); }
  TMxLogicActionList* LogicActions() const { return lActions_.get(); }
  TMxGPOList* GPOs() const { return gpo_.get(); }
  TMxGPIList* GPIs() const { return gpi_.get(); }
  TMxEventList* Events() const { return events_.get(); }
  TMXActionNameList* ActionNames() const { return names_.get(); }
  TMxGPOList* SatelliteGPOs() const { return satGpo_.get(); }
  TMxGPIList* SatelliteGPIs() const { return satGpi_.get(); }
  // The six saved writers in save order (none before Generate).
  std::vector<TGenerateObject*> Writers() const;

  // The frame holds a high-speed router card: at most 3 GPOs and 4 GPIs on
  // a model-30 card. Set by the build before Generate.
  bool RvlnMode = false;
  // Partial-reload tags of the files that changed: 2 actions, 3 events,
  // 4 lactions.
  std::set<int> Changed;
  TMessageEvent OnMessage;
  TGenerateObject::TWriteEvent OnWrite;
  TGenerateObject::TGetFileNameEvent OnGetFileName;
  // "Now" of the action history.
  TClock Clock;

  // The largest date of the book: the open end of the history's periods.
  static QDateTime OpenEnd();

 private:
  struct TMacroStep {
    int Type = 0;
    QString Data;
  };
  struct TMacroRow {
    int Id = 0;
    QString Name;
    bool AskConfirmation = false;
  };
  struct TReferences {
    std::vector<int> Physical;
    std::vector<int> Logic;
  };

  QSqlDatabase Book() const;
  [[noreturn]] void Refuse(const QString& message, const char* raised);
  template <class TList>
  std::unique_ptr<TList> NewWriter() const;

  // Numbers the rows (rack, IO resource, pin, card, board model) of Sql
  // (bound to the frame) into the main frame's list or the other frames'.
  void ReadGPIOs(const QString& sql, bool input, bool satellites);
  void BuildGPOs();
  void BuildGPIs();
  void BuildSalvos();
  void BuildMacros();
  void BuildGPIEvents();
  void BuildAlarmEvents();
  void BuildScheduleObjects();

  int LogicInputIndex(int idLogicLine) const;
  int LogicOutputIndex(int idLogicLine) const;
  // The crosspoints of a salvo content row.
  void SalvoCrosspoints(int inputLine, int outputLine, int connect, int protect, bool release, TMxSalvoData& physical,
                        TMxLogicSalvoData& logic);
  int CrossLayerOf(int idLogicLine, int tdmPos);
  // The crosspoints of a logic pair for a macro step or a scheduled
  // crosspoint; an error stops the list where it occurred.
  TMxSalvoData BuildPairCrosspoints(int inputLine, int outputLine, bool on);

  void GenerateMacro(const TMacroRow& macro);
  int GenerateMacroById(int idMacro);
  bool IsSingleGPOMacro(int idMacro);
  int AppendAction(TMxAction action);
  void AppendLogicAction(int number, int kind, int idObject, int phase, TMxLogicMacroData data);
  void AddName(const QString& name, bool confirmation, int number);
  // One macro step's own action: crosspoint (type 1, object type 1) or GPO
  // (type 2, object type 20); 0 when it yields none.
  int CrosspointStepAction(int idMacro, const QString& data);
  int GPOStepAction(int idMacro, const QString& data);
  int SalvoStepAction(const QString& data);
  // The action of the macro a step of IdMacro calls, generating it first;
  // -1 when none.
  int CalledMacroAction(int idMacro, const QString& data, int& idCalled);
  // A logic GPO resource: its kernel IO resource and that resource's
  // hardware frame; false when the book has no such resource.
  bool LogicIOResource(int idLogicIOResource, int& idIOResource, int& idHwFrame);
  int OperatePriority(const QVariant& idAccessProfile, int noProfile);
  void AddAudioModulation(TMxEventAlarm& alarm, const QString& eventData);
  // The frame a physical line is watched on: its own rack (a satellite's
  // for the lines of a MADI link), the generated frame when it names none.
  int LineFrame(const TMxPhysicLine* line) const { return line && line->RackId != 0 ? line->RackId : frame_; }
  // Whether a DSP card watches the line; SlaveIndex is the line's position
  // on the frame it is watched on.
  bool MeasuredByDsp(const TMxPhysicLine& line, bool input, int& slaveIndex, int lineIndex);

  TdmSQLEngine& engine_;
  TdmBook& book_;
  TdmKernel& kernel_;
  int frame_ = 0;
  QString folder_;
  TMxInputList* inputs_ = nullptr;
  TMxOutputList* outputs_ = nullptr;
  TMxLInputList* lInputs_ = nullptr;
  TMxLOutputList* lOutputs_ = nullptr;
  TMxAudioModulation* modulation_ = nullptr;
  TMxAudioModulationDSP* modulationDsp_ = nullptr;

  std::unique_ptr<TMxActionList> actions_;
  std::unique_ptr<TMxLogicActionList> lActions_;
  std::unique_ptr<TMxGPOList> gpo_;
  std::unique_ptr<TMxGPIList> gpi_;
  std::unique_ptr<TMxEventList> events_;
  std::unique_ptr<TMXActionNameList> names_;
  std::unique_ptr<TMxGPOList> satGpo_;
  std::unique_ptr<TMxGPIList> satGpi_;
  TMacroList macros_;

  // The macros in name order and their steps in order, read once per
  // Generate; the macros being generated (to catch a cycle).
  std::vector<TMacroRow> macroRows_;
  std::unordered_map<int, std::vector<TMacroStep>> macroSteps_;
  std::unordered_set<int> generating_;
  std::unordered_map<int, int> logicInputIndex_, logicOutputIndex_;
};

}  // namespace talmaro
