/*
 * Keeps one process-wide maker of progress windows and calls it on request; with none set, the
 * request gives nullptr.
 */
#include "common/LoadProgress.h"

#include <utility>

namespace talmaro {

namespace {

TLoadProgressWindowMaker& WindowMaker() {
  // Built on first use, starting empty.
  static TLoadProgressWindowMaker maker;
  return maker;
}

}  // namespace

std::unique_ptr<TLoadProgress> OpenLoadProgressWindow(bool animate) {
  return WindowMaker() ? WindowMaker()(animate) : nullptr;
}

TLoadProgressWindowMaker SetLoadProgressWindowMaker(TLoadProgressWindowMaker maker) {
  return std::exchange(WindowMaker(), std::move(maker));
}

}  // namespace talmaro
