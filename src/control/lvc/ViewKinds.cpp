#include "control/lvc/ViewKinds.h"

#include "control/lvc/uMainLVC.h"

namespace talmaro {

std::vector<std::unique_ptr<TViewFormKind>> BuiltInViewKinds() {
  std::vector<std::unique_ptr<TViewFormKind>> kinds;
  // One line per kind of window, e.g.
  //   kinds.push_back(std::make_unique<TConnectionListKind>());
  return kinds;
}

void RegisterViewKinds(TfmMainLVC& main) {
  for (auto& kind : BuiltInViewKinds()) main.AddViewKind(std::move(kind));
}

}  // namespace talmaro
