#pragma once
// The operator program's "Gain Control" window: the gains behind one logic
// crosspoint (one crosspoint frame per physical layer pair) or one logic
// line (one line frame per layer whose gain may change), changed live.
// Every change is written into the gain register and sent at once; with
// "Change All" it goes to every frame; "Cancel" restores the starting
// gains. While the controller cannot be reached the frames cannot change
// and the window says why.

#include <QDialog>
#include <QFrame>
#include <QSqlDatabase>
#include <QStringList>
#include <vector>

#include "dsp/GainRules.h"

class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace talmaro {

class TdmKernel;
class TdmLVCStatus;
class TdmNetwork;
class TdmSQLEngine;
class TfrCrossPointGain;
class TfrInOutGain;
class TLinkDownNotice;

class TfmLVCGain : public QDialog {
 public:
  // Book: the book connection the layer query runs on; Kernel answers
  // which layers may change; the two delays (ms) go to the frames'
  // slider polling; Network may be null (the register only).
  TfmLVCGain(TdmLVCStatus& status, TdmNetwork* network, TdmKernel& kernel, QSqlDatabase book, int shortDelay,
             int longDelay, QWidget* parent = nullptr);
  ~TfmLVCGain() override;

  // LogicInput -1: the output gains of LogicOutput; LogicOutput -1: the
  // input gains of LogicInput; both: the crosspoint gains. Answers the
  // number of frames made.
  int Load(int logicInput, int logicOutput);
  int LoadCrosspointGains(int logicInput, int logicOutput);
  int LoadInputGains(int logicInput);
  int LoadOutputGains(int logicOutput);

  int FrameCount() const { return frameCount_; }
  // One line per layer that cannot be edited.
  const QStringList& Messages() const { return messages_; }

  void OnCrosspointGainChange(QWidget* sender, int inputLine, int outputLine, int gain);
  void OnLineGainChange(QWidget* sender, int inputLine, int outputLine, int gain);
  // Restores every frame's starting gain and closes with Cancel.
  void bbCancelClick();

  QCheckBox* ckAll = nullptr;  // "Change All"
  QPushButton* btOK = nullptr;
  QPushButton* bbCancel = nullptr;
  QFrame* paTitle = nullptr;
  QFrame* paDock = nullptr;
  // Says from the start that the controller cannot be reached.
  TLinkDownNotice* lbLinkDown = nullptr;

 private:
  int LoadLineGains(int logicLine, bool input);
  void AddCrossFrame(const TCrosspointPair& pair);
  void AddLineFrame(const TLineFramePlan& plan, bool input);
  void Dock(QWidget* frame);
  void ApplyCrosspointGain(const TfrCrossPointGain& frame);
  void ApplyLineGain(const TfrInOutGain& frame);

  TdmLVCStatus& status_;
  TdmKernel& kernel_;
  QSqlDatabase book_;
  TGainSender sender_;
  int shortDelay_;
  int longDelay_;
  int frameCount_ = 0;
  QStringList messages_;
  std::vector<TfrCrossPointGain*> crossFrames_;
  std::vector<TfrInOutGain*> lineFrames_;
};

// The messages of a window that made no frame, in a box that is not modal,
// closes on its OK or when it loses the focus and frees itself.
QMessageBox* ShowGainMessages(const QStringList& messages, QWidget* parent = nullptr);

// The operator views' entry: the window for the logic pair or line (see
// TfmLVCGain::Load), shown modally when it made a frame, otherwise the
// messages box. The delays come from the settings ([GAINS]).
void ShowGainControl(TdmLVCStatus& status, TdmNetwork* network, TdmKernel& kernel, TdmSQLEngine& engine, int logicInput,
                     int logicOutput, QWidget* parent = nullptr);

}  // namespace talmaro
