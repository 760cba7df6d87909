#pragma once
// The splash windows a test can find: made by the programs' steps and not
// yet freed.

#include <QApplication>
#include <QWidget>

#include "ui/uLoadApp.h"

namespace talmaro::test {

// How many splash windows exist now (shown or not).
inline int SplashWindowCount() {
  int count = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<TfmLoadApp*>(w)) ++count;
  return count;
}

}  // namespace talmaro::test
