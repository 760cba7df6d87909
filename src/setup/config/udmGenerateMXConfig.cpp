/*
 * Runs one configuration build: the steps fill writer objects from the kernel and the open book,
 * and later steps use what earlier ones left in those writers and in the shared counters. Generate
 * fixes the order: physical lines, logic lines, frame size and DSP cards, actions, crosspoints,
 * panels, control units, satellites, schedules, and last the write-back into the book. Refuse
 * leaves by exception, so a refusing step stops everything after it, the write-back included.
 * Writers gathers the writers that exist at the time of the call. The other functions report
 * progress, shorten names and look up gain codes.
 */
#include "setup/config/udmGenerateMXConfig.h"

#include "common/GainDspTexts.h"
#include "common/SettingsKeys.h"
#include "common/udmResources.h"
#include "database/SqlHelpers.h"
#include "database/udmKernel.h"
#include "database/udmSQLEngine.h"
#include "setup/config/ConfigLog.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGeneratePanelXYConfig.h"
#include "setup/config/udmSystemLoad.h"
#include "transfer/udmFTP.h"

namespace talmaro {

EGenerateRefusal::EGenerateRefusal(const QString& text) : EGenerateError(text.toStdString()), text_(text) {}

// Both the model and the type of the card data must match: get_if gives null when CardData holds
// another card's record, and the answer is then false. A card with TransportMode and
// TransportRouter both set is not transport-only.
bool TMxBoardItem::TransportOnly() const {
  const auto* qx = std::get_if<TQX413Data>(&CardData);
  return Model == 13 && qx && qx->TransportMode && !qx->TransportRouter;
}

TdmGenerateMXConfig::TdmGenerateMXConfig(TdmSQLEngine* engine, TdmKernel* kernel)
    : engine_(&RequireEngine(engine)), kernel_(kernel) {
  if (!kernel_) throw EGenerateError("The configuration generator needs the kernel module.");
  // Constructing a generator already writes to the settings: the help text of the name index is
  // stored each time.
  WriteSetting(Ini, ini::GenerateNameIndexHelp, QString::fromLatin1(ini::GenerateNameIndexHelp.def));
  NameIndex = ReadSetting(Ini, ini::GenerateNameIndex);
}

// The call runs in the destructor's body because the members, the cached FTP connections among
// them, still exist there and are destroyed only afterwards.
TdmGenerateMXConfig::~TdmGenerateMXConfig() { DataModuleDestroy(); }

QSqlDatabase TdmGenerateMXConfig::Book() const { return engine_->ConnBook(); }
QSqlDatabase TdmGenerateMXConfig::KernelDb() const { return engine_->ConnKernel(); }

// Each setter sends the stored percent and text together. SetProgress(5) followed by
// SetStatus("Backs") therefore calls OnProgress twice: first 5 with the earlier "Presets", then 5
// with "Backs".
void TdmGenerateMXConfig::SetProgress(int percent) {
  progress_ = percent;
  if (OnProgress) OnProgress(progress_, status_);
}

void TdmGenerateMXConfig::SetStatus(const QString& text) {
  status_ = text;
  if (OnProgress) OnProgress(progress_, status_);
}

void TdmGenerateMXConfig::SetSubProgress(int percent) {
  subProgress_ = percent;
  if (OnSubProgress) OnSubProgress(subProgress_, subStatus_);
}

void TdmGenerateMXConfig::SetSubStatus(const QString& text) {
  subStatus_ = text;
  if (OnSubProgress) OnSubProgress(subProgress_, subStatus_);
}

// OnMessage gets the specific reason before the throw, while the exception carries the general
// text for the caller.
void TdmGenerateMXConfig::Refuse(const QString& message, const char* raised) {
  qCWarning(lcConfig) << "Configuration refused:" << message;
  if (OnMessage) OnMessage(message);
  throw EGenerateRefusal(Translate(QString::fromUtf8(raised)));
}

// Spaces go one at a time and only while the name is too long: "Mic 1 Left" (10 characters)
// becomes "Mic1 Left" and keeps its second space. "Studio A Left" loses both spaces, is still 11
// characters long and is cut to "StudioALe".
QString TdmGenerateMXConfig::ShortenName(const QString& text) {
  if (text.size() < 10) return text;
  QString s = text;
  while (s.size() > 9) {
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    if (space < 0) break;
    s.remove(space, 1);
  }
  return s.size() > 9 ? s.left(9) : s;
}

// Steps out of range get a fixed code instead of an error. For a microphone, step 0 gives 1, step
// 64 gives 65, and -1 or 65 gives 41, the code of step 40; outside the standard table the code is
// 32.
int TdmGenerateMXConfig::GainCodeOf(int step, bool mic) {
  if (mic) return (step >= 0 && step <= 64) ? step + 1 : 41;
  const auto table = GainCodeTable();
  return (step >= 0 && step < static_cast<int>(table.size())) ? table[static_cast<size_t>(step)] : 32;
}

// The pointers are not owned by the vector: the writers belong to this object, so the result must
// not outlive it.
std::vector<TGenerateObject*> TdmGenerateMXConfig::Writers() const {
  std::vector<TGenerateObject*> out;
  for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{
           log_.get(),          presets_.get(),     backs_.get(),   macs_.get(),      groups_.get(),
           inputs_.get(),       outputs_.get(),     multi_.get(),   subFrames_.get(), lInputs_.get(),
           lOutputs_.get(),     size_.get(),        version_.get(), matrix_.get(),    crossPoints_.get(),
           lCrossPoints_.get(), localPanels_.get(), tx_.get(),      rx_.get(),        dsp_.get()})
    if (w) out.push_back(w);
  for (TGenerateObject* w :
       std::initializer_list<TGenerateObject*>{vccu_.get(), voip_.get(), cu_.get(), vcu_.get(), is_.get(),
                                               talkover_.get(), cuPassword_.get(), ipact_.get()})
    if (w) out.push_back(w);
  for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{modulation_.get(), modulationDsp_.get()})
    if (w) out.push_back(w);
  // Nothing is filtered here, so ActionWriters must not return null pointers.
  for (TGenerateObject* w : ActionWriters()) out.push_back(w);
  for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{schedules_.get(), tasks_.get(),
                                                                    eventSchedules_.get(), eventTasks_.get()})
    if (w) out.push_back(w);
  return out;
}

void TdmGenerateMXConfig::BuildLog() {
  // Created before the query, so the log writer exists with its default values even when the table
  // has no row.
  log_ = std::make_unique<TMxLOG>();
  QSqlQuery q = OpenSql(Book(), QStringLiteral("Select Active, Data From SystemLog"));
  if (!q.next()) {
    qCInfo(lcConfig) << "The book has no system log settings: the controller logs nothing";
    return;
  }
  log_->Active = q.value(0).toInt() != 0;
  log_->Data = q.value(1).toString();
}

void TdmGenerateMXConfig::Generate(bool newConfig, bool upload) {
  // The physical line writers are only ever appended to: a second build on
  // the same instance would number every line twice.
  if (built_) throw EGenerateError("A configuration generator builds only once; make a new one for the next build.");
  // Set before the first step, so a build that fails halfway cannot be repeated on this instance
  // either.
  built_ = true;

  Upload = upload;
  // Read at the start of the build, so a value the caller put in EtherMpxFull is overwritten.
  // NameIndex is read in the constructor and can still be changed before Generate.
  EtherMpxFull = ReadSetting(Ini, ini::GenerateEtherMpxFull);
  NewConfig = newConfig;
  // The line steps count these and ComputeDSPNeeds relies on them, so they have to start from zero
  // before the boards are built.
  MixOutputCount = RoutedOutputCount = VULineCount = LoopbackCount = SummingCount = 0;

  SetStatus(Translate(QStringLiteral("Initializing...")));
  systemLoad_ = std::make_unique<TdmSystemLoad>(engine_);
  kernel_->RebuildMadiMicTable();

  SetProgress(3);
  SetStatus(Translate(QStringLiteral("Log")));
  BuildLog();
  SetStatus(Translate(QStringLiteral("Presets")));
  BuildPresets();

  // The boards lay out the TDM positions and add their inputs; the outputs,
  // the control units' panel lines and the VoIP channels follow.
  SetProgress(5);
  SetStatus(Translate(QStringLiteral("Backs")));
  BuildBoards();
  SetProgress(7);
  SetStatus(Translate(QStringLiteral("Outputs")));
  BuildOutputs();
  BuildControlUnitPanelLines();
  BuildVoIP();

  SetProgress(8);
  SetStatus(Translate(QStringLiteral("Multiplexer Lines")));
  BuildMultiplexerLines();
  SetProgress(10);
  SetStatus(Translate(QStringLiteral("Summing Bus")));
  BuildSummingBus();
  SetProgress(12);
  // Empty until the satellites are built.
  subFrames_ = std::make_unique<TMxSuframeList>();

  SetProgress(15);
  SetStatus(Translate(QStringLiteral("Logic Inputs")));
  BuildLogicInputs();
  SetProgress(20);
  SetStatus(Translate(QStringLiteral("Logic Outputs")));
  BuildLogicOutputs();

  SetProgress(25);
  size_ = std::make_unique<TMxSizeList>();
  // The size is chosen from the number of outputs, so the steps that append outputs, dummy ones
  // included, must already have run.
  size_->Add().Size = TMxSize::ForOutputs(outputs_->Count());
  version_ = std::make_unique<TMxVersionList>();
  version_->ControllerV2 = ControllerV2;
  GetFileVersionText(version_->Add().Version);

  // A frame with a high-speed router card gets no size check and no DSP
  // cards.
  if (!HasRouterBoard) {
    // Has to come before AllocateDSPCards, because it also loads the DSP limits of this frame
    // size.
    CheckMatrixSize();
    SetStatus(Translate(QStringLiteral("DSP")));
    AllocateDSPCards();
  }
  if (NewConfig) {
    SetStatus(Translate(QStringLiteral("Logic Matrix")));
    BuildMatrixRecord(true);
  }
  SetProgress(30);
  SetStatus(Translate(QStringLiteral("Actions")));
  // Must precede the panels and schedules, which name actions by number: until this step has run,
  // GetMacroAction answers -1.
  BuildActions();
  SetProgress(35);
  SetStatus(Translate(QStringLiteral("Crosspoints")));
  BuildCrosspoints();
  BuildMultiplexerLinks();
  SetProgress(38);
  SetStatus(Translate(QStringLiteral("XY Panels")));
  BuildXYPanels();
  SetProgress(41);
  SetStatus(Translate(QStringLiteral("Local Panels")));
  BuildLocalPanels();
  SetProgress(43);
  SetStatus(Translate(QStringLiteral("Cus")));
  BuildControlUnits();
  BuildVCUs();
  BuildISList();
  BuildTalkover();
  BuildCUPasswords();
  SetStatus(Translate(QStringLiteral("IPACT file")));
  SetProgress(45);
  BuildTransportMap(MasterRackId);
  // The TDM starts are counted from the number of outputs, so a step that appends outputs has to
  // come before this one.
  NumberVoIPBoards();
  SetProgress(50);
  SetStatus(Translate(QStringLiteral("Satellite Frames")));
  if (NewConfig)
    BuildSatellites();
  else
    BuildSatelliteLines();
  SetStatus(Translate(QStringLiteral("Schedules")));
  BuildSchedules();
  // The ports file has nothing to build, and the send writes CONFIG.NEW:
  // their status texts only show the way.
  SetStatus(Translate(QStringLiteral("Ports file")));
  SetStatus(Translate(QStringLiteral("New Config file")));
  SetStatus(Translate(QStringLiteral("IPACT file")));
  // A stored address that is not four numbers is refused here, still ahead of the write-back, so
  // the book keeps its old numbers in that case.
  ipact_ = BuildIPACT(kernel_->GetMasterRackIP(), true);
  // The write-back of a full build. A partial build writes back only
  // when the frame's hardware files are unchanged: a changed one refuses the
  // partial send (Refused) and the book keeps its numbers.
  if (NewConfig)
    UpdateFrameInfo();
  else if (HardwareUnchanged())
    UpdateChangedInfo();
  qCDebug(lcConfig) << "Configuration built:" << inputs_->Count() << "inputs," << outputs_->Count() << "outputs";
}

}  // namespace talmaro
