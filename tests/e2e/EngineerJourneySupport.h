#pragma once
// What the engineer's journey through TalmaroSetup drives its windows with:
// modal dialogs acted on and never left open, and choosing a row by its
// text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTableView>
#include <QTreeWidget>
#include <functional>

#include "support/ModalDriver.h"

namespace talmaro::test {

// Closes a modal dialog that is still open, failing the test.
inline void CloseIfOpen(QDialog& dialog) {
  if (!dialog.isVisible()) return;
  ADD_FAILURE() << dialog.metaObject()->className() << " stayed open";
  dialog.reject();
}

// Runs Open, which shows a T modally, and Act on it once it is the active
// modal window; true when it came. A dialog that Act left open is closed
// (and the test failed), so that a refusal never hangs the run.
template <class T>
bool Drive(const std::function<void()>& open, const std::function<void(T&)>& act) {
  return WhileModal<T>(open, [&](T& dialog) {
    act(dialog);
    CloseIfOpen(dialog);
  });
}

// Makes the row whose Column shows Text (the item of a tree showing it)
// the current one; false when none does.
inline bool SelectRow(QTableView* grid, const QString& text, int column = 0) {
  QAbstractItemModel* model = grid->model();
  for (int r = 0; r < model->rowCount(); ++r)
    if (model->index(r, column).data().toString() == text) {
      grid->setCurrentIndex(model->index(r, column));
      return true;
    }
  return false;
}
inline bool SelectItem(QTreeWidget* tree, const QString& text) {
  const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly);
  if (found.isEmpty()) return false;
  tree->setCurrentItem(found.first());
  return true;
}

}  // namespace talmaro::test
