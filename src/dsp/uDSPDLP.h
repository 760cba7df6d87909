#pragma once
// The DLP editor: the input/output level curve of the dynamic level
// processor drawn on a graph and listed in a table, with the operation
// level, the transition point between the upper and the lower region, the
// attack and release time of each region and the on/off switch. The curve's
// rules live in TDlpCurve (DspDlpRules.h); the window shows it and hands
// the user's actions to it.

#include <QWidget>
#include <functional>

#include "dsp/DspDlpRules.h"
#include "dsp/uDSPSetting.h"

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace talmaro {

class TdmBookSettings;

// Two arrow buttons, up and down; Tag holds a number of its owner's.
class TDlpSpinButton : public QWidget {
 public:
  explicit TDlpSpinButton(const char* name, QWidget* parent = nullptr);
  void SetHandlers(std::function<void()> up, std::function<void()> down);

  QToolButton* UpButton = nullptr;
  QToolButton* DownButton = nullptr;
  int Tag = 0;
};

class TfmDSPDLP;

// The graph the curve is drawn on; presses pick a point and drag it.
class TDlpImage : public QWidget {
 public:
  explicit TDlpImage(TfmDSPDLP& owner, QWidget* parent);
  QSize sizeHint() const override { return {kDlpImageWidth, kDlpImageHeight}; }
  // The point being dragged; 0 when none.
  int Dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TfmDSPDLP& owner_;
  int dragging_ = 0;
};

// Draws the curve as the graph shows it, on an image of 411 x 193 pixels.
void DrawDlpCurve(QPainter& painter, const TDlpCurve& curve);

class TfmDSPDLP : public TfmDSPSetting {
 public:
  explicit TfmDSPDLP(TdmBookSettings* bookSettings = nullptr, QWidget* parent = nullptr);
  ~TfmDSPDLP() override;

  void GetSettingsText(QString& text) override;
  void LoadSettingsText(const QString& text) override;
  bool IsChanged() override;
  void Apply(int processType) override;
  // LoadFromStream of the bound block, then ShowParameters.
  void LoadFromBlock() override;

  void LoadFromStream(const TDspBlockBytes& block);
  void ShowParameters();
  // The curve as the controls hold it (the edits' times included).
  const TDlpCurve& Curve();

  // The published handlers.
  void buNewClick();
  void buDeleteClick();
  void buClearClick();
  void sbOperationDownClick();
  void sbOperationUpClick();
  void sbTransitionDownClick();
  void sbTransitionUpClick();
  void sbSelectedDownClick();
  void sbSelectedUpClick();
  // A drag over the image or over the panel around it (each in its own
  // coordinates); true when the drop would be accepted.
  bool imDLPDragOver(QPoint pos);
  bool paDrawDragOver(QPoint pos);
  void imDLPEndDrag();
  // A press on the image: picks the point under it; its number or 0.
  int imDLPMouseDown(QPoint pos);
  void sgPointsClick(int row);
  // Alt with a key; true when the key was taken.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

  QFrame* paDraw = nullptr;
  TDlpImage* imDLP = nullptr;
  QTableWidget* sgPoints = nullptr;
  QTableWidget* sgRatios = nullptr;
  TDlpSpinButton* sbOperation = nullptr;
  TDlpSpinButton* sbTransition = nullptr;
  TDlpSpinButton* sbSelected = nullptr;
  QLabel* lOperation = nullptr;
  QLabel* lTransition = nullptr;
  QGroupBox* gbUpper = nullptr;
  QGroupBox* gbLower = nullptr;
  QDoubleSpinBox* edAttack1 = nullptr;
  QDoubleSpinBox* edAttack2 = nullptr;
  QSpinBox* edRelease1 = nullptr;
  QSpinBox* edRelease2 = nullptr;
  QCheckBox* DLPOn = nullptr;
  QLabel* lDLP = nullptr;
  QPushButton* buNew = nullptr;
  QPushButton* buDelete = nullptr;
  QPushButton* buClear = nullptr;
  // The corner label, then the input axis's and the output axis's six.
  QLabel* lScale[13] = {};

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // After a change of the curve or of the selected point.
  void CurveChanged();
  void DrawCurve();
  void FillGrid();
  void ShowRegions();
  void ShowTransition();
  void SetOperationLevel(double db);
  void EvaluateButtons();
  void TakeTimes();
  void StepOperation(int delta);
  // After Delete or Clear.
  void PointsRemoved();
  // "Down" moves the transition point one point lower on the curve.
  void StepTransition(bool down);

  TDlpCurve curve_;
  // Where the points' grid starts in its panel, under the room for the
  // selected point's spin button.
  int gridTop_ = 0;
};

}  // namespace talmaro
