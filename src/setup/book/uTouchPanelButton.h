#pragma once
// The editor of one touch-panel button ("Touch Panel Button"), used by
// TalmaroSetup's designer and by TalmaroLVC: name, critical flag, work mode,
// the down and up actions (a macro or a salvo taken or released), the
// group of a toggle, appearance with a sample, place and size.
//
// Its rules (which boxes a work mode offers, the bounds of place and size,
// the checks of OK and what OK writes into the button) are plain functions
// over TTouchButtonEdit, so that they run without the window.

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "database_ui/TouchButton.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace talmaro {

class TdmSQLEngine;

// What the editor's boxes hold.
struct TTouchButtonEdit {
  QString Name;
  bool AskConfirmation = false;
  int WorkMode = twmClick;
  int FontColor = 0;
  int ButtonColor = 0xFFFFFF;
  int FontSize = 10;
  int IdGroup = 0;
  int Left = 4;
  int Top = 3;
  int Height = 64;
  int Width = 128;
  int DownType = tatExecMacro;
  int UpType = tatExecMacro;
  std::optional<int> DownAction;  // the lookup's key, none when empty
  std::optional<int> UpAction;
};

// What a work mode offers: mode 1 the critical box, "On Up" and the group;
// mode 2 "On Up" with the critical box off and cleared; mode 0 the
// critical box alone.
struct TWorkModeView {
  bool AskEnabled = true;
  bool ClearAsk = false;
  bool UpVisible = false;
  bool GroupVisible = false;
};
TWorkModeView TouchWorkModeView(int workMode);

// Bounds a box takes when it is left: height and width 20 to 640, left at
// least 4, top at least 3.
int BoundButtonDimension(int value);
int BoundButtonLeft(int value);
int BoundButtonTop(int value);

// The first OK check that fails: its text and the box to focus.
struct TTouchButtonError {
  QString Text;
  QString Control;
};
// NameWidth: the name's width in the sample's font, in pixels.
std::optional<TTouchButtonError> CheckTouchButtonEdit(const TTouchButtonEdit& edit, int nameWidth);
// OK's writing of the values into the button (place and size at least
// 4, 3, 10 and 10; the up action only for modes 1 and 2, the group only
// for mode 1).
void ApplyTouchButtonEdit(const TTouchButtonEdit& edit, TTouchButton& button);
// The values of a button; place and size from its designer control when it
// has one (where it stands on screen).
TTouchButtonEdit TouchButtonEditOf(const TTouchButton& button);

class TfmTouchPanelButton : public QDialog {
  Q_OBJECT
 public:
  // The four lookups are read from the book of Engine.
  explicit TfmTouchPanelButton(TdmSQLEngine* engine, QWidget* parent = nullptr);
  ~TfmTouchPanelButton() override;

  // The boxes from values / the values of the boxes.
  void SetEdit(const TTouchButtonEdit& edit);
  TTouchButtonEdit Edit() const;
  // Runs the OK checks: the first failure is shown and its box focused;
  // else the button (when given) takes the values and the editor closes
  // with OK.
  void btnOKClick();
  // The sample's look from the font size, colours and name.
  void ChangeAppearance();
  // The name's width in the sample's font.
  int NameWidth() const;
  // The button OK writes into; set by the show routines.
  TTouchButton* Target = nullptr;
  // The entries a lookup offers: macros for type 0, salvos otherwise.
  int LookupCount(bool up) const;

  QLineEdit* edName = nullptr;
  QCheckBox* ckAskConf = nullptr;
  QGroupBox* ckWorkMode = nullptr;
  QButtonGroup* workModes = nullptr;
  QButtonGroup* downTypes = nullptr;
  QButtonGroup* upTypes = nullptr;
  QComboBox* lookDown = nullptr;
  QGroupBox* paUP = nullptr;
  QComboBox* lookUP = nullptr;
  QLabel* lbGroup = nullptr;
  QSpinBox* edIdGroup = nullptr;
  QComboBox* cbFont = nullptr;
  QComboBox* cbButtonColor = nullptr;
  QSpinBox* edButtonFont = nullptr;
  QPushButton* btnSample = nullptr;
  QSpinBox* edButtonTop = nullptr;
  QSpinBox* edButtonLeft = nullptr;
  QSpinBox* edButtonHeight = nullptr;
  QSpinBox* edButtonWidth = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 private:
  void ckWorkModeClick();
  void FillLookup(QComboBox* lookup, int type);
  static void SelectColour(QComboBox* combo, int value);
  static int ColourOf(const QComboBox* combo);
  TdmSQLEngine* engine_;
};

// The designer's new button at X, Y with the last-button values as its
// defaults; null when cancelled.
std::unique_ptr<TTouchButton> NewTouchButton(TdmSQLEngine* engine, int x, int y, const TLastButtonValues& last,
                                             QWidget* parent = nullptr);
// TalmaroLVC's variant: the editor's own defaults.
std::unique_ptr<TTouchButton> NewTouchButton(TdmSQLEngine* engine, QWidget* parent = nullptr);
// Edits the button; true on OK (the button then holds the values).
bool EditTouchPanelButton(TdmSQLEngine* engine, TTouchButton& button, QWidget* parent = nullptr);

}  // namespace talmaro
