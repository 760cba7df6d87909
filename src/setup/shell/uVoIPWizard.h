#pragma once
// The VoIP wizard: channels of many VoIP cards at once, consecutive channel
// numbers with consecutive even local ports from a start port. Six steps:
// welcome, the cards, their parameters, the summary, the generation and
// the end.

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace talmaro {

class TSetupSession;

// A VoIP card the wizard offers (not on a sub-frame).
struct TVoipWizardCard {
  int IdRack = 0;
  int RackSlot = 0;
  QString Description;  // the model's description
  bool operator==(const TVoipWizardCard&) const = default;
};

// One card's parameters.
struct TVoipWizardRow {
  int IdRack = 0;
  int Slot = 0;
  int Channels = 0;  // 0 to 20
  int Codec = 0;     // 0 PCM, 1 G.711, 2 G.722
  int StartPort = 5004;
};

// The model-19 boards of frames that are not sub-frames, by frame and slot.
QList<TVoipWizardCard> VoipWizardCards(TSetupSession& session);
// Local port of channel n (from 1): StartPort + 2 x (n - 1).
constexpr int VoipWizardPort(int startPort, int channel) { return startPort + 2 * (channel - 1); }
// What keeps the rows from being generated, as the message to show; empty
// when they can be. The channels are kept per slot number, so two rows of
// one slot would collide.
QString VoipGenerationRefusal(const QList<TVoipWizardRow>& rows);
// Replaces the channels of every row's slot by its generated channels, as
// one change: after a refusal or a database error (raised as
// EDatabaseError) nothing is written.
void GenerateVoipChannels(TSetupSession& session, const QList<TVoipWizardRow>& rows);

class TfmVoIPWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfmVoIPWizard(TSetupSession& session, QWidget* parent = nullptr);
  ~TfmVoIPWizard() override;

  // The step shown, 1 to 6.
  int Step() const;
  bool Completed() const { return completed_; }
  // The parameters as the step-3 list holds them.
  QList<TVoipWizardRow> Rows() const;

  QLabel* lbStep = nullptr;
  QStackedWidget* pages = nullptr;
  QTableWidget* tbCards = nullptr;   // step 2: Generate, Frame Id, Frame Slot, Board Model
  QTableWidget* tbParams = nullptr;  // step 3: Frame Id, Slot, Channels, Codec, Start Port
  QPushButton* btSelectAll = nullptr;
  QPushButton* btSelectNone = nullptr;
  QPushButton* btBack = nullptr;
  QPushButton* btNext = nullptr;
  QPushButton* btCancel = nullptr;

  void NextClick();
  void BackClick();

 public Q_SLOTS:
  // Cancel and closing the window: asks before the wizard is completed.
  void reject() override;

 private:
  void ShowStep(int index);
  void FillCards();
  void SetAllTicks(bool ticked);
  void BuildParams();
  bool Generate();

  TSetupSession& session_;
  QList<TVoipWizardCard> cards_;
  bool completed_ = false;
};

}  // namespace talmaro
