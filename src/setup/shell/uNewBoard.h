#pragma once
// The "New Board" dialog: adds a card to a frame. The user picks a model
// and a slot; the dialog proposes the slot after the frame's last card,
// checks that the card fits and that its slots are free, and the kernel
// creates the board with all its lines.

#include <QDialog>
#include <vector>

#include "common/CardModels.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSqlDatabase;
class QSpinBox;

namespace talmaro {

class TSetupSession;

// Where a model sits: a rear slot 1..21, a front position (the DSP-type
// cards, stored 20 above), or the fixed places of models 30 and 50.
enum class TBoardPlace { Rear, Front, Fixed };
TBoardPlace BoardPlace(const TBoardInfo& info);
// The RackSlot a card of the model is stored at for the slot shown.
int StoredRackSlot(const TBoardInfo& info, int slot);
// The slot proposed for a model on frame IdRack: after the frame's last card
// of the same kind of position (1 rear, 2 front on an empty frame).
int ProposeSlot(const QSqlDatabase& db, int idRack, const TBoardInfo& info);

class TfmNewBoard : public QDialog {
  Q_OBJECT
 public:
  TfmNewBoard(TSetupSession& session, int idRack, QWidget* parent = nullptr);
  ~TfmNewBoard() override;

  QComboBox* cbModel = nullptr;  // "Board Type:"
  QSpinBox* spRackSlot = nullptr;
  QLabel* lbPosition = nullptr;  // "R" or "F"
  QPushButton* biOk = nullptr;
  QPushButton* btCancel = nullptr;

  // The model entries of the list.
  const std::vector<TBoardModelItem>& Models() const { return models_; }
  // Selects the model by its id; false when it is not offered.
  bool SelectModel(int idBoardModel);
  const TBoardInfo* CurrentModel() const;

  void cbChange();
  void SuggestSlot();
  void biOkClick();
  // The stored slot of the chosen card (after OK).
  int RackSlot() const;

 private:
  // Shows each model's text that is wider than the list may grow in lines.
  void ShowModelsInLines();

  TSetupSession& session_;
  int idRack_;
  std::vector<TBoardModelItem> models_;
  int previousIndex_ = 0;
  bool slotChosen_ = false;
};

// Adds a board to frame IdRack (frames are told apart by their id: those
// without a cluster address all share "0.0.0.0"); true when a board was
// added.
bool ShowNewBoard(TSetupSession& session, int idRack, QWidget* parent = nullptr);

}  // namespace talmaro
