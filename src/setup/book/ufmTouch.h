#pragma once
// The touch panel designer ("TouchPanel") of TalmaroSetup: the panel's
// name and its place in TalmaroLVC, and its buttons laid out with the mouse
// (TMover): added here, right of or below the selected button, changed,
// deleted, brought to the front or sent to the back. Everything goes
// through TdmTouchPanel's current panel and its buttons in memory; OK
// writes buttons and panel as one change of the book.
//
// The add and save rules live in TTouchDesignerRules, plain functions the
// tests drive without the window.

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

#include "database_ui/TouchButton.h"
#include "platform/DialogService.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace talmaro {

class TMover;
class TdmSQLEngine;
class TdmTouchPanel;

// "&Add Button" entries by their tag.
enum TTouchAddPlace : int { tapRight = 0, tapBottom = 1, tapHere = 2 };

struct TTouchDesignerRules {
  // Where a new button goes: (4, 3) on an empty panel; right of or below
  // the surrounded button with 7 pixels between (or of the last-button
  // values when none is surrounded); or the "here" place.
  static QPoint AddPlace(int place, bool hasButtons, std::optional<QRect> surrounded, const TLastButtonValues& last,
                         QPoint here);
  // The first OK check that fails: its text, buttons and the box to focus
  // (empty: none).
  struct Refusal {
    QString Text;
    MsgDlgButtons Buttons;
    QString Focus;
  };
  static std::optional<Refusal> CheckOk(int buttonCount, const QString& name, int position);
  // OK's writing, as one change: every button's place, size and priority;
  // the panel's button size from the last-button values; the buttons; the
  // panel's extent plus 8, its name and position. Raises EDatabaseError and
  // leaves the book as it was when any of it fails.
  static void Save(TdmSQLEngine* engine, TdmTouchPanel& module, const TTouchButtonList& buttons, const QString& name,
                   int position);
};

class TfmTouch : public QDialog {
  Q_OBJECT
 public:
  // IdTouchPanel -1: a new panel. Raises "Touch Panel not found" for an id
  // without a panel.
  TfmTouch(TdmSQLEngine* engine, TdmTouchPanel& module, int idTouchPanel, QWidget* parent = nullptr);
  ~TfmTouch() override;

  // The designer, modal; its result.
  static int ShowTouchPanel(TdmSQLEngine* engine, TdmTouchPanel& module, int idTouchPanel, QWidget* parent = nullptr);

  // The stored buttons, once per designer.
  void LoadButtons();
  // "&Add Button" entries (tag: TTouchAddPlace).
  void Here1Click(int tag);
  void mnEdClick();
  void mnDelClick();
  void mnUPClick();
  void mnDownClick();
  void btOkClick();
  void btCancelClick();
  // The button the last right-button press chose.
  TTouchButton* SelectedButton() const { return selected_; }
  void SelectButton(TTouchButton* button) { selected_ = button; }
  // The "here" place of the container's menu (snapped).
  void SetHerePlace(QPoint inContainer);

  TTouchButtonList& Buttons() { return buttons_; }
  TMover& Mover() const { return *mover_; }
  bool NewPanel() const { return newPanel_; }

  // The editor runs; tests put their own in.
  std::function<std::unique_ptr<TTouchButton>(int x, int y, const TLastButtonValues& last)> NewButton;
  std::function<bool(TTouchButton& button)> EditButton;

  QLineEdit* edname = nullptr;
  QComboBox* edPos = nullptr;
  QScrollArea* paMain = nullptr;
  QWidget* paCustom = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;
  QMenu* PopupPanel = nullptr;
  QMenu* PopupButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  QWidget* MakeDesignerButton(TTouchButton& button);
  void Grow(QWidget* control);
  void ReadPositions();
  TTouchButton* ButtonOfControl(QWidget* control) const;

  TdmSQLEngine* engine_;
  TdmTouchPanel& module_;
  int panelId_ = -1;
  bool newPanel_ = false;
  bool loaded_ = false;
  bool closing_ = false;
  int lowest_ = 0;
  int highest_ = 0;
  QPoint here_{4, 3};
  TTouchButtonList buttons_;
  TTouchButton* selected_ = nullptr;
  std::unique_ptr<TMover> mover_;
};

}  // namespace talmaro
