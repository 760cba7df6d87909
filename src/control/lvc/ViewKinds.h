#pragma once
// The kinds of child windows TalmaroLVC's main window offers
// (control/views/ViewFormKind.h).

#include <memory>
#include <vector>

#include "control/views/ViewFormKind.h"

namespace talmaro {

class TfmMainLVC;

// One object of every kind built into the program.
std::vector<std::unique_ptr<TViewFormKind>> BuiltInViewKinds();
// Registers them with the main window.
void RegisterViewKinds(TfmMainLVC& main);

}  // namespace talmaro
