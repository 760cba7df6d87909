#include "common/LoadProgress.h"

#include <utility>

namespace talmaro {

namespace {

std::function<TLoadProgress*()>& Source() {
  static std::function<TLoadProgress*()> source;
  return source;
}

TLoadProgressWindowMaker& WindowMaker() {
  static TLoadProgressWindowMaker maker;
  return maker;
}

}  // namespace

TLoadProgress* CurrentLoadProgress() { return Source() ? Source()() : nullptr; }

void SetLoadProgressSource(std::function<TLoadProgress*()> source) { Source() = std::move(source); }

std::unique_ptr<TLoadProgress> OpenLoadProgressWindow(bool animate) {
  return WindowMaker() ? WindowMaker()(animate) : nullptr;
}

TLoadProgressWindowMaker SetLoadProgressWindowMaker(TLoadProgressWindowMaker maker) {
  return std::exchange(WindowMaker(), std::move(maker));
}

}  // namespace talmaro
