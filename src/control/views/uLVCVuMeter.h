#pragma once
// The operator's window of live VU meters: one TfrVumetro per chosen logic
// line, whose physical lines are registered in the level index and started
// at the controller (ACTVUMTR), as far as the controller's VU processors
// have room (TVuCapacity). Frames of a row join; the window wraps them into
// rows as it narrows. Deleting can stop the levels of the deleted frames;
// "STOP ALL" stops every active meter of the system except this window's.
// Closing stops nothing: other windows may show the same levels.

#include <QMdiArea>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "control/views/ViewFrame.h"
#include "control/views/VuCapacity.h"

class QAction;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;

namespace talmaro {

class TLvcSession;
class TVuMeterLogicLine;
class TfrVumetro;
struct TVuMeterLine;

// The logic-line picker the window asks (several lines of the given types,
// no board filter, filter panel hidden): the chosen ids, or none. The book
// editors' picker answers in the program; tests answer with their own.
using TSelectLogicLines = std::function<QList<int>(QWidget* parent, const QList<int>& types)>;
// Installs a picker and answers the previous one.
TSelectLogicLines SetSelectLogicLines(TSelectLogicLines picker);
QList<int> SelectLogicLines(QWidget* parent, const QList<int>& types);

// Floats out of the desktop and back; the user's rights of views follow it.
class TfmLVCVuMeter : public QWidget, public TFloatingViewRights {
  Q_OBJECT
 public:
  // BoardCount: DSP boards working as VU processors (the main window opens
  // a window only when there is one).
  TfmLVCVuMeter(TLvcSession& session, int boardCount, QWidget* parent = nullptr);
  ~TfmLVCVuMeter() override;

  // Add: the keep-alive held, the active list asked, lines picked, added
  // as far as they fit and started.
  void tbtAddClick();
  // The lines of these ids, as Add does after the picker.
  void AddLogicLines(const QList<int>& ids);
  void tbtDelClick();
  void btDelAndStopClick();
  void STOPALLVUmeters1Click();
  void tbMaxMinClick();

  void DeleteSelected(bool stop);
  void StopAllOthers();
  void ArrangeFrames();

  // GETVUMTR through the link.
  void RequestVuList();
  // The restore sequence of a saved view.
  void BeginUpdate();
  void EndUpdate();
  void UpdateCapacity();
  void AddLogicLine(int idLogicLine);
  void ActivateAll();
  // Each time the link comes up: every line of the window is started again,
  // whether a saved view or the operator added it.
  void ReactivateAll();

  const std::vector<TfrVumetro*>& Frames() const { return frames_; }
  bool Restored() const { return restored_; }
  int IdForm = 0;
  int BoardCount;
  QWidget* ScrollContent() const { return content_; }
  QScrollArea* ScrollBox = nullptr;
  QToolButton* tbMaxMin = nullptr;
  QAction* tbMaxMinAction = nullptr;  // shows or hides the button in the tool bar
  QWidget* panProgress = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TVuCapacity Capacity() const;
  TfrVumetro* AddFrame(std::unique_ptr<TVuMeterLogicLine> line);
  void PlaceNextFrame(const TfrVumetro& previous, TfrVumetro& frame) const;
  void Progress(const QString& text, int max);
  void ProgressDone();
  void Send(const QList<TVuMeterLine>& lines, bool on);
  void FormClose();

  TLvcSession& session_;
  QWidget* content_ = nullptr;
  QLabel* lbProgress_ = nullptr;
  QProgressBar* pb_ = nullptr;
  std::vector<TfrVumetro*> frames_;
  std::vector<std::unique_ptr<TVuMeterLogicLine>> lines_;  // the frames' lines, in the same order
  std::unique_ptr<TVuCapacity> restoreCapacity_;
  std::vector<TVuMeterLogicLine*> restoredLines_;
  bool restoredPending_ = false;
  bool restored_ = false;
  bool closed_ = false;
  int frozen_ = 0;
  QPointer<QMdiArea> dockDesk_;  // the desk it floated from
};

}  // namespace talmaro
