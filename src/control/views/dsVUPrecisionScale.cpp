/*
 * Turns a size and a kind into one of six fixed tables of dB texts and scales each mark from 210
 * steps to the pixels of the box. The widget stores only its settings, and each setter asks for a
 * repaint. The texts are worked out again at each paint from the current width and height, so a
 * resize needs no step of its own here.
 */
#include "control/views/dsVUPrecisionScale.h"

#include <cmath>
#include <span>

namespace talmaro {

namespace {

// Level is a distance in 210ths of the usable length, from the top edge in the vertical tables and
// from the left edge in the horizontal ones.
struct Mark {
  double Level;
  const char* Text;
};

// The vertical tables begin with the loudest text, which stands at the top; the horizontal ones
// begin with the quietest, at the left.
constexpr Mark kHighVertical[] = {{2, " 22"},   {10, " 18"},  {22, " 12"},  {34, "  6"},  {46, "  0"},  {58, " -6"},
                                  {70, "-12"},  {82, "-18"},  {94, "-24"},  {106, "-30"}, {118, "-36"}, {130, "-42"},
                                  {142, "-48"}, {154, "-54"}, {166, "-60"}, {178, "-66"}, {190, "-72"}, {202, "-80"}};
constexpr Mark kHighHorizontal[] = {{0, "-80"},   {12, "-72"},  {24, "-66"},  {36, "-60"},  {48, "-54"},  {60, "-48"},
                                    {72, "-42"},  {84, "-36"},  {96, "-30"},  {108, "-24"}, {120, "-18"}, {132, "-12"},
                                    {144, " -6"}, {156, "  0"}, {168, "  6"}, {180, " 12"}, {192, " 18"}, {200, " 22"}};
constexpr Mark kMediumVertical[] = {{2, " 12"},  {10, "  6"}, {22, "  0"}, {34, " -6"}, {46, "-12"},
                                    {58, "-18"}, {70, "-24"}, {82, "-30"}, {94, "-36"}};
constexpr Mark kMediumHorizontal[] = {{0, "-36"},  {12, "-30"}, {24, "-24"}, {36, "-18"}, {48, "-12"},
                                      {60, " -6"}, {72, "  0"}, {84, "  6"}, {96, " 12"}};
constexpr Mark kSmallVertical[] = {{2, " 12"},  {6, "  9"},  {11, "  6"}, {16, "  3"},
                                   {21, "  0"}, {26, " -3"}, {31, " -6"}, {35, "-12"}};
constexpr Mark kSmallHorizontal[] = {{0, "-12"}, {4, "-9"},  {8, "-6"},  {13, "-3"},
                                     {19, " 0"}, {24, " 3"}, {29, " 6"}, {32.5, "12"}};

int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

}  // namespace

QList<TVuScaleText> VuPrecisionScaleTexts(TVUSize size, TVuKind kind, int width, int height, int margin) {
  const bool vertical = kind == vuVertical;
  std::span<const Mark> marks;
  switch (size) {
    case siMedium:
      marks = vertical ? std::span<const Mark>(kMediumVertical) : std::span<const Mark>(kMediumHorizontal);
      break;
    case SiSmall:
      marks = vertical ? std::span<const Mark>(kSmallVertical) : std::span<const Mark>(kSmallHorizontal);
      break;
    // A size outside the enum lands here as well, so marks always points to a filled table.
    default:
      marks = vertical ? std::span<const Mark>(kHighVertical) : std::span<const Mark>(kHighHorizontal);
      break;
  }
  QList<TVuScaleText> texts;
  // The side less 2, plus 1, keeps a pixel free at the start edge. In a box 212 high, mark 46 of
  // the large vertical table gives 46 / 210 * 210 + 1 = 47.
  for (const Mark& m : marks) {
    // Counted from the top (vertical) or the left (horizontal) alike.
    if (vertical)
      texts.append({QPoint(margin, RoundEven(m.Level / 210 * (height - 2)) + 1), QString::fromLatin1(m.Text)});
    else
      texts.append({QPoint(RoundEven(m.Level / 210 * (width - 2)) + 1, margin), QString::fromLatin1(m.Text)});
  }
  return texts;
}

TdsVUPrecisionScale::TdsVUPrecisionScale(QWidget* parent) : QWidget(parent) {}

void TdsVUPrecisionScale::SetKind(TVuKind kind) {
  kind_ = kind;
  update();
}

void TdsVUPrecisionScale::SetMargin(int margin) {
  margin_ = margin;
  update();
}

void TdsVUPrecisionScale::SetVUSize(TVUSize size) {
  size_ = size;
  update();
}

void TdsVUPrecisionScale::paintEvent(QPaintEvent*) { PaintVuScale(*this, Texts()); }

}  // namespace talmaro
