#pragma once
// "Programmable Buttons": the editor of the view's programmable buttons,
// shown as squares in rows of eight. TViewButtonsLogic holds its rules
// (modes, positions, validation, inserting, modifying and removing items);
// TfmViewButtons wires them to the controls.

#include <QDialog>
#include <QKeySequence>
#include <QStringList>

#include "control/lvc/ProgButtons.h"

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace talmaro {

class TLvcSession;

// What the edit panel holds when OK is pressed.
struct TButtonFields {
  int Position = -1;  // -1: none chosen
  QString ShortCut;
  QString Caption;
  bool ShowOnBar = true;
  int IdHwAction = 0;  // the chosen macro's hardware action; 0 none
  int IdMacro = 0;
  int IdWorkingGroup = -1;
};

class TViewButtonsLogic {
 public:
  enum TMode { mdBrowse = 0, mdInsert = 1, mdModify = 2 };
  explicit TViewButtonsLogic(TSortButtonsList& buttons);

  TMode Mode() const { return mode_; }
  const tListProgButtons& Places() const { return places_; }
  // The entries of the "Position" combo.
  QStringList Positions() const;

  // Insert: insert mode; positions "0" up to the number of buttons.
  void Insert();
  // Modify: the chosen index (the last when none, -1) is remembered; false
  // when there is no button.
  bool Modify(int chosen);
  int Remembered() const { return remembered_; }
  // OK: an empty text when the fields were taken (the item is then in the
  // list at its position and the squares rebuilt), else the warning.
  QString Ok(const TButtonFields& fields);
  // Cancel: browse mode.
  void Cancel() { mode_ = mdBrowse; }
  // Removes the item at that index; the positions after it go down.
  void Delete(int index);
  // Close: the warning while inserting or modifying (the editor stays
  // open), empty in browse mode.
  QString CloseRefusal() const;

  // The shortcut edit's text for a key sequence: a key other than A to Z or
  // F1 to F24 clears it; a key without modifier gets Alt.
  static QString ShortCutText(const QKeySequence& sequence);
  // What the window says when a typed shortcut is not kept as typed (the
  // key refused, or Alt added); empty when it is.
  static QString ShortCutNote(const QKeySequence& sequence);
  // What the window says when a label's typing goes past its length.
  static QString LabelNote();

 private:
  void RebuildPlaces();

  TSortButtonsList& buttons_;
  tListProgButtons places_;
  TMode mode_ = mdBrowse;
  int remembered_ = -1;
};

class TfmViewButtons : public QDialog {
  Q_OBJECT
 public:
  // Edits the list in place; it opens the book's macro lists.
  TfmViewButtons(TLvcSession& session, TSortButtonsList& buttons, QWidget* parent = nullptr);

  TViewButtonsLogic& Logic() { return logic_; }
  // The square of that index pressed and its button shown.
  void ShowButton(int index);

  void tbInsertClick();
  void tbModifyClick();
  void tbDeleteClick();
  void bbOkClick();
  void bbCancelClick();

  QWidget* pButtons = nullptr;
  QLabel* lbEmpty = nullptr;
  QWidget* pnEdit = nullptr;
  QKeySequenceEdit* edShortCut = nullptr;
  QComboBox* cbPosition = nullptr;
  QLineEdit* edLabel = nullptr;
  QCheckBox* ckShowOnBar = nullptr;
  QComboBox* cbMacroGroup = nullptr;
  QComboBox* cbMacro = nullptr;
  QPushButton* bbOk = nullptr;
  QPushButton* bbCancel = nullptr;
  QPushButton* tbInsert = nullptr;
  QPushButton* tbModify = nullptr;
  QPushButton* tbDelete = nullptr;
  QPushButton* tbClose = nullptr;
  QLabel* StatusBar = nullptr;
  QList<QToolButton*> Squares;

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RebuildSquares();
  void ShowMode();
  void FillMacroGroups();
  void FillMacros();
  int pressed_ = -1;

  TLvcSession& session_;
  TSortButtonsList& buttons_;
  TViewButtonsLogic logic_;
};

}  // namespace talmaro
