#pragma once
// The programmable buttons of a view: each runs one macro of the book, may
// carry a keyboard shortcut (fired by the key hook) and a caption of up to
// four characters, and is shown on the main window's button bar or not.
// The main window, the key hook and the button editor share the items.

#include <QList>
#include <QString>
#include <memory>

namespace talmaro {

// One programmable button.
struct TSortButtonItem {
  explicit TSortButtonItem(int position = 0) : Position(position) {}
  int Position = 0;         // place in the list, from 0
  bool Visible = true;      // shown on the bar ("Show On Bar")
  int IdMacro = 0;          // the macro's key in the book
  QString ShortCut;         // as the shortcut edit writes it ("Ctrl+F5"); may be empty
  int ImageIndex = 0;       // 0 shown on the bar, 2 not
  int IdHwAction = 0;       // the macro's hardware action (what EXEC sends)
  int IdWorkingGroup = -1;  // the group the macro was chosen from, -1 none
  QString Caption;          // at most kCaptionLength characters; may be empty
  static constexpr int kCaptionLength = 4;
};

using TSortButtonItemPtr = std::shared_ptr<TSortButtonItem>;

// The list of buttons in position order; Add puts an item at its Position.
class TSortButtonsList {
 public:
  // Inserts the item at index Item.Position (at the end when beyond it).
  void Add(const TSortButtonItemPtr& item);
  void Clear() { items_.clear(); }
  // Takes out the item at that index; the positions after it go down by one.
  void RemoveAt(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  const TSortButtonItemPtr& At(int index) const { return items_.at(index); }
  TSortButtonItemPtr Item(int index) const { return index >= 0 && index < items_.size() ? items_.at(index) : nullptr; }
  const QList<TSortButtonItemPtr>& Items() const { return items_; }
  // Gives every item its index as position.
  void Renumber();

 private:
  QList<TSortButtonItemPtr> items_;
};

// The place of one square in the button editor.
struct TProgButton {
  TProgButton(int number = 0, QString caption = {}) : Caption(std::move(caption)), Number(number) {}
  QString Caption;
  int Number = 0;
  int Left = 0;
  int Top = 0;
};

// The squares of the editor in rows of eight at 40-pixel steps.
class tListProgButtons {
 public:
  static constexpr int kStep = 40;
  static constexpr int kPerRow = 8;
  // Inserts the square at index Number and recomputes the places from there.
  void Add(const TProgButton& button);
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TProgButton& At(int index) const { return items_.at(index); }

 private:
  QList<TProgButton> items_;
};

}  // namespace talmaro
