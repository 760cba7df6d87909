#pragma once
// The programs' look: the platform's style, with a bound on the widgets that
// size themselves to what they show. A combo box (the pickers of lines,
// salvos and macros), a row or column of a list, a header section or a
// button grows with its text up to a sane width (MaxContentWidth) and no
// further, and a longer text is drawn elided, from its first characters
// only: a book's name of a hostile size (a megabyte) would otherwise make a
// window wider than any screen, with a backing store of gigabytes and
// layouts and repaints that never end.

#include <QProxyStyle>

class QComboBox;
class QFontMetrics;

namespace talmaro {

class TBoundedStyle : public QProxyStyle {
  Q_OBJECT
 public:
  // Over Base (the platform's style when none).
  explicit TBoundedStyle(QStyle* base = nullptr);

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;

  // The widest a widget grows by its text: 80 average characters of its
  // font.
  static int MaxContentWidth(const QFontMetrics& metrics);
  // A text as drawn: its first characters only, as many as the widest
  // widget could show.
  static QString DrawnText(const QString& text);
};

// Text as a widget Width pixels wide shows it in Metrics: on one line when
// it fits, otherwise broken into lines at its blanks (a word wider than
// Width at a letter), so that a name longer than its widget's fixed or
// greatest width shows whole in lines rather than cut at its side.
QString LinesWithin(const QString& text, const QFontMetrics& metrics, int width);

// Makes TBoundedStyle over the application's style the application's
// style, unless it is already.
void UseBoundedStyle();

// Keeps Combo never narrower than its longest item, now and whenever its
// items change, past the style's bound but at most nine tenths of its
// screen's width: for a picker whose items a person reads whole to choose
// (a line or a salvo by its name, a frame by its name and addresses).
void KeepLongestItemWhole(QComboBox& combo);

}  // namespace talmaro
