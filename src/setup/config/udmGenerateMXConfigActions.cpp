// The "Actions" and "XY Panels" steps: the actions generator and the panel
// generator, each given what the build has made so far.

#include "database/udmBook.h"
#include "database/udmSQLEngine.h"
#include "setup/config/udmGenerateMXActions.h"
#include "setup/config/udmGenerateMXConfig.h"
#include "setup/config/udmGeneratePanelXYConfig.h"

namespace talmaro {

namespace {

// The panel generator's view of the build.
class TBuildPanelSource : public IPanelConfigSource {
 public:
  // Keeps only a reference, so the build object must outlive this view; each call reads the
  // build's current state, not a snapshot.
  explicit TBuildPanelSource(const TdmGenerateMXConfig& gen) : gen_(gen) {}
  // Dereferenced without a check, so both line lists must exist before the panel generator asks
  // for them.
  const TMxLInputList& LInputs() const override { return *gen_.LInputs(); }
  const TMxLOutputList& LOutputs() const override { return *gen_.LOutputs(); }
  int GetMacroAction(int idMacro) const override { return gen_.GetMacroAction(idMacro); }
  int GetSalvoAction(int idSalvo, bool release) const override { return gen_.GetSalvoAction(idSalvo, release); }

 private:
  const TdmGenerateMXConfig& gen_;
};

}  // namespace

// Without an actions generator the answer is -1 here, but 0 for salvos below.
int TdmGenerateMXConfig::GetMacroAction(int idMacro) const { return actions_ ? actions_->GetMacroAction(idMacro) : -1; }

int TdmGenerateMXConfig::GetSalvoAction(int idSalvo, bool release) const {
  return actions_ ? actions_->GetSalvoAction(idSalvo, release) : 0;
}

void TdmGenerateMXConfig::BuildActions() {
  modulation_ = std::make_unique<TMxAudioModulation>();
  modulationDsp_ = std::make_unique<TMxAudioModulationDSP>();
  // Destroys the previous generator before the new one is constructed; assignment alone would have
  // both alive for a moment.
  actions_.reset();
  actions_ = std::make_unique<TdmGenerateMXActions>(*engine_, BookModule(), *kernel_);
  // BuildBoards sets this flag, MasterRackId and inputs_, so it has to run before this step.
  actions_->RvlnMode = HasRouterBoard;
  actions_->OnMessage = OnMessage;
  actions_->Clock = Clock;
  // The generator gets plain pointers; ownership stays with the members here.
  actions_->Generate(MasterRackId, inputs_.get(), Host, modulationDsp_.get(), modulation_.get(), lOutputs_.get(),
                     lInputs_.get(), outputs_.get());
}

// Run after BuildActions: until then the source answers every macro with -1 and every salvo with
// 0.
void TdmGenerateMXConfig::BuildXYPanels() {
  panelSource_ = std::make_unique<TBuildPanelSource>(*this);
  panelXY_ = std::make_unique<TdmGeneratePanelXYConfig>(*panelSource_, engine_);
  panelXY_->Host = Host;
  panelXY_->Generate();
}

// Action writers come first, then the panel writers; a step not yet run adds nothing.
std::vector<TGenerateObject*> TdmGenerateMXConfig::ActionWriters() const {
  std::vector<TGenerateObject*> out;
  if (actions_) out = actions_->Writers();
  if (panelXY_)
    for (TGenerateObject* w : std::initializer_list<TGenerateObject*>{
             panelXY_->XYPanels(), panelXY_->Users(), panelXY_->Groups(), panelXY_->UserInputs(),
             panelXY_->UserOutputs(), panelXY_->UserMacros(), panelXY_->UserSalvos(), panelXY_->Pages()})
      if (w) out.push_back(w);
  return out;
}

}  // namespace talmaro
