// Touch-panel button objects and their list.

#include "database_ui/TouchButton.h"

#include <QAbstractButton>
#include <QColor>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

#include "ui/BoundedStyle.h"

namespace talmaro {

// The lowest byte is red, so 0x0000FF gives "#ff0000"; bits above 23 are masked away and do not
// affect the name.
QString TouchColourName(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF).name(); }

// Each part is cut to its low byte, not clamped, so 256 becomes 0. Red 255, green 128, blue 0 give
// 0x0080FF.
int TouchColourValue(int red, int green, int blue) { return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16; }

int TouchCaptionPixels(int fontSize) {
  constexpr int kPointsAnInch = 72;
  constexpr int kDotsAnInch = 96;
  // Adding half the divisor rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13. The
  // clamp turns a stored size of 0 or less into 1 point, so the result is at least 1 pixel, as
  // QFont::setPixelSize needs.
  return (std::clamp(fontSize, 1, 200) * kDotsAnInch + kPointsAnInch / 2) / kPointsAnInch;
}

TTouchButton::~TTouchButton() {
  // Either control may be unset, or already destroyed by its Qt parent; the QPointer is null then,
  // which prevents a second delete.
  for (QPointer<QWidget>* control : {&PanelControl, &DesignerButton}) {
    if (!*control) continue;
    (*control)->hide();
    delete control->data();
  }
}

std::unique_ptr<TTouchButton> TTouchButton::FromRow(const TTouchButtonRow& row) {
  auto b = std::make_unique<TTouchButton>();
  b->IdButton = row.IDButton;
  b->ButtonName = row.ButtonName;
  b->WorkMode = row.WorkMode;
  b->AskConfirmation = row.AskConfirmation;
  b->XPos = row.XPos;
  b->YPos = row.YPos;
  b->OnDownActionType = row.OnDownActionType;
  b->OnDownAction = row.OnDownAction;
  b->OnUpActionType = row.OnUpActionType;
  b->OnUpAction = row.OnUpAction;
  b->FontColor = row.FontColor;
  b->ButtonColor = row.ButonColor;
  b->ButtonWidth = row.ButtonWidth;
  b->ButtonHeight = row.ButtonHeight;
  b->FontSize = row.FontSize;
  b->IdGroup = row.IdGroup;
  b->Priority = row.Priority;
  return b;
}

// Mirrors FromRow field by field. A field added to the row must go into both, or its value is lost
// between reading and writing a button.
TTouchButtonRow TTouchButton::ToRow() const {
  TTouchButtonRow r;
  r.IDButton = IdButton;
  r.ButtonName = ButtonName;
  r.WorkMode = WorkMode;
  r.AskConfirmation = AskConfirmation;
  r.XPos = XPos;
  r.YPos = YPos;
  r.OnDownActionType = OnDownActionType;
  r.OnDownAction = OnDownAction;
  r.OnUpActionType = OnUpActionType;
  r.OnUpAction = OnUpAction;
  r.FontColor = FontColor;
  r.ButonColor = ButtonColor;
  r.ButtonWidth = ButtonWidth;
  r.ButtonHeight = ButtonHeight;
  r.FontSize = FontSize;
  r.IdGroup = IdGroup;
  r.Priority = Priority;
  return r;
}

QWidget* TTouchButton::Control() const { return DesignerButton ? DesignerButton.data() : PanelControl.data(); }

void TTouchButton::ApplyToControl() {
  QWidget* w = DesignerButton.data();
  // Without a designer button nothing is done; a panel control is not restyled here.
  if (!w) return;
  w->setGeometry(XPos, YPos, ButtonWidth, ButtonHeight);
  w->setStyleSheet(QStringLiteral("background-color: %1; color: %2; font-size: %3px;")
                       .arg(TouchColourName(ButtonColor), TouchColourName(FontColor))
                       .arg(TouchCaptionPixels(FontSize)));
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    // The room inside the button's frame, in the caption's font.
    QStyleOptionButton option;
    option.initFrom(button);
    option.rect = QRect(0, 0, ButtonWidth, ButtonHeight);
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    QFont font = button->font();
    // The style sheet sets the same pixel size. Measuring with another size would break the
    // caption at the wrong places.
    font.setPixelSize(TouchCaptionPixels(FontSize));
    button->setText(LinesWithin(ButtonName, QFontMetrics(font), room));
  }
  w->update();
}

TTouchButton* TTouchButtonList::FindById(int idButton) const {
  auto it = std::find_if(items_.begin(), items_.end(), [idButton](const auto& b) { return b->IdButton == idButton; });
  return it == items_.end() ? nullptr : it->get();
}

TTouchButton* TTouchButtonList::Add(std::unique_ptr<TTouchButton> button) {
  // The raw pointers given out stay valid while the vector grows, because it moves the unique_ptrs
  // and not the buttons.
  button->List = this;
  items_.push_back(std::move(button));
  return items_.back().get();
}

bool TTouchButtonList::Remove(TTouchButton* button) {
  // Compares addresses only. After a successful removal the caller's pointer is dangling.
  auto it = std::find_if(items_.begin(), items_.end(), [button](const auto& b) { return b.get() == button; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void TTouchButtonList::InvalidateAll() const {
  for (const auto& b : items_)
    if (QWidget* w = b->Control()) w->update();
}

}  // namespace talmaro
