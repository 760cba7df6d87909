#pragma once

#include <QLoggingCategory>
#include <exception>

namespace talmaro {

// Messages of the operator views; enabled by QT_LOGGING_RULES="talmaro.views.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcViews)

// Runs one filling of a window's list or combo: a failure leaves it as far
// as it got and is logged under the window's name.
template <class F>
void GuardedFill(const char* window, const char* what, F f) {
  try {
    f();
  } catch (const std::exception& e) {
    qCWarning(lcViews).nospace() << window << ": filling " << what << " failed: " << e.what();
  }
}

}  // namespace talmaro
