#pragma once
// What the gallery's layout check finds in one shown window, one line a
// finding (empty when none), for tests that keep a window readable at the
// size it opens with.

#include <QStringList>
#include <QWidget>
#include <string>

#include "ui/LayoutCheck.h"

namespace talmaro::test {

inline std::string LayoutFindings(const QWidget& window) {
  QStringList lines;
  for (const TLayoutFinding& finding : CheckLayout(window)) lines << finding.Describe();
  return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace talmaro::test
