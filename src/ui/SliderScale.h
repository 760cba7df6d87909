#pragma once
// The captions under a horizontal slider, each centred where the slider's
// handle stands at the caption's value, so that the handle sits over the
// caption of the value it shows. Captions at the ends are kept inside the
// widget, and captions of close values apart from each other.

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QSlider;

namespace talmaro {

class TSliderScale : public QWidget {
 public:
  struct TMark {
    int Value = 0;
    QString Text;
  };
  // The scale of Slider; place it under the slider, as wide as it.
  TSliderScale(QSlider* slider, std::vector<TMark> marks, QWidget* parent = nullptr);

  // The caption of each mark, in the order given.
  const std::vector<QLabel*>& Labels() const { return labels_; }
  // The horizontal centre of the slider's handle at Value, in this widget's
  // coordinates.
  int HandleCentre(int value) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void PlaceLabels();

  QSlider* slider_;
  std::vector<TMark> marks_;
  std::vector<QLabel*> labels_;
};

}  // namespace talmaro
