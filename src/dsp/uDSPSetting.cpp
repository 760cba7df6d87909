/*
 * Runs the shared life of the DSP editors: a modal dialog that builds its frame, attaches a preset
 * list, binds itself to a block and spreads an applied block over the layers of a line.
 * EditDSPProcess drives the live path in a fixed order (live model, line, BindLine, LoadFromBlock,
 * exec, Apply), because later steps read what earlier ones set. A derived editor's Apply fills the
 * bound block and sets the send mode before the base Apply copies and sends. EditDspText takes the
 * stored path, which needs no line or block and lets the preset check decide whether OK closes.
 */
#include "dsp/uDSPSetting.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/udmResources.h"
#include "control/core/DSPStream.h"
#include "control/core/LVCItems.h"
#include "control/core/uNetwork.h"
#include "control/core/udmLVCStatus.h"
#include "database/SqlHelpers.h"
#include "database/udmBook.h"
#include "dsp/DspLog.h"
#include "dsp/DspProcesses.h"
#include "dsp/LinkDownNotice.h"
#include "dsp/uDSPCompLimiter.h"
#include "dsp/uDSPDLP.h"
#include "dsp/uDSPDelay.h"
#include "dsp/uDSPEQ.h"
#include "dsp/uDSPHLPF.h"
#include "dsp/uDSPNoiseGate.h"
#include "dsp/uDSPPitch.h"
#include "dsp/uDSPReverb.h"
#include "dsp/uDSPTest.h"
#include "dsp/uPreset.h"
#include "dsp/udmBookSettings.h"
#include "platform/DialogService.h"

namespace talmaro {

namespace {

// Shared by all editors of the program, and true only while the preset callback below runs
// GetSettingsText.
bool gPresetSaving = false;

}  // namespace

TfmDSPSetting::TfmDSPSetting(int protocol, TdmBookSettings* bookSettings, QWidget* parent)
    : QDialog(parent), protocol_(protocol), bookSettings_(bookSettings) {
  setWindowTitle(QStringLiteral("fmDSPSetting"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  Label1 = new QLabel(QStringLiteral("<DSP FUNCTION NAME>"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont title = Label1->font();
  title.setBold(true);
  title.setPointSize(title.pointSize() + 4);
  Label1->setFont(title);
  pacont = new QFrame(this);
  pacont->setObjectName(QStringLiteral("pacont"));
  paPreset = new QFrame(this);
  paPreset->setObjectName(QStringLiteral("paPreset"));
  BitBtn1 = new QPushButton(Translate(QStringLiteral("OK")), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(Translate(QStringLiteral("Cancel")), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setAutoDefault(false);
  // accept is virtual, so the click reaches the override of this class with its checks, not
  // QDialog's own version.
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  auto* body = new QHBoxLayout;
  body->addWidget(pacont, 1);
  body->addWidget(paPreset);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  paPreset->hide();

  if (const TDspProcess* p = DspProcessByProtocol(protocol_); p && p->Title && *p->Title)
    SetTitle(Translate(QLatin1String(p->Title)));
}

TfmDSPSetting::~TfmDSPSetting() {
  // The preset list calls back into this editor: it goes first.
  presetForm_.reset();
}

int TfmDSPSetting::IdDSPType() const { return DspProtocolToType(protocol_); }

void TfmDSPSetting::SetTitle(const QString& title) {
  Label1->setText(title);
  setWindowTitle(title);
}

void TfmDSPSetting::GetSettingsText(QString& text) { text.clear(); }
void TfmDSPSetting::LoadSettingsText(const QString&) {}
bool TfmDSPSetting::IsChanged() { return false; }
void TfmDSPSetting::LoadFromBlock() {}

bool TfmDSPSetting::PresetSaving() { return gPresetSaving; }

// The old list is destroyed before presetTable_ changes, so no list outlives the switch with the
// former table. Passing null thus also removes an existing list.
void TfmDSPSetting::SetPresetTable(TBookDataSet* table) {
  gPresetSaving = false;
  presetForm_.reset();
  presetTable_ = table;
  if (!table) {
    paPreset->hide();
    return;
  }
  presetForm_ = std::make_unique<TfmPreset>(paPreset, bookSettings_, table);
  presetForm_->SetCallbacks([this](const QString&, const QString& config) { LoadSettingsText(config); },
                            [this](QString& config) {
                              gPresetSaving = true;
                              // The flag is cleared on the exception path too; left set, it would
                              // make PresetSaving answer true for every later reader.
                              try {
                                GetSettingsText(config);
                              } catch (...) {
                                gPresetSaving = false;
                                throw;
                              }
                              gPresetSaving = false;
                            });
  paPreset->show();
}

// ---- operator program -----------------------------------------------------------------

void TfmDSPSetting::SetLiveModel(TdmLVCStatus* status, TdmNetwork* network) {
  status_ = status;
  network_ = network;
  // Said under the title from the start while the controller cannot be
  // reached: the operator may still prepare the settings, which OK keeps
  // until it can send them.
  delete lbLinkDown;
  lbLinkDown = new TLinkDownNotice(network, this);
  if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) layout->insertWidget(1, lbLinkDown);
}

void TfmDSPSetting::SetLine(int logicLine, int physicalLine) {
  logicLine_ = logicLine;
  physicalLine_ = physicalLine;
}

// Clears the former binding first, so a throw or a refusal leaves block_ null. One physical line
// binds to its live block, which the derived Apply then changes in place. All layers bind to a
// private block, so edits reach no layer until Apply copies them over.
bool TfmDSPSetting::BindLine(int processType) {
  reset_ = false;
  block_ = nullptr;
  ownBlock_.reset();
  physicItem_ = nullptr;
  logicItem_ = status_ ? status_->GetLogicItem(logicLine_, true) : nullptr;
  if (!logicItem_) throw EDspEditError("Logic Line Not Found.");
  if (physicalLine_ != -1) {
    physicItem_ = status_->GetPhysicItem(physicalLine_);
    if (!physicItem_) throw EDspEditError("Physic Line Not Found.");
    // The editor works on the line's live block itself.
    block_ = physicItem_->EnsureDSPStream();
    // Apply filters the layers by this number, so it must equal the line's position.
    if (block_->Line != physicalLine_) block_->Line = physicalLine_;
    return true;
  }
  logicItem_->EnsureDSPStreams();
  ownBlock_ = std::make_unique<TDSPStream>(-1);
  // With the layers in agreement any one stands for all, so the first is copied; without a first
  // layer or its stream the new block stays as constructed.
  if (logicItem_->DspSettingsAgree(processType)) {
    const TLVCPhysicItem* first =
        logicItem_->CurrentLayers.Count() > 0 ? logicItem_->CurrentLayers.GetPhysicItem(0) : nullptr;
    if (first && first->DSPStream) ownBlock_->CopyFrom(*first->DSPStream);
  } else {
    // Only Yes goes on, and No is preset. On refusal the private block is dropped and
    // EditDSPProcess shows no editor.
    if (MessageDlg(Translate(QStringLiteral("All layers process configuration will be lost!\r\nContinue anyway?")),
                   MsgDlgType::Warning, mbYesNo, mbNo) != mrYes) {
      ownBlock_.reset();
      return false;
    }
    // Makes GetSendMode send even an unchanged off state, since the new block says nothing about
    // what the layers hold.
    reset_ = true;
  }
  block_ = ownBlock_.get();
  return true;
}

// Compares the new switch with the block's old byte. On with old 0 gives dsmOn, off with old 1
// gives dsmOff, and on with old 1 gives dsmChanged or dsmNothing by IsChanged. After a reset, off
// with old 0 still gives dsmOff, so layers that disagreed are all told to switch off. Call it
// before the controls are written into the block, or IsChanged has nothing left to find.
int TfmDSPSetting::GetSendMode(bool newOn, int wasOn) {
  if (!newOn) return (reset_ || wasOn != 0) ? dsmOff : dsmNothing;
  if (reset_ || wasOn == 0) return dsmOn;
  return IsChanged() ? dsmChanged : dsmNothing;
}

// Expects the derived editor to have stored the block and the send mode. With dsmNothing it
// returns before touching a layer. The text is taken once, so every addressed layer is sent the
// same parameters.
void TfmDSPSetting::Apply(int processType) {
  if (sendMode_ == dsmNothing) return;
  if (!logicItem_ || !block_) {
    qCWarning(lcDsp) << "apply without a bound line; process" << processType << "not sent";
    return;
  }
  QString text;
  GetSettingsText(text);
  const QByteArray hex = text.toLatin1();
  // Read before the loop, which updates the layers' flags, to tell afterwards whether the line
  // changed.
  const bool lineWasActive = logicItem_->HasActiveProcess();
  const TLVCPhysicLayerList& layers = logicItem_->CurrentLayers;
  for (int i = 0; i < layers.Count(); ++i) {
    TLVCPhysicItem* item = layers.GetPhysicItem(i);
    if (!item) continue;
    if (block_->Line != -1 && block_->Line != item->TdmPos) continue;
    const bool wasActive = item->ProcessActive;
    TDSPStream* own = item->EnsureDSPStream();
    // For one physical line the block is the layer's own stream and already holds the new values,
    // so there is nothing to copy.
    if (own != block_) own->LoadProcessBlock(*block_, processType);
    item->ProcessActive = own->HasActiveProcess();
    if (!network_) continue;
    // The active state is sent only when it flips: before the parameters when the first process
    // starts, after them when the last one ends. Switching on a second process finds wasActive
    // true and sends parameters alone.
    if (sendMode_ != dsmChanged && !wasActive && item->ProcessActive) network_->SendProcessState(item->TdmPos, true);
    network_->SendDspParameters(processType, item->TdmPos, sendMode_, hex);
    if (sendMode_ != dsmChanged && wasActive && !item->ProcessActive) network_->SendProcessState(item->TdmPos, false);
  }
  // The views mark the lines with an active process.
  const bool lineActive = logicItem_->HasActiveProcess();
  if (lineActive != lineWasActive && logicItem_->OnDspChanged)
    logicItem_->OnDspChanged(logicItem_->HardwareId, lineActive);
}

// ---- setup program --------------------------------------------------------------------

bool TfmDSPSetting::EditText(QString& text) {
  // Set before the controls load and the dialog shows, because accept and the editors' showEvent
  // choose by it.
  storedMode_ = true;
  LoadSettingsText(text);
  const bool ok = exec() == QDialog::Accepted;
  GetSettingsText(text);
  return ok;
}

// Returning without QDialog::accept keeps the dialog open with its settings. In stored mode the
// book must approve the text; otherwise the link notice may refuse.
void TfmDSPSetting::accept() {
  if (storedMode_) {
    QString text;
    GetSettingsText(text);
    if (!bookSettings_) {
      qCWarning(lcDsp) << "no book settings to check the preset of DSP type" << IdDSPType();
      return;
    }
    if (!bookSettings_->CheckPresetText(IdDSPType(), text)) return;
  } else if (lbLinkDown && lbLinkDown->Refuses("the DSP process")) {
    return;
  }
  QDialog::accept();
}

// ---- editors by process ---------------------------------------------------------------

namespace {

// The editors of this build, by protocol number. An editor unit adds its
// line here.
std::unique_ptr<TfmDSPSetting> MakeBuiltInEditor(int protocol, TdmBookSettings* bookSettings, QWidget* parent) {
  switch (protocol) {
    case dspTest:
      return std::make_unique<TfmDSPTest>(nullptr, bookSettings, parent);
    case dspCompLimiter:
      return std::make_unique<TfmDSPCompLimiter>(bookSettings, parent);
    case dspNoiseGate:
      return std::make_unique<TfmDSPNoiseGate>(bookSettings, parent);
    case dspDelay:
      return std::make_unique<TfmDSPDelay>(bookSettings, parent);
    case dspReverb:
      return std::make_unique<TfmDSPReverb>(bookSettings, parent);
    case dspPitch:
      return std::make_unique<TfmDSPPitch>(bookSettings, parent);
    case dspEqualizer:
      return std::make_unique<TfmDSPEQ>(bookSettings, parent);
    case dspFilter:
      return std::make_unique<TfmDSPHLPF>(bookSettings, parent);
    case dspDlp:
      return std::make_unique<TfmDSPDLP>(bookSettings, parent);
    default:
      (void)bookSettings;
      (void)parent;
      return nullptr;
  }
}

// A function-local static is built on first use, so the order in which units initialise does not
// matter. The reference lets SetDspEditorFactory replace it in place.
TDspEditorFactory& EditorFactory() {
  static TDspEditorFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<TfmDSPSetting> MakeDspEditor(int protocol, TdmBookSettings* bookSettings, QWidget* parent) {
  // An installed factory takes over completely: when it returns null, the built-in editors are not
  // tried.
  if (EditorFactory()) return EditorFactory()(protocol, bookSettings, parent);
  return MakeBuiltInEditor(protocol, bookSettings, parent);
}

TDspEditorFactory SetDspEditorFactory(TDspEditorFactory factory) {
  TDspEditorFactory previous = std::move(EditorFactory());
  EditorFactory() = std::move(factory);
  return previous;
}

void EditDSPProcess(int protocol, TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings,
                    int logicLine, int physicalLine, QWidget* parent) {
  const TDspProcess* process = DspProcessByProtocol(protocol);
  std::unique_ptr<TfmDSPSetting> editor = process ? MakeDspEditor(protocol, bookSettings, parent) : nullptr;
  if (!editor) {
    qCWarning(lcDsp) << "no DSP editor for process" << protocol << "in this program; line" << logicLine;
    return;
  }
  try {
    TBookDataSet* table = nullptr;
    if (bookSettings && process->PresetTable) table = bookSettings->PresetTable(QLatin1String(process->PresetTable));
    editor->SetPresetTable(table);
    editor->SetSendMode(dsmNothing);
    editor->SetLiveModel(&status, network);
    editor->SetLine(logicLine, physicalLine);
    if (!editor->BindLine(protocol)) return;
    // Must follow BindLine, since the reverb and test editors read Block() here without testing
    // it.
    editor->LoadFromBlock();
    if (editor->exec() != QDialog::Accepted) return;
    // With the link down nothing is applied: an editor writes its controls
    // into the line's own block as it applies, and the line keeps the
    // processes the controller runs. The link says why.
    if (network && network->RefusesCommand("the DSP process")) return;
    editor->Apply(protocol);
  } catch (const EDspEditError& e) {
    // The operator sees why nothing opened; the editor and a block of its
    // own go with it.
    qCWarning(lcDsp) << "DSP editor of process" << protocol << "line" << logicLine << physicalLine << ":" << e.what();
    MessageDlg(Translate(ExceptionText(e)), MsgDlgType::Error, mbOK);
  } catch (const EDatabaseError& e) {
    qCWarning(lcDsp) << "DSP editor of process" << protocol << ":" << e.what();
    MessageDlg(ExceptionText(e), MsgDlgType::Error, mbOK);
  }
}

// This and the following entry routines differ only in the protocol they pass on.
void EditDSPTest(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspTest, s, n, b, l, p, w);
}
void EditDSPCompLimiter(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspCompLimiter, s, n, b, l, p, w);
}
void EditDSPNoiseGate(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspNoiseGate, s, n, b, l, p, w);
}
void EditDSPDelay(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspDelay, s, n, b, l, p, w);
}
void EditDSPReverb(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspReverb, s, n, b, l, p, w);
}
void EditDSPPitch(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspPitch, s, n, b, l, p, w);
}
void EditDSPEQ(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspEqualizer, s, n, b, l, p, w);
}
void EditDSPHLPF(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspFilter, s, n, b, l, p, w);
}
void EditDSPDLP(TdmLVCStatus& s, TdmNetwork* n, TdmBookSettings* b, int l, int p, QWidget* w) {
  EditDSPProcess(dspDlp, s, n, b, l, p, w);
}

bool EditDspText(int idDspType, TdmBookSettings* bookSettings, TBookDataSet* presetTable, QString& text,
                 QWidget* parent) {
  // A result of 0 or less counts as no process. Without an editor the text stays as it came.
  const int protocol = DspTypeToProtocol(idDspType);
  // The setup program has no pitch editor.
  std::unique_ptr<TfmDSPSetting> editor =
      (protocol > 0 && protocol != dspPitch) ? MakeDspEditor(protocol, bookSettings, parent) : nullptr;
  if (!editor) {
    qCWarning(lcDsp) << "no DSP editor for DSP type" << idDspType << "in this program";
    return false;
  }
  editor->SetPresetTable(presetTable);
  return editor->EditText(text);
}

}  // namespace talmaro
