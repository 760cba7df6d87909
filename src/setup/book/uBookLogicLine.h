#pragma once
// The logic line editor "Book Logic Line": one logic line of the open book
// with its texts, line type, routing mode, summing, VU meters, fade, working
// groups and layers. The dialog edits a working copy (TBookLogicLineEdit)
// and writes it back in one transaction on OK.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "database_ui/uAccessProfile.h"
#include "setup/book/BookEditCommon.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace talmaro {

class TdmBook;
class TdmBookSettings;
class TdsIni;

// The line types the editor knows by number.
enum TLogicLineType {
  lltInput = 1,
  lltOutput = 2,
  lltOutputRouted = 3,
  lltInputOutput = 4,
  lltSpecial5 = 5,
  lltSumming = 8,
  lltTest = 9,
  lltVccu = 10
};

// What a line type does to the controls. Unset: the control is left as it
// was.
struct TLineTypeRules {
  bool AllowSumEnabled = true;
  std::optional<bool> Mixing;  // AllowMixing written when the user picks the type
  std::optional<int> Routing;  // IdRoutingMode written when the user picks the type
  bool RoutingEnabled = true;  // the "Routing:" box
  bool RoutingHidden = false;  // output lines route nothing: box hidden and emptied
  std::optional<bool> FadeGroupEnabled;
  std::optional<bool> FadeTimesVisible;
  bool FadeOff = false;           // the test line has no fade
  bool AddPhysicVisible = true;   // "&Add" of the physical lines
  bool AddIntResVisible = false;  // "&Add Int. Res."
  bool VccuPanelVisible = false;
};
TLineTypeRules LineTypeRules(int idLogicLineType);

// One layer of the working copy. Zero ids are empty.
struct TLogicLineLayer {
  int CrossLayer = 0;
  int IdPhysicLine = 0;
  int IdVCCU = 0;
  QString IOType;      // "Input" or "Output"; empty without a physical line
  QString PhysicLine;  // the "Physic Line" column
  QString SignalType;  // the "Signal Type" column
};

// A physical line of the book's list as the add buttons see it.
struct TPhysicLineChoice {
  int IdPhysicLine = 0;
  int IdKernelLine = 0;
  QString Name;
  QString IOType;
  QString SignalType;
};

// The outcome of the checks on OK: the messages in the order they are shown
// (untranslated) and whether saving is refused.
struct TLogicLineCheck {
  QStringList Messages;
  bool Refused = false;
};

// The working copy of one logic line.
class TBookLogicLineEdit {
 public:
  // The line Id of the book, or a new one (LevelGain 24) for -1. Raises
  // EBookError when the stored line does not exist.
  TBookLogicLineEdit(TdmBook& book, int idLogicLine);

  int LineId() const { return idLogicLine_; }
  bool IsNew() const { return idLogicLine_ < 0; }

  QString Name, Alias, DisplayText, ShortDisplayText;
  int IdLogicLineType = 0;
  int IdRoutingMode = 0;
  int LevelGain = 24;
  bool AllowMixing = false;
  bool VuMeters = false;
  bool ActiveFade = false;
  int FadeIn = 0;
  int FadeOut = 0;
  QVariant IdAccessProfile;

  // The user picked a line type: the type's AllowMixing and routing mode
  // are written (an output line's routing mode emptied).
  void ChooseLineType(int idLogicLineType);

  const std::vector<int>& Groups() const { return groups_.Ids(); }
  bool AddGroup(int idWorkingGroup) { return groups_.Add(idWorkingGroup); }
  void DeleteGroup(int index) { groups_.Delete(index); }

  const std::vector<TLogicLineLayer>& Layers() const { return layers_; }
  // 1 without layers, else the highest cross layer plus 1.
  int NextCrossLayer() const;
  // "&Add" (InternalResource false) or "&Add Int. Res." with Selected, the
  // current row of the physical-line list (none when the list is empty),
  // and the layer row the grid stands on. The refusal (untranslated), or
  // empty when the layer was appended.
  QString AddPhysicLayer(const std::optional<TPhysicLineChoice>& selected, int currentLayer, bool internalResource);
  // "&Add" of the VCCU panel: IdVCCU 0 is an empty list.
  QString AddVccuLayer(int idVCCU, const QString& name);
  // False when there is no such row.
  bool RemoveLayer(int index);
  // Sets the cross layer of a row; when another row carries it, the row
  // gets the next free one instead and the answer is true ("Cross Layer in
  // use!").
  bool SetCrossLayer(int index, int crossLayer);

  // The checks of OK in their order.
  TLogicLineCheck Validate() const;

  // The style of the kernel line of a layer's physical line, -1 without.
  int LayerStyle(int index) const;
  // Writes the line, its groups and layers in one transaction. CurrentLayer
  // decides the data-line rules: the messages they give are added to Notes.
  // SavePresets, when set, runs in the same transaction with the saved id
  // unless the current layer is a multiplexer or data line. False and Error
  // when it failed; the book is then as it was.
  bool Save(int currentLayer, const std::function<void(int idLogicLine)>& savePresets, QStringList& notes,
            QString& error);

 private:
  TdmBook& book_;
  int idLogicLine_;
  TWorkingGroupList groups_;
  std::vector<TLogicLineLayer> layers_;
};

// The DSP settings window of a logic line's layers, made by the DSP
// editors. The logic line editor keeps one alive, with its unsaved changes,
// until it closes.
class TLogicLinePresetsWindow {
 public:
  virtual ~TLogicLinePresetsWindow() = default;
  // Shows the settings of the layers (LayerFilter -1: all of them) for the
  // cross layers of TargetLayers, modally.
  virtual void ShowLayers(int layerFilter, const std::vector<int>& targetLayers) = 0;
  // Writes the settings for the saved line (inside the editor's
  // transaction); errors raise EDatabaseError.
  virtual void SavePresets(int idLogicLine) = 0;
};
// Makes the window: (owner, test line, IdLogicLine -1 for a new line).
using TLogicLinePresetsFactory =
    std::function<std::unique_ptr<TLogicLinePresetsWindow>(QWidget* owner, bool testLine, int idLogicLine)>;
// Installs the factory and answers the previous one. Without one "DSP
// Settings" opens the book's own DSP settings window (MakeLogicLinePresets).
TLogicLinePresetsFactory SetLogicLinePresetsFactory(TLogicLinePresetsFactory factory);
// The window from the installed factory; without one the book's own DSP
// settings window on Book with the Presets module, or null (logged) when
// either is missing.
std::unique_ptr<TLogicLinePresetsWindow> MakeLogicLinePresets(QWidget* owner, bool testLine, int idLogicLine,
                                                              TdmBook* book = nullptr,
                                                              TdmBookSettings* presets = nullptr);

// The book's physical lines as the editor lists them, inputs (IOType 1) or
// the others.
struct TPhysicLineRow {
  TPhysicLineChoice Line;
  QString Alias;
  bool Encode = false;  // on a QX415 card
};
std::vector<TPhysicLineRow> BookPhysicLines(TdmBook& book, bool inputs);

class TfmBookLogicLine : public QDialog {
  Q_OBJECT
 public:
  // Presets: the program's DSP presets, for "DSP Settings"; without them
  // the button opens nothing (logged).
  TfmBookLogicLine(TdmBook& book, TdsIni& settings, int idLogicLine, bool hideAllowSum, QWidget* parent = nullptr,
                   const TAccessProfileModules& access = {}, TdmBookSettings* presets = nullptr);
  ~TfmBookLogicLine() override;

  TBookLogicLineEdit& Edit() { return *edit_; }

  QLineEdit* edName = nullptr;
  QLineEdit* edAlias = nullptr;
  QLineEdit* edDisplayText = nullptr;
  QLineEdit* edShortDisplayText = nullptr;
  QComboBox* cbLineType = nullptr;
  QComboBox* cbRouting = nullptr;
  QCheckBox* cbAllowSum = nullptr;
  QCheckBox* cbVuMeters = nullptr;
  QGroupBox* gbFade = nullptr;
  QCheckBox* cbActiveFade = nullptr;
  QWidget* pnFadeTimes = nullptr;
  QSpinBox* seFadeIn = nullptr;
  QSpinBox* seFadeOut = nullptr;
  QTableWidget* grLayers = nullptr;
  QTableView* grPhysicLines = nullptr;
  QRadioButton* rbInput = nullptr;
  QRadioButton* rbOutput = nullptr;
  QPushButton* btAdd = nullptr;
  QPushButton* btRemove = nullptr;
  QPushButton* btAddIntRes = nullptr;
  QGroupBox* gbVccu = nullptr;
  QListWidget* lbVccu = nullptr;
  QPushButton* btAddVccu = nullptr;
  QPushButton* btRemoveVccu = nullptr;
  QComboBox* cbGroup = nullptr;
  QListWidget* lbGroups = nullptr;
  QPushButton* btAddGroup = nullptr;
  QPushButton* btDeleteGroup = nullptr;
  QPushButton* btDspSettings = nullptr;
  QPushButton* btAccessProfile = nullptr;
  QPushButton* btOK = nullptr;
  QPushButton* btCancel = nullptr;

  // The "Preset" button of a layer row.
  void PresetClick(int row);

 protected:
  void done(int result) override;

 private:
  void ApplyTypeRules(int type, bool chosen);
  void FillLayers(int current);
  void FillGroups();
  void FilterPhysicLines(bool inputs);
  std::optional<TPhysicLineChoice> SelectedPhysicLine() const;
  void AddLayerClick(bool internalResource);
  void AddVccuClick();
  void RemoveClick();
  void AddGroupClick();
  void ShowPresets(int layerFilter, const std::vector<int>& targetLayers);
  void AccessProfileClick();
  void OkClick();

  TdmBook& book_;
  TdsIni& settings_;
  // What the "Access Profile" button edits the line's profile with.
  TAccessProfileModules access_;
  TdmBookSettings* bookSettings_;
  std::unique_ptr<TBookLogicLineEdit> edit_;
  std::unique_ptr<TLogicLinePresetsWindow> presets_;
  std::map<int, QString> groupNames_;
  bool filling_ = false;
};

// Edits logic line Id (-1: a new one); true when it closed with OK.
bool ShowBookLogicLine(TdmBook& book, TdsIni& settings, const TAccessProfileModules& access, int idLogicLine,
                       QWidget* parent = nullptr, TdmBookSettings* presets = nullptr);

}  // namespace talmaro
