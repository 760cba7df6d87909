/*
 * Keeps the shared button items ordered by Position and lays out the editor's squares, each placed
 * from the one before it.
 */
#include "control/lvc/ProgButtons.h"

#include <algorithm>

namespace talmaro {

void TSortButtonsList::Add(const TSortButtonItemPtr& item) {
  if (!item) return;
  const qsizetype at = std::clamp<qsizetype>(item->Position, 0, items_.size());
  items_.insert(at, item);
}

void TSortButtonsList::RemoveAt(int index) {
  if (index < 0 || index >= items_.size()) return;
  items_.removeAt(index);
  // Other holders of these shared items see the lowered positions too.
  for (qsizetype i = index; i < items_.size(); ++i) --items_[i]->Position;
}

void TSortButtonsList::Renumber() {
  for (qsizetype i = 0; i < items_.size(); ++i) items_[i]->Position = static_cast<int>(i);
}

void tListProgButtons::Add(const TProgButton& button) {
  const qsizetype at = std::clamp<qsizetype>(button.Number, 0, items_.size());
  items_.insert(at, button);
  // Squares from the insertion point on are placed again: square 7 gets Left 280, Top 0, and
  // square 8 Left 0, Top 40.
  for (qsizetype i = at; i < items_.size(); ++i) {
    TProgButton& b = items_[i];
    if (i == 0) {
      b.Left = 0;
      b.Top = 0;
    } else if (i % kPerRow != 0) {
      b.Left = items_[i - 1].Left + kStep;
      b.Top = items_[i - 1].Top;
    } else {
      b.Left = 0;
      b.Top = items_[i - 1].Top + kStep;
    }
  }
}

}  // namespace talmaro
