#pragma once
// One touch-panel button as both programs hold it (TTouchButton) and the
// list of a panel's buttons (TTouchButtonList). TalmaroSetup's designer
// gives a button its DesignerButton, TalmaroLVC's run window its
// PanelControl; the button owns that control and frees it with itself.
//
// One set of names serves both programs: the run window's Name, DownAction,
// DownActionNumber, DownText, Width, Height and Frame are ButtonName,
// OnDownAction, OnDownHwAction, OnDownText, ButtonWidth, ButtonHeight and
// PanelControl here (and the same for the up action).

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "database/udmTouchPanel.h"

class QWidget;

namespace talmaro {

class TTouchButtonList;

// A stored colour value (blue in bits 16 to 23, green 8 to 15, red 0 to 7)
// as a "#rrggbb" name, and back.
QString TouchColourName(int value);
int TouchColourValue(int red, int green, int blue);
// The pixel size of a touch button's caption of FontSize points. A button's
// place and size are pixels, drawn at 96 dots an inch; its caption is sized
// at that resolution too, so that a name that fitted its button when it was
// edited fits it on a screen of any resolution.
int TouchCaptionPixels(int fontSize);

class TTouchButton {
 public:
  TTouchButton() = default;
  virtual ~TTouchButton();
  TTouchButton(const TTouchButton&) = delete;
  TTouchButton& operator=(const TTouchButton&) = delete;

  // The values of a stored or memory row, and back.
  static std::unique_ptr<TTouchButton> FromRow(const TTouchButtonRow& row);
  TTouchButtonRow ToRow() const;

  // The designer button takes place, colours, font size and caption.
  void ApplyToControl();
  // The control shown for the button: the designer's or the panel's.
  QWidget* Control() const;

  bool AskConfirmation = false;
  int OnUpHwAction = -1;
  int ButtonColor = 0xFFFFFF;
  int WorkMode = twmClick;
  int FontColor = 0;
  int OnUpAction = 0;
  int OnDownAction = 0;
  int XPos = 4;
  int OnDownActionType = tatExecMacro;
  int OnDownHwAction = -1;
  int OnUpActionType = tatExecMacro;
  QString ButtonName;
  QPointer<QWidget> PanelControl;
  int YPos = 3;
  int IdButton = 0;
  QString OnUpText;
  QString OnDownText;
  int ButtonHeight = 64;
  int ButtonWidth = 128;
  int FontSize = 10;
  int IdGroup = 0;
  QPointer<QWidget> DesignerButton;
  int Priority = 0;
  // The panel's list, for the group's other buttons.
  TTouchButtonList* List = nullptr;
};

// A panel's buttons in order; the list owns them.
class TTouchButtonList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TTouchButton* Item(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
  TTouchButton* FindById(int idButton) const;
  // Takes the button and tells it its list.
  TTouchButton* Add(std::unique_ptr<TTouchButton> button);
  // Frees the button (and with it its controls); false when not listed.
  bool Remove(TTouchButton* button);
  void Clear() { items_.clear(); }
  // Repaints every button's control.
  void InvalidateAll() const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TTouchButton>> items_;
};

}  // namespace talmaro
