#pragma once
// The base of every DSP editor. One set of editors serves both programs:
// in the operator program an editor is bound to a logic input line (one of
// its physical lines or all its layers), reads the line's live parameter
// block, and on OK writes it into every addressed layer and sends it to the
// controller; in the setup program it only turns a parameter text into
// controls and back (EditText).

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QFrame;
class QLabel;
class QPushButton;

namespace talmaro {

class TBookDataSet;
class TDSPStream;
class TLVCLogicItem;
class TLVCPhysicItem;
class TdmBookSettings;
class TdmLVCStatus;
class TdmNetwork;
class TfmPreset;
class TLinkDownNotice;

// A refusal of the editing flow ("Logic Line Not Found.", ...).
class EDspEditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Send modes of an apply, sent as one byte.
enum : int {
  dsmNothing = -1,  // nothing to send
  dsmOff = 0,       // switch off
  dsmOn = 1,        // switch on
  dsmChanged = 2,   // on, parameters changed
};

class TfmDSPSetting : public QDialog {
 public:
  // Protocol: the process's protocol number (DspProcesses.h). BookSettings:
  // the book's presets the preset list saves into and the stored-mode OK
  // checks against (null: saves and that OK are refused, and logged).
  TfmDSPSetting(int protocol, TdmBookSettings* bookSettings, QWidget* parent = nullptr);
  ~TfmDSPSetting() override;

  int Protocol() const { return protocol_; }
  int IdDSPType() const;

  // The parameter text of the process (empty in the base).
  virtual void GetSettingsText(QString& text);
  // Sets the controls from a parameter text (presets, EditText).
  virtual void LoadSettingsText(const QString& text);
  // The controls differ from the bound block (false in the base and in
  // stored mode).
  virtual bool IsChanged();
  // Operator program: each editor stores the send mode and writes its
  // controls into the bound block, then calls this, which writes every
  // addressed layer and sends.
  virtual void Apply(int processType);
  // Operator program: sets the controls and the on/off switch from the
  // bound block before the editor is shown (nothing in the base).
  virtual void LoadFromBlock();

  // Binds the preset table (nullptr: no presets) and clears the preset-save
  // flag. With a table the embedded preset list appears on paPreset: its
  // rows load through LoadSettingsText, its saves take GetSettingsText with
  // the preset-save flag set.
  void SetPresetTable(TBookDataSet* table);
  TBookDataSet* PresetTable() const { return presetTable_; }
  TdmBookSettings* BookSettings() const { return bookSettings_; }
  TfmPreset* PresetForm() const { return presetForm_.get(); }

  // Program-wide: set only while a preset list fetches the text it stores.
  static bool PresetSaving();

  // ---- operator program ----
  // The live model and the link the editor works on (network may be null:
  // the model is still updated).
  void SetLiveModel(TdmLVCStatus* status, TdmNetwork* network);
  // LogicLine: hardware id of the logic input line; PhysicalLine: TDM
  // position of one of its physical lines, or -1 for all layers.
  void SetLine(int logicLine, int physicalLine);
  int LogicLine() const { return logicLine_; }
  int PhysicalLine() const { return physicalLine_; }
  // Binds the editor to its line; false when the user refused to reset
  // disagreeing layers. Raises EDspEditError for a line not in the model.
  bool BindLine(int processType);
  // The send mode of an apply from the new switch state and the block's
  // current on/off byte.
  int GetSendMode(bool newOn, int wasOn);

  TDSPStream* Block() const { return block_; }
  // The block belongs to the editor (all layers), not to a physical item.
  bool OwnsBlock() const { return ownBlock_ != nullptr; }
  TLVCLogicItem* LogicItem() const { return logicItem_; }
  TLVCPhysicItem* PhysicItem() const { return physicItem_; }
  int SendMode() const { return sendMode_; }
  void SetSendMode(int mode) { sendMode_ = mode; }
  // Set when the editor starts from an empty block because the layers
  // disagreed.
  bool ResetFlag() const { return reset_; }

  // ---- setup program ----
  // Loads Text into the controls, shows the editor modally, always hands
  // back GetSettingsText in Text and answers whether it closed with OK. OK
  // closes only when the book's preset check agrees.
  bool EditText(QString& text);
  bool StoredMode() const { return storedMode_; }
  // Stored mode for an editor shown otherwise than through EditText (the
  // setup program's gallery).
  void SetStoredMode(bool stored) { storedMode_ = stored; }

  QLabel* Label1 = nullptr;        // the title
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn2 = nullptr;  // Cancel
  QFrame* pacont = nullptr;        // the editor's controls
  QFrame* paPreset = nullptr;      // the preset list
  // Operator program: says that the controller cannot be reached, from the
  // start; OK then keeps the editor open with its settings.
  TLinkDownNotice* lbLinkDown = nullptr;

 protected:
  void accept() override;
  // Sets the title label and the window title.
  void SetTitle(const QString& title);

 private:
  int protocol_;
  TdmBookSettings* bookSettings_;
  TBookDataSet* presetTable_ = nullptr;
  std::unique_ptr<TfmPreset> presetForm_;
  int logicLine_ = -1;
  int physicalLine_ = -1;
  TDSPStream* block_ = nullptr;
  std::unique_ptr<TDSPStream> ownBlock_;
  TLVCLogicItem* logicItem_ = nullptr;
  TLVCPhysicItem* physicItem_ = nullptr;
  int sendMode_ = dsmNothing;
  bool reset_ = false;
  bool storedMode_ = false;
  TdmLVCStatus* status_ = nullptr;
  TdmNetwork* network_ = nullptr;
};

// ---- editors by process ----

// Makes the editor of a protocol number (1..9) on the book's presets;
// nullptr when that editor is not part of this build (logged by the
// callers).
using TDspEditorFactory =
    std::function<std::unique_ptr<TfmDSPSetting>(int protocol, TdmBookSettings* bookSettings, QWidget* parent)>;
std::unique_ptr<TfmDSPSetting> MakeDspEditor(int protocol, TdmBookSettings* bookSettings, QWidget* parent = nullptr);
// Replaces the way editors are made (tests); answers the previous factory.
// An empty factory restores the built-in one.
TDspEditorFactory SetDspEditorFactory(TDspEditorFactory factory);

// The operator program's editing flow of one process on a line: makes the
// editor, binds the preset table of BookSettings (none when it is null),
// binds the line, shows the editor and applies on OK, unless the
// controller link is down (then nothing is applied and the link says why).
// A line not in the model is reported and opens nothing.
void EditDSPProcess(int protocol, TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings,
                    int logicLine, int physicalLine, QWidget* parent = nullptr);

// The entry routines of the operator views: LogicLine the hardware id of
// the input line, PhysicalLine a TDM position of it or -1 for all layers.
void EditDSPTest(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                 int physicalLine, QWidget* parent = nullptr);
void EditDSPCompLimiter(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                        int physicalLine, QWidget* parent = nullptr);
void EditDSPNoiseGate(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                      int physicalLine, QWidget* parent = nullptr);
void EditDSPDelay(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                  int physicalLine, QWidget* parent = nullptr);
void EditDSPReverb(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                   int physicalLine, QWidget* parent = nullptr);
void EditDSPPitch(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                  int physicalLine, QWidget* parent = nullptr);
void EditDSPEQ(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
               int physicalLine, QWidget* parent = nullptr);
void EditDSPHLPF(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                 int physicalLine, QWidget* parent = nullptr);
void EditDSPDLP(TdmLVCStatus& status, TdmNetwork* network, TdmBookSettings* bookSettings, int logicLine,
                int physicalLine, QWidget* parent = nullptr);

// The setup program's editing of a parameter text with the editor of a
// book DSP type on the book's presets and its preset table (nullptr
// allowed); false when the editor closed otherwise than with OK or the type
// has no editor here. Text is always the editor's text afterwards.
bool EditDspText(int idDspType, TdmBookSettings* bookSettings, TBookDataSet* presetTable, QString& text,
                 QWidget* parent = nullptr);

}  // namespace talmaro
