#pragma once
// The legend of the precision meters, in three sizes (see dsVUScale.h).

#include "control/views/dsVUScale.h"

namespace talmaro {

// Any number may arrive as a size; the scales draw an unknown one as siHigh.
enum TVUSize : int { siHigh, siMedium, SiSmall };

// The texts of the precision legend of a size; any size other than siMedium
// and SiSmall gives the siHigh texts.
QList<TVuScaleText> VuPrecisionScaleTexts(TVUSize size, TVuKind kind, int width, int height, int margin);

class TdsVUPrecisionScale : public QWidget {
  Q_OBJECT
 public:
  explicit TdsVUPrecisionScale(QWidget* parent = nullptr);

  TVuKind Kind() const { return kind_; }
  void SetKind(TVuKind kind);
  int Margin() const { return margin_; }
  void SetMargin(int margin);
  TVUSize VUSize() const { return size_; }
  void SetVUSize(TVUSize size);

  QList<TVuScaleText> Texts() const { return VuPrecisionScaleTexts(size_, kind_, width(), height(), margin_); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TVuKind kind_ = vuVertical;
  int margin_ = 0;
  TVUSize size_ = siHigh;
};

}  // namespace talmaro
