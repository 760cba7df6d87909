#include "common/LoadProgress.h"

#include <utility>

namespace talmaro {

namespace {

std::function<TLoadProgress*()>& Source() {
  static std::function<TLoadProgress*()> source;
  return source;
}

}  // namespace

TLoadProgress* CurrentLoadProgress() { return Source() ? Source()() : nullptr; }

void SetLoadProgressSource(std::function<TLoadProgress*()> source) { Source() = std::move(source); }

}  // namespace talmaro
