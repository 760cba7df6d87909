#include "ui/BoundedStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace talmaro {

namespace {

// More characters than any widget shows at its widest.
constexpr qsizetype kDrawnCharacters = 512;

// Draws the element with the option's text cut to its first characters;
// false, drawing nothing, when the option is of another kind or its text is
// short.
template <class Option>
bool DrawCut(const TBoundedStyle& style, QStyle::ControlElement element, const QStyleOption* option,
             QString Option::*text, QPainter* painter, const QWidget* widget) {
  const auto* typed = qstyleoption_cast<const Option*>(option);
  if (!typed || (typed->*text).size() <= kDrawnCharacters) return false;
  Option cut(*typed);
  cut.*text = TBoundedStyle::DrawnText(typed->*text);
  style.QProxyStyle::drawControl(element, &cut, painter, widget);
  return true;
}

}  // namespace

TBoundedStyle::TBoundedStyle(QStyle* base) : QProxyStyle(base) {}

int TBoundedStyle::MaxContentWidth(const QFontMetrics& metrics) { return 80 * std::max(1, metrics.averageCharWidth()); }

QString TBoundedStyle::DrawnText(const QString& text) {
  if (text.size() <= kDrawnCharacters) return text;
  return text.left(kDrawnCharacters) + QChar(0x2026);
}

QSize TBoundedStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const {
  QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
  switch (type) {
    case CT_ComboBox:
    case CT_ItemViewItem:
    case CT_HeaderSection:
    case CT_PushButton:
    case CT_ToolButton:
    case CT_CheckBox:
    case CT_RadioButton:
    case CT_TabBarTab:
      if (option) result.setWidth(std::min(result.width(), MaxContentWidth(option->fontMetrics)));
      break;
    default:
      break;
  }
  return result;
}

void TBoundedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  // The long texts are cut before the style lays them out: laying out a
  // megabyte at every repaint would keep a processor busy.
  bool drawn = false;
  switch (element) {
    case CE_ComboBoxLabel:
      drawn = DrawCut(*this, element, option, &QStyleOptionComboBox::currentText, painter, widget);
      break;
    case CE_ItemViewItem:
      drawn = DrawCut(*this, element, option, &QStyleOptionViewItem::text, painter, widget);
      break;
    case CE_HeaderLabel:
      drawn = DrawCut(*this, element, option, &QStyleOptionHeader::text, painter, widget);
      break;
    case CE_PushButtonLabel:
      drawn = DrawCut(*this, element, option, &QStyleOptionButton::text, painter, widget);
      break;
    case CE_ToolButtonLabel:
      drawn = DrawCut(*this, element, option, &QStyleOptionToolButton::text, painter, widget);
      break;
    default:
      break;
  }
  if (!drawn) QProxyStyle::drawControl(element, option, painter, widget);
}

QString LinesWithin(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  QStringList lines;
  QString line;
  const auto fits = [&](const QString& candidate) { return metrics.horizontalAdvance(candidate) <= width; };
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.isEmpty()) lines << line;
    line.clear();
    // A word wider than Width goes on at a letter.
    for (const QChar letter : word) {
      if (!line.isEmpty() && !fits(line + letter)) {
        lines << line;
        line.clear();
      }
      line += letter;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join(QLatin1Char('\n'));
}

void UseBoundedStyle() {
  if (qobject_cast<TBoundedStyle*>(QApplication::style())) return;
  QApplication::setStyle(new TBoundedStyle(QStyleFactory::create(QApplication::style()->name())));
}

namespace {

// The widest drawn text of Combo's items First to Last.
int WidestItemText(const QComboBox& combo, int first, int last) {
  const QFontMetrics metrics = combo.fontMetrics();
  int widest = 0;
  for (int i = first; i <= last; ++i)
    widest = std::max(widest, metrics.horizontalAdvance(TBoundedStyle::DrawnText(combo.itemText(i))));
  return widest;
}

// The width Combo needs to show a text Widest wide whole, or its own least
// width when that is more.
int WidthForText(const QComboBox& combo, int widest) {
  if (combo.count() > 0 && !combo.itemIcon(0).isNull()) widest += combo.iconSize().width() + 4;
  // The room the box keeps beside its text: its frame and arrow.
  constexpr int kProbeWidth = 1000;
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.frame = combo.hasFrame();
  option.subControls = QStyle::SC_All;
  option.rect = QRect(0, 0, kProbeWidth, combo.sizeHint().height());
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
  // A pixel each side of the text.
  int width = widest + 2 + kProbeWidth - field.width();
  // The window around the box keeps its margins on the screen.
  const QScreen* screen = combo.screen() ? combo.screen() : QGuiApplication::primaryScreen();
  if (screen) width = std::min(width, screen->availableGeometry().width() * 9 / 10);
  return std::max(width, combo.minimumSizeHint().width());
}

}  // namespace

void KeepLongestItemWhole(QComboBox& combo) {
  // The widest text so far: a picker filled item by item (a book's 1024
  // lines) measures each new item once, not all of them again each time.
  auto widest = std::make_shared<int>(0);
  const auto remeasure = [&combo, widest] {
    *widest = WidestItemText(combo, 0, combo.count() - 1);
    combo.setMinimumWidth(WidthForText(combo, *widest));
  };
  QAbstractItemModel* model = combo.model();
  const auto widen = [&combo, widest](int first, int last) {
    const int text = WidestItemText(combo, first, last);
    if (text <= *widest) return;
    *widest = text;
    combo.setMinimumWidth(WidthForText(combo, *widest));
  };
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &combo,
                   [widen](const QModelIndex& parent, int first, int last) {
                     if (!parent.isValid()) widen(first, last);
                   });
  // A changed text widens the picker at once; one that became shorter
  // gives its room back at the next removal or reset.
  QObject::connect(model, &QAbstractItemModel::dataChanged, &combo,
                   [widen](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                     if (!topLeft.parent().isValid()) widen(topLeft.row(), bottomRight.row());
                   });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, &combo, remeasure);
  QObject::connect(model, &QAbstractItemModel::modelReset, &combo, remeasure);
  remeasure();
}

}  // namespace talmaro
